/*
 * Checks that tracks survive being saved to an XML document and loaded again. Tracks are written
 * under the root of one document, its text is parsed into another, the track nodes are found by
 * path and read into new tracks, and writing those again has to give the same text. Serialize
 * works both ways: its first argument is true to read and false to write, and its last tells
 * whether the call is nested. The other tests cover usage texts, loads that fail part of the way,
 * the current node, and clip lengths that differ slightly from their durations.
 */
#include "sequence/SequenceFixture.h"

#include "sequence/cues/SSeqElementFile.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
using ElementTrackXmlTest = SequenceFixture;

std::shared_ptr<SElementMarker> Marker(const char16_t* name, SElementMarker::eMarkerType type)
{
    auto marker = std::make_shared<SElementMarker>();
    marker->SetName(SString(name));
    marker->SetMarkerType(type);
    return marker;
}

/** A project's marker track and an audio track, as a document shows them. */
struct Tracks
{
    // Markers are added out of time order, so indexes follow the sorted starts 0, 1/3, 12.5 and
    // 95.25: element 1 is the chapter and element 3 the music-out marker. The chapter tries the
    // format hardest, with a start that has no finite decimal form and a name whose quotes and
    // ampersand need care in XML.
    Tracks()
    {
        markers.SetName(SString(u"Markers"));
        markers.AddElement(Marker(u"Verse", SElementMarker::eMarkerPlain), 12.5);
        markers.AddElement(Marker(u"", SElementMarker::eMarkerMusicOut), 95.25);
        markers.AddElement(Marker(u"", SElementMarker::eMarkerMusicIn), 0.0);
        auto chapter = Marker(u"Chapter \"2\" & more", SElementMarker::eMarkerPlain);
        chapter->SetMarkerSubType(SElementMarker::eMarkerChapter);
        markers.AddElement(chapter, 1.0 / 3.0);
        markers.GetElement(1)->SetSelected(true);
        markers.GetElement(3)->SetEnabled(false);
        // Comes after the selection above because a locked track refuses selection; locking also
        // drops the one just made.
        markers.SetLocked(true);

        audio.SetName(SString(u"Track 1 (Stereo)"));
        audio.SetSolo(true);
        audio.SetSelected(true);
        audio.SetEnabled(false);
    }

    SSeqTrackEdit markers{SSeqTrackBase::eUsageMarkers};
    SSeqTrackEdit audio{static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageAudio | SSeqTrackBase::eUsageGroup)};
};

/** An hour of file without audio behind it: enough for a clip's arithmetic. */
class LongFile : public SSoundFile
{
public:
    // 7200 s is far more than the longest clip in the tests, 198.43 s, so no clip runs past the
    // end of its file.
    LongFile() { SetFileLength(7200.0); }
};

/** Saves the tracks under the document's root, in order. */
void SaveAll(XmlDocument& doc, std::initializer_list<SSeqTrackEdit*> tracks, SSoundFileMap& files)
{
    // A failed assertion leaves only this helper: the remaining tracks are not written, and the
    // calling test goes on with what the document holds.
    for (SSeqTrackEdit* track : tracks)
        ASSERT_TRUE(track->Serialize(false, &doc.Db(), doc.Root(), files, 101, false));
}

TEST_F(ElementTrackXmlTest, TracksWithTheirMarkersRoundTripByteForByte)
{
    Tracks tracks;
    SSoundFileMap files;
    XmlDocument first;
    SaveAll(first, {&tracks.markers, &tracks.audio}, files);
    const std::string text = first.Text();
    EXPECT_EQ(first.Count(u"/Project/SeqTrack"), 2u);
    EXPECT_EQ(first.Count(u"/Project/SeqTrack[1]/Element"), 4u);
    EXPECT_EQ(first.Db().GetAttributeString(SString(u"solo"), first.Find(u"/Project/SeqTrack[2]")), SString(u"true"));
    EXPECT_EQ(first.Db().GetAttributeString(SString(u"class"), first.Find(u"/Project/SeqTrack[1]")), SString(u"Edit"));

    XmlDocument second;
    ASSERT_TRUE(second.Parse(text));
    // Made without a usage or a name, so what is checked below has to come from the document.
    SSeqTrackEdit markers, audio;
    ASSERT_TRUE(markers.Serialize(true, &second.Db(), second.Find(u"/Project/SeqTrack[1]"), files, 101, false));
    ASSERT_TRUE(audio.Serialize(true, &second.Db(), second.Find(u"/Project/SeqTrack[2]"), files, 101, false));

    XmlDocument third;
    SaveAll(third, {&markers, &audio}, files);
    EXPECT_EQ(third.Text(), text);

    // What was read.
    EXPECT_EQ(markers.GetUsage(), SSeqTrackBase::eUsageMarkers);
    EXPECT_TRUE(markers.IsLocked());
    ASSERT_EQ(markers.GetNumElements(), 4u);
    // The order after sorting, not the order of adding. The comparison allows 1e-10 because 1/3
    // can lose digits as text.
    const double starts[] = {0.0, 1.0 / 3.0, 12.5, 95.25};
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_NEAR(markers.GetElement(i)->GetStart().GetSeconds(), starts[i], 1e-10) << i;
    auto* out = dynamic_cast<SElementMarker*>(markers.GetElement(3).get());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetMarkerType(), SElementMarker::eMarkerMusicOut);
    EXPECT_FALSE(out->IsEnabled());
    auto* chapter = dynamic_cast<SElementMarker*>(markers.GetElement(1).get());
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->GetMarkerSubType(), SElementMarker::eMarkerChapter);
    EXPECT_EQ(chapter->GetName(false), SString(u"Chapter \"2\" & more"));
    EXPECT_EQ(audio.GetUsage(), tracks.audio.GetUsage());
    EXPECT_TRUE(audio.IsSolo());
    EXPECT_TRUE(audio.IsSelected());
    EXPECT_FALSE(audio.IsEnabled());
    EXPECT_EQ(audio.GetName(), SString(u"Track 1 (Stereo)"));
}

