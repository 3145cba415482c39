// The full demo the demo-library command writes: its showcase libraries of long stereo songs,
// judged by sox from the written files, and their blockings as the program reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "JuceHeader.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "assembly/kelo/KeloVersions.h"
#include "demo_library/SDemoBlocking.h"
#include "demo_library/SDemoLibrary.h"
#include "library/LibraryFixture.h"
#include "library/database/SLibSQLDatabase.h"
#include "support/ExternalTool.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace demo_showcase_test
{
using namespace fixture;

namespace
{
/** What sox says of a sound file, and its samples as JUCE reads them (when asked for). */
struct SSoxSound
{
    int rate = 0;
    int channels = 0;
    double seconds = 0.0;
    std::vector<std::vector<float>> samples;
};

/**
    A library sound file opens with "SDTW": a copy with "RIFF" put back is the WAV file sox reads.
    The copy is made by the file system and patched in place: the files are hundreds of megabytes
    together, too many to stream byte by byte through the unoptimised test program.
*/
SSoxSound ReadWithSox(const fs::path& file, const fs::path& scratch, bool withSamples = true)
{
    const fs::path wav = scratch / (file.stem().string() + ".wav");
    fs::copy_file(file, wav, fs::copy_options::overwrite_existing);
    {
        std::fstream patch(wav, std::ios::binary | std::ios::in | std::ios::out);
        char head[4] = {};
        if (patch.read(head, 4) && std::string(head, 4) == "SDTW")
        {
            patch.seekp(0);
            patch.write("RIFF", 4);
        }
    }

    SSoxSound sound;
    const juce::String path(wav.string());
    sound.rate = RunTool({"soxi", "-r", path}).getIntValue();
    sound.channels = RunTool({"soxi", "-c", path}).getIntValue();
    sound.seconds = RunTool({"soxi", "-D", path}).getDoubleValue();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        withSamples ? format.createReaderFor(new juce::FileInputStream(juce::File(path)), true) : nullptr);
    if (reader != nullptr)
    {
        juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            sound.samples.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
    }
    fs::remove(wav);
    return sound;
}

/** The largest absolute sample of every channel within [from, to) seconds. */
float PeakBetween(const SSoxSound& sound, double from, double to)
{
    float peak = 0.0f;
    for (const std::vector<float>& channel : sound.samples)
    {
        const auto size = static_cast<long>(channel.size());
        const long first = std::min(size, static_cast<long>(std::max(0.0, from) * sound.rate));
        const long last = std::min(size, static_cast<long>(to * sound.rate));
        if (last <= first)
            continue;
        const juce::Range<float> range =
            juce::FloatVectorOperations::findMinAndMax(channel.data() + first, static_cast<int>(last - first));
        peak = std::max({peak, std::fabs(range.getStart()), std::fabs(range.getEnd())});
    }
    return peak;
}

/** The full demo written once for the suite; the showcase libraries are those after the small demo's. */
class DemoShowcaseTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_Folder = new TempFolder();
        SString error;
        const auto start = std::chrono::steady_clock::now();
        s_Made = SDemoLibrary::Make(Root(), error, &s_Summary, {}, eDemoSet::kFull);
        s_Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(s_Made) << Utf8(error);
    }
    static void TearDownTestSuite()
    {
        delete s_Folder;
        s_Folder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_Made);
        if (!HaveTool("soxi"))
            GTEST_SKIP() << "sox is not installed";
    }

    static SFileSpec Root() { return SFileSpec::FromNativePath(s_Folder->Path().string(), true); }
    static fs::path Sounds() { return s_Folder->Path() / "Sound Files"; }
    static std::vector<const SDemoLibraryInfo*> Showcase()
    {
        std::vector<const SDemoLibraryInfo*> libraries;
        const auto& full = GetDemoLibraries(eDemoSet::kFull);
        for (size_t i = GetDemoLibraries().size(); i < full.size(); ++i)
            libraries.push_back(&full[i]);
        return libraries;
    }
    /** A cue's blocking with the blocking file it lives in. */
    struct SBlocking
    {
        std::unique_ptr<SLibraryBlocking> file = std::make_unique<SLibraryBlocking>();
        std::unique_ptr<SCueBlockingInfo> cue;
        SCueBlockingInfo* operator->() const { return cue.get(); }
    };
    static SBlocking Blocking(const SDemoLibraryInfo& library, long cueId)
    {
        SBlocking blocking;
        SFileSpec path = SDemoLibrary::BlockingFile(Root(), library);
        if (blocking.file->Open(&path))
            blocking.cue = blocking.file->GetBlocking(cueId);
        return blocking;
    }

    void CheckSongs();
    void CheckHitFiles();
    void CheckCatalogue();
    void CheckEveryCueIsStereo();

    static TempFolder* s_Folder;
    static SDemoLibrarySummary s_Summary;
    static bool s_Made;
    static double s_Seconds;
};

