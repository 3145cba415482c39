// The project file: what a save writes, what an open reads, the choice of reader by file kind,
// the exclusive use of the file, and project files as outside input.
#include "project/document/SProjectData.h"

#include <clocale>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "media/movie/SQuickTime.h"
#include "support/AudioFixture.h"
#include "project/document/ProjectDocumentFixture.h"
#include "project/document/SExternalSourceInfo.h"
#include "project/document/ProjectFileFixtures.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/markers/SElementMarker.h"
#include "support/ConvertedText.h"

namespace projectdoc
{
namespace
{
// Takes the front entry of a search among the root track's children for audio usage, or null when
// the search finds none or the entry is no SSeqTrack. The result is a plain pointer and the list
// it came from ends with this call, so use it only while the document lives, and check it for null
// first.
SSeqTrack* FirstAudioTrack(const SProjectData& document)
{
    SSeqTrack::TrackList tracks;
    document.GetRootTrack()->GetChildTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny, false);
    return tracks.empty() ? nullptr : dynamic_cast<SSeqTrack*>(tracks.front().get());
}

/** The text with the fixture's folder in place of "@ROOT@". */
std::string ProjectDataFileWithRoot(std::string text, const fs::path& root)
{
    // The search resumes at the place just replaced, not behind it, so the inserted path is
    // scanned too: a root that itself contained "@ROOT@" would keep the loop going for ever. The 6
    // below is the length of the mark; with the root /tmp/x, "@ROOT@/audio" becomes
    // "/tmp/x/audio".
    for (size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@", at))
        text.replace(at, 6, root.string());
    return text;
}
} // namespace

using SProjectDataFileTest = ProjectDocumentTest;

// Compares the whole file with kNewDocument, so a change to anything an untouched document writes
// shows up here. The save also makes its target the document's project file.
TEST_F(SProjectDataFileTest, NewDocumentSavesTheMinimalFile)
{
    SProjectData document;
    const SFileSpec file = SFileSpec::FromNativePath((Root() / "new.seq").string());
    ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
    EXPECT_EQ(Read(file), kNewDocument);
    EXPECT_EQ(document.GetProjectFile(), file);
}

// Three saves in a fixed order: one that works and gives the document a file, one that must fail,
// and one that proves the document can still be saved to the first file.
TEST_F(SProjectDataFileTest, AFailedSaveLeavesTheDocumentWithTheFileAndLockItHad)
{
    SProjectData document;
    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "kept.seq").string());
    ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
    // Used twice: the file must still equal this text after the failed save and must differ from
    // it after the last one.
    const std::string before = Read(saved);
    // A folder that does not exist: no file can be written there.
    const SFileSpec nowhere = SFileSpec::FromNativePath((Root() / "no such folder" / "lost.seq").string());
    EXPECT_NE(document.Save(nowhere, false, nullptr, nullptr), 0);
    EXPECT_EQ(document.GetProjectFile(), saved) << "the file that was never written is not the document's";
    // Asks a separate copy of the file spec and not the document, so the check covers the hold on
    // the file and not just the path the document remembers.
    EXPECT_TRUE(SFileSpec(saved).IsExclusiveUse()) << "the document holds its old file again";
    EXPECT_EQ(Read(saved), before);
    // The next save goes to the old file.
    document.SetSoundTrackVolume(0.25f, false);
    ASSERT_EQ(document.Save(document.GetProjectFile(), false, nullptr, nullptr), 0);
    EXPECT_NE(Read(saved), before);
}

TEST_F(SProjectDataFileTest, NumbersAreWrittenWithAPointWhateverTheLocale)
{
    // German writes a decimal comma, so number formatting that follows the locale would give
    // "0,5000000000" in the file. The locale belongs to the whole process, and the test is skipped
    // where the system does not have it.
    if (std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale here";
    SProjectData document;
    document.SetSoundTrackVolume(0.5f, false);
    const SFileSpec file = SFileSpec::FromNativePath((Root() / "locale.seq").string());
    const int code = document.Save(file, false, nullptr, nullptr);
    // Restored before the save's code is checked: a failing ASSERT returns from the test at once
    // and would leave the German locale to the tests that run after it.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(code, 0);
    EXPECT_NE(Read(file).find("<SoundTrackVolume>0.5000000000</SoundTrackVolume>"), std::string::npos);
}

TEST_F(SProjectDataFileTest, FullProjectRoundTripsNodeForNode)
{
    // Both files have to exist before the open, because a video that is not found is not taken
    // into the document. Only their presence matters here: one holds a single word and the other
    // nothing.
    Write("media/picture.mov", "movie");
    Write("audio/hit.wav", "");
    const std::string text = ProjectDataFileWithRoot(kFullProject, Root());
    const SFileSpec file = Write("projects/full.seq", text);
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, file), 0);
    EXPECT_EQ(document.GetRefVideo().GetNativePath(), (Root() / "media/picture.mov").string());
    EXPECT_DOUBLE_EQ(document.GetRefVideoRange().GetStart().GetSeconds(), 2.0);
    // The file holds an offset and a length, the document a start and an end: offset 2 and length
    // 30 give the range from 2 to 32.
    EXPECT_DOUBLE_EQ(document.GetRefVideoRange().GetEnd().GetSeconds(), 32.0);
    EXPECT_FLOAT_EQ(document.GetVideoVolume(), 0.75f);
    EXPECT_FLOAT_EQ(document.GetSoundTrackVolume(), 0.8f);
    EXPECT_DOUBLE_EQ(document.GetLeftEdgeOffset().GetSeconds(), 3600.0);
    EXPECT_EQ(document.GetLastDefaultTrackNum(), 2u);
    ASSERT_NE(document.FindExternalSourceInfo(), nullptr);
    EXPECT_EQ(Utf8(document.FindExternalSourceInfo()->GetSourceApplication()), "Final Cut Pro X");
    ASSERT_NE(document.GetMasterMarkerTrack(), nullptr);
    EXPECT_EQ(document.GetMasterMarkerTrack()->GetNumElements(), 3u);

    const SFileSpec again = SFileSpec::FromNativePath((Root() / "projects/again.seq").string());
    ASSERT_EQ(document.Save(again, false, nullptr, nullptr), 0);
    // The comparison is made byte for byte, so it also covers the order, spacing and number format
    // of nodes that have no check of their own above.
    EXPECT_EQ(Read(again), text);
}

