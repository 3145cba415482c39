/*
 * Runs Final Cut Pro X documents through the import and compares what reaches the project:
 * markers, audio tracks, origin, save type and the calls made to the host. Two tests go straight
 * to the importer classes, for the reading of times and for the choice of version. The others
 * write a text to a file, hand it to the import controller and read the project back, with Flush
 * in between where times are compared. They share a recording host manager, because an import
 * fails when none is installed. Refused documents are checked for the code or the reason, and for
 * leaving no content behind.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SExternalSourceInfo.h"
#include "project/import/FcpxDocuments.h"
#include "project/import/ImportFixture.h"
#include "project/import/MImporterFCPXXML.h"

namespace importing
{
namespace
{
using MT = SElementMarker;

// Pins the odd forms of a time: a zero divisor is ignored, so "5/0s" is 5 seconds, and a text
// without digits, "" or "s", is 0. The closing s may be missing ("7/2" is 3.5), and a sign carries
// through the division ("-3/2s" is -1.5).
TEST(MImporterFCPXXMLTime, FractionsAndWholeSeconds)
{
    const struct
    {
        const char16_t* text;
        double seconds;
    } cases[] = {{u"3600/2400s", 1.5}, {u"10s", 10.0}, {u"5/0s", 5.0}, {u"", 0.0},  {u"1001/30000s", 1001.0 / 30000.0},
                 {u"7/2", 3.5},        {u"0s", 0.0},   {u"-3/2s", -1.5}, {u"s", 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MImporterFCPXXML::TimeFromFraction(SString(c.text)).GetSeconds(), c.seconds)
            << Utf8(SString(c.text));
}

// Adds the host manager to the shared import fixture.
class MImporterFCPXXMLTest : public ImportTest
{
protected:
    // As a member it is installed before the test body runs and removed after it, even when a
    // failed ASSERT leaves the body early. Each test therefore starts with an empty list of calls.
    RecordingHostLinks m_Links;
};

// Each class is asked directly, without the controller. The third class covers 1.5 to 1.8, the
// other two one version each, so no document in the table has two takers and the result cannot
// depend on the order in which classes are tried.
TEST_F(MImporterFCPXXMLTest, EachVersionClassTakesExactlyItsVersions)
{
    const struct
    {
        const char* name;
        std::string text;
        bool v13, v14, v16;
    } cases[] = {
        {"v13.fcpxml", fcpx::kVersion13, true, false, false},
        {"v14.fcpxml", fcpx::LibraryDocument("1.4"), false, true, false},
        {"v15.fcpxml", fcpx::LibraryDocument("1.5"), false, false, true},
        {"v16.fcpxml", fcpx::LibraryDocument("1.6"), false, false, true},
        {"v17.fcpxml", fcpx::LibraryDocument("1.7"), false, false, true},
        {"v18.fcpxml", fcpx::LibraryDocument("1.8"), false, false, true},
        {"v19.fcpxml", fcpx::LibraryDocument("1.9"), false, false, false},
        {"v130.fcpxml", fcpx::LibraryDocument("1.30"), false, false, false},
        {"v1.fcpxml", fcpx::LibraryDocument("1"), false, false, false},
        // The 1.4 layout that claims 1.3 has no project at the top: no class takes it.
        {"v13-library.fcpxml", fcpx::LibraryDocument("1.3"), false, false, false},
        {"not-xml.fcpxml", "QVR legacy bytes", false, false, false},
    };
    // The importers are made anew for each row, so nothing one file leaves in them can change the
    // answer for the next.
    for (const auto& c : cases)
    {
        const SFileSpec file = Write(c.name, c.text);
        MImporterFCPXXML v13;
        MImporterFCPXXML14 v14;
        MImporterFCPXXML16 v16;
        EXPECT_EQ(v13.IsFormatRecognized(file), c.v13) << c.name;
        EXPECT_EQ(v14.IsFormatRecognized(file), c.v14) << c.name;
        EXPECT_EQ(v16.IsFormatRecognized(file), c.v16) << c.name;
    }
    // A path with no file behind it must give a plain "not recognized".
    MImporterFCPXXML v13;
    EXPECT_FALSE(v13.IsFormatRecognized(SFileSpec::FromNativePath(m_Tree.Folder("files") + "/missing.fcpxml")));
}

// Traces one document through the whole import. "Opener" has the offset 7208.5 s inside a clip
// that starts at 7200 s and sits at 1.5 s, so its In marker is at 10 s and, with 20 s of length,
// its Out marker at 30 s. Track names count up from the lowest lane and do not repeat the lane
// number: lanes -1, 1 and 2 become "Track 1", "Track 2" and "Track 3".
TEST_F(MImporterFCPXXMLTest, Version13GivesMarkersChaptersAndPlaceholdersOnTheirLanes)
{
    const SFileSpec file = Write("Harbour.fcpxml", fcpx::kVersion13);
    ASSERT_EQ(Import(file, 0), 0);
    Flush();
    // Import resets the save type to none first, so this value can only come from the import
    // itself.
    EXPECT_EQ(m_SaveType, SProjectData::eSaveTypeFCPX);

    // Markers first, then chapters, then each placeholder's In/Out pair in document order;
    // the track keeps them in time order.
    const std::vector<Marker> expected = {
        {"Logo", 2.5, MT::eMarkerPlain, MT::eMarkerOrdinary},
        {"Sting", 5.0, MT::eMarkerMusicIn, MT::eMarkerPlaceholder},
        {"Sting end", 7.0, MT::eMarkerMusicOut, MT::eMarkerPlaceholder},
        {"Opener", 10.0, MT::eMarkerMusicIn, MT::eMarkerPlaceholder},
        {"Act Two", 11.5, MT::eMarkerPlain, MT::eMarkerChapter},
        {"Bed", 12.0, MT::eMarkerMusicIn, MT::eMarkerPlaceholder},
        {"Bed end", 27.0, MT::eMarkerMusicOut, MT::eMarkerPlaceholder},
        {"Opener end", 30.0, MT::eMarkerMusicOut, MT::eMarkerPlaceholder},
        {"Outro", 31.5, MT::eMarkerMusicIn, MT::eMarkerPlaceholder},
        {"Outro end", 41.5, MT::eMarkerMusicOut, MT::eMarkerPlaceholder},
    };
    EXPECT_EQ(Markers(), expected);

    // One track per lane, the editor's top lane first; the storyline's placeholder has no lane
    // and no element, and the other generator's clip is not music.
    const std::vector<std::pair<std::string, std::vector<Piece>>> tracks = {
        {"Track 3", {{"Sting", 5.0, 2.0}}},
        {"Track 2", {{"Opener", 10.0, 20.0}}},
        {"Track 1", {{"Bed", 12.0, 15.0}}},
    };
    EXPECT_EQ(AudioTracks(), tracks);
    // The root's children include the marker track, which is skipped here; only elements on audio
    // tracks have to be smart elements.
    for (const auto& track : m_Project.GetRootTrack()->GetChildTrackList())
    {
        const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
        if (edit == nullptr || !edit->IsUsage(SSeqTrackBase::eUsageAudio))
            continue;
        for (const SElementPtr& e : edit->GetElementList())
        {
            EXPECT_EQ(e->GetType(), SElementBase::eElementSmart);
        }
    }

    const SExternalSourceInfo* origin = m_Project.FindExternalSourceInfo();
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(Utf8(origin->GetProjectName()), "Harbour Trailer");
    EXPECT_EQ(origin->GetSourceFile(), file);
    EXPECT_EQ(Utf8(origin->GetSourceApplication()), "Final Cut Pro X");

    // The comparison covers order and number: the connection of type 5 is closed before the one of
    // type 3 is created, and a repeated or additional call fails the test.
    const std::vector<std::string> calls = {"CloseConnection(5)", "CreateCommunication(3)", "SetPluginType(6)",
                                            "SetUsingTimeline(1)"};
    EXPECT_EQ(m_Links.calls, calls);
}

// 1.4 goes to its own class, while 1.5 and 1.8 are the two ends of the range of the other. The gap
// starts at 0 s on both time lines, so the times inside it arrive unchanged, and "Theme" ends at 4
// + 30 = 34 s.
TEST_F(MImporterFCPXXMLTest, LibraryVersionsReadTheProjectInsideTheEvent)
{
    for (const char* version : {"1.4", "1.5", "1.8"})
    {
        // A project for each version, so that the result of one turn cannot hide what the next one
        // lacks.
        SProjectData project;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        const SFileSpec file = Write(std::string("cut-") + version + ".fcpxml", fcpx::LibraryDocument(version));
        ASSERT_EQ(SDocumentImportController::Get()->Import(file, SBitFlags(0), project, saveType), 0) << version;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeFCPX);
        Flush();
        const std::vector<Marker> expected = {
            {"Title", 1.0, MT::eMarkerPlain, MT::eMarkerOrdinary},
            {"Theme", 4.0, MT::eMarkerMusicIn, MT::eMarkerPlaceholder},
            {"Part 2", 20.0, MT::eMarkerPlain, MT::eMarkerChapter},
            {"Theme end", 34.0, MT::eMarkerMusicOut, MT::eMarkerPlaceholder},
        };
        EXPECT_EQ(Markers(project), expected) << version;
        const std::vector<std::pair<std::string, std::vector<Piece>>> tracks = {{"Track 1", {{"Theme", 4.0, 30.0}}}};
        EXPECT_EQ(AudioTracks(project), tracks) << version;
        EXPECT_EQ(Utf8(project.FindExternalSourceInfo()->GetProjectName()), "Harbour Cut") << version;
    }
}

// The curator flag replaces the tracks per lane with a single unnamed one without elements. The
// markers are not reduced: "Logo", "Act Two" and an In/Out pair for each of the four placeholders
// make 10.
TEST_F(MImporterFCPXXMLTest, CuratorImportGetsOneEmptyMusicTrackAndStillTheMarkers)
{
    const SFileSpec file = Write("Harbour.fcpxml", fcpx::kVersion13);
    ASSERT_EQ(Import(file, SImporterBase::kFlagFCPX | SImporterBase::kFlagCuratorScratch), 0);
    Flush();
    EXPECT_EQ(m_Project.GetRootTrack()->GetChildTrackList().size(), 2u) << "the marker track and one audio track";
    const std::vector<std::pair<std::string, std::vector<Piece>>> tracks = {{"", {}}};
    EXPECT_EQ(AudioTracks(), tracks);
    EXPECT_EQ(Markers().size(), 10u);
    // An ordinary import ends with the same call and the argument 1.
    EXPECT_EQ(m_Links.calls.back(), "SetUsingTimeline(0)");
}

// The rows separate two reasons for a refusal: the version, with a proper name, and the name, with
// a proper version. The two "edit.xml" rows differ in the flag alone. A further dot, as in
// "Harbour.v2.fcpxml", does no harm, since the last extension decides.
TEST_F(MImporterFCPXXMLTest, OtherVersionsAndNamesAreRefusedAndTheProjectKept)
{
    const struct
    {
        const char* name;
        std::string text;
        std::uint32_t flags;
        short code;
    } cases[] = {
        {"v19.fcpxml", fcpx::LibraryDocument("1.9"), 0, -8},
        {"v130.fcpxml", fcpx::LibraryDocument("1.30"), 0, -8},
        {"edit.xml", fcpx::kVersion13, 0, -8},              // the name is checked unless 0x8 says otherwise
        {"edit.xml", fcpx::kVersion13, SImporterBase::kFlagFCPX, 0},
        {"edit.FCPXML", fcpx::kVersion13, 0, -8},           // the long extension exactly
        {"Harbour.v2.fcpxml", fcpx::kVersion13, 0, 0},
    };
    for (const auto& c : cases)
    {
        SProjectData project;
        // A new project may already have tracks, so a refusal is measured against this count and
        // not against zero.
        const size_t tracksBefore = project.GetRootTrack()->GetChildTrackList().size();
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        EXPECT_EQ(SDocumentImportController::Get()->Import(Write(c.name, c.text), SBitFlags(c.flags), project, saveType),
                  c.code)
            << c.name;
        if (c.code != 0)
        {
            EXPECT_EQ(saveType, SProjectData::eSaveTypeNone) << c.name;
            EXPECT_EQ(project.GetRootTrack()->GetChildTrackList().size(), tracksBefore) << c.name;
            EXPECT_EQ(project.FindExternalSourceInfo(), nullptr) << c.name;
        }
    }
}

// The document is good, so the code is the one for a failed import. The second call, with the
// manager back in place, shows that the missing manager was the cause and that the failed attempt
// does not block a later import into the same project.
TEST_F(MImporterFCPXXMLTest, WithoutAHostManagerTheImportFails)
{
    const SFileSpec file = Write("Harbour.fcpxml", fcpx::kVersion13);
    SHostLinkControl::SetInstance(nullptr);
    EXPECT_EQ(Import(file, 0), SDocumentImportController::kErrImportFailed);
    SHostLinkControl::SetInstance(&m_Links);
    EXPECT_EQ(Import(file, 0), 0);
}

TEST_F(MImporterFCPXXMLTest, ADamagedDocumentGivesWhatItStillHolds)
{
    const SFileSpec file = Write("Damaged.fcpxml", fcpx::kDamaged);
    // A strict parse has to fail first; otherwise the import below would succeed without any
    // recovery and the test would prove nothing.
    SXMLDatabase strict(&file);
    strict.SetLogParseErrors(false);
    ASSERT_FALSE(strict.Open()) << "the fixture must be damaged";

    ASSERT_EQ(Import(file, 0), 0);
    Flush();
    ASSERT_FALSE(Markers().empty());
    const std::vector<Marker> expected = {
        {"Cue", 2.0, MT::eMarkerMusicIn, MT::eMarkerPlaceholder},
        {"Still here", 3.0, MT::eMarkerPlain, MT::eMarkerOrdinary},
        {"Cue end", 8.0, MT::eMarkerMusicOut, MT::eMarkerPlaceholder},
    };
    // The cut-off marker starts at 5 s, so dropping that time makes the comparison hold whether
    // recovery keeps the marker or not.
    std::vector<Marker> read = Markers();
    // Whatever recovery makes of the cut-off marker, the ones before the damage are there.
    read.erase(std::remove_if(read.begin(), read.end(), [](const Marker& m) { return m.time == 5.0; }), read.end());
    EXPECT_EQ(read, expected);
}

// The only clip refers to another effect. The import still succeeds, and unlike the curator import
// it makes no empty track.
TEST_F(MImporterFCPXXMLTest, APlaceholderEffectWithoutClipsAddsNothing)
{
    ASSERT_EQ(Import(Write("Quiet.fcpxml", fcpx::kEffectWithoutClips), 0), 0);
    Flush();
    EXPECT_TRUE(Markers().empty());
    EXPECT_TRUE(AudioTracks().empty()) << "no lane holds a placeholder, so no track is made";
}

// The effect id comes from the file: compared in code, a quote in it cannot widen the search.
TEST_F(MImporterFCPXXMLTest, TheEffectIdIsComparedNotPastedIntoTheQuery)
{
    std::string text = fcpx::LibraryDocument("1.5");
    const std::string hostile = "x' or '1'='1";
    // The search resumes behind the inserted text. This matters for the last call below, whose
    // replacement contains the very text it looks for and would otherwise be found again without
    // end.
    auto replace = [&text](const std::string& what, const std::string& with) {
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
            text.replace(at, what.size(), with);
    };
    // The id holds only single quotes, so the double-quoted attributes stay well-formed.
    // Definition and clip get the same value, and "Theme" must still be matched by equality.
    replace("id=\"r2\"", "id=\"" + hostile + "\"");
    replace("ref=\"r2\"", "ref=\"" + hostile + "\"");
    // A clip of another effect that a pasted query would take as well.
    replace("<marker start=\"1s\"", "<video ref=\"r9\" lane=\"2\" offset=\"1s\" name=\"Logo\" duration=\"1s\"/>\n<marker start=\"1s\"");
    ASSERT_EQ(Import(Write("hostile.fcpxml", text), 0), 0);
    Flush();
    const std::vector<std::pair<std::string, std::vector<Piece>>> tracks = {{"Track 1", {{"Theme", 4.0, 30.0}}}};
    EXPECT_EQ(AudioTracks(), tracks);
    // "Title", "Part 2" and the pair of "Theme". If "Logo" were taken too, there would be 6
    // markers and a second track.
    EXPECT_EQ(Markers().size(), 4u);
}

TEST_F(MImporterFCPXXMLTest, EntitiesAreNotLoaded)
{
    const std::string secret = m_Tree.Folder("files") + "/secret.txt";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the import and its text would show up if the entity were loaded.
    std::ofstream(secret) << "TOP-SECRET";
    std::string text = fcpx::LibraryDocument("1.5");
    // 17 is the length of the plain DOCTYPE text, and 13 below that of the attribute; both must
    // change if the document's wording does.
    text.replace(text.find("<!DOCTYPE fcpxml>"), 17,
                 "<!DOCTYPE fcpxml [\n<!ENTITY secret SYSTEM \"file://" + secret + "\">\n]>");
    text.replace(text.find("value=\"Title\""), 13, "value=\"&secret;\"");
    // A document that declares entities is refused whole, with a reason the user is shown.
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    SString reason;
    EXPECT_NE(SDocumentImportController::Get()->Import(Write("entity.fcpxml", text), SBitFlags(0), m_Project, saveType,
                                                       &reason),
              0);
    EXPECT_NE(Utf8(reason).find("entities"), std::string::npos) << Utf8(reason);
    EXPECT_TRUE(Markers().empty());
    // Runs only if the check above has failed, and then tells whether the file's text got into a
    // name.
    for (const Marker& m : Markers())
        EXPECT_EQ(m.name.find("TOP-SECRET"), std::string::npos) << m.name;
}
// A document with an element of a great many attributes (the parser compares each with all
// before it) is refused before that work, with a reason the user is shown.
TEST_F(MImporterFCPXXMLTest, AnElementOfTooManyAttributesIsRefused)
{
    std::string text = fcpx::LibraryDocument("1.5");
    std::string many;
    // The names differ by number because a repeated attribute would make the document ill-formed,
    // and it could then be refused for that instead. Comparing each of 20000 with those before it
    // would take about 200 million comparisons.
    for (int i = 0; i < 20000; ++i)
        many += " x" + std::to_string(i) + "=\"1\"";
    text.replace(text.find("value=\"Title\""), 13, "value=\"Title\"" + many);
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    SString reason;
    EXPECT_NE(SDocumentImportController::Get()->Import(Write("many.fcpxml", text), SBitFlags(0), m_Project, saveType,
                                                       &reason),
              0);
    // A code other than 0 could have another cause; the text shows that the limit on attributes
    // was the one that applied.
    EXPECT_NE(Utf8(reason).find("more than 256 attributes"), std::string::npos) << Utf8(reason);
    EXPECT_TRUE(Markers().empty());
}
} // namespace
} // namespace importing
