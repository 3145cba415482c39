/*
 * Tests mix points, the mixes they carry and the mood marker element, largely by writing them to
 * XML and reading them back. A mix track makes its first point from its cue at construction and
 * has a point at 0 even after that one is detached. The transition a point reports depends on the
 * segment up to the next point, so it is looked at again after points are added and after a load
 * or a copy.
 */
#include "sequence/SequenceFixture.h"

#include "assembly/blocking/SLayerMix.h"
#include "sequence/mix/SElementMixLegacy.h"
#include "sequence/mix/SMixTrack.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
using MixTrackTest = SequenceFixture;

TEST_F(MixTrackTest, MixGainsAreWrittenWithTwoDecimals)
{
    SLayerMix mix;
    mix.SetName(SString(u"Strings & \"Pads\""));
    mix.SetLayerValue(1, 0.333f);
    mix.SetLayerValue(2, 0.5f);
    // The count sets how many V nodes are written; layers that were never given a gain appear as
    // 1.00.
    mix.SetLayerCount(12);
    XmlDocument doc;
    ASSERT_TRUE(mix.SaveMixToXML(&doc.Db(), doc.Root()));
    std::vector<SString> values;
    doc.Db().SetDefaultNode(doc.Find(u"/Project/Mix"));
    doc.Db().GetValueStrings(SString(u"V"), values);
    ASSERT_EQ(values.size(), 12u);
    const struct
    {
        std::size_t index;
        const char16_t* text;
    } cases[] = {{0, u"0.33"}, {1, u"0.50"}, {2, u"1.00"}, {9, u"1.00"}, {10, u"1.00"}, {11, u"1.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(values[c.index], SString(c.text)) << c.index;

    SLayerMix read;
    // Loading yields the rounded 0.33, not the 0.333 that was set; the name comes back with its
    // ampersand and quotes.
    ASSERT_TRUE(read.LoadMixFromXML(&doc.Db(), doc.Root()));
    EXPECT_EQ(read.GetName(), mix.GetName());
    EXPECT_EQ(read.GetLayerCount(), 12);
    EXPECT_FLOAT_EQ(read.GetLayerValue(1), 0.33f);
    EXPECT_FALSE(read.LoadMixFromXML(&doc.Db(), doc.Find(u"/Project/Mix"))) << "no Mix below it";
    EXPECT_FALSE(mix.SaveMixToXML(nullptr, doc.Root()));
}

TEST_F(MixTrackTest, AMixTrackNeedsItsCueFile)
{
    SMixTrack orphan(nullptr);
    EXPECT_TRUE(orphan.IsEmpty()) << "a point cannot be made without the cue";
    EXPECT_FALSE(orphan.AddParam(1.0, 0UL, true));

    SSoundFile cue;
    SMixTrack mix(&cue);
    ASSERT_EQ(mix.GetNumParams(), 1u);
    // Refers to a point that the track owns, so it must not be used after the point is detached
    // below.
    const auto& first = static_cast<const SMixParam&>(*mix.GetParam(0UL));
    EXPECT_EQ(first.GetStart(true), STime(0.0));
    EXPECT_EQ(first.GetMixNumber(), 0);
    // The stored length stays 2 s while the effective one follows the segment: 0 without a next
    // point, 2 s once the next point is 3 s away.
    EXPECT_EQ(first.GetStoredTransitionDuration(), STime(2.0));
    EXPECT_EQ(first.GetTransitionDuration(), STime(0.0)) << "no next point to cross-fade into";
    EXPECT_FALSE(mix.CanMoveParam(first));

    EXPECT_TRUE(mix.AddParam(3.0, 0UL, true));
    EXPECT_EQ(first.GetTransitionDuration(), STime(2.0)) << "the 3 s segment holds the 2 s transition";
    // Points now stand at 0, 1 and 3 s. The 2 s transition is dropped altogether for the 1 s
    // segment, not shortened to fit.
    EXPECT_TRUE(mix.AddParam(1.0, 0UL, true));
    EXPECT_EQ(first.GetTransitionDuration(), STime(0.0)) << "a 1 s segment cannot";
    // Detaching the point at 0 leaves those at 1 and 3 s; only the first of them moves, so that
    // the track still has a mix from its start.
    EXPECT_TRUE(mix.DetachParam(mix.GetParam(0UL)));
    ASSERT_EQ(mix.GetNumParams(), 2u);
    EXPECT_EQ(mix.GetParam(0UL)->GetStart(true), STime(0.0)) << "the next point moves to 0";
    EXPECT_EQ(mix.GetParam(1UL)->GetStart(true), STime(3.0));
}

TEST_F(MixTrackTest, MixPointsRoundTripInTheirNode)
{
    SSoundFile cue;
    // Ties the index text to the cue: saving writes "4" in place of the pointer, and loading turns
    // it back into that same pointer.
    SSoundFileMap files{{SString(u"4"), &cue}};
    SMixTrack mix(&cue);
    SLayerMix custom;
    custom.SetName(SString(u"Quiet"));
    custom.SetLayerValue(1, 0.25f);
    custom.SetLayerCount(2);
    ASSERT_TRUE(mix.AddParam(4.0, 0UL, true));
    auto& point = static_cast<SMixParam&>(*mix.GetParam(1UL));
    // Gives the point its own mix as number 3; the result tells whether anything changed, and the
    // name of the custom mix gains an asterisk.
    EXPECT_TRUE(mix.SetLayerInfo(point, custom, 3, true));
    EXPECT_FALSE(mix.SetLayerInfo(point, custom, 3, true)) << "nothing changed";
    EXPECT_EQ(point.GetName(), SString(u"Quiet*"));
    // The segment up to 4 s can hold 1.5 s, so this length is also the effective one after loading
    // and copying.
    mix.SetTransitionDuration(static_cast<SMixParam&>(*mix.GetParam(0UL)), 1.5);

    XmlDocument doc;
    ASSERT_TRUE(mix.Serialize(false, &doc.Db(), doc.Root(), files, 101, false));
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/SeqTrack/SoundFileIndex")), SString(u"4"));
    // XPath counts from 1, so Param[2] is the point that GetParam(1UL) returns.
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/SeqTrack/Param[2]/CustomMix")), SString(u"true"));
    EXPECT_EQ(doc.Count(u"/Project/SeqTrack/Param[1]/CustomMix"), 0u) << "written only when custom";
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/SeqTrack/Param[1]/TransDuration")), SString(u"1.5000000000"));
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/SeqTrack/Param[2]/MixIndex")), SString(u"3"));
    EXPECT_EQ(doc.Db().GetValueString(SString(u"/Project/SeqTrack/Param[2]/Name")), SString(u"Quiet*"));
    EXPECT_EQ(doc.Count(u"/Project/SeqTrack/Param[2]/Mix/V"), 2u);

    // The load replaces both this cue and the point made by the constructor: the source becomes
    // the first cue, and there are 2 points, not 3.
    SSoundFile other;
    SMixTrack loaded(&other);
    ASSERT_TRUE(loaded.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack"), files, 101, false));
    EXPECT_EQ(loaded.GetSourceFile(), &cue);
    ASSERT_EQ(loaded.GetNumParams(), 2u);
    const auto& read = static_cast<const SMixParam&>(*loaded.GetParam(1UL));
    EXPECT_TRUE(read.IsCustom());
    EXPECT_EQ(read.GetMixNumber(), 3);
    // The name was saved with its asterisk, and loading adds no second one.
    EXPECT_EQ(read.GetName(), SString(u"Quiet*"));
    EXPECT_FLOAT_EQ(read.GetMix().GetLayerValue(1), 0.25f);
    EXPECT_EQ(static_cast<const SMixParam&>(*loaded.GetParam(0UL)).GetTransitionDuration(), STime(1.5));

    const auto copy = std::static_pointer_cast<SMixTrack>(loaded.MakeCopy());
    EXPECT_EQ(copy->GetClass(), SSeqTrackBase::eTrackClassMix);
    EXPECT_EQ(copy->GetSourceFile(), &cue);
    ASSERT_EQ(copy->GetNumParams(), 2u);
    EXPECT_EQ(static_cast<const SMixParam&>(*copy->GetParam(1UL)).GetName(), SString(u"Quiet*"));
    EXPECT_EQ(static_cast<const SMixParam&>(*copy->GetParam(0UL)).GetTransitionDuration(), STime(1.5));
}

TEST_F(MixTrackTest, AMoodMarkerIsReadWithItsMixAndWrittenWithoutIt)
{
    SElementMixLegacy fresh;
    EXPECT_EQ(fresh.GetName(false), SString(u"Full Mix"));
    EXPECT_EQ(fresh.GetTransitionDuration(), STime(2.0));
    EXPECT_EQ(fresh.GetType(), SElementBase::eElementMixLegacy);

    XmlDocument doc;
    // The custom flag is accepted in capitals, and the number of V nodes sets the layer count to
    // 3.
    ASSERT_TRUE(doc.Parse(R"(<Project><Element type="MoodMarker" name="Calm" enabled="true"><start>4.0</start>)"
                          R"(<length>6.0</length><duration>6.0</duration><flags>0</flags><MixIndex>2</MixIndex>)"
                          R"(<CustomMix>TRUE</CustomMix><TransDuration>0.75</TransDuration>)"
                          R"(<Mix name="Calm"><V>0.5</V><V>0.125</V><V>1.0</V></Mix></Element></Project>)"));
    SSoundFileMap files;
    SElementMixLegacy marker;
    ASSERT_TRUE(marker.Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 100));
    EXPECT_EQ(marker.GetMixNumber(), 2);
    EXPECT_TRUE(marker.IsCustom());
    EXPECT_EQ(marker.GetTransitionDuration(), STime(0.75));
    EXPECT_EQ(marker.GetMix().GetLayerCount(), 3);
    EXPECT_FLOAT_EQ(marker.GetMix().GetLayerValue(2), 0.125f);
    EXPECT_EQ(marker.GetDuration(), STime(6.0));

    const SElementPtr copy = marker.MakeCopy();
    const auto& copied = static_cast<const SElementMixLegacy&>(*copy);
    EXPECT_EQ(copied.GetMixNumber(), 2);
    EXPECT_TRUE(copied.IsCustom());
    EXPECT_EQ(copied.GetMix().GetName(), SString(u"Calm"));

    XmlDocument saved;
    ASSERT_TRUE(marker.Serialize(false, &saved.Db(), saved.Root(), files, 101));
    EXPECT_EQ(saved.Count(u"/Project/Element[@type='MoodMarker']"), 1u);
    // The mix is read for use but not saved again, so loading the written node would not bring it
    // back.
    for (const char16_t* path : {u"//MixIndex", u"//CustomMix", u"//TransDuration", u"//Mix"})
        EXPECT_EQ(saved.Count(path), 0u) << "only the common element part is written";
    EXPECT_EQ(saved.Db().GetValueString(SString(u"/Project/Element/start")), SString(u"4.0000000000"));
}
} // namespace