// Looks at the text of the second file only: it must carry version 101 and hold neither a
// MoodMarker nor a track of usage Mix. The content of the automation made from them is not
// compared here.
TEST_F(SProjectDataFileTest, Version100MixTracksOpenAsAutomationAndSaveAsVersion101)
{
    const SFileSpec file = Write("old.seq", kVersion100);
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, file), 0);
    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "old-again.seq").string());
    ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
    const std::string text = Read(saved);
    EXPECT_NE(text.find("version=\"101\""), std::string::npos);
    EXPECT_EQ(text.find("MoodMarker"), std::string::npos);
    EXPECT_EQ(text.find("<usage>Mix</usage>"), std::string::npos) << "no mix track is left";
}

TEST_F(SProjectDataFileTest, SettingsOutOfRangeOrMissingKeepTheirDefaults)
{
    // Volume 1 and the range from -1 to -1 are what a document has when the file says nothing. A
    // volume of 3 or an empty element falls back to that, while 0 is a valid volume and must not
    // be taken for a missing one. In the last case the video is gone, yet its offset still counts;
    // its length of 0 gives the end 0, not 4 + 0.
    const struct
    {
        const char* settings;
        float soundtrack;
        double videoStart, videoEnd;
    } cases[] = {
        {"", 1.0f, -1.0, -1.0},
        {"<SoundTrackVolume>3</SoundTrackVolume>", 1.0f, -1.0, -1.0},
        {"<SoundTrackVolume></SoundTrackVolume>", 1.0f, -1.0, -1.0},
        {"<SoundTrackVolume>0.0000000000</SoundTrackVolume>", 0.0f, -1.0, -1.0},
        {"<VideoFile>@ROOT@/gone/video.mov</VideoFile><VideoVolume>0.5</VideoVolume><VideoOffset>4</VideoOffset>"
         "<VideoLength>0</VideoLength>",
         1.0f, 4.0, 0.0},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // The settings go in front of kPlainTracks, which each case needs: a project without a
        // track tree would fail with -7 before its settings could be checked.
        const std::string text = std::string(R"(<?xml version="1.0"?><Project apptag="QVR" platform="Linux" version="101">)") +
                                 ProjectDataFileWithRoot(c.settings, Root()) + kPlainTracks + "</Project>";
        const SFileSpec file = Write("settings" + std::to_string(++n) + ".seq", text);
        SProjectData document;
        ASSERT_EQ(OpenSilently(document, file), 0) << c.settings;
        EXPECT_FLOAT_EQ(document.GetSoundTrackVolume(), c.soundtrack) << c.settings;
        EXPECT_DOUBLE_EQ(document.GetRefVideoRange().GetStart().GetSeconds(), c.videoStart) << c.settings;
        EXPECT_DOUBLE_EQ(document.GetRefVideoRange().GetEnd().GetSeconds(), c.videoEnd) << c.settings;
        EXPECT_FALSE(document.GetRefVideo().IsValid()) << "a video not found is not taken";
    }
}

