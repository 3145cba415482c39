// The mix edits every project has: a point's layer mix and preset mix, and an element's whole
// mix track reset to one preset mix.

#include "app/commands/SCommandController.h"

#include "sequence/groups/SElementGroup.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/mix/SMixTrack.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
SMixTrack* MixTrackOf(const SMixParam& point)
{
    return dynamic_cast<SMixTrack*>(point.GetParentTrack());
}
} // namespace

bool SCommandController::SetMixLayer(SMixParam& point, unsigned long mixNumber, const SLayerMix& mix, bool custom)
{
    SMixTrack* track = MixTrackOf(point);
    if (track == nullptr)
        return false;
    // A custom mix keeps the point's number: -1 leaves it as it is.
    return track->SetLayerInfo(point, mix, custom ? static_cast<unsigned long>(-1) : mixNumber, custom);
}

bool SCommandController::SetMixLayer(SMixParam& point, unsigned long mixNumber)
{
    SMixTrack* track = MixTrackOf(point);
    return track != nullptr && track->SetToMixNumber(point, mixNumber);
}

bool SCommandController::SetEntireElementMix(const SElementBase& element, unsigned long mixNumber, bool warn)
{
    const SSeqTrackEdit* track = element.GetTrack();
    if (track == nullptr || !track->IsUsage(SSeqTrackBase::eUsageGroup))
        return false;
    if (warn)
        SMessageDialog::Get()->ShowMessageOnce("WARN_MIX_TRACK_RESET", SMessageDialogBase::kTellMixTrackReset);
    const auto* group = dynamic_cast<const SElementGroup*>(&element);
    SMixTrack* mixes = group != nullptr ? group->GetMixTrackAsMix() : nullptr;
    return mixes != nullptr && mixes->SetToMixNumber(mixNumber);
}
