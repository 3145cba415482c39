// The demo library as the program meets it: its catalogue merged into a working database, each
// cue's blocking read from its library's blocking file, the blocks laid over the sound files,
// and versions assembled from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "JuceHeader.h"
#include "library/LibraryFixture.h"
#include "assembly/kelo/KeloVersions.h"
#include "assembly/blocking/SBlockInfo.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/SLayerMix.h"
#include "assembly/blocking/SLibraryBlocking.h"
#include "demo_library/SDemoCatalogue.h"
#include "demo_library/SDemoLibrary.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace demo_library_test
{
using namespace fixture;

namespace
{
std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** A library sound file read as the WAV file it is once "RIFF" is put back in memory. */
struct SSound
{
    std::string magic;
    double rate = 0.0;
    /** Every channel, left first. */
    std::vector<std::vector<float>> channels;

    size_t Frames() const { return channels.empty() ? 0 : channels.front().size(); }
    double Length() const { return static_cast<double>(Frames()) / rate; }
    /** The sample of a channel nearest to a time. */
    float At(size_t channel, double seconds) const
    {
        const auto i = static_cast<size_t>(std::llround(seconds * rate));
        return i < Frames() ? channels[channel][i] : 0.0f;
    }
};

SSound ReadSound(const SFileSpec& file)
{
    SSound sound;
    std::string bytes = Bytes(file.GetNativePath());
    if (bytes.size() < 44)
        return sound;
    sound.magic = bytes.substr(0, 4);
    std::memcpy(bytes.data(), "RIFF", 4);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::MemoryInputStream(bytes.data(), bytes.size(), true), true));
    if (reader == nullptr)
        return sound;
    sound.rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        sound.channels.emplace_back(buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
    return sound;
}

/**
    The amplitude of a steady tone of that frequency in the first 8 s of a channel: a Goertzel
    filter over Hann windows of 25 ms, the median of their amplitudes. Music, whose notes come
    and go, gives little; a tone held under the music gives its own amplitude.
*/
double SteadyAmplitude(const std::vector<float>& samples, double rate, double frequency, const std::vector<double>& hann)
{
    const auto window = static_cast<long>(hann.size());
    const long end = std::min(static_cast<long>(samples.size()), static_cast<long>(8.0 * rate));
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double weights = 0.0;
    for (double w : hann)
        weights += w;
    std::vector<double> amplitudes;
    for (long at = 0; at + window <= end; at += window)
    {
        double s1 = 0.0;
        double s2 = 0.0;
        for (long i = 0; i < window; ++i)
        {
            const double s0 = hann[static_cast<size_t>(i)] * samples[static_cast<size_t>(at + i)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        amplitudes.push_back(2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0)) / weights);
    }
    if (amplitudes.empty())
        return 0.0;
    std::nth_element(amplitudes.begin(), amplitudes.begin() + static_cast<long>(amplitudes.size() / 2),
                     amplitudes.end());
    return amplitudes[amplitudes.size() / 2];
}

/**
    The frequency, 2 to 8 kHz in steps of 100 Hz, at which a channel holds a steady tone: a
    median amplitude above -66 dBFS that stands four times above the frequencies 200 Hz on
    either side (noise and sweeps are broad; a whistle is narrow). 0 for none.
*/
double SteadyToneIn(const std::vector<float>& samples, double rate)
{
    std::vector<double> hann(static_cast<size_t>(rate * 0.025));
    for (size_t i = 0; i < hann.size(); ++i)
        hann[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(hann.size() - 1));
    constexpr double kLowest = 1800.0;
    constexpr double kStep = 100.0;
    std::vector<double> amplitudes;
    for (double frequency = kLowest; frequency <= 8200.0; frequency += kStep)
        amplitudes.push_back(SteadyAmplitude(samples, rate, frequency, hann));
    for (size_t i = 2; i + 2 < amplitudes.size(); ++i)
        if (amplitudes[i] > 0.0005 && amplitudes[i] > 4.0 * std::max(amplitudes[i - 2], amplitudes[i + 2]))
            return kLowest + kStep * static_cast<double>(i);
    return 0.0;
}

/** One demo library written for the whole suite, and its catalogue merged into a working database. */
class DemoLibraryTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_Folder = new TempFolder();
        SString error;
        s_Made = SDemoLibrary::Make(Root(), error, &s_Summary);
        ASSERT_TRUE(s_Made) << Utf8(error);

        s_Database = new SLibSQLDatabase();
        s_Database->SetMissingMasterHandler([] { ++s_MissingMasterTold; });
        bool changed = false;
        s_Merged = s_Database->OpenAndCheckStructure(s_Folder->File("Libraries/Local.twdb"), changed) &&
                   s_Database->Update(true);
    }

    static void TearDownTestSuite()
    {
        delete s_Database;
        s_Database = nullptr;
        delete s_Folder;
        s_Folder = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_Made);
        ASSERT_TRUE(s_Merged);
    }

    static SFileSpec Root() { return SFileSpec::FromNativePath(s_Folder->Path().string(), true); }
    static SLibSQLDatabase& Database() { return *s_Database; }
    static std::vector<long> CueIds()
    {
        std::vector<long> ids;
        for (const std::string& id : Column(Database(), "SELECT CueID FROM Cues ORDER BY CueID"))
            ids.push_back(std::stol(id));
        return ids;
    }
    static std::string CueValue(long cueId, const std::string& column)
    {
        return Value(Database(), "SELECT " + column + " FROM Cues WHERE CueID = " + std::to_string(cueId));
    }
    static SFileSpec SoundOf(const SCueFile& file) { return SDemoLibrary::SoundFile(Root(), Utf8(file.m_FileName)); }

    /** The cue's blocking from its library's blocking file, as the catalogue names it. */
    struct SBlocking
    {
        std::unique_ptr<SLibraryBlocking> file;
        std::unique_ptr<SCueBlockingInfo> cue;
    };
    static SBlocking BlockingOf(long cueId)
    {
        SBlocking blocking;
        SLibraryInfo library;
        Database().QueryLibById(library, std::stol(Value(Database(), "SELECT LinkLibID FROM Links WHERE LinkCueID = " +
                                                                         std::to_string(cueId))));
        SFileSpec path = Root();
        path.AppendToPath(u"Encoding", true);
        path.AppendToPath(library.GetBlockingFileName() + SString(u".BLX"));
        blocking.file = std::make_unique<SLibraryBlocking>();
        if (blocking.file->Open(&path))
            blocking.cue = blocking.file->GetBlocking(cueId);
        return blocking;
    }

    static TempFolder* s_Folder;
    static SLibSQLDatabase* s_Database;
    static SDemoLibrarySummary s_Summary;
    static bool s_Made;
    static bool s_Merged;
    /** How often the first open found no master database to rebuild from. */
    static int s_MissingMasterTold;
};