// Tells the failures apart by their codes: -7 for a project without tracks, -1 for XML with
// another root element, -2048 for bytes that are no XML, and -43 for a path where there is no
// file.
TEST_F(SProjectDataFileTest, BrokenProjectsGiveTheirCodes)
{
    // Files that are no XML go to the legacy reader, which needs the media framework started.
    ASSERT_TRUE(SQuickTime::Initialize_QuickTime(false));
    const struct
    {
        const char* name;
        std::string text;
        int code;
    } cases[] = {
        {"no-tracks.seq", R"(<Project version="101"><SoundTrackVolume>1.0</SoundTrackVolume></Project>)", -7},
        {"other-root.seq", R"(<Library version="101"/>)", -1},
        // Not XML: the legacy reader's movie layer finds neither a movie nor other media.
        {"not-xml.seq", "QVR legacy bytes \x01\x02", -2048},
    };
    for (const auto& c : cases)
    {
        SProjectData document;
        EXPECT_EQ(OpenSilently(document, Write(c.name, c.text)), c.code) << c.name;
        // A failed open must not leave the file locked, or the next attempt to open it would be
        // turned away.
        EXPECT_FALSE(document.GetProjectFile().IsLocked()) << c.name;
    }
    SProjectData document;
    EXPECT_EQ(OpenSilently(document, SFileSpec::FromNativePath((Root() / "missing.seq").string())), -43);
}

// The file's only track is a root of usage Group with nothing inside, so both the master marker
// track and the audio track found below must have been added by the open.
TEST_F(SProjectDataFileTest, RootWithoutGroupOrAudioTrackGetsOneSelectedUnnamedAudioTrack)
{
    const SFileSpec file = Write("markers-only.seq", std::string(R"(<Project version="101"><SeqTrack class="Sequence">)") +
                                                         R"(<usage>Group</usage></SeqTrack></Project>)");
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, file), 0);
    ASSERT_NE(document.GetMasterMarkerTrack(), nullptr);
    const SSeqTrack* audio = FirstAudioTrack(document);
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->IsSelected());
    EXPECT_TRUE(audio->GetName().IsEmpty());
}

// One element of unknown kind fails the whole open with -7, the same code as a missing track tree.
// Opening without the element would lose it at the next save, so the document takes no file and
// the text on disk stays as it was.
TEST_F(SProjectDataFileTest, UnknownElementKindFailsTheTrackTreeAndIsNeverSavedOver)
{
    const SFileSpec file = Write("unknown.seq", kUnknownElement);
    SProjectData document;
    EXPECT_EQ(OpenSilently(document, file), -7);
    EXPECT_FALSE(document.GetProjectFile().IsExclusiveUse()) << "a failed open holds no file";
    EXPECT_EQ(Read(file), kUnknownElement);
}

// The catalogue has no entry for this cue, so the name in the project file is the only place it
// can be read from. Open and save must carry both the number and the name through.
TEST_F(SProjectDataFileTest, CueMissingFromTheCatalogueStaysNamedInTheFileList)
{
    const SFileSpec file = Write("cue.seq", kMissingCue);
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, file), 0);
    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "cue-again.seq").string());
    ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
    const std::string text = Read(saved);
    EXPECT_NE(text.find("<CueID>987654</CueID>"), std::string::npos) << text;
    EXPECT_NE(text.find("<CueName>Lost Horizon</CueName>"), std::string::npos) << text;
}

TEST_F(SProjectDataFileTest, MovedUserFileAndVideoAreFoundBesideTheProjectWhichOpensModified)
{
    Write("moved/take.wav", "");
    Write("moved/picture.mov", "movie");
    // The video and the sound file are written into the project's own folder first, because the
    // open looks for them there when the places named in the project do not have them.
    const SFileSpec file = Write("moved/project.seq", ProjectDataFileWithRoot(kMovedFiles, Root()));
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, file), 0);
    EXPECT_EQ(document.GetRefVideo().GetNativePath(), (Root() / "moved/picture.mov").string());
    Flush();
    // Tests the one bit and not the whole value, since the open may report other changes along
    // with it. The document counts as modified because the paths it now holds differ from those in
    // its file.
    EXPECT_NE(m_Listener->m_DocumentFlags & SProjectData::kChangeDocument, 0u) << "the document opens modified";

    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "moved/project2.seq").string());
    ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
    EXPECT_NE(Read(saved).find((Root() / "moved/take.wav").string()), std::string::npos) << "the new place is saved";
    // Both files were found without a panel being shown to ask for them.
    EXPECT_TRUE(m_Panels.empty());
}

