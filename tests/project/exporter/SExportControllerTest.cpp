// The export controller: the dialog-less export of host links and the interactive export
// through the dialog and panels (answered here), the ranges it renders through one engine
// each, and what it adds to the written files.
#include "project/exporter/SExportController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/video/VideoFixture.h"
#include "foundation/chunks/SChunkFile.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/types/SDataBlock.h"
#include "project/document/SEmbedProjectData.h"
#include "project/export/SExportMarkerWriters.h"
#include "project/export/SExportSettings.h"
#include "project/export/SExportVideo.h"
#include "project/exporter/ExportFixture.h"
#include "project/exporter/SSequenceExportList.h"
#include "support/ExternalTool.h"
#include "support/FakeProgressBox.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedEnvironment.h"

namespace exporttest
{
namespace
{
// Runs exports of a small project through one controller and checks what they leave behind: the
// files on disk, the engine setups the shared factory recorded, and the boxes and panels that came
// up. A test typically places blocks, fills an SExportSettings and calls Export, which also writes
// back into that record, so the record is checked afterwards too. Operation eExportToTarget takes
// its file from the record; the interactive path first asks the dialog callback installed here,
// then a file panel answered from m_Choose. The controller and the callback refer to the project
// and to this object, so both have to be gone before the base class tears the project down.
class SExportControllerTest : public ExportTest
{
protected:
    // The base class goes first because the controller is built from the project and the engine
    // factory it creates.
    void SetUp() override
    {
        ExportTest::SetUp();
        m_Controller = std::make_unique<SExportController>(m_pProject.get(), m_Engines);
        // The callback is static state of SExportController, not of this instance. It keeps the
        // latest request and counts the calls, so a test can tell that no dialog came up as well
        // as what a dialog was asked to show.
        SExportController::SetExportDialog([this](const SExportDialogRequest& request) {
            ++m_Dialogs;
            m_LastDialog = request;
            return m_DialogAnswer;
        });
    }
    // Works from the outside in: the static callback that captures this object, the controller
    // with its raw project pointer, the element references, and last the project itself, which the
    // base class destroys.
    void TearDown() override
    {
        SExportController::SetExportDialog(nullptr);
        m_Controller.reset();
        m_First.reset();
        m_Second.reset();
        ExportTest::TearDown();
    }

    /** Two blocks: 1 s to 3 s and 4 s to 5.5 s. */
    void TwoBlocks()
    {
        // Ten seconds of sound are more than either block needs (2 s and 1.5 s), and both blocks
        // play the same file. With the gap at 3 s to 4 s, the element edges lie at 1, 3, 4 and 5.5
        // s, the numbers the marker and range checks use.
        SSoundFile* sound = UserSound("take.wav", 10.0);
        m_First = Place(sound, 1.0, 3.0);
        m_Second = Place(sound, 4.0, 5.5);
    }

    /** Settings of a dialog-less export to the target. */
    static SExportSettings ToTarget(const SFileSpec& target, SExportSettings::ExportFileType type)
    {
        // Embedding, quality, bit depth, result record and run mode stay at their defaults. Tests
        // that expect a project chunk without setting m_bEmbedProject rely on that default.
        SExportSettings settings;
        settings.m_eOperation = eExportToTarget;
        settings.m_TargetFile = target;
        settings.m_eFileType = type;
        return settings;
    }

    /** The project the sound carries, as text; empty when it carries none. */
    static std::string ProjectChunk(const SFileSpec& file)
    {
        SChunkFile chunks;
        SDataBlock data;
        // A file that does not open and a file without the chunk both give the empty string, so
        // callers check for non-empty text before comparing it with anything.
        if (!chunks.Open(kFilePermRead, file) || !chunks.ReadChunk(SString(SEmbedProjectData::kChunkId), data))
            return {};
        return std::string(static_cast<const char*>(data.GetPtr()), data.GetSize());
    }