TempFolder* DemoShowcaseTest::s_Folder = nullptr;
SDemoLibrarySummary DemoShowcaseTest::s_Summary;
bool DemoShowcaseTest::s_Made = false;
double DemoShowcaseTest::s_Seconds = 0.0;

// The full demo takes a while to write in the sanitised build, and each test runs in a process
// of its own: one test writes it once and checks its songs, hit files and catalogue in turn.
void DemoShowcaseTest::CheckSongs()
{
    std::cout << "the full demo took " << s_Seconds << " s: " << s_Summary.cues << " cues, " << s_Summary.soundFiles
              << " sound files, " << s_Summary.bytes / 1000000 << " MB\n";
    TempFolder scratch;
    std::multiset<int> rates;
    std::set<int> meters;
    int songs = 0;
    int layered = 0;
    int effects = 0;
    double slowest = 1000.0;
    double fastest = 0.0;
    for (const SDemoLibraryInfo* library : Showcase())
        for (const SDemoCue& cue : library->cues)
        {
            SCOPED_TRACE(cue.name);
            const SSoxSound sound = ReadWithSox(Sounds() / (cue.name + ".SDS"), scratch.Path());
            EXPECT_EQ(sound.channels, 2);
            if (cue.type == "SFX")
            {
                ++effects;
                EXPECT_EQ(sound.rate, 44100);
                EXPECT_GT(PeakBetween(sound, 0.0, sound.seconds), 0.5f);
                continue;
            }
            ++songs;
            rates.insert(sound.rate);
            meters.insert(cue.beatsPerBar);
            slowest = std::min(slowest, cue.bpm);
            fastest = std::max(fastest, cue.bpm);
            EXPECT_GE(sound.seconds, 30.0);
            EXPECT_LE(sound.seconds, 120.0);
            EXPECT_NEAR(sound.seconds, cue.Length(), 1.0 / sound.rate + 1e-6);

            // Every block has sound in it, and its boundaries are silent, so blocks join in any order.
            const SBlocking blocking = Blocking(*library, cue.id);
            ASSERT_NE(blocking.cue, nullptr);
            std::vector<SBlockInfo*> blocks;
            ASSERT_EQ(blocking->GetBlocks(blocks), static_cast<long>(cue.blocks.size()));
            std::set<std::string> kinds;
            int endings = 0;
            int fadeable = 0;
            for (size_t b = 0; b < blocks.size(); ++b)
            {
                const std::string name = Utf8(blocks[b]->GetName());
                kinds.insert(name.substr(0, name.find(' ')));
                endings += blocks[b]->IsEnding() ? 1 : 0;
                fadeable += blocks[b]->IsFadeable() ? 1 : 0;
                const double start = blocks[b]->GetStart().GetSeconds();
                const double end = blocks[b]->GetEnd().GetSeconds();
                EXPECT_GT(PeakBetween(sound, start, end), 0.05f) << name;
                if (b > 0)
                {
                    EXPECT_LE(PeakBetween(sound, start - 1.0 / sound.rate, start + 1.0 / sound.rate), 2e-3f) << name;
                }
            }
            EXPECT_EQ(kinds, (std::set<std::string>{"Intro", "Verse", "Chorus", "Bridge", "Ending"}));
            EXPECT_GE(endings, 2);
            EXPECT_GE(fadeable, 3);

            if (!cue.IsMultiLayer())
                continue;
            ++layered;
            // Four stereo layer files that add up to the full mix, named in the blocking with its mixes.
            std::vector<SCueAudioFileInfo> layerFiles;
            ASSERT_EQ(blocking->GetSoundFiles(layerFiles), 4);
            std::vector<SSoxSound> layers;
            for (size_t k = 0; k < layerFiles.size(); ++k)
            {
                EXPECT_EQ(Utf8(layerFiles[k].name), (std::vector<std::string>{"Drums", "Bass", "Pads", "Lead"})[k]);
                layers.push_back(ReadWithSox(layerFiles[k].file.GetNativePath(), scratch.Path()));
                EXPECT_EQ(layers.back().channels, 2);
                EXPECT_EQ(layers.back().rate, sound.rate);
            }
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < sound.samples[c].size(); i += 101)
                {
                    float sum = 0.0f;
                    for (const SSoxSound& layer : layers)
                        sum += layer.samples[c][i];
                    ASSERT_NEAR(sum, sound.samples[c][i], 5.0f / 32768.0f) << "channel " << c << ", sample " << i;
                }
            // The intro leaves the drums and the lead out, and says so.
            EXPECT_TRUE(blocks.front()->IsLayerSilence(1));
            EXPECT_TRUE(blocks.front()->IsLayerSilence(4));
            EXPECT_LE(PeakBetween(layers[0], 0.0, blocks.front()->GetEnd().GetSeconds()), 1e-4f);
            std::vector<SLayerMix> mixes;
            ASSERT_GE(blocking->GetMixes(mixes, false), 3);
            for (const SLayerMix& mix : mixes)
                EXPECT_EQ(mix.GetLayerCount(), 4) << Utf8(mix.GetName());
        }
    EXPECT_GE(songs, 8);
    EXPECT_EQ(layered, 3);
    EXPECT_GE(effects, 3);
    EXPECT_EQ(rates.count(48000), 1u);
    EXPECT_EQ(rates.count(44100), rates.size() - 1);
    EXPECT_EQ(meters, (std::set<int>{3, 4, 6}));
    EXPECT_LE(slowest, 75.0);
    EXPECT_GE(fastest, 150.0);
}