TEST_F(SProjectDataFileTest, EverySourceASavedElementPlaysIsListedWhateverItsUsage)
{
    // A source the project's usage rules leave out of the list (the Curator's, a cue's
    // preview, one whose bits were dropped) is listed all the same while a saved element plays
    // it: written without, the element would read back with an empty index and no sound.
    const struct
    {
        const char* what;
        std::uint32_t usage;
    } cases[] = {
        {"the Curator's source", SSoundFileFlags::eCuratorFile},
        {"a cue's preview", SSoundFileFlags::eCuePreview},
        {"a source without usage bits", 0},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path path = Root() / ("audio/source" + std::to_string(++n) + ".wav");
        fs::create_directories(path.parent_path());
        fs::create_directories(Root() / "projects");
        // Written at 22050 samples a second and 22050 * 4 samples long, so the source lasts four
        // seconds and the element added below, which ends at 2.5 s in it, lies inside.
        ASSERT_TRUE(WriteAudioFile(path.string(), AudioFileKind::Wav, 22050, 1, 22050 * 4, SineSignal(22050, 440.0)));
        SSoundFile* source = nullptr;
        ASSERT_EQ(SSoundFileMgr::Get()->OpenFile(nullptr, SFileSpec::FromNativePath(path.string()), &source,
                                                 SSoundFileMgr::eLayerModeAll, SSoundFileFlags(SSoundFileFlags::eCuratorFile),
                                                 SStretchSettings(), nullptr, nullptr),
                  0);
        ASSERT_NE(source, nullptr);
        // The source is opened with the Curator's bit in each case and then brought to the case's
        // own bits. Clearing must come before setting, or the first case would lose the bit it is
        // about. For usage 0 the second call adds nothing.
        source->SetFlag(SSoundFileFlags::eCuratorFile, false);
        source->SetFlag(c.usage, true);

        const SFileSpec file = SFileSpec::FromNativePath((Root() / ("projects/listed" + std::to_string(n) + ".seq")).string());
        {
            // Lives in a block of its own so that the document is gone before the file is opened
            // again below. While it lived it would hold the file, and the second open would answer
            // -45.
            SProjectData document;
            SSeqTrack* track = FirstAudioTrack(document);
            ASSERT_NE(track, nullptr);
            track->AddElement(SSeqElementBlock::Make(SRangeTime(STime(0.5), STime(2.5)), source), STime(1.0));
            ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
        }
        const std::string text = Read(file);
        EXPECT_NE(text.find("source" + std::to_string(n) + ".wav"), std::string::npos) << text;
        // An empty index can be written in two ways, as a closed tag or as a pair with nothing
        // between, so both forms are ruled out.
        EXPECT_EQ(text.find("<SoundFileIndex/>"), std::string::npos) << text;
        EXPECT_EQ(text.find("<SoundFileIndex></SoundFileIndex>"), std::string::npos) << text;

        SProjectData reopened;
        ASSERT_EQ(OpenSilently(reopened, file), 0);
        const SSeqTrack* again = FirstAudioTrack(reopened);
        // The null test and the count stand in one ASSERT, so the test stops here before
        // GetElement(0) is called on a missing track or an empty one.
        ASSERT_TRUE(again != nullptr && again->GetNumElements() == 1);
        ASSERT_NE(again->GetElement(0)->GetSourceFile(), nullptr) << "read back with its source";
        EXPECT_EQ(again->GetElement(0)->GetSourceFile()->GetFile().GetNativePath(), path.string());
        const SFileSpec second = SFileSpec::FromNativePath((Root() / ("projects/again" + std::to_string(n) + ".seq")).string());
        ASSERT_EQ(reopened.Save(second, false, nullptr, nullptr), 0);
        // Saving the reopened document must give the same text, so the source is neither dropped
        // from the list nor listed a second time on the way through a read.
        EXPECT_EQ(Read(second), text);
    }
}

// The hold on the file changes hands here. While the other spec has it, both open and save answer
// -45; after its release the document opens the file and becomes the holder, and then a second
// document is turned away in the same manner.
TEST_F(SProjectDataFileTest, AFileHeldByAnotherHolderAnswersMinus45)
{
    const SFileSpec file = Write("held.seq", ProjectDataFileWithRoot(kNewDocument, Root()));
    // A holder outside any document, so that the refusal below does not depend on two documents
    // being open.
    SFileSpec other(file);
    ASSERT_TRUE(other.SetExclusiveUse());

    SProjectData document;
    SResult result;
    EXPECT_EQ(OpenSilently(document, file, &result), -45);
    EXPECT_EQ(result.m_lErrorCode, 12);
    EXPECT_EQ(document.Save(file, false, nullptr, nullptr), -45);

    other.ReleaseExclusiveUse();
    ASSERT_EQ(OpenSilently(document, file), 0);
    SProjectData second;
    EXPECT_EQ(OpenSilently(second, file), -45) << "the open document holds the file now";
    // A save to the file the document already holds must not end the hold, which is why the second
    // document tries again right after it.
    ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
    EXPECT_EQ(OpenSilently(second, file), -45) << "and again after its save";
}

// The content is project XML in each case, yet the open must answer with the sound reader's code:
// the name's ending decides, and "mix.WAV" shows that capitals make no difference. Read as a
// project, the same text would fail with -7 for want of tracks.
TEST_F(SProjectDataFileTest, OtherKindsOfFileAreRoutedToTheirReaders)
{
    // Sound files go to the embedded project's reader, which finds no sound container here.
    const struct
    {
        const char* name;
        std::uint32_t flags;
        int code;
    } cases[] = {{"mix.WAV", 0, SProjectData::kErrNoEmbeddedProject},
                 {"mix.aiff", 0, SProjectData::kErrNoEmbeddedProject},
                 {"mix.aif", 0, SProjectData::kErrNoEmbeddedProject},
                 {"mix.wave", 0, SProjectData::kErrNoEmbeddedProject}};
    // Editor files go to the import controller (tests/project/import).
    for (const auto& c : cases)
    {
        const SFileSpec file = Write(c.name, "<Project version=\"101\"/>");
        SProjectData document;
        // Starts as a value the open must not leave behind. Had it started as eSaveTypeNone, the
        // check after the open would pass even if the open never set it.
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
        SRunModeInfo silent;
        silent.m_bSilent = true;
        // Calls Open itself and not the fixture's OpenSilently, because the save type it hands
        // back is checked too. The silent run mode keeps message boxes away.
        EXPECT_EQ(document.Open(file, SBitFlags(c.flags), saveType, &silent, nullptr), c.code) << c.name;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeNone) << c.name;
        EXPECT_FALSE(document.GetProjectFile().IsValid()) << c.name;
    }
}

