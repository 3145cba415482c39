/*
 * Tests what a marker adds to a plain element: a type that stands in for a missing name, a
 * subtype, its change flags, its single particle, copying and loading from XML. The markers stand
 * alone except in the case about change flags, which puts one on a marker track and flushes the
 * queued messages before it looks at the flags. The last case covers the separate record with a
 * marker's name, times and types.
 */
#include "sequence/SequenceFixture.h"

#include "sequence/markers/SElementMarker.h"
#include "sequence/markers/SMarkerInfo.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using MarkerTest = SequenceFixture;

TEST_F(MarkerTest, UnnamedMarkersShowTheirTypesName)
{
    // The stored name wins; only an empty one is replaced by the type's name, and a plain marker
    // has none to offer.
    const struct
    {
        const char16_t* name;
        SElementMarker::eMarkerType type;
        const char16_t* shown;
    } cases[] = {{u"", SElementMarker::eMarkerMusicIn, u"Music In"},
                 {u"", SElementMarker::eMarkerMusicOut, u"Music Out"},
                 {u"", SElementMarker::eMarkerPlain, u""},
                 {u"Chorus", SElementMarker::eMarkerMusicIn, u"Chorus"},
                 {u"Chorus", SElementMarker::eMarkerPlain, u"Chorus"}};
    for (const auto& c : cases)
    {
        SElementMarker marker;
        marker.SetName(SString(c.name));
        marker.SetMarkerType(c.type);
        EXPECT_EQ(marker.GetName(false), SString(c.shown)) << c.type;
        EXPECT_EQ(marker.GetName(true), SString(c.shown)) << c.type;
    }
    EXPECT_EQ(SElementMarker::s_GetMarkerTypeName(static_cast<SElementMarker::eMarkerType>(5)), SString());
}

TEST_F(MarkerTest, SettingTheCurrentTypeChangesNothing)
{
    SSeqTrackEdit track(SSeqTrackBase::eUsageMarkers);
    auto marker = std::make_shared<SElementMarker>();
    track.AddElement(marker, 8.0);
    // Delivers what adding the marker queued, so that the 0 below speaks for SetMarkerType alone.
    Flush();
    EXPECT_FALSE(marker->SetMarkerType(SElementMarker::eMarkerPlain));
    EXPECT_EQ(marker->GetChangeFlags(), 0u);
    EXPECT_TRUE(marker->SetMarkerType(SElementMarker::eMarkerMusicOut));
    // A new type is reported as a change of name, since an unnamed marker shows its type's name.
    EXPECT_EQ(marker->GetChangeFlags(), SElementBase::kChangeName | SChanges::kChangedBit);
    marker->SetMarkerSubType(SElementMarker::eMarkerChapter);
    EXPECT_EQ(marker->GetMarkerSubType(), SElementMarker::eMarkerChapter);
    track.ClearElements();
}

TEST_F(MarkerTest, CopiesKeepTypeAndSubtype)
{
    SElementMarker marker;
    marker.SetTimes(12.0, 12.0);
    marker.SetName(SString(u"Hit"));
    marker.SetMarkerType(SElementMarker::eMarkerMusicIn);
    marker.SetMarkerSubType(SElementMarker::eMarkerPlaceholder);
    marker.SetSelected(true);
    const SElementPtr copy = marker.MakeCopy();
    // The copy comes back as a base element pointer; the cast proves that it is a marker and not
    // only its base part.
    auto* copied = dynamic_cast<SElementMarker*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetMarkerType(), SElementMarker::eMarkerMusicIn);
    EXPECT_EQ(copied->GetMarkerSubType(), SElementMarker::eMarkerPlaceholder);
    EXPECT_EQ(copied->GetName(false), SString(u"Hit"));
    EXPECT_EQ(copied->GetStart(), STime(12.0));
    EXPECT_TRUE(copied->IsSelected());
    EXPECT_EQ(copied->GetTrack(), nullptr);
}

// The one particle is the start edge, at 0 for a new marker; no end edge is offered.
TEST_F(MarkerTest, StartEdgeParticle)
{
    SElementMarker marker;
    const SParticleSet& particles = marker.GetParticles();
    ASSERT_EQ(particles.size(), 1u);
    const SParticle& edge = *particles.begin();
    EXPECT_EQ(edge.m_Type, SParticle::eParticleStart);
    EXPECT_EQ(edge.m_Time, STime(0.0));
    EXPECT_TRUE(edge.m_bFirst);
    EXPECT_TRUE(edge.m_bSecond);
}

TEST_F(MarkerTest, MarkerNodeWithoutTypesLoadsAPlainOrdinaryMarker)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(R"(<Project><Element type="Marker" name="Verse" enabled="true" selected="false">)"
                          R"(<start>4.5000000000</start></Element></Project>)"));
    SSoundFileMap files;
    SElementMarker marker;
    // Values other than the defaults go in first: the node names neither type nor subtype, so the
    // defaults found after loading show that loading resets both.
    marker.SetMarkerType(SElementMarker::eMarkerMusicOut);
    marker.SetMarkerSubType(SElementMarker::eMarkerChapter);
    ASSERT_TRUE(marker.Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    EXPECT_EQ(marker.GetMarkerType(), SElementMarker::eMarkerPlain);
    EXPECT_EQ(marker.GetMarkerSubType(), SElementMarker::eMarkerOrdinary);
    EXPECT_EQ(marker.GetName(false), SString(u"Verse"));
    EXPECT_EQ(marker.GetStart(), STime(4.5));
    EXPECT_TRUE(files.empty()) << "a marker looks up no sound file";
}

TEST_F(MarkerTest, MarkerInfoIsAPlainRecord)
{
    // A new record starts with the same type and subtype that a marker node without them loads as.
    SMarkerInfo info;
    EXPECT_TRUE(info.GetName().IsEmpty());
    EXPECT_EQ(info.GetStart(), STime(0.0));
    EXPECT_EQ(info.GetDuration(), STime(0.0));
    EXPECT_EQ(info.GetType(), SElementMarker::eMarkerPlain);
    EXPECT_EQ(info.GetSubType(), SElementMarker::eMarkerOrdinary);
    info.SetName(SString(u"Chapter 2"));
    info.SetStart(-3.0);
    info.SetDuration(2.0);
    info.SetType(SElementMarker::eMarkerMusicOut);
    info.SetSubType(SElementMarker::eMarkerChapter);
    EXPECT_EQ(info.GetName(), SString(u"Chapter 2"));
    EXPECT_EQ(info.GetStart(), STime(-3.0)) << "no checks";
    EXPECT_EQ(info.GetDuration(), STime(2.0));
    EXPECT_EQ(info.GetType(), SElementMarker::eMarkerMusicOut);
    EXPECT_EQ(info.GetSubType(), SElementMarker::eMarkerChapter);
}
} // namespace