    /** The document saved to a file of the output folder, as the file's text. */
    std::string SavedText(SProjectData& document, const std::string& name) const
    {
        const SFileSpec file = Target(name);
        // Save returns 0 on success. A failed save gives an empty string, which cannot pass for a
        // match once the caller has made sure that the other side is not empty.
        if (document.Save(file, false, nullptr, nullptr) != 0)
            return {};
        std::ifstream in(file.GetNativePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Answers false for a file that cannot be opened as well as for one without the chunk, so a
    // negative answer says something about the content only where the file is known to be there.
    static bool HasChunk(const SFileSpec& file, const char16_t* id)
    {
        SChunkFile chunks;
        SDataBlock data;
        return chunks.Open(kFilePermRead, file) && chunks.ReadChunk(SString(id), data);
    }

    // Holds the raw pointer of m_pProject, so it must be reset before the project is destroyed.
    std::unique_ptr<SExportController> m_Controller;
    SElementPtr m_First;
    SElementPtr m_Second;
    int m_Dialogs = 0;
    // Stands for the Export button by default; a test sets it to false to play Cancel.
    bool m_DialogAnswer = true;
    SExportDialogRequest m_LastDialog;
};

// Takes three formats through the whole round trip: export, inspection by outside tools, reopening
// the project from the sound, and a second export that has to give the same samples.
TEST_F(SExportControllerTest, ADialogLessExportWritesTheSoundtrackWithProjectAndMarkersThatReopenToTheSameSamples)
{
    TwoBlocks();
    const struct
    {
        const char* name;
        SExportSettings::ExportFileType type;
        SExportSettings::ExportQuality quality;
        // As the expected strings show, depth 0 is written as 16 bits and depth 1 as 32 bits. The
        // last number in each string is 5.5 s times the rate: 5.5 * 48000 = 264000, 5.5 * 44100 =
        // 242550 and 5.5 * 96000 = 528000.
        long depth;
        const char* ffprobe; // rate, channels, bits, frames
    } cases[] = {{"mix.wav", SExportSettings::eFileWAV, SExportSettings::eQuality48k, 0, "48000,2,16,264000"},
                 {"mix.aiff", SExportSettings::eFileAIFF, SExportSettings::eQuality44k, 0, "44100,2,16,242550"},
                 {"float.wav", SExportSettings::eFileWAV, SExportSettings::eQuality96k, 1, "96000,2,32,528000"}};
    for (const auto& c : cases)
    {
        SExportSettings settings = ToTarget(Target(c.name), c.type);
        settings.m_eQuality = c.quality;
        settings.m_lBitDepth = c.depth;
        settings.m_bEmbedProject = true;
        settings.m_bExportMarkers = true;
        settings.m_lMarkerKind = 4; // element edges
        // Picks where the markers go. With 0 they are looked for in the WAV's XMP tracks below,
        // with 3 among the AIFF's own cue points.
        settings.m_lMarkerTarget = c.type == SExportSettings::eFileAIFF ? 3 : 0;
        ASSERT_TRUE(m_Controller->Export(settings, false)) << c.name;
        EXPECT_EQ(m_Dialogs, 0) << "operation 4 shows no dialog";
        EXPECT_TRUE(m_Boxes.empty() && m_Panels.empty()) << c.name;
        const SFileSpec file = Target(c.name);
        ASSERT_TRUE(file.Exists()) << c.name;
        EXPECT_TRUE(m_Controller->GetExportedFiles().empty()) << "emptied when the export ends";

        // The range ran from the left edge (0) to the latest element end, in one engine.
        const SExportEngineSetup& setup = m_Engines->setups.back();
        // The factory keeps the setups of earlier passes too, so the last entry is the one to look
        // at, and it has to be read before the second controller below adds its own.
        EXPECT_EQ(setup.track, m_pProject->GetRootTrack());
        EXPECT_DOUBLE_EQ(setup.start.GetSeconds(), 0.0);
        EXPECT_DOUBLE_EQ(setup.length.GetSeconds(), 5.5);

        // The outside tools are optional: on a machine without one of them its check is skipped
        // and the rest of the test still runs. For these PCM files duration_ts counts one tick per
        // sample frame, so it can be compared with the frame count directly.
        if (HaveTool("ffprobe"))
        {
            EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                               "stream=sample_rate,channels,bits_per_sample,duration_ts", "-of", "csv=p=0",
                               file.GetNativePath()}),
                      juce::String(c.ffprobe))
                << c.name;
        }
        // Reuses the fourth field of the ffprobe string, the frame count, so both tools are held
        // to the same number.
        if (HaveTool("sox"))
        {
            const juce::String info = RunTool({"sox", "--i", file.GetNativePath()});
            EXPECT_TRUE(info.contains(juce::StringArray::fromTokens(c.ffprobe, ",", "")[3] + " samples")) << info;
        }
        if (c.type == SExportSettings::eFileWAV && HaveTool("exiftool"))
        {
            const juce::var json =
                juce::JSON::parse(RunTool({"exiftool", "-j", "-struct", "-XMP-xmpDM:Tracks", file.GetNativePath()}));
            // The pointer leads into the parsed json value, which must stay alive while the
            // markers are read. If a step of the path is absent the pointer is null, and the
            // assertion stops the test before it is used.
            const juce::Array<juce::var>* markers = json[0]["Tracks"][0]["Markers"].getArray();
            ASSERT_NE(markers, nullptr) << c.name;
            const long rate = SExportSettings::SampleRateForQuality(c.quality);
            // The edges of both blocks in seconds. XMP start times are expected in samples of the
            // file's own rate, so the third marker at 4.0 s is 192000 in the 48000 Hz file and
            // 384000 in the 96000 Hz file.
            const double times[] = {1.0, 3.0, 4.0, 5.5};
            ASSERT_EQ(markers->size(), 4) << c.name;
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ((*markers)[i]["Name"].toString(), "Cue");
                EXPECT_EQ(static_cast<juce::int64>((*markers)[i]["StartTime"]), static_cast<juce::int64>(times[i] * static_cast<double>(rate)));
            }
        }
        if (c.type == SExportSettings::eFileAIFF)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file.GetJuceFile()));
            ASSERT_NE(reader, nullptr);
            // Two blocks with two edges each give the four cue points.
            EXPECT_EQ(reader->metadataValues.getValue("NumCuePoints", ""), "4") << "the AIFF's own markers";
        }

        // The project comes back from the sound and renders the same samples again.
        SProjectData reopened;
        SRunModeInfo silent;
        silent.m_bSilent = true;
        SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
        // saveType starts as eSaveTypeNone, so the embedded type checked next can only have been
        // set by Open. The project file stays invalid because the project came out of a sound and
        // has no document file of its own.
        ASSERT_EQ(reopened.Open(file, SBitFlags(0), saveType, &silent, nullptr), 0) << c.name;
        EXPECT_EQ(saveType, SProjectData::eSaveTypeEmbedded);
        EXPECT_FALSE(reopened.GetProjectFile().IsValid());
        const std::string carried = ProjectChunk(file);
        // Without this check a file with no project and a failed save would both be empty strings
        // and compare as equal.
        ASSERT_FALSE(carried.empty()) << c.name;
        EXPECT_EQ(SavedText(reopened, std::string("reopened-") + c.name + ".seq"), carried) << c.name;
        // Shares the engine factory with the first controller, so both exports are rendered by the
        // same kind of engine and differ only in the project they read.
        SExportController again(&reopened, m_Engines);
        // The copy keeps type, rate and bit depth, which the sample comparison depends on. The
        // target gets a new name because the first file is still needed for reading, and project
        // and markers are left out so that the missing chunk can be checked.
        SExportSettings second = settings;
        second.m_TargetFile = Target(std::string("again-") + c.name);
        second.m_bEmbedProject = false;
        second.m_bExportMarkers = false;
        ASSERT_TRUE(again.Export(second, false)) << c.name;
        const std::vector<float> first = ReadSamples(file);
        // Guards the comparison that follows: two files that both read as empty would otherwise
        // count as equal.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(ReadSamples(second.m_TargetFile), first) << c.name;
        EXPECT_FALSE(HasChunk(second.m_TargetFile, SEmbedProjectData::kChunkId)) << "not embedded when not asked";
        reopened.Destroy();
    }
}