TEST_F(SProjectDataFileTest, OutsideInputIsParsedWithoutEntitiesAndWithinASizeLimit)
{
    Write("secret.txt", "TOP-SECRET");
    // Declares one entity that points to a file on disk and one with its text in place, and uses
    // both in a field whose text can be read back from the document.
    const std::string entities = std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE Project [\n") +
                                 "<!ENTITY secret SYSTEM \"file://" + (Root() / "secret.txt").string() + "\">\n" +
                                 "<!ENTITY word \"expanded\">\n]>\n" +
                                 "<Project version=\"101\"><AdditionalInfo1>&secret;&word;</AdditionalInfo1>" +
                                 kPlainTracks + "</Project>";
    SProjectData document;
    const int code = OpenSilently(document, Write("entities.seq", entities));
    // Either outcome is accepted: the open may refuse the file, or it may open it, and then
    // neither the other file's content nor the expanded word may appear in the field.
    if (code == 0)
    {
        EXPECT_EQ(Utf8(document.GetAdditionalInfo1()).find("TOP-SECRET"), std::string::npos);
        EXPECT_EQ(Utf8(document.GetAdditionalInfo1()).find("expanded"), std::string::npos);
    }

    const fs::path huge = Root() / "huge.seq";
    std::FILE* out = std::fopen(huge.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("<Project>", out);
    std::fclose(out);
    // Stretches the file to one byte over the limit, the smallest size that must be refused. Only
    // the first few bytes are written by hand; the rest reads as zeros, so the test need not
    // produce that much data itself.
    fs::resize_file(huge, static_cast<std::uintmax_t>(SProjectData::kMaxProjectFileSize) + 1);
    SProjectData big;
    EXPECT_EQ(OpenSilently(big, SFileSpec::FromNativePath(huge.string())), SProjectData::kErrFileTooLarge);
}

// A project built like a file that once held the open for minutes: one declared text entity,
// repeated in an attribute that the open reads. It is refused at once with a box that names the
// file and says why, and the file and its folder stay as they were. Without messages the same
// code comes back silently.
TEST_F(SProjectDataFileTest, AProjectThatDeclaresEntitiesIsRefusedAndLeftAsItIs)
{
    // The text is small but grows when expanded: 4000 characters, used 100 times in one attribute,
    // would make 400,000 characters out of a file of a few thousand bytes.
    std::string hostile = "<?xml version=\"1.0\"?>\n<!DOCTYPE Project [<!ENTITY e \"" + std::string(4000, 'x') +
                          "\">]>\n<Project version=\"101\" lastDefaultTrackNum=\"";
    for (int i = 0; i < 100; ++i)
        hostile += "&e;";
    hostile += "\">" + std::string(kPlainTracks) + "</Project>";
    const SFileSpec file = Write("hostile.seq", hostile);
    // Lists the names in the fixture's folder, sorted because a directory iterator gives them in
    // no fixed order. Compared before and after the open, the lists show any temporary or backup
    // file left behind.
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Root()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();

    // Drops earlier boxes so that the count of one below belongs to this open alone.
    m_Boxes.clear();
    SProjectData document;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
    // The null run mode leaves messages on, unlike OpenSilently, so this call must show the box
    // and the one at the end of the test must not.
    EXPECT_EQ(document.Open(file, SBitFlags(0), saveType, nullptr, nullptr), SProjectData::kErrDeclaresEntities);
    EXPECT_EQ(saveType, SProjectData::eSaveTypeNone);
    EXPECT_FALSE(document.GetProjectFile().IsValid());
    EXPECT_FALSE(SFileSpec(file).IsExclusiveUse());
    // An ASSERT and not an EXPECT, because front() on an empty list is undefined and the next
    // lines depend on it.
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes.front().find("hostile.seq"), std::string::npos) << m_Boxes.front();
    EXPECT_NE(m_Boxes.front().find("declares XML entities"), std::string::npos) << m_Boxes.front();
    EXPECT_EQ(Read(file), hostile);
    EXPECT_EQ(listing(), before);

    m_Boxes.clear();
    SProjectData silent;
    EXPECT_EQ(OpenSilently(silent, file), SProjectData::kErrDeclaresEntities);
    EXPECT_TRUE(m_Boxes.empty());
}

// A project built like a file that held the window for minutes: one element with a great many
// attributes, which the parser compares each with all before it. It is refused before that
// work, with a box that names the file and says why, and the file stays as it was.
TEST_F(SProjectDataFileTest, AProjectWithAnElementOfTooManyAttributesIsRefusedAndLeftAsItIs)
{
    std::string hostile = "<?xml version=\"1.0\"?>\n<Project version=\"101\"><AdditionalInfo1";
    // The names are numbered because XML forbids the same attribute twice in one element, so
    // repeated names would make the file malformed. Comparing each of 20,000 with all before it
    // takes 20000 * 19999 / 2, about 200 million comparisons, while the limit in the message is
    // 256.
    for (int i = 0; i < 20000; ++i)
        hostile += " x" + std::to_string(i) + "=\"1\"";
    hostile += ">note</AdditionalInfo1>" + std::string(kPlainTracks) + "</Project>";
    const SFileSpec file = Write("many.seq", hostile);

    m_Boxes.clear();
    SProjectData document;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
    EXPECT_EQ(document.Open(file, SBitFlags(0), saveType, nullptr, nullptr), SProjectData::kErrTooManyAttributes);
    EXPECT_EQ(saveType, SProjectData::eSaveTypeNone);
    EXPECT_FALSE(document.GetProjectFile().IsValid());
    EXPECT_FALSE(SFileSpec(file).IsExclusiveUse());
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes.front().find("many.seq"), std::string::npos) << m_Boxes.front();
    EXPECT_NE(m_Boxes.front().find("more than 256 attributes"), std::string::npos) << m_Boxes.front();
    EXPECT_EQ(Read(file), hostile);

    m_Boxes.clear();
    SProjectData silent;
    // Silence changes only the message and not the code, so a caller without boxes can still tell
    // this refusal from others.
    EXPECT_EQ(OpenSilently(silent, file), SProjectData::kErrTooManyAttributes);
    EXPECT_TRUE(m_Boxes.empty());
}

