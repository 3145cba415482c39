// The named change flags are the model's own bits, and a track sends them by those names.

#include <gtest/gtest.h>

#include "sequence/automation/SParamBase.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/tracks/SSeqTrackBase.h"
#include "sequence/tracks/STrackChange.h"

namespace
{
using C = STrackChange;

static_assert(C::kElementLeft == SElementBase::kChangeLeftTrack);
static_assert(C::kElementAdded == SElementBase::kChangeAdded);
static_assert(C::kElementTiming == SElementBase::kChangeTiming);
static_assert(C::kElementSettings == SElementBase::kChangeContent);
static_assert(C::kElementSelection == SElementBase::kChangeSelection);
static_assert(C::kNames == SElementBase::kChangeName && C::kNames == SSeqTrackBase::kChangeTargetRange);
static_assert(C::kPointRemoved == SParamBase::kChangeRemoving);
static_assert(C::kPointAdded == SParamBase::kChangeAdded);
static_assert(C::kPointMoved == SParamBase::kChangeValue);
static_assert(C::kPointSelection == SParamBase::kChangeSelection);
static_assert(C::kPointEdits == SElementBase::kChangeMix);
static_assert(C::kDetached == SSeqTrackBase::kChangeDetached);
static_assert(C::kStructure == SSeqTrackBase::kChangeAttached);
static_assert(C::kEnabled == SSeqTrackBase::kChangeEnabled);
static_assert(C::kTrackSelection == SSeqTrackBase::kChangeSelected);
static_assert(C::kTrackName == SSeqTrackBase::kChangeName);
static_assert(C::kLoading == SElementBase::kChangeLoading);
// The document flags that reinitialise the mixer, as the sound controller reads them.
static_assert(C::kMixLayout == 0x6300F);
static_assert(C::kDocumentSetting == 0x400000 && C::kAnyChange == 0x80000000);

TEST(TrackChange, GroupsHoldTheirMembersAndHasTestsAnyOfAMask)
{
    struct Case
    {
        std::uint32_t flags;
        std::uint32_t mask;
        bool has;
    };
    const Case cases[] = {
        {C::kElementTiming, C::kElementTimes, true},
        {C::kElementSettings, C::kElementTimes, false},
        {C::kElementSettings, C::kElementContent, true},
        {C::kNames, C::kElementChanges, true},
        {C::kPointSelection, C::kPointEdits, false},
        {C::kPointOther, C::kPointChanges, true},
        {C::kTrackSelection, C::kElementChanges | C::kPointChanges, false},
        {0, C::kElementChanges, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::Has(SBitFlags(c.flags), c.mask), c.has) << c.flags << " in " << c.mask;
}
} // namespace
