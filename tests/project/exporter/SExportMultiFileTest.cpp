// The exports into several files, rendered by the program's own sound engine: each track,
// and each selected block, into a chosen folder, under a solo and with two tracks of one
// name. Every file is read by sox and checked for the tone its track plays.
#include <cmath>
#include <map>
#include <set>

#include "project/export/SExportSettings.h"
#include "project/exporter/ExportFixture.h"
#include "project/exporter/SExportController.h"
#include "project/exporter/SSequenceExportList.h"
#include "support/ExternalTool.h"

namespace exporttest
{
namespace
{
constexpr double kRate = 48000.0;

/** The amplitude of a tone of the frequency in a channel, by a Goertzel filter over the middle half. */
double ToneAmplitude(const juce::AudioBuffer<float>& audio, double rate, double frequency)
{
    const int from = audio.getNumSamples() / 4;
    const int count = audio.getNumSamples() / 2;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    const float* samples = audio.getReadPointer(0);
    for (int i = 0; i < count; ++i)
    {
        const double s0 = samples[from + i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / count;
}

class SExportMultiFileTest : public ExportTest
{
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The program's sound engine renders these files.
        m_Controller = std::make_unique<SExportController>(m_pProject.get());
        SExportController::SetExportDialog([](const SExportDialogRequest&) { return true; });
    }
    void TearDown() override
    {
        SExportController::SetExportDialog(nullptr);
        m_Controller.reset();
        m_Blocks.clear();
        ExportTest::TearDown();
    }

    /** A user file of a steady tone. */
    SSoundFile* ToneSound(const std::string& name, double seconds, double frequency)
    {
        const auto path = Root() / "audio" / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(WriteAudioFile(path.string(), AudioFileKind::Wav, kRate, 2, static_cast<long>(seconds * kRate),
                                   [frequency](long i, int) {
                                       return static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * i / kRate));
                                   }));
        SSoundFile* source = nullptr;
        SSoundFileMgr::Get()->OpenFile(nullptr, SFileSpec::FromNativePath(path.string()), &source,
                                       SSoundFileMgr::eLayerModeAll, m_pProject->GetSoundFileFlags(), SStretchSettings(),
                                       nullptr, nullptr);
        EXPECT_NE(source, nullptr) << name;
        return source;
    }