// The same refusal, with the same box, whatever the encoding the project declares and wherever
// its attributes come from: written in EBCDIC or in UTF-7 (where '<' and quotes are no ASCII
// bytes), or declared as defaults of its elements. Each once held the window for 7 to 29 s.
TEST_F(SProjectDataFileTest, AProjectInAnotherEncodingOrWithDeclaredDefaultsIsRefusedAsWell)
{
    std::string attributes;
    std::string definitions;
    // Builds the same 100,000 attributes in two forms: written out on an element, and as
    // declarations with a default value for use in an ATTLIST.
    for (int i = 0; i < 100000; ++i)
    {
        attributes += " x" + std::to_string(i) + "=\"1\"";
        definitions += " x" + std::to_string(i) + " CDATA \"1\"";
    }
    const std::string body = "<Project version=\"101\"><AdditionalInfo1" + attributes + ">note</AdditionalInfo1>" +
                             std::string(kPlainTracks) + "</Project>";
    // The EBCDIC text is converted as a whole, its XML declaration included, while in the UTF-7
    // text the declaration stays plain and only the body is converted. In the third case the
    // element carries no attribute in the text; all 100,000 come from the declared defaults.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"ebcdic.seq", test_support::ConvertedText("<?xml version=\"1.0\" encoding=\"IBM037\"?>" + body, "IBM037")},
        {"utf7.seq", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + test_support::ConvertedText(body, "UTF-7")},
        {"defaults.seq", "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ATTLIST AdditionalInfo1" + definitions +
                             ">]><Project version=\"101\"><AdditionalInfo1>note</AdditionalInfo1>" +
                             std::string(kPlainTracks) + "</Project>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Makes sure the case is as large as intended. A conversion that came out empty or short
        // would leave a file without the many attributes, and the test would no longer try what it
        // is for.
        ASSERT_GT(c.text.size(), 100000u);
        const SFileSpec file = Write(c.name, c.text);
        m_Boxes.clear();
        SProjectData document;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(document.Open(file, SBitFlags(0), saveType, nullptr, nullptr), SProjectData::kErrTooManyAttributes);
        // Refused before the parse, in a few milliseconds; the bound only ends a hang.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_NE(m_Boxes.front().find(c.name), std::string::npos) << m_Boxes.front();
        EXPECT_NE(m_Boxes.front().find("more than 256 attributes"), std::string::npos) << m_Boxes.front();
        EXPECT_EQ(Read(file), c.text);
    }
}