// Versions need only the blocking files, which are written without playing the music.
TEST(DemoShowcase, SongsMakeVersionsThatFitShortAndLongTargets)
{
    TempFolder folder;
    const auto& full = GetDemoLibraries(eDemoSet::kFull);
    for (size_t i = GetDemoLibraries().size(); i < full.size(); ++i)
        for (const SDemoCue& cue : full[i].cues)
        {
            if (cue.type == "SFX")
                continue;
            SCOPED_TRACE(cue.name);
            const SFileSpec path = SFileSpec::FromNativePath((folder.Path() / "blocking.BLX").string());
            SString error;
            ASSERT_TRUE(SDemoBlocking::Write(full[i], path, SDemoLibrary::kSampleRate, error)) << Utf8(error);
            SLibraryBlocking file;
            SFileSpec opened = path;
            ASSERT_TRUE(file.Open(&opened));
            std::unique_ptr<SCueBlockingInfo> blocking = file.GetBlocking(cue.id);
            ASSERT_NE(blocking, nullptr);
            SCueBlockingInfo prepared(*blocking);
            prepared.SetBPM(cue.bpm);
            prepared.CalcOptimumBeatsPerBlock(static_cast<long>(cue.bpm), static_cast<long>(cue.bpm));
            prepared.IdentifySections();
            prepared.LoadBeatData(false);
            for (double target : {20.0, 45.0, 150.0})
            {
                KeloVersions versions;
                ASSERT_GE(versions.GetVersions(&prepared, STime(target), STime(0.0)), 1) << target << " s";
                for (long v = 0; v < versions.GetCount(); ++v)
                    EXPECT_NEAR(versions.ReturnVersion(v)->GetLength().GetSeconds(), target, 0.5 + 1e-6)
                        << target << " s, version " << Utf8(versions.VersionName(v));
            }
        }
}