TempFolder* DemoLibraryTest::s_Folder = nullptr;
SLibSQLDatabase* DemoLibraryTest::s_Database = nullptr;
SDemoLibrarySummary DemoLibraryTest::s_Summary;
bool DemoLibraryTest::s_Made = false;
bool DemoLibraryTest::s_Merged = false;
int DemoLibraryTest::s_MissingMasterTold = 0;

TEST_F(DemoLibraryTest, IsSmallLaidOutAsALibraryAndTheSameOnEveryRun)
{
    EXPECT_EQ(s_Summary.libraries, 3);
    EXPECT_EQ(s_Summary.cues, 6);
    EXPECT_EQ(s_Summary.soundFiles, 9);
    EXPECT_LT(s_Summary.bytes, 20'000'000);
    for (const char* folder :
         {"Libraries", "Sound Files", "Sound Files Modified", "Encoding", "Previews", "UpdatePacks"})
        EXPECT_TRUE(fs::is_directory(s_Folder->Path() / folder)) << folder;

    TempFolder again;
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(again.Path().string(), true), error)) << Utf8(error);
    for (const char* folder : {"Sound Files", "Encoding"})
        for (const auto& entry : fs::directory_iterator(s_Folder->Path() / folder))
            EXPECT_EQ(Bytes(entry.path()), Bytes(again.Path() / folder / entry.path().filename()))
                << entry.path().filename();
}