// The size is judged before the kind of file routes it anywhere: an editor file that large is
// refused with the same message as a project, before a byte of it is read.
TEST_F(SProjectDataFileTest, EveryOpenRouteRefusesAHugeFileBeforeReadingIt)
{
    // Each start is a plausible beginning for its kind of file, and the flags are passed along
    // with the names, so the cases would go to different readers if the size did not stop them
    // first.
    const struct
    {
        const char* name;
        const char* start;
        std::uint32_t flags;
    } cases[] = {{"huge.fcpxml", "<fcpxml version=\"1.8\"><library>", 0},
                 {"huge.xml", "<fcpxml version=\"1.8\"><library>", 0x8},
                 {"huge.txt", "ed\t00:00:01:00\tV1\tred\tMarker\t1\n", 0x10},
                 {"huge.seq", "<Project>", 0}};
    for (const auto& c : cases)
    {
        const fs::path huge = Root() / c.name;
        std::FILE* out = std::fopen(huge.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs(c.start, out);
        std::fclose(out);
        fs::resize_file(huge, static_cast<std::uintmax_t>(SProjectData::kMaxProjectFileSize) + 1);
        m_Boxes.clear();
        SProjectData document;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeProjectFile;
        EXPECT_EQ(document.Open(SFileSpec::FromNativePath(huge.string()), SBitFlags(c.flags), saveType, nullptr, nullptr),
                  SProjectData::kErrFileTooLarge)
            << c.name;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeNone) << c.name;
        // The box names the file in words of its own, never by its bare key.
        ASSERT_EQ(m_Boxes.size(), 1u) << c.name;
        EXPECT_NE(m_Boxes.front().find(c.name), std::string::npos) << m_Boxes.front();
        // Finding the key in the box would mean that its text had not been looked up and the key
        // itself was shown.
        EXPECT_EQ(m_Boxes.front().find("PR_FILE_TOO_LARGE"), std::string::npos) << m_Boxes.front();
        // Removed inside the loop so that files this large do not pile up in the folder from one
        // case to the next.
        fs::remove(huge);
    }
}

// A marker list refused for what it holds says so (the reason is the importer's); a silent open
// shows nothing.
TEST_F(SProjectDataFileTest, ARefusedMarkerListSaysWhy)
{
    // The first row is well formed, so the refusal must come from the second, whose time has 75 in
    // the minutes place, where 59 is the highest value. The box has to quote that very time.
    const SFileSpec list = Write("cut.txt", "ed\t01:00:00:00\tV1\tred\tStart\t1\ned\t01:75:00:00\tV1\tred\tLate\t1\n");
    SProjectData document;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    EXPECT_EQ(document.Open(list, SBitFlags(0x10), saveType, nullptr, nullptr), -10);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes.front().find("cut.txt"), std::string::npos) << m_Boxes.front();
    EXPECT_NE(m_Boxes.front().find("01:75:00:00"), std::string::npos) << "the importer's reason: " << m_Boxes.front();
    m_Boxes.clear();
    SProjectData quiet;
    // Passes the same 0x10 as the first open, so the list takes the same route and must give the
    // same code, this time without a box.
    EXPECT_EQ(OpenSilently(quiet, list, nullptr, 0x10), -10);
    EXPECT_TRUE(m_Boxes.empty());
}

// A video range without an end ([offset, 0], as a file without a length gives it) or one that
// ends before it starts has no length: it is saved as 0, never negative (which reads back as
// the same range).
TEST_F(SProjectDataFileTest, AVideoRangeThatEndsBeforeItStartsIsSavedWithoutANegativeLength)
{
    Write("media/picture.mov", "movie");
    Write("audio/hit.wav", "");
    std::string text = ProjectDataFileWithRoot(kFullProject, Root());
    const std::string length = "<VideoLength>30.0000000000</VideoLength>";
    // Depends on the exact spelling of the length in kFullProject: if it were written otherwise,
    // find would give npos and replace would throw.
    text.replace(text.find(length), length.size(), "<VideoLength>0</VideoLength>");
    SProjectData document;
    ASSERT_EQ(OpenSilently(document, Write("projects/open.seq", text)), 0);
    ASSERT_DOUBLE_EQ(document.GetRefVideoRange().GetStart().GetSeconds(), 2.0);
    // A length of 0 is read as no end, so the end is 0 and not 2 + 0 = 2. This is how a range
    // comes to end before it starts.
    ASSERT_DOUBLE_EQ(document.GetRefVideoRange().GetEnd().GetSeconds(), 0.0);
    // Plain subtraction would give 0 - 2 = -2 and 1.5 - 2 = -0.5; both must be written as 0.
    for (const double end : {0.0, 1.5})
    {
        SCOPED_TRACE(end);
        // With the end 0 the range is the one the document already has from the open, so either
        // answer is accepted. Only the end 1.5 is a real change and has to be reported as taken.
        ASSERT_TRUE(document.SetRefVideoRange(SRangeTime(STime(2.0), STime(end))) || end == 0.0);
        const SFileSpec saved = SFileSpec::FromNativePath((Root() / ("projects/saved" + std::to_string(end) + ".seq")).string());
        ASSERT_EQ(document.Save(saved, false, nullptr, nullptr), 0);
        const std::string written = Read(saved);
        EXPECT_NE(written.find("<VideoOffset>2.0000000000</VideoOffset>\n  <VideoLength>0.0000000000</VideoLength>"),
                  std::string::npos)
            << written.substr(0, 400);
    }
    document.Destroy();
}