// The order of the cases matters. The second one needs a project without elements, so TwoBlocks
// comes after it, and the check that no engine was set up counts from the start of the test.
TEST_F(SExportControllerTest, DialogLessFailuresAreReportedInTheResultRecord)
{
    SResult result;
    SRunModeInfo silent;
    silent.m_bSilent = true;

    // No valid target: 24, nothing shown, nothing rendered.
    SExportSettings settings;
    settings.m_eOperation = eExportToTarget;
    settings.m_pResult = &result;
    settings.m_pRunModeInfo = &silent;
    EXPECT_FALSE(m_Controller->Export(settings, false));
    EXPECT_EQ(result.m_lErrorCode, 24);
    EXPECT_TRUE(m_Engines->setups.empty());

    // An empty project's range ends (-1) before its start: 23, shown as "exFT" when boxes may show.
    SExportSettings empty = ToTarget(Target("empty.wav"), SExportSettings::eFileWAV);
    // No run mode is given here, unlike in the other two cases, and that is why exactly one box is
    // expected beside the error code.
    empty.m_pResult = &result;
    EXPECT_FALSE(m_Controller->Export(empty, false));
    EXPECT_EQ(result.m_lErrorCode, 23);
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_FALSE(Target("empty.wav").Exists());

    // No engine can be made: a bad request, not a success.
    TwoBlocks();
    struct SNoEngines : SExportEngineFactory
    {
        std::unique_ptr<SExportEngine> MakeEngine(const SExportEngineSetup&) override { return nullptr; }
    };
    SExportEngineFactory::Install(std::make_shared<SNoEngines>());
    // Built without a factory argument, so it falls back on the installed one, which hands out
    // null engines.
    SExportController uninstalled(m_pProject.get());
    SExportSettings bad = ToTarget(Target("none.wav"), SExportSettings::eFileWAV);
    bad.m_pRunModeInfo = &silent;
    bad.m_pResult = &result;
    EXPECT_FALSE(uninstalled.Export(bad, false));
    // The installed factory is shared by the whole process. It is cleared again here so that later
    // tests do not get the one that makes no engines.
    SExportEngineFactory::Install(nullptr);
    EXPECT_FALSE(Target("none.wav").Exists());
}

