// Version-100 projects: the mood markers of their mix track become mix points of the assembled
// cues read with them.
#include "sequence/cues/CueFixture.h"

#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixTrack.h"

namespace
{
// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace mood_marker_conversion_test
{
using namespace cues;
using MoodMarkerConversionTest = CueFixture;

// The group holds one 20 s SmartBlock element and a Mix track with two mood markers, at 0 and 8 s.
// The second has CustomMix set and layer values of its own, which separates the custom path from
// the listed one.
const char* const kOldProject =
    R"(<Project version="100"><SeqTrack class="Sequence" name="Song"><usage>Group</usage>)"
    R"(<SoundFileIndex>1</SoundFileIndex>)"
    R"(<Element type="SmartBlock" name="Intro"><start>0.0</start><length>20.0</length>)"
    R"(<duration>20.0</duration><flags>48</flags><SoundFileIndex>1</SoundFileIndex>)"
    R"(<VersionIndex>1</VersionIndex></Element>)"
    R"(<SeqTrack class="Edit" name="Moods"><usage>Mix</usage>)"
    R"(<Element type="MoodMarker" name="Drums"><start>0.0</start><length>8.0</length>)"
    R"(<duration>8.0</duration><flags>0</flags><MixIndex>1</MixIndex><TransDuration>3.0</TransDuration>)"
    R"(<Mix name="Drums"><V>1.0</V><V>0.0</V><V>0.0</V></Mix></Element>)"
    R"(<Element type="MoodMarker" name="Mine"><start>8.0</start><length>4.0</length>)"
    R"(<duration>4.0</duration><flags>0</flags><MixIndex>2</MixIndex><CustomMix>true</CustomMix>)"
    R"(<TransDuration>1.5</TransDuration><Mix name="Mine"><V>0.2</V><V>0.4</V><V>0.6</V></Mix></Element>)"
    R"(</SeqTrack></SeqTrack></Project>)";

TEST_F(MoodMarkerConversionTest, MoodMarkersBecomeMixPointsOfTheAssembledCuesReadWithThem)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(kOldProject));
    // The key must equal the SoundFileIndex text in the project, or the element would not find its
    // source.
    SSoundFileMap files{{SString(u"1"), &m_Cue}};
    SSeqTrack group;
    // The version argument 100 matches the project's attribute; the other tests pass 101.
    ASSERT_TRUE(group.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 100, false));
    ASSERT_EQ(group.GetNumElements(), 1u);
    const auto* cue = dynamic_cast<const SSeqElementSmart*>(group.GetElement(0).get());
    ASSERT_NE(cue, nullptr) << "the factory makes assembled cues";
    EXPECT_EQ(cue->GetVersionIndex(), 1);
    // The node is named Intro, but the name reported is Pickup, the opening block of an
    // arrangement of 8 + 8 + 4 = 20 s.
    EXPECT_EQ(Utf8(cue->GetName(false)), "Pickup");
    EXPECT_NEAR(cue->GetDuration().GetSeconds(), 20.0, 1e-9);

    SMixTrack* mix = cue->GetMixTrackAsMix();
    ASSERT_NE(mix, nullptr) << "made when the cue joined its group track";
    // Each of the two markers gives one point. The count has to hold before both are dereferenced.
    ASSERT_EQ(mix->GetNumParams(), 2u);
    const auto& first = static_cast<const SMixParam&>(*mix->GetParam(0UL));
    const auto& second = static_cast<const SMixParam&>(*mix->GetParam(1UL));
    EXPECT_EQ(first.GetMixNumber(), 1);
    EXPECT_EQ(Utf8(first.GetName()), "Drums");
    EXPECT_FALSE(first.IsCustom());
    EXPECT_EQ(first.GetTransitionDuration(), STime(3.0));
    EXPECT_EQ(second.GetStart(true), STime(8.0));
    EXPECT_TRUE(second.IsCustom());
    // A custom mix shows its name with a star added.
    EXPECT_EQ(Utf8(second.GetName()), "Mine*");
    // Layers count from 1, so layer 3 is the third V value, 0.6.
    EXPECT_FLOAT_EQ(second.GetMix().GetLayerValue(3), 0.6f);
    EXPECT_EQ(second.GetStoredTransitionDuration(), STime(1.5));
    EXPECT_TRUE(group.GetChildTrackList().empty()) << "the moods' track is gone";
}
} // namespace

} // namespace mood_marker_conversion_test