TEST_F(DemoLibraryTest, TheCatalogueMergesIntoAWorkingCatalogue)
{
    EXPECT_EQ(CueIds().size(), 6u);
    EXPECT_EQ(Value(Database(), "SELECT COUNT() FROM Libs"), "3");
    EXPECT_EQ(Column(Database(), "SELECT Type FROM Cues GROUP BY Type ORDER BY Type"),
              (std::vector<std::string>{"Music", "SFX"}));
    // Every cue has its library, words, contributors, a purchase option and the licence text.
    for (const char* table : {"Links", "WordLinks", "ContribLinks", "Purchase2"})
        EXPECT_EQ(Value(Database(), std::string("SELECT COUNT(DISTINCT ") +
                                        (table == std::string("Purchase2") ? "CueID" : "LinkCueID") + ") FROM " +
                                        table),
                  "6")
            << table;
    EXPECT_FALSE(Value(Database(), "SELECT Data FROM Misc WHERE Code = 'Lic-DEMO'").empty());
    // The three libraries' dates and the master's.
    EXPECT_EQ(Value(Database(), "SELECT COUNT() FROM Misc WHERE Code LIKE 'TW-DEMO-%-Date'"), "4");
    EXPECT_EQ(Value(Database(), "SELECT Data FROM Misc WHERE Code = 'TW-DEMO-MASTER-Date'"), "2025-06-01");
    EXPECT_EQ(Value(Database(), "SELECT COUNT() FROM Libs WHERE LicAgree = 'DEMO'"), "3");

    // The scan finds each cue by its main file's name; layer files belong to no cue of their own.
    for (const auto& entry : fs::directory_iterator(s_Folder->Path() / "Sound Files"))
    {
        EXPECT_EQ(entry.path().extension(), ".SDS");
        long cueId = -1;
        ASSERT_EQ(Database().QueryCueIdByFileName(cueId, Text(entry.path().stem().string())), 0);
        const bool layer = Value(Database(), "SELECT COUNT() FROM Files WHERE Filename = '" +
                                                 entry.path().stem().string() + "' AND LayerName NOTNULL") == "1";
        EXPECT_EQ(cueId > 0, !layer) << entry.path();
    }

    // A whole library: the first open builds the working database from the master without
    // a word of a database problem.
    EXPECT_EQ(s_MissingMasterTold, 0);
    // The master database comes first, then the three libraries; merged once, the catalogue
    // is not merged again.
    std::vector<SFileSpec> files;
    Database().GetDatabasesInFolder(s_Folder->File("Libraries"), files);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(Utf8(files[0].GetFileName()), "Master.twdb");
    EXPECT_FALSE(Database().NeedToUpdateDatabase(files));
}

TEST_F(DemoLibraryTest, EveryCuesBlocksTileItsSoundFilesAndJoinInSilence)
{
    for (long cueId : CueIds())
    {
        SCOPED_TRACE(CueValue(cueId, "CueName"));
        std::vector<SCueFilePtr> files;
        ASSERT_EQ(Database().QueryFilesForCue(files, cueId, SLibSQLDatabase::eScopeAll), 0);
        const bool multiLayer = CueValue(cueId, "IsMLM") == "1";
        ASSERT_EQ(files.size(), multiLayer ? 4u : 1u);

        SBlocking blocking = BlockingOf(cueId);
        ASSERT_NE(blocking.cue, nullptr);
        std::vector<SBlockInfo*> blocks;
        ASSERT_GT(blocking.cue->GetBlocks(blocks), 0);

        std::vector<SSound> sounds;
        for (const SCueFilePtr& file : files)
        {
            sounds.push_back(ReadSound(SoundOf(*file)));
            ASSERT_EQ(sounds.back().magic, "SDTW") << Utf8(file->m_FileName);
            ASSERT_EQ(sounds.back().rate, 44100.0);
            ASSERT_EQ(sounds.back().channels.size(), 2u) << Utf8(file->m_FileName);
            ASSERT_EQ(sounds.back().Frames(), sounds.front().Frames()) << Utf8(file->m_FileName);
        }

        const double sample = 1.0 / sounds.front().rate;
        EXPECT_NEAR(blocks.front()->GetStart().GetSeconds(), 0.0, 1e-9);
        for (size_t b = 1; b < blocks.size(); ++b)
        {
            EXPECT_NEAR(blocks[b]->GetStart().GetSeconds(), blocks[b - 1]->GetEnd().GetSeconds(), 1e-6);
            // A block boundary falls where every note has ended and none has begun yet.
            for (const SSound& sound : sounds)
                for (size_t c = 0; c < sound.channels.size(); ++c)
                {
                    const double at = blocks[b]->GetStart().GetSeconds();
                    EXPECT_LE(std::fabs(sound.At(c, at - sample)), 1e-3f) << "block " << b + 1 << ", channel " << c;
                    EXPECT_LE(std::fabs(sound.At(c, at)), 1e-3f) << "block " << b + 1 << ", channel " << c;
                }
        }
        EXPECT_NEAR(blocking.cue->GetLength().GetSeconds(), sounds.front().Length(), sample);

        if (!multiLayer)
            continue;
        // The layers add up to the full mix, and the blocking names the same layer files.
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < sounds.front().Frames(); i += 97)
            {
                float sum = 0.0f;
                for (size_t k = 1; k < sounds.size(); ++k)
                    sum += sounds[k].channels[c][i];
                ASSERT_NEAR(sum, sounds.front().channels[c][i], 4.0f / 32768.0f) << "sample " << i << ", channel " << c;
            }
        std::vector<SCueAudioFileInfo> layerFiles;
        ASSERT_EQ(blocking.cue->GetSoundFiles(layerFiles), 3);
        for (size_t k = 0; k < layerFiles.size(); ++k)
        {
            EXPECT_TRUE(layerFiles[k].file.Exists()) << Utf8(layerFiles[k].file.GetPath());
            EXPECT_EQ(Utf8(layerFiles[k].file.GetFileNameNoExtension()), Utf8(files[k + 1]->m_FileName));
            EXPECT_EQ(Utf8(layerFiles[k].name), Utf8(files[k + 1]->m_LayerName));
            EXPECT_EQ(layerFiles[k].layer, static_cast<long>(k + 1));
        }
        std::vector<SLayerMix> mixes;
        ASSERT_GE(blocking.cue->GetMixes(mixes, false), 2);
        EXPECT_EQ(Utf8(mixes.front().GetName()), "Full");
        for (const SLayerMix& mix : mixes)
            EXPECT_EQ(mix.GetLayerCount(), 3) << Utf8(mix.GetName());
        // The intro has no drums, and says so.
        EXPECT_TRUE(blocks.front()->IsLayerSilence(1));
    }
}