TEST_F(SExportControllerTest, AnExistingTargetIsReplacedOnlyWhenItIsOursAndOnlyByTheCompleteFile)
{
    TwoBlocks();
    std::filesystem::create_directories(Root() / "out");

    // A file this program did not write stays; the export takes a new name beside it.
    const SFileSpec foreign = Write("out/theirs.wav", "someone else's file");
    // Export takes the record by reference and writes the name it really used into m_TargetFile.
    // The caller asked for "theirs.wav" and reads "theirs(2).wav" back.
    SExportSettings settings = ToTarget(foreign, SExportSettings::eFileWAV);
    ASSERT_TRUE(m_Controller->Export(settings, false));
    EXPECT_EQ(Read(foreign), "someone else's file");
    EXPECT_EQ(Utf8(settings.m_TargetFile.GetFileName()), "theirs(2).wav");
    EXPECT_TRUE(HasChunk(Target("theirs(2).wav"), SEmbedProjectData::kChunkId));
    // The project remembers the name that was really written, not the one that was asked for.
    EXPECT_EQ(Utf8(m_pProject->GetExportSpec().GetFileName()), "theirs(2).wav");

    // Our own earlier export is replaced in place by the new render.
    SExportSettings again = ToTarget(Target("theirs(2).wav"), SExportSettings::eFileWAV);
    // A different rate marks the new render: the name stays the same, so 22050 Hz in the header is
    // what proves that the content was replaced.
    again.m_eQuality = SExportSettings::eQuality22k;
    ASSERT_TRUE(m_Controller->Export(again, false));
    EXPECT_EQ(Utf8(again.m_TargetFile.GetFileName()), "theirs(2).wav");
    EXPECT_FALSE(Target("theirs(3).wav").Exists());
    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(Target("theirs(2).wav").GetJuceFile().createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 22050.0);

    // A cancelled render leaves the earlier file whole and reports -128.
    const std::string before = Read(Target("theirs(2).wav"));
    FakeProgressBox box(2);
    SExportSettings cancelled = ToTarget(Target("theirs(2).wav"), SExportSettings::eFileWAV);
    cancelled.m_pProgressBox = &box;
    SResult result;
    SRunModeInfo silent;
    silent.m_bSilent = true;
    cancelled.m_pRunModeInfo = &silent;
    cancelled.m_pResult = &result;
    // The flag belongs to the factory that all exports of this test share, so it is on for this
    // one call and off again straight after.
    m_Engines->holdUntilCancelled = true;
    EXPECT_FALSE(m_Controller->Export(cancelled, false));
    m_Engines->holdUntilCancelled = false;
    EXPECT_EQ(Read(Target("theirs(2).wav")), before);
    EXPECT_TRUE(m_Boxes.empty());

    // A target that cannot be replaced (here a folder of that name): -47 before any engine is made.
    std::filesystem::create_directories(Root() / "out" / "folder.wav");
    // Earlier exports in this test have already left setups behind, so the check compares counts
    // before and after instead of expecting an empty list.
    const size_t engines = m_Engines->setups.size();
    SFileSpec target = Target("folder.wav");
    SExportSettings plain = ToTarget(target, SExportSettings::eFileWAV);
    // Calls the range export directly, because it returns the error code itself where Export only
    // says whether it worked.
    EXPECT_EQ(m_Controller->ExportRange(SBitFlags(0), SRangeTime(0.0, 1.0), target, nullptr, plain), -47);
    EXPECT_EQ(m_Engines->setups.size(), engines);
}

TEST_F(SExportControllerTest, TheInteractiveExportAsksTheDialogAndThePanel)
{
    TwoBlocks();
    // The preference is set explicitly because the record's embed flag is read back from it after
    // an export, as the checks below show.
    SAppPrefs::Get()->SetEmbedProjectDataInExportedFiles(false);

    // Cancel in the dialog: nothing happens, the record's flags stay.
    SExportSettings settings;
    settings.m_bEmbedProject = true;
    m_DialogAnswer = false;
    EXPECT_FALSE(m_Controller->Export(settings, true));
    EXPECT_EQ(m_Dialogs, 1);
    // The true passed as Export's second argument arrives in the dialog request as
    // showMarkerOptions.
    EXPECT_TRUE(m_LastDialog.showMarkerOptions);
    EXPECT_TRUE(settings.m_bEmbedProject);
    EXPECT_TRUE(m_Panels.empty());

    // Export, then Cancel in the save panel: silent, nothing written.
    m_DialogAnswer = true;
    // m_Choose is still empty, which the panel answers as Cancel. The panel list grows by one
    // although the export returns false, so the dialog was accepted and the stop came later.
    EXPECT_FALSE(m_Controller->Export(settings, false));
    EXPECT_EQ(m_Panels.size(), 1u);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_TRUE(m_Engines->setups.empty());
    EXPECT_FALSE(settings.m_bEmbedProject) << "the preference not to embed is read again, never forced on";

    // Export into the chosen AIFF file.
    settings.m_eFileType = SExportSettings::eFileAIFF;
    // Record and preference are set against each other on purpose. Here the record says embed and
    // the preference says no: the file gets the chunk, and the record is false afterwards. The
    // next run turns both round and gets the opposite. So the record decides about the file, and
    // the preference decides what the record holds next time.
    settings.m_bEmbedProject = true;
    m_Choose = (Root() / "chosen" / "Cue.aiff").string();
    std::filesystem::create_directories(Root() / "chosen");
    ASSERT_TRUE(m_Controller->Export(settings, false));
    EXPECT_TRUE(HasChunk(SFileSpec::FromNativePath(m_Choose), SEmbedProjectData::kChunkId));
    EXPECT_TRUE(Utf8(settings.m_sLastExportFolder).starts_with((Root() / "chosen").string()));
    EXPECT_EQ(m_pProject->GetExportSpec().GetNativePath(), m_Choose);
    EXPECT_FALSE(settings.m_bEmbedProject);
    SAppPrefs::Get()->SetEmbedProjectDataInExportedFiles(true);
    settings.m_bEmbedProject = false;
    m_Choose = (Root() / "chosen" / "Cue 2.aiff").string();
    ASSERT_TRUE(m_Controller->Export(settings, false));
    EXPECT_FALSE(HasChunk(SFileSpec::FromNativePath(m_Choose), SEmbedProjectData::kChunkId)) << "the dialog's choice";
    EXPECT_TRUE(settings.m_bEmbedProject) << "back to the preference";

    // Another file type has no save panel.
    settings.m_eFileType = static_cast<SExportSettings::ExportFileType>(7);
    const size_t panels = m_Panels.size();
    EXPECT_FALSE(m_Controller->Export(settings, false));
    EXPECT_EQ(m_Panels.size(), panels);
}