void DemoShowcaseTest::CheckHitFiles()
{
    const fs::path hits = s_Folder->Path() / "Sound Files Hits";
    std::set<std::string> sets;
    long files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(hits))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        sets.insert(entry.path().parent_path().filename().string());
        const juce::String path(entry.path().string());
        EXPECT_EQ(RunTool({"soxi", "-t", path}), "wav") << path;
        EXPECT_EQ(RunTool({"soxi", "-c", path}), "2") << path;
        EXPECT_EQ(RunTool({"soxi", "-r", path}), "44100") << path;
    }
    EXPECT_EQ(files, s_Summary.hitFiles);
    EXPECT_GE(files, 5);
    EXPECT_TRUE(sets.count("Cymbal Swells")) << "the hit files' default set";
    EXPECT_GE(sets.size(), 3u);
}

void DemoShowcaseTest::CheckEveryCueIsStereo()
{
    // Every file of every cue, the small demo's too: what a new user hears is stereo at
    // 44.1 or 48 kHz.
    long files = 0;
    for (const auto& entry : fs::directory_iterator(Sounds()))
    {
        TempFolder scratch;
        const SSoxSound sound = ReadWithSox(entry.path(), scratch.Path(), false);
        EXPECT_EQ(sound.channels, 2) << entry.path().filename();
        EXPECT_TRUE(sound.rate == 44100 || sound.rate == 48000) << entry.path().filename() << ": " << sound.rate;
        ++files;
    }
    EXPECT_EQ(files, s_Summary.soundFiles);
}

void DemoShowcaseTest::CheckCatalogue()
{
    SLibSQLDatabase database;
    bool changed = false;
    ASSERT_TRUE(database.OpenAndCheckStructure(s_Folder->File("Libraries/Local.twdb"), changed) && database.Update(true));
    size_t cues = 0;
    for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kFull))
        cues += library.cues.size();
    EXPECT_EQ(Value(database, "SELECT COUNT() FROM Cues"), std::to_string(cues));
    EXPECT_EQ(static_cast<size_t>(s_Summary.cues), cues);
    EXPECT_EQ(Value(database, "SELECT COUNT() FROM Libs"), std::to_string(GetDemoLibraries(eDemoSet::kFull).size()));
    EXPECT_EQ(Value(database, "SELECT CueName FROM Cues WHERE CueID = 900101"), "Night Drive");
    EXPECT_EQ(Column(database, "SELECT DISTINCT Rate FROM Files ORDER BY Rate"),
              (std::vector<std::string>{"44", "48"}));
    long found = -1;
    ASSERT_EQ(database.QueryCueIdByFileName(found, Text("Long Shadows")), 0);
    EXPECT_EQ(found, 900504);
}
TEST_F(DemoShowcaseTest, HoldsLongStereoSongsInLayersHitFilesAndTheSmallDemo)
{
    {
        SCOPED_TRACE("songs and effects");
        CheckSongs();
    }
    {
        SCOPED_TRACE("hit files");
        CheckHitFiles();
    }
    {
        SCOPED_TRACE("catalogue");
        CheckCatalogue();
    }
    {
        SCOPED_TRACE("every cue stereo");
        CheckEveryCueIsStereo();
    }
}
} // namespace

} // namespace demo_showcase_test