TEST_F(DemoLibraryTest, MusicCuesMakeVersionsThatFitTheirTargets)
{
    for (long cueId : CueIds())
    {
        SCOPED_TRACE(CueValue(cueId, "CueName"));
        SBlocking blocking = BlockingOf(cueId);
        ASSERT_NE(blocking.cue, nullptr);
        // Prepared as the blocking manager prepares a cue's blocking.
        SCueBlockingInfo prepared(*blocking.cue);
        const double tempo = std::stod(CueValue(cueId, "Tempo"));
        const double tempo2 = std::stod(CueValue(cueId, "Tempo2"));
        prepared.SetBPM(tempo2);
        prepared.CalcOptimumBeatsPerBlock(static_cast<long>(tempo), static_cast<long>(tempo2));
        prepared.IdentifySections();
        prepared.LoadBeatData(std::fabs(tempo2 - tempo) > 0.0001);

        long startBlock = 0;
        const double natural = KELO_New::s_GetOriginalLength(&prepared, startBlock).GetSeconds();
        EXPECT_NEAR(natural, prepared.GetLength().GetSeconds(), 1e-6);

        if (CueValue(cueId, "Type") == "SFX")
        {
            EXPECT_EQ(prepared.GetBlockCount(), 1);
            continue;
        }
        EXPECT_EQ(prepared.GetSectionHeads().size(), 3u); // intro, bodies, ending
        EXPECT_TRUE(prepared.HasBeatData());
        for (double target : {30.0, 95.0})
        {
            KeloVersions versions;
            ASSERT_GE(versions.GetVersions(&prepared, STime(target), STime(0.0)), 1) << target << " s";
            for (long v = 0; v < versions.GetCount(); ++v)
                EXPECT_NEAR(versions.ReturnVersion(v)->GetLength().GetSeconds(), target, 0.5 + 1e-6)
                    << target << " s, version " << Utf8(versions.VersionName(v));
        }
    }
}

TEST_F(DemoLibraryTest, EveryFileIsStereoMusicWithoutASteadyTone)
{
    std::set<std::string> mains;
    for (const SDemoLibraryInfo& library : GetDemoLibraries())
        for (const SDemoCue& cue : library.cues)
            mains.insert(SDemoCatalogue::MainFileName(cue) + ".SDS");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(s_Folder->Path() / "Sound Files"))
    {
        SCOPED_TRACE(entry.path().filename().string());
        const SSound sound = ReadSound(SFileSpec::FromNativePath(entry.path().string()));
        ASSERT_EQ(sound.channels.size(), 2u);
        ASSERT_EQ(sound.rate, 44100.0);
        // A cue's sides are not one copy: its instruments have their places (a layer of one
        // instrument may sit in the middle).
        if (mains.count(entry.path().filename().string()) != 0)
        {
            EXPECT_NE(sound.channels[0], sound.channels[1]);
        }
        for (const std::vector<float>& channel : sound.channels)
            EXPECT_EQ(SteadyToneIn(channel, sound.rate), 0.0);
        ++files;
    }
    EXPECT_EQ(files, 9u);

    // A tone at -42 dBFS held under a layer, as a test tone would be, is found.
    const fs::path layer = s_Folder->Path() / "Sound Files" / (SDemoCatalogue::LayerFileName(GetDemoLibraries()[0].cues[0], 1) + ".SDS");
    SSound marked = ReadSound(SFileSpec::FromNativePath(layer.string()));
    ASSERT_EQ(marked.channels.size(), 2u);
    for (size_t i = 0; i < marked.Frames(); ++i)
        marked.channels[0][i] += 0.008f * static_cast<float>(std::sin(2.0 * M_PI * 4210.0 * static_cast<double>(i) / marked.rate));
    EXPECT_NEAR(SteadyToneIn(marked.channels[0], marked.rate), 4200.0, 60.0);
}

} // namespace

} // namespace demo_library_test