// One record goes through all three attempts; only the project's reference video and the panel's
// answer change between them. That also shows that a refused or cancelled attempt leaves the
// record usable.
TEST_F(SExportControllerTest, TheSoundtrackAndVideoExportWritesTheMovieBesideTheChosenName)
{
    TwoBlocks();
    SExportSettings settings;
    settings.m_lExportType = 2;
    settings.m_bEmbedProject = true;

    // Without a reference video there is nothing to export.
    EXPECT_FALSE(m_Controller->Export(settings, false));
    EXPECT_TRUE(m_Panels.empty());

    ASSERT_TRUE(m_pProject->SetRefVideo(SFileSpec::FromNativePath(VideoFiles::Get().mov)));
    // Cancel in the movie panel: silent, nothing rendered.
    EXPECT_FALSE(m_Controller->Export(settings, false));
    EXPECT_EQ(m_Panels.size(), 1u);
    // The cancelled panel comes before any rendering, so no engine has been set up at this point.
    EXPECT_TRUE(m_Engines->setups.empty());

    std::filesystem::create_directories(Root() / "movies");
    m_Choose = (Root() / "movies" / "Cut.mov").string();
    ASSERT_TRUE(m_Controller->Export(settings, false));
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_EQ(CountStreams(m_Choose, "v"), 1);
    EXPECT_EQ(CountStreams(m_Choose, "a"), 1);
    // Packets are compared instead of whole files: the movie gains a soundtrack and a new
    // container, but the encoded picture has to stay the same packet for packet.
    EXPECT_EQ(VideoPacketHashes(m_Choose), VideoPacketHashes(VideoFiles::Get().mov)) << "the picture is copied unchanged";
    EXPECT_EQ(m_pProject->GetExportSpec().GetNativePath(), m_Choose);
    EXPECT_FALSE(SExportVideo::TemporarySoundtrack().Exists()) << "the temporary soundtrack is gone";
    EXPECT_EQ(settings.m_lExportType, 2) << "the record asks for a movie again next time";
}

TEST_F(SExportControllerTest, ASelectionExportRendersTheSelectedElementsAtTheChosenRate)
{
    TwoBlocks();
    // Only the second block, 4 s to 5.5 s, is selected, so the rendered range must shrink to a
    // start of 4.0 and a length of 1.5 and not begin at the project's left edge.
    m_Second->SetSelected(true);
    Flush();
    SExportSettings settings;
    settings.m_lExportType = 3;
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_eQuality = SExportSettings::eQuality44k;
    m_Choose = (Root() / "out" / "sel.wav").string();
    std::filesystem::create_directories(Root() / "out");
    ASSERT_TRUE(m_Controller->Export(settings, false));

    const SExportEngineSetup& setup = m_Engines->setups.back();
    EXPECT_NE(setup.track, m_pProject->GetRootTrack()) << "a copy of the tree is rendered";
    EXPECT_DOUBLE_EQ(setup.start.GetSeconds(), 4.0);
    EXPECT_DOUBLE_EQ(setup.length.GetSeconds(), 1.5);
    const std::vector<float> samples = ReadSamples(SFileSpec::FromNativePath(m_Choose));
    // 1.5 s * 44100 gives 66150 frames, and the samples are interleaved stereo, hence the factor
    // 2. At the source's 48000 Hz it would be 72000 frames.
    EXPECT_EQ(samples.size(), 2u * 66150u) << "1.5 s at 44100 Hz, not at 48000 Hz";
    EXPECT_FALSE(m_First->IsSelected());
    EXPECT_TRUE(m_Second->IsSelected());
    EXPECT_EQ(AudioTrack(*m_pProject)->GetElementList().size(), 2u) << "the project is unchanged";

    // Nothing selected: no export, no panel.
    m_Second->SetSelected(false);
    Flush();
    const size_t panels = m_Panels.size();
    EXPECT_FALSE(m_Controller->Export(settings, false));
    EXPECT_EQ(m_Panels.size(), panels);
}