    /** A new audio track of the name with one block of a tone over [0, seconds). */
    SSeqTrack* ToneTrack(const char16_t* name, double frequency, double seconds)
    {
        auto track = std::dynamic_pointer_cast<SSeqTrack>(m_pProject->GetRootTrack()->CreateChildTrack(
            SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
        EXPECT_NE(track, nullptr);
        track->SetName(SString(name));
        auto block = SSeqElementBlock::Make(SRangeTime(0.0, seconds),
                                            ToneSound(std::to_string(static_cast<int>(frequency)) + ".wav", 4.0, frequency));
        track->AddElement(block, 0.0);
        m_Blocks.push_back(block);
        Flush();
        return track.get();
    }

    /** Runs the export of the type into a fresh folder; the names of the files written. */
    std::set<std::string> ExportInto(long type, const std::string& folder)
    {
        std::filesystem::create_directories(Root() / folder);
        m_Choose = (Root() / folder).string();
        SExportSettings settings;
        settings.m_lExportType = type;
        settings.m_eFileType = SExportSettings::eFileWAV;
        EXPECT_TRUE(m_Controller->Export(settings, false));
        EXPECT_EQ(Utf8(settings.m_sLastExportFolder), m_Choose);
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Root() / folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    /** sox's length of the file in seconds, and its tone amplitude at each frequency. */
    void Check(const std::string& folder, const std::string& name, double seconds, double tone,
               const std::vector<double>& others)
    {
        const std::string path = (Root() / folder / name).string();
        if (HaveTool("sox"))
        {
            const juce::String rate = RunTool({"sox", "--i", "-r", path});
            EXPECT_EQ(rate, "48000") << name;
            EXPECT_NEAR(RunTool({"sox", "--i", "-D", path}).getDoubleValue(), seconds, 0.01) << name;
        }
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(path)));
        ASSERT_NE(reader, nullptr) << name;
        juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
        EXPECT_GT(ToneAmplitude(audio, reader->sampleRate, tone), 0.2) << name << " plays its track's tone";
        for (double other : others)
            EXPECT_LT(ToneAmplitude(audio, reader->sampleRate, other), 0.02) << name << " holds no " << other << " Hz";
    }

    std::unique_ptr<SExportController> m_Controller;
    std::vector<SElementPtr> m_Blocks;
};

TEST_F(SExportMultiFileTest, EachTrackGetsItsOwnFileOfItsOwnToneAndASoloLimitsTheExportToTheSoloedTrack)
{
    ToneTrack(u"Strings", 440.0, 2.0);
    ToneTrack(u"Strings", 660.0, 3.0); // the same name: a file of its own, not over the first
    SSeqTrack* bass = ToneTrack(u"Bass", 880.0, 1.5);
    SSeqTrack* muted = ToneTrack(u"Muted", 550.0, 1.0);
    muted->SetEnabled(false);

    const std::set<std::string> all = ExportInto(4, "each");
    EXPECT_EQ(all, (std::set<std::string>{"Strings.wav", "Strings(2).wav", "Bass.wav"})) << "the disabled track is left out";
    Check("each", "Strings.wav", 2.0, 440.0, {660.0, 880.0});
    Check("each", "Strings(2).wav", 3.0, 660.0, {440.0, 880.0});
    Check("each", "Bass.wav", 1.5, 880.0, {440.0, 660.0});

    bass->SetSolo(true);
    Flush();
    EXPECT_EQ(ExportInto(4, "solo"), (std::set<std::string>{"Bass.wav"}));
    Check("solo", "Bass.wav", 1.5, 880.0, {440.0, 660.0});

    // The dialog's words name each file with its length.
    SExportSettings settings;
    settings.m_lExportType = 4;
    settings.m_eFileType = SExportSettings::eFileWAV;
    const std::string text = Utf8(m_Controller->ExportInfoString(settings));
    EXPECT_NE(text.find("Bass.wav (00:01:15)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Strings"), std::string::npos) << text;
}

TEST_F(SExportMultiFileTest, EachLayerOfAGroupGetsAFileOfItsOwnTone)
{
    // A group of three layers, each with its own file and tone, like a multi-layer cue.
    auto group = std::dynamic_pointer_cast<SSeqTrack>(m_pProject->GetRootTrack()->CreateChildTrack(
        SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageGroup, SSeqTrack::kAppend));
    ASSERT_NE(group, nullptr);
    group->SetName(SString(u"Cue"));
    const std::vector<std::pair<const char16_t*, double>> layers = {{u"Drums", 440.0}, {u"Bass", 660.0}, {u"Pads", 880.0}};
    for (const auto& [name, frequency] : layers)
    {
        auto layer = std::dynamic_pointer_cast<SSeqTrack>(
            group->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
        ASSERT_NE(layer, nullptr);
        layer->SetName(SString(name));
        SSoundFile* source = ToneSound(Utf8(SString(name)) + ".wav", 4.0, frequency);
        layer->SetSourceFile(source);
        auto block = SSeqElementBlock::Make(SRangeTime(0.0, 2.0), source);
        layer->AddElement(block, 0.0);
        m_Blocks.push_back(block);
    }
    Flush();

    const std::set<std::string> files = ExportInto(5, "layers");
    ASSERT_EQ(files.size(), 3u) << "one file per layer, the group itself none";
    std::set<double> heard;
    for (const std::string& name : files)
    {
        for (const auto& [layerName, tone] : layers)
        {
            if (name.find(Utf8(SString(layerName))) == std::string::npos)
                continue;
            std::vector<double> others;
            for (const auto& [otherName, other] : layers)
                if (other != tone)
                    others.push_back(other);
            Check("layers", name, 2.0, tone, others);
            heard.insert(tone);
        }
    }
    EXPECT_EQ(heard.size(), 3u) << "each layer's file is named after its layer";
}

TEST_F(SExportMultiFileTest, SelectedBlocksAreWrittenOneFileEachOverTheirOwnRange)
{
    ToneTrack(u"Strings", 440.0, 2.0);
    ToneTrack(u"Horns", 660.0, 3.0);
    ToneTrack(u"Bass", 880.0, 1.5);
    m_Blocks[1]->SetSelected(true);
    m_Blocks[2]->SetSelected(true);
    Flush();

    const std::set<std::string> names = ExportInto(6, "blocks");
    ASSERT_EQ(names.size(), 2u);
    std::map<double, std::string> byLength;
    for (const std::string& name : names)
    {
        EXPECT_EQ(name.substr(name.size() - 4), ".wav") << name;
        const juce::String seconds = RunTool({"sox", "--i", "-D", (Root() / "blocks" / name).string()});
        byLength[std::round(seconds.getDoubleValue() * 10.0) / 10.0] = name;
    }
    if (HaveTool("sox"))
    {
        ASSERT_EQ(byLength.count(3.0), 1u);
        ASSERT_EQ(byLength.count(1.5), 1u);
        Check("blocks", byLength[3.0], 3.0, 660.0, {440.0, 880.0});
        Check("blocks", byLength[1.5], 1.5, 880.0, {440.0, 660.0});
    }

    // Nothing selected: no files, the dialog says why, and the export still ends well.
    for (const SElementPtr& block : m_Blocks)
        block->SetSelected(false);
    Flush();
    SExportSettings settings;
    settings.m_lExportType = 6;
    const std::string text = Utf8(m_Controller->ExportInfoString(settings));
    EXPECT_NE(text.find("Multi-layered selections are not exportable"), std::string::npos) << text;
    EXPECT_TRUE(ExportInto(6, "none").empty());
}
TEST_F(SExportMultiFileTest, TheCutVideoExportRendersTheMusicOrTheSelectionAndReportsAnEmptySelection)
{
    ToneTrack(u"Strings", 440.0, 2.0);
    ToneTrack(u"Bass", 880.0, 1.5);
    std::filesystem::create_directories(Root() / "cut");
    long dialogType = 1;
    int dialogs = 0;
    SExportController::SetCutVideoDialog([&](const SExportDialogRequest& request) {
        ++dialogs;
        request.settings->m_lExportType = dialogType;
        request.settings->m_bExportMarkers = true;
        return true;
    });

    // The whole music, with the markers the dialog asked for.
    SExportSettings settings;
    settings.m_eFileType = SExportSettings::eFileWAV;
    settings.m_lMarkerTarget = 1; // an FCPX XML file beside the sound
    m_Choose = (Root() / "cut" / "Music.wav").string();
    m_Controller->ExportCutVideo(settings);
    EXPECT_EQ(dialogs, 1);
    Check("cut", "Music.wav", 2.0, 440.0, {});
    Check("cut", "Music.wav", 2.0, 880.0, {});
    EXPECT_TRUE(m_Controller->GetExportedFiles().empty());
    EXPECT_EQ(Utf8(settings.m_sLastExportFolder), (Root() / "cut").string());
    EXPECT_TRUE(m_Boxes.empty());

    // Only the selected block: its range and its sound alone.
    m_Blocks[1]->SetSelected(true);
    Flush();
    dialogType = 3;
    m_Choose = (Root() / "cut" / "Bass.wav").string();
    m_Controller->ExportCutVideo(settings);
    Check("cut", "Bass.wav", 1.5, 880.0, {440.0});
    EXPECT_TRUE(m_Blocks[0]->GetTrack() != nullptr) << "the project keeps its blocks";

    // Selection-only with nothing selected: the range stays inverted and is refused with 23.
    m_Blocks[1]->SetSelected(false);
    Flush();
    m_Choose = (Root() / "cut" / "Nothing.wav").string();
    m_Controller->ExportCutVideo(settings);
    EXPECT_FALSE(std::filesystem::exists(Root() / "cut" / "Nothing.wav"));
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes[0].find("exMV"), std::string::npos) << m_Boxes[0];
    SExportController::SetCutVideoDialog(nullptr);
}

TEST_F(SExportMultiFileTest, TheTimelineExportWritesEveryClipAndKeepsClipsOfOneNameApart)
{
    ToneTrack(u"Strings", 440.0, 2.0);
    ToneTrack(u"More strings", 440.0, 1.0); // the same source, so the same name
    ToneTrack(u"Bass", 880.0, 1.5);
    std::filesystem::create_directories(Root() / "timeline");
    m_Choose = (Root() / "timeline").string();
    SExportSettings settings;
    settings.m_eFileType = SExportSettings::eFileWAV;
    m_Controller->ExportTimeline(settings);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Root() / "timeline"))
        names.insert(entry.path().filename().string());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count("440_wav.wav") + names.count("440_wav(2).wav") + names.count("880_wav.wav"), 3u)
        << *names.begin();
    Check("timeline", "880_wav.wav", 1.5, 880.0, {440.0});
    EXPECT_TRUE(m_Controller->GetExportedFiles().empty());
}
// Characters a file name cannot hold are cleaned out of a track's name: "/" and "\\" and ":"
// become "-", "." becomes "_", and the track is written like any other.
TEST_F(SExportMultiFileTest, ATrackNameWithASlashIsCleanedIntoTheFileName)
{
    ToneTrack(u"Drums/Perc", 440.0, 1.0);
    ToneTrack(u"Bass: v1.2\\low", 660.0, 1.0);
    const std::set<std::string> names = ExportInto(4, "slashes");
    EXPECT_EQ(names, (std::set<std::string>{"Drums-Perc.wav", "Bass- v1_2-low.wav"}));
    Check("slashes", "Drums-Perc.wav", 1.0, 440.0, {660.0});
    Check("slashes", "Bass- v1_2-low.wav", 1.0, 660.0, {440.0});

    // A layer of a group, both named with slashes: the layer export joins and cleans the names.
    auto group = std::dynamic_pointer_cast<SSeqTrack>(m_pProject->GetRootTrack()->CreateChildTrack(
        SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageGroup, SSeqTrack::kAppend));
    ASSERT_NE(group, nullptr);
    group->SetName(SString(u"Cue/A"));
    auto layer = std::dynamic_pointer_cast<SSeqTrack>(
        group->CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
    ASSERT_NE(layer, nullptr);
    layer->SetName(SString(u"Kit/Top"));
    SSoundFile* source = ToneSound("kit.wav", 4.0, 880.0);
    layer->SetSourceFile(source);
    auto block = SSeqElementBlock::Make(SRangeTime(0.0, 1.0), source);
    layer->AddElement(block, 0.0);
    m_Blocks.push_back(block);
    Flush();
    const std::set<std::string> layers = ExportInto(5, "layer slashes");
    EXPECT_EQ(layers.count("Cue-A Kit-Top.wav"), 1u) << *layers.begin();
}
} // namespace
} // namespace exporttest