TEST_F(ElementTrackXmlTest, UsageValuesAreWrittenInTheirOrderAndNoneForNoUsage)
{
    SSoundFileMap files;
    SSeqTrackEdit none;
    // 0x3001F sets seven bits, five in 1F and two in 30000, and each gives one of the seven texts
    // expected below. The preview bit is added on top and must not show up.
    SSeqTrackEdit all(static_cast<SSeqTrackBase::eTrackUsage>(0x3001F | SSeqTrackBase::eUsagePreview));
    XmlDocument doc;
    SaveAll(doc, {&none, &all}, files);
    std::vector<SString> values;
    doc.Db().GetValueStrings(SString(u"/Project/SeqTrack[1]/usage"), values);
    EXPECT_EQ(values, std::vector<SString>{SString(u"None")});
    doc.Db().GetValueStrings(SString(u"/Project/SeqTrack[2]/usage"), values);
    const std::vector<SString> expected = {SString(u"Group"), SString(u"Audio"), SString(u"Markers"), SString(u"Mix"),
                                           SString(u"Param"), SString(u"Volume"), SString(u"Pan")};
    EXPECT_EQ(values, expected);

    // Starts as an audio track, so reading None has to replace a usage and not just leave it
    // unset. The second read into the same track replaces it again.
    SSeqTrackEdit loaded(SSeqTrackBase::eUsageAudio);
    ASSERT_TRUE(loaded.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[1]"), files, 101, false));
    EXPECT_EQ(loaded.GetUsage(), SSeqTrackBase::eUsageNone);
    ASSERT_TRUE(loaded.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[2]"), files, 101, false));
    EXPECT_EQ(static_cast<std::uint32_t>(loaded.GetUsage()), 0x3001Fu) << "the preview bit is never saved";
}

TEST_F(ElementTrackXmlTest, LoadingStopsAtAnElementItCannotMake)
{
    XmlDocument doc;
    // The pieces join into one document. Its first track has an element of type Mix between two
    // markers; the second has no elements, an unknown attribute and an unknown usage text.
    ASSERT_TRUE(doc.Parse(R"(<Project><SeqTrack class="Edit" name="M"><usage>Markers</usage>)"
                          R"(<Element type="Marker" name="a"><start>1.0</start></Element>)"
                          R"(<Element type="Mix" name="b"><start>2.0</start></Element>)"
                          R"(<Element type="Marker" name="c"><start>3.0</start></Element>)"
                          R"(</SeqTrack><SeqTrack class="Edit" unknown="x"><usage>Bogus</usage></SeqTrack></Project>)"));
    SSoundFileMap files;
    SSeqTrackEdit track;
    // Reading gives up at b, so c is never reached, while a and the track's name have already been
    // taken over.
    EXPECT_FALSE(track.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[1]"), files, 101, false));
    ASSERT_EQ(track.GetNumElements(), 1u) << "what was read before stays";
    EXPECT_EQ(track.GetElement(0)->GetName(false), SString(u"a"));
    EXPECT_EQ(track.GetName(), SString(u"M"));

    SSeqTrackEdit empty;
    // Gives the track something to lose, so that the empty result shows the load replacing the old
    // elements.
    empty.AddElement(std::make_unique<SElementMarker>(), 5.0);
    EXPECT_TRUE(empty.Serialize(true, &doc.Db(), doc.Find(u"/Project/SeqTrack[2]"), files, 101, false));
    EXPECT_TRUE(empty.IsEmpty()) << "a node without elements loads an empty track";
    EXPECT_EQ(empty.GetUsage(), SSeqTrackBase::eUsageNone) << "unknown usage texts are ignored";
    EXPECT_FALSE(empty.IsEnabled()) << "a missing attribute reads false";

    // Without a database or without a node the call returns false, whether it reads or writes.
    EXPECT_FALSE(track.Serialize(true, nullptr, doc.Root(), files, 101, false));
    EXPECT_FALSE(track.Serialize(false, &doc.Db(), nullptr, files, 101, false));
}

TEST_F(ElementTrackXmlTest, CurrentNodeIsPutBackUnlessNested)
{
    SSoundFileMap files;
    Tracks tracks;
    XmlDocument doc;
    doc.Db().SetDefaultNode(doc.Root());
    ASSERT_TRUE(tracks.markers.Serialize(false, &doc.Db(), doc.Root(), files, 101, false));
    EXPECT_EQ(doc.Db().GetDefaultNode(), doc.Root());
    // The audio track is written after the markers, so its node is the second SeqTrack under the
    // root.
    ASSERT_TRUE(tracks.audio.Serialize(false, &doc.Db(), doc.Root(), files, 101, true));
    EXPECT_EQ(doc.Db().GetDefaultNode(), doc.Find(u"/Project/SeqTrack[2]")) << "nested: the track's node stays current";
}
TEST_F(ElementTrackXmlTest, AnElementsStoredLengthIsKeptThroughReadsAndWrites)
{
    // A length and a duration that differ by less than the tolerance stand side by side in
    // memory (a change only brings the length to the duration when they differ by more), so a
    // read keeps the stored length rather than taking the duration again: a project written,
    // read and written twice reads the same each time. Starts and lengths near frame and
    // sample boundaries, where the sums round.
    const double frame = 1001.0 / 30000.0;
    const double sample = 1.0 / 48000.0;
    // Length and duration differ by 1e-10 to 4e-10 s, in both directions, and the last row has
    // them equal. As an example of the boundaries, 1440000 samples are exactly 30 s, and a start
    // of 4800001 samples is one sample past 100 s.
    const struct
    {
        double start, length, duration;
    } rows[] = {
        {0.0, 30.0, 30.0000000002},
        {12.5, 30.0, 30.0000000002},
        {1.0 / 3.0, 29.9999999998, 30.0},
        {frame * 1799.0, frame * 900.0, frame * 900.0 + 3e-10},
        {sample * 4800001.0, sample * 1440000.0, sample * 1440000.0 - 4e-10},
        {3600.0 + frame, 198.43, 198.4300000001},
        {7.0, 10.0, 10.0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.start << " + " << row.length << " / " << row.duration);
        LongFile file;
        SSoundFileMap files{{SString(u"1"), &file}};
        SSeqTrackEdit audio(SSeqTrackBase::eUsageAudio);
        auto clip = std::make_shared<SSeqElementFile>();
        clip->SetSourceFile(&file);
        clip->SetDuration(row.duration);
        audio.AddElement(clip, row.start);
        // Set after the duration and after the clip is on the track, so that the small difference
        // between the two is in place when the track is saved.
        clip->SetLength(row.length);
        // Taken from the clip and not from the row, so the checks below measure the saving and
        // reading alone.
        const double written = clip->GetLength().GetSeconds();

        std::string text;
        {
            XmlDocument doc;
            SaveAll(doc, {&audio}, files);
            text = doc.Text();
        }
        // The second round reads the text written by the first, so a drift that builds up from one
        // save to the next would show.
        for (int round = 1; round <= 2; ++round)
        {
            XmlDocument in;
            ASSERT_TRUE(in.Parse(text));
            SSeqTrackEdit read(SSeqTrackBase::eUsageAudio);
            ASSERT_TRUE(read.Serialize(true, &in.Db(), in.Find(u"/Project/SeqTrack[1]"), files, 101, false));
            ASSERT_EQ(read.GetNumElements(), 1u);
            // The tolerance of 1e-12 is a hundred times finer than the smallest difference in the
            // rows, so taking the duration in place of the stored length would fail here.
            EXPECT_NEAR(read.GetElement(0)->GetLength().GetSeconds(), written, 1e-12) << "round " << round;
            XmlDocument out;
            SaveAll(out, {&read}, files);
            EXPECT_EQ(out.Text(), text) << "round " << round;
            text = out.Text();
        }
    }
}

} // namespace