TEST_F(SExportControllerTest, AListWritesDistinctFilesForEqualNamesAndStopsAtTheFirstFailure)
{
    TwoBlocks();
    std::filesystem::create_directories(Root() / "out");
    SExportSettings settings;
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_bExportMarkers = true;
    settings.m_lMarkerKind = 4;
    settings.m_lMarkerTarget = 2; // Avid list beside each file

    SSequenceExportList list(m_Controller.get());
    list.m_sFolder = SString(FromUtf8((Root() / "out").string()));
    list.AddAnExportRange(SRangeTime(1.0, 3.0), nullptr, SString(u"Track.wav"));
    // Differs from the first name only in case and still counts as the same name, so it is written
    // as "track(2).wav".
    list.AddAnExportRange(SRangeTime(4.0, 5.5), nullptr, SString(u"track.wav"));
    // Ends before it starts and fails with 23, the code an empty project also gives. The valid
    // range after it is there to show that the list stops at the first failure and returns its
    // code.
    list.AddAnExportRange(SRangeTime(5.0, 4.0), nullptr, SString(u"Inverted.wav"));
    list.AddAnExportRange(SRangeTime(0.0, 1.0), nullptr, SString(u"Never.wav"));
    EXPECT_EQ(list.ExportTheList(settings), 23);
    EXPECT_TRUE(Target("Track.wav").Exists());
    EXPECT_TRUE(Target("track(2).wav").Exists()) << "the second name does not replace the first file";
    EXPECT_FALSE(Target("Never.wav").Exists());
    EXPECT_TRUE(SExportMarkerWriters::AvidFileFor(Target("Track.wav")).Exists());
    std::vector<bool> done;
    for (const SSequenceExportRange& range : list.GetRanges())
        done.push_back(range.m_bDone);
    // The done marks tell how far the list got: the failed range and the one never tried both stay
    // false.
    EXPECT_EQ(done, (std::vector<bool>{true, true, false, false}));

    // With unique names, a name taken on disk is renamed and the range keeps the new name.
    SSequenceExportList unique(m_Controller.get());
    unique.m_sFolder = list.m_sFolder;
    // The first list kept names apart among its own ranges. This flag makes the list look at the
    // disk as well, where "Track.wav" was left by the first list, and the new name is written back
    // into the range.
    unique.m_bMakeUnique = true;
    unique.AddAnExportRange(SRangeTime(1.0, 2.0), nullptr, SString(u"Track.wav"));
    EXPECT_EQ(unique.ExportTheList(settings), 0);
    EXPECT_EQ(Utf8(unique.GetRanges().front().m_sFileName), "Track(2).wav");
}