TEST_F(SProjectDataFileTest, AReferenceVideosRangeIsWrittenBackAsItWasRead)
{
    // A document whose video range is the empty one (start -1), one without an end, one with
    // a length: saved, opened and saved again, the same file.
    Write("media/picture.mov", "movie");
    // In the second case the end minus the start would be 0 - (-3) = 3, yet 0 must be written: an
    // end of 0 stands for no end, also when the start lies below it. The last case is the ordinary
    // one, 32 - 2 = 30.
    const struct
    {
        const char* what;
        double start;
        double end;
        const char* written;
    } cases[] = {
        {"the empty range", -1.0, -1.0, "<VideoOffset>-1.0000000000</VideoOffset>\n  <VideoLength>0.0000000000</VideoLength>"},
        {"an offset below 0 without an end", -3.0, 0.0, "<VideoOffset>-3.0000000000</VideoOffset>\n  <VideoLength>0.0000000000</VideoLength>"},
        {"no end known", 2.0, 0.0, "<VideoOffset>2.0000000000</VideoOffset>\n  <VideoLength>0.0000000000</VideoLength>"},
        {"a length", 2.0, 32.0, "<VideoOffset>2.0000000000</VideoOffset>\n  <VideoLength>30.0000000000</VideoLength>"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SFileSpec first = SFileSpec::FromNativePath((Root() / ("projects/video" + std::to_string(++n) + ".seq")).string());
        // The folder has to be there before the save, which does not create one: a save into a
        // folder that does not exist fails.
        fs::create_directories(Root() / "projects");
        {
            SProjectData document;
            ASSERT_TRUE(document.SetRefVideo(SFileSpec::FromNativePath((Root() / "media/picture.mov").string())));
            document.SetRefVideoRange(SRangeTime(STime(c.start), STime(c.end)));
            ASSERT_DOUBLE_EQ(document.GetRefVideoRange().GetStart().GetSeconds(), c.start);
            ASSERT_EQ(document.Save(first, false, nullptr, nullptr), 0);
            // Ends the document's hold on the file before the reopen below, which would otherwise
            // be answered with -45.
            document.Destroy();
        }
        const std::string text = Read(first);
        EXPECT_NE(text.find(c.written), std::string::npos) << text.substr(0, 400);
        SProjectData reopened;
        ASSERT_EQ(OpenSilently(reopened, first), 0);
        const SFileSpec again = SFileSpec::FromNativePath((Root() / ("projects/video-again" + std::to_string(n) + ".seq")).string());
        ASSERT_EQ(reopened.Save(again, false, nullptr, nullptr), 0);
        EXPECT_EQ(Read(again), text);
        reopened.Destroy();
    }
}

// Saves killed while they wrote leave their temporary files ("name.tmp" and digits) beside the
// project: the next save of that project removes them, and only them: not another project's,
// not a name of another form, not a link or a folder, not one a live save holds.
TEST_F(SProjectDataFileTest, ASaveRemovesTheTemporariesKilledSavesOfTheFileLeftAndNothingElse)
{
    const std::vector<std::string> stale{"p.seq.tmp123456789", "p.seq.tmp7"};
    // Each name misses the pattern in one way: another project's file, a letter after the digits,
    // no digits at all, another ending. The last one fits the pattern but is made as a folder
    // below, so its kind must save it and not its name.
    const std::vector<std::string> kept{"other.seq.tmp123", "p.seq.tmp12x", "p.seq.tmp", "p.seq.bak", "p.seq.tmp55"};
    for (const std::string& name : stale)
        Write("projects/" + name, "<Project");
    for (const std::string& name : {kept[0], kept[1], kept[2], kept[3]})
        Write("projects/" + name, "<Project");
    fs::create_directories(Root() / "projects" / kept[4]);
    // The link's own name fits the pattern, so it must be spared for being a link. It points to
    // p.seq.bak, whose content is read afterwards to show that the save did not reach through the
    // link either.
    fs::create_symlink(Root() / "projects" / "p.seq.bak", Root() / "projects" / "p.seq.tmp66");

    SProjectData document;
    const SFileSpec file = SFileSpec::FromNativePath((Root() / "projects/p.seq").string());
    ASSERT_EQ(document.Save(file, false, nullptr, nullptr), 0);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(Root() / "projects" / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(Root() / "projects" / name)) << name;
    // is_symlink looks at the link itself, where exists would follow it and report on its target.
    EXPECT_TRUE(fs::is_symlink(Root() / "projects" / "p.seq.tmp66"));
    EXPECT_EQ(Read(SFileSpec::FromNativePath((Root() / "projects/p.seq.bak").string())), "<Project");
    EXPECT_EQ(Read(file), kNewDocument);
    document.Destroy();
}

// The folder is missing, so the save cannot write at all. It must answer exactly -5, where the
// earlier test of a failed save asks only for some code other than 0, and it must leave nothing at
// the target path.
TEST_F(SProjectDataFileTest, AFailedSaveReportsMinus5AndLeavesNoFile)
{
    SProjectData document;
    const SFileSpec file = SFileSpec::FromNativePath((Root() / "no-such-folder/p.seq").string());
    EXPECT_EQ(document.Save(file, true, nullptr, nullptr), -5);
    EXPECT_FALSE(file.Exists());
}
} // namespace projectdoc
