/*
 * Tests the gains of a layer mix: that they survive being saved as texts of two decimals and read
 * back, also for layers past nine, and how two mixes are blended. RoundTrip does the saving and
 * reading for the first two cases and can hand out the written texts, so that a case can check the
 * exact digits.
 */
#include "sequence/SequenceFixture.h"

#include "assembly/blocking/SLayerMix.h"

namespace
{
using LayerMixTest = SequenceFixture;

/** The mix saved into a fresh document and read back. */
SLayerMix RoundTrip(const SLayerMix& mix, std::vector<SString>* texts = nullptr)
{
    XmlDocument doc;
    // Saving adds the Mix node below the node it is given and loading looks for it there, so both
    // get the root.
    EXPECT_TRUE(mix.SaveMixToXML(&doc.Db(), doc.Root()));
    if (texts != nullptr)
    {
        // The V nodes are looked up relative to the default node, so the Mix node is set first.
        doc.Db().SetDefaultNode(doc.Find(u"/Project/Mix"));
        doc.Db().GetValueStrings(SString(u"V"), *texts);
    }
    SLayerMix read;
    EXPECT_TRUE(read.LoadMixFromXML(&doc.Db(), doc.Root()));
    return read;
}

TEST_F(LayerMixTest, GainsDoNotDriftOverRepeatedSaves)
{
    SLayerMix mix;
    mix.SetLayerCount(3);
    mix.SetLayerValue(1, 0.10f);
    mix.SetLayerValue(2, 0.333f);
    mix.SetLayerValue(3, 0.006f);
    // The first pass may round, 0.333 to 0.33 and 0.006 to 0.01; the four after it must change
    // nothing.
    for (int save = 0; save < 5; ++save)
        mix = RoundTrip(mix);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(1), 0.10f);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(2), 0.33f);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(3), 0.01f) << "a half step rounds once, then stays";
}

TEST_F(LayerMixTest, GainsOfLayersTenAndAboveSurviveARoundTrip)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse("<Project><Mix name=\"Wide\"><V>0.10</V><V>0.20</V><V>0.30</V><V>0.40</V><V>0.50</V>"
                          "<V>0.60</V><V>0.70</V><V>0.80</V><V>0.90</V><V>0.25</V><V>0.00</V><V>0.75</V></Mix>"
                          "</Project>"));
    SLayerMix mix;
    ASSERT_TRUE(mix.LoadMixFromXML(&doc.Db(), doc.Root()));
    EXPECT_EQ(mix.GetLayerCount(), 12);
    EXPECT_FLOAT_EQ(mix.GetLayerValue(9), 0.90f);

    std::vector<SString> texts;
    const SLayerMix read = RoundTrip(mix, &texts);
    const std::vector<SString> expected{SString(u"0.10"), SString(u"0.20"), SString(u"0.30"), SString(u"0.40"),
                                        SString(u"0.50"), SString(u"0.60"), SString(u"0.70"), SString(u"0.80"),
                                        SString(u"0.90"), SString(u"0.25"), SString(u"0.00"), SString(u"0.75")};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(read == mix);

    // A copy carries them too; a mix read from a shorter node forgets them.
    SLayerMix copy;
    copy.CopyMix(mix, true);
    std::vector<SString> copied;
    RoundTrip(copy, &copied);
    EXPECT_EQ(copied, expected);
    ASSERT_TRUE(doc.Parse("<Project><Mix name=\"Short\"><V>0.5</V></Mix></Project>"));
    ASSERT_TRUE(copy.LoadMixFromXML(&doc.Db(), doc.Root()));
    // Layer 11 held 0.00 before the short mix was loaded. Raising the count from 1 to 11 brings
    // that layer back into the output, where it must show 1.00 and not the former gain.
    copy.SetLayerCount(11);
    std::vector<SString> shorter;
    RoundTrip(copy, &shorter);
    ASSERT_EQ(shorter.size(), 11u);
    EXPECT_EQ(shorter[10], SString(u"1.00"));
}

TEST_F(LayerMixTest, CalcMixBlendsLayersOneToNineOnly)
{
    SLayerMix a;
    SLayerMix b;
    a.SetAll(1.0f);
    b.SetAll(0.0f);
    a.SetLayerCount(3);
    b.SetLayerCount(5);
    SLayerMix out;
    out.SetAll(0.7f);
    out.SetName(SString(u"kept"));
    // A quarter of the way from a to b gives 1.0 * 0.75 + 0.0 * 0.25 = 0.75. Layers 0 and 10 keep
    // their 0.7 and the name stays, while the layer count becomes that of a.
    SLayerMix::CalcMix(0.25f, a, b, out);
    for (unsigned long layer = 1; layer <= 9; ++layer)
        EXPECT_FLOAT_EQ(out.GetLayerValue(layer), 0.75f) << layer;
    EXPECT_FLOAT_EQ(out.GetLayerValue(0), 0.7f);
    EXPECT_FLOAT_EQ(out.GetLayerValue(10), 0.7f);
    EXPECT_EQ(out.GetLayerCount(), 3);
    EXPECT_EQ(out.GetName(), SString(u"kept"));
}
} // namespace