TEST_F(SExportControllerTest, TheEmbeddedProjectCanLieLaterWithoutChangingTheProject)
{
    TwoBlocks();
    SExportSettings settings = ToTarget(Target("late.wav"), SExportSettings::eFileWAV);
    // Shifts only the embedded copy. In the reopened project the left edge goes from 0 to 10 s,
    // the first start from 1 to 11 s and the last end from 5.5 to 15.5 s, while the open project
    // keeps its own times.
    settings.m_tEmbedOffset = 10.0;
    ASSERT_TRUE(m_Controller->Export(settings, false));
    EXPECT_DOUBLE_EQ(m_First->GetStart().GetSeconds(), 1.0);
    EXPECT_DOUBLE_EQ(m_pProject->GetLeftEdgeOffset().GetSeconds(), 0.0);

    SProjectData reopened;
    SProjectData::eProjectSaveType saveType = SProjectData::eSaveTypeNone;
    ASSERT_EQ(reopened.Open(Target("late.wav"), SBitFlags(0), saveType, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(reopened.GetLeftEdgeOffset().GetSeconds(), 10.0);
    const SElementList& elements = AudioTrack(reopened)->GetElementList();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_NEAR(elements[0]->GetStart().GetSeconds(), 11.0, 1e-9);
    EXPECT_NEAR(elements[1]->GetEnd().GetSeconds(), 15.5, 1e-9);
    const std::string carried = ProjectChunk(Target("late.wav"));
    ASSERT_FALSE(carried.empty());
    EXPECT_EQ(SavedText(reopened, "late.seq"), carried) << "the whole project the sound carries, moved by the offset";
    reopened.Destroy();
}

TEST_F(SExportControllerTest, MarkersFollowTheKindAreSpacedAndGoBesideTheSound)
{
    TwoBlocks();
    SSoundFile* sound = UserSound("near.wav", 5.0);
    // The edges are now 1, 3, 4, 5.5, 5.55 and 6 s. The one at 5.55 s follows its neighbour too
    // closely and is dropped, which leaves five markers.
    Place(sound, 5.55, 6.0); // its start lies 0.05 s after the second block's end
    SExportSettings settings;
    settings.m_lMarkerKind = 4;
    SExportMarkerSet markers;
    m_Controller->GetMarkerExportData(nullptr, settings, markers);
    std::vector<double> times;
    for (const auto& [time, kind] : markers)
    {
        times.push_back(time.GetSeconds());
        // The second half of an entry is the kind of the marker itself; it is 1 for these edges
        // although the settings asked for kind 4.
        EXPECT_EQ(kind, 1u);
    }
    EXPECT_EQ(times, (std::vector<double>{1.0, 3.0, 4.0, 5.5, 6.0}));

    // A file rendered from 3 s to 5.6 s holds the markers of its range, counted from its start.
    const SRangeTime file(3.0, 5.6);
    // Emptied so that the count of three below covers the second call alone.
    markers.clear();
    m_Controller->GetMarkerExportData(nullptr, settings, markers, &file);
    times.clear();
    for (const auto& entry : markers)
        times.push_back(entry.first.GetSeconds());
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0, 1e-9);
    EXPECT_NEAR(times[1], 1.0, 1e-9);
    EXPECT_NEAR(times[2], 2.5, 1e-9);

    // FCPX file beside the sound, written even when no Final Cut Pro is there to open it.
    SExportSettings fcpx = ToTarget(Target("cut.wav"), SExportSettings::eFileWAV);
    fcpx.m_bExportMarkers = true;
    fcpx.m_lMarkerKind = 4;
    fcpx.m_lMarkerTarget = 1;
    ASSERT_TRUE(m_Controller->Export(fcpx, false));
    const std::string document = Read(SExportMarkerWriters::FCPXFileFor(Target("cut.wav")));
    EXPECT_NE(document.find("<fcpxml version=\"1.4\">"), std::string::npos);
    EXPECT_NE(document.find("value=\"Cue\""), std::string::npos);
}
namespace fs = std::filesystem;

// Markers beside the sound never replace a file of the user's of that name: they go to the
// first free name, and the export says where they went.
TEST_F(SExportControllerTest, AMarkerFileNeverReplacesTheUsersFileAndTheExportSaysWhereItWent)
{
    TwoBlocks();
    const SFileSpec sound = Target("notes.wav");
    // Both files carry the sound's base name, the very names the marker files would take for
    // targets 2 and 1.
    const SFileSpec notes = Write("out/notes.txt", "Call the editor about reel 2.\n");
    const SFileSpec document = Write("out/notes.fcpxml", "<fcpxml version=\"1.4\"><library/></fcpxml>\n");
    for (const long target : {2L, 1L})
    {
        SCOPED_TRACE(target);
        SExportSettings settings = ToTarget(sound, SExportSettings::eFileWAV);
        settings.m_bExportMarkers = true;
        settings.m_lMarkerKind = 4;
        settings.m_lMarkerTarget = target;
        // Each pass expects exactly one box, so the one from the pass before has to go first.
        m_Boxes.clear();
        ASSERT_TRUE(m_Controller->Export(settings, false));
        const char* moved = target == 2 ? "notes(2).txt" : "notes(2).fcpxml";
        EXPECT_TRUE(fs::exists(Root() / "out" / moved));
        ASSERT_EQ(m_Boxes.size(), 1u);
        // The box must name the new file; otherwise the user would look for the markers in the
        // untouched one.
        EXPECT_NE(m_Boxes.front().find(moved), std::string::npos) << m_Boxes.front();
    }
    EXPECT_EQ(Read(notes), "Call the editor about reel 2.\n");
    EXPECT_EQ(Read(document), "<fcpxml version=\"1.4\"><library/></fcpxml>\n");
    EXPECT_NE(Read(Target("notes(2).txt")).find("\tV1\tred\tCue\t1\n"), std::string::npos);
}

// The FCPX marker document names the library the FCPX link imports into: "Tunewright Music"
// found in ~/Movies or ~/Documents, as a file URL without its ending; else its plain name.
TEST_F(SExportControllerTest, TheFcpxMarkerFileNamesTheDefaultLibraryAsTheLinkFindsIt)
{
    TwoBlocks();
    ScopedEnvironment environment;
    // HOME points into the test's own folder, so libraries on the real machine play no part. The
    // spaces in the name bring out the escaping: "home of me" has to appear as "home%20of%20me" in
    // the URL.
    const fs::path home = Root() / "home of me";
    fs::create_directories(home / "Documents");
    environment.Set("HOME", home.string());
    // Exports and reads the value from behind the key up to the next quotation mark, or "(none)"
    // if the key is absent. Every call goes to the same "cut.wav", so a changed answer also shows
    // that the program's own earlier marker file is rewritten under its name, not numbered like a
    // user's file.
    const auto location = [&] {
        SExportSettings settings = ToTarget(Target("cut.wav"), SExportSettings::eFileWAV);
        settings.m_bExportMarkers = true;
        settings.m_lMarkerKind = 4;
        settings.m_lMarkerTarget = 1;
        EXPECT_TRUE(m_Controller->Export(settings, false));
        const std::string text = Read(SExportMarkerWriters::FCPXFileFor(Target("cut.wav")));
        const std::string key = "<option key=\"library location\" value=\"";
        const size_t at = text.find(key);
        return at == std::string::npos ? std::string("(none)")
                                       : text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
    };
    EXPECT_EQ(location(), "Tunewright Music");
    fs::create_directories(home / "Documents" / "Tunewright Music.fcpbundle");
    EXPECT_EQ(location(), "file://" + Root().string() + "/home%20of%20me/Documents/Tunewright%20Music");
    // The library in Documents is still there, so this step fixes the order of the search: Movies
    // wins when both folders have one.
    fs::create_directories(home / "Movies" / "Tunewright Music.fcpbundle");
    EXPECT_EQ(location(), "file://" + Root().string() + "/home%20of%20me/Movies/Tunewright%20Music");
}

// The project and the embedded markers are written into the file before it takes the target's
// name: while they are written, the target is still the older export; a chunk that could not
// be written whole (here the disk fills up) is taken out again, and the file that takes the
// target's name is the sound as rendered, never one cut short in a chunk.
TEST_F(SExportControllerTest, TheProjectGoesIntoTheFileBeforeItTakesTheTargetsName)
{
    TwoBlocks();
    // The same sound without a project gives the exact bytes that the failed embedding has to fall
    // back to, and its size sets the limit further down.
    SExportSettings plain = ToTarget(Target("plain.wav"), SExportSettings::eFileWAV);
    plain.m_bEmbedProject = false;
    ASSERT_TRUE(m_Controller->Export(plain, false));
    const std::string sound = Read(Target("plain.wav"));

    const SFileSpec target = Target("take.wav");
    SExportSettings first = ToTarget(target, SExportSettings::eFileWAV);
    ASSERT_TRUE(m_Controller->Export(first, false));
    const std::string older = Read(target);
    ASSERT_GT(older.size(), sound.size()) << "the older export carries the project";

    std::vector<std::string> seen;
    // The box comes up while the export is still running, so reading the target from inside the
    // answer captures what lies under its name at that moment.
    SMessageDialog::SetAnswerer([&](SMessageDialog&) {
        seen.push_back(Read(target));
        return 1;
    });
    bool exported = false;
    {
        // Leaves room for the rendered sound and 64 bytes more, so rendering succeeds and writing
        // the project fails. The braces end the limit before anything else is written.
        FileSizeLimit full(static_cast<rlim_t>(sound.size() + 64));
        ASSERT_TRUE(full.IsSet());
        SExportSettings again = ToTarget(target, SExportSettings::eFileWAV);
        exported = m_Controller->Export(again, false);
    }
    ASSERT_FALSE(seen.empty()) << "the failed embedding reports itself";
    EXPECT_TRUE(seen.front() == older) << "while the project is written, the target is still the older export";
    EXPECT_TRUE(exported) << "the export goes on without the project";
    EXPECT_TRUE(Read(target) == sound) << "the sound whole, without a half-written chunk";
    EXPECT_FALSE(HasChunk(target, u"QVR4"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Root() / "out"))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain.wav", "take.wav"})) << "no temporary file is left";
}
TEST_F(SExportControllerTest, TheSavePanelProposesTheLastExportsNameElseTheProjectsElseTheFirstCues)
{
    TwoBlocks(); // the first cue's sound is "take.wav"
    std::vector<juce::File> proposed;
    // Takes the place of the usual panel answer to record folder and name as proposed. An empty
    // m_Choose returns no file, which the export treats as Cancel, so a proposal can be looked at
    // without writing anything.
    SFileChooser::SetAnswerer([&](const SFilePanelRequest& request) {
        proposed.push_back(request.folder.getChildFile(request.fileName));
        juce::Array<juce::File> chosen;
        if (!m_Choose.empty())
            chosen.add(juce::File(m_Choose));
        return chosen;
    });
    std::filesystem::create_directories(Root() / "out");
    const auto exportOnce = [&](const std::string& answer) {
        m_Choose = answer;
        SExportSettings settings;
        settings.m_bEmbedProject = false;
        return m_Controller->Export(settings, false);
    };

    // Untitled and never exported: the first cue's name.
    EXPECT_FALSE(exportOnce(""));
    ASSERT_EQ(proposed.size(), 1u);
    // The dot of the sound's name becomes an underscore, so "wav" is not taken for the ending of
    // the proposed name.
    EXPECT_EQ(proposed.back().getFileName().toStdString(), "take_wav");

    // Saved under its own name: the project's name, beside the project.
    const SFileSpec saved = SFileSpec::FromNativePath((Root() / "Spot Mix.seq").string());
    ASSERT_EQ(m_pProject->Save(saved, false, nullptr, nullptr), 0);
    EXPECT_FALSE(exportOnce(""));
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed.back().getFullPathName().toStdString(), (Root() / "Spot Mix").string());

    // Exported before: the last export's name and folder, also in the project saved and reopened.
    ASSERT_TRUE(exportOnce((Root() / "out" / "Final Cut.wav").string()));
    EXPECT_FALSE(exportOnce(""));
    // The successful export opened a panel of its own, so the proposals go from two to four across
    // these two calls.
    ASSERT_EQ(proposed.size(), 4u);
    EXPECT_EQ(proposed.back().getFullPathName().toStdString(), (Root() / "out" / "Final Cut").string());
    // Saved again after the export, because the name of the last export has to be in the document
    // before the copy is made.
    ASSERT_EQ(m_pProject->Save(saved, false, nullptr, nullptr), 0);
    const SFileSpec copy = SFileSpec::FromNativePath((Root() / "Spot Mix copy.seq").string());
    std::filesystem::copy_file(saved.GetNativePath(), copy.GetNativePath());
    auto reopened = std::make_unique<SProjectData>();
    SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
    ASSERT_EQ(reopened->Open(copy, SBitFlags(0), type, nullptr, nullptr), 0);
    Flush();
    // A new controller with a new record knows nothing of the earlier exports, so "Final Cut" can
    // only come from the reopened project. It also wins over the copy's own file name, "Spot Mix
    // copy".
    SExportController again(reopened.get(), m_Engines);
    m_Choose.clear();
    SExportSettings settings;
    EXPECT_FALSE(again.Export(settings, false));
    ASSERT_EQ(proposed.size(), 5u);
    EXPECT_EQ(proposed.back().getFullPathName().toStdString(), (Root() / "out" / "Final Cut").string());
    reopened->Destroy();
}
} // namespace
} // namespace exporttest
