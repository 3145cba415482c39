// The road of a demo cue from the catalogue to the timeline: the catalogue rebuilt from the demo
// libraries, a text search that finds the cue, its blocking from the blocking manager, versions
// that fit their targets, a stretched and pitched copy rendered on demand with the scaled
// blocking that goes with it, and the copy's waveform summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "library/SyntheticCatalogue.h"
#include "assembly/kelo/KELO_New.h"
#include "assembly/kelo/KeloVersions.h"
#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "assembly/sound/SStretchSettings.h"
#include "assembly/sound/SWaveDataSummary.h"
#include "demo_library/SDemoLibrary.h"
#include "foundation/types/SResult.h"
#include "library/blocking/SBlockingMgr.h"
#include "library/records/SCueInfo.h"
#include "library/manager/SLibraryMgr.h"
#include "library/database/eQueryCueType.h"
#include "ui/dialogs/SMessageDialog.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace demo_library_end_to_end_test
{
using namespace fixture;

namespace {

/** The samples of both channels of a WAV file; empty when it cannot be read. */
struct SStereoSound
{
    double rate = 0.0;
    std::vector<float> channel[2];
};

SStereoSound ReadStereo(const SFileSpec& file)
{
    SStereoSound sound;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(
        juce::File(juce::String::fromUTF8(file.GetNativePath().c_str())).createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 2)
        return sound;
    sound.rate = reader->sampleRate;
    juce::AudioBuffer<float> buffer(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    for (int c = 0; c < 2; ++c)
        sound.channel[c].assign(buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
    return sound;
}

/** The largest and smallest sample of samples [first, end), cut to the sound. */
std::pair<float, float> Extremes(const std::vector<float>& samples, long first, long end)
{
    float max = 0.0f;
    float min = 0.0f;
    for (long k = std::max(0L, first); k < std::min(end, static_cast<long>(samples.size())); ++k)
    {
        max = std::max(max, samples[static_cast<size_t>(k)]);
        min = std::min(min, samples[static_cast<size_t>(k)]);
    }
    return {max, min};
}

TEST(DemoLibraryEndToEnd, ACueFoundBySearchFitsItsTargetsAndPlaysStretched)
{
    LibraryEnvironment environment;
    std::vector<std::string> shown;
    SMessageDialog::SetAnswerer([&shown](SMessageDialog& box) {
        shown.push_back(box.GetMessageText().toStdString());
        return 1;
    });
    SDemoLibrarySummary made;
    SString error;
    ASSERT_TRUE(SDemoLibrary::Make(SFileSpec::FromNativePath(environment.Common().string(), true), error, &made))
        << Utf8(error);

    // The catalogue is rebuilt from the libraries' databases, and the scan finds every file.
    SLibraryMgr& manager = *SLibraryMgr::Get();
    ASSERT_TRUE(manager.Initialize());
    EXPECT_EQ(Value(manager.GetDatabase(), "SELECT COUNT() FROM Cues"), std::to_string(made.cues));
    const std::atomic<bool> run{true};
    ASSERT_TRUE(manager.UpdatePathsForAllCues(run));

    // A text search finds the cue by words of its description.
    const std::list<long> scope{eQueryScopeOwned, eQueryScopeMultiLayer, eQueryScopeSingleLayer,
                                eQueryScopeSoundEffects};
    std::list<long> found;
    ASSERT_EQ(manager.GetDatabase().QueryCuesByString(found, Text("synth groove"), scope), 0);
    ASSERT_EQ(found.size(), 1u);
    SCueInfo cue;
    ASSERT_TRUE(manager.GetCueFromID(found.front(), cue));
    EXPECT_EQ(Utf8(cue.GetCueName()), "Night Drive");
    ASSERT_TRUE(cue.IsMultiLayer());
    ASSERT_TRUE(cue.IsOwned());
    ASSERT_TRUE(cue.IsFullyInstalled());

    // Its blocking loads, prepared with the catalogue's tempo, and gives the natural length.
    SCueBlockingInfo* blocking = SBlockingMgr::Get()->LoadBlockingFile(cue);
    ASSERT_NE(blocking, nullptr);
    EXPECT_DOUBLE_EQ(blocking->GetBPM(), static_cast<double>(cue.GetTempo2()));
    EXPECT_TRUE(blocking->HasBeatData());
    long startBlock = 0;
    const STime natural = cue.GetOriginalLength(startBlock);
    EXPECT_NEAR(natural.GetSeconds(), blocking->GetLength().GetSeconds(), 1e-6);

    // Its unstretched file is the cue's own, and its blocking matches that sound.
    SFileSpec file;
    SResult result;
    ASSERT_TRUE(cue.GetCueFilePath(file, true, SStretchSettings(), nullptr, &result));
    EXPECT_EQ(file, cue.GetPath());
    SSoundDataLoaderJuce original(file, 0);
    EXPECT_NEAR(original.GetLength().GetSeconds(), natural.GetSeconds(), 1e-3);
    EXPECT_EQ(SBlockingMgr::Get()->LoadVerifyBlockingFile(cue, original.GetLength(), SStretchSettings()).get(),
              blocking);

    // Versions at 30 s and at 95 s fit their windows.
    for (double target : {30.0, 95.0})
    {
        KeloVersions versions;
        ASSERT_GE(versions.GetVersions(blocking, STime(target), STime(0.0)), 1) << target << " s";
        for (long v = 0; v < versions.GetCount(); ++v)
            EXPECT_NEAR(versions.ReturnVersion(v)->GetLength().GetSeconds(), target,
                        KELO_New::kWindowHalfWidth + 1e-6)
                << target << " s, version " << Utf8(versions.VersionName(v));
    }

    // At ratio 1.1 and pitch -2 a copy of the cue and of each layer is rendered on demand.
    SStretchSettings stretch;
    stretch.SetTempoRatio(1.1f);
    stretch.SetPitchShift(-2);
    SFileSpec stretched;
    ASSERT_TRUE(cue.GetCueFilePath(stretched, true, stretch, nullptr, &result)) << result.m_lErrorCode;
    EXPECT_EQ(result.m_lErrorCode, 0);
    const fs::path folder = environment.Common() / "Sound Files Modified" / "Night Drive" / "1100[-2]";
    EXPECT_EQ(stretched.GetNativePath(), (folder / Utf8(cue.GetPath().GetFileName())).string());
    EXPECT_TRUE(cue.AreAllLayersLocal(stretch));
    std::vector<SFileSpec> layers;
    cue.GetLayerPaths(layers, stretch);
    EXPECT_EQ(layers.size(), 3u);
    for (const SFileSpec& layer : layers)
        EXPECT_EQ(layer.GetSpecNoFileName().GetNativePath(), folder.string()) << Utf8(layer.GetPath());

    // The copy is as long as the ratio implies, and the scaled blocking is accepted for it.
    SSoundDataLoaderJuce copy(stretched, 0);
    const STime copyLength = copy.GetLength();
    EXPECT_NEAR(copyLength.GetSeconds(), natural.GetSeconds() / 1.1, 0.05);
    std::shared_ptr<SCueBlockingInfo> scaled = SBlockingMgr::Get()->LoadVerifyBlockingFile(cue, copyLength, stretch);
    ASSERT_NE(scaled, nullptr);
    EXPECT_NE(scaled.get(), blocking);
    EXPECT_NEAR(scaled->GetBPM(), 1.1 * blocking->GetBPM(), 1e-3);
    EXPECT_LT(std::fabs((scaled->GetLength() - copyLength).GetSeconds()), SBlockingMgr::kLengthTolerance);
    EXPECT_EQ(SBlockingMgr::Get()->LoadVerifyBlockingFile(cue, original.GetLength(), stretch), nullptr)
        << "the unstretched sound does not match the scaled blocking";

    // The copy's waveform summary is built and describes the copy's samples.
    SWaveDataSummary summary(441);
    const std::atomic<bool> keepGoing{true};
    ASSERT_TRUE(summary.LoadDataSummary(&copy, SRangeTime(), keepGoing));
    EXPECT_EQ(summary.GetStatus(), SWaveDataSummary::eStatusDone);
    const SStereoSound sound = ReadStereo(stretched);
    ASSERT_FALSE(sound.channel[0].empty());
    const double frames = copyLength.GetSeconds() * 441.0;
    EXPECT_NEAR(static_cast<double>(summary.GetChannel1Frames().size()), frames, 2.0);
    EXPECT_EQ(summary.GetChannel2Frames().size(), summary.GetChannel1Frames().size());
    // Each frame of the first ten seconds (1/441 s = 100 samples at 44,100 Hz) holds the
    // extremes of its samples, give or take the samples at its edges.
    ASSERT_EQ(sound.rate, 44100.0);
    const std::vector<SWaveDataSummary::Frame>* channels[2] = {&summary.GetChannel1Frames(),
                                                               &summary.GetChannel2Frames()};
    float loudest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (long k = 0; k < 4410 && k < static_cast<long>(channels[c]->size()); ++k)
        {
            const SWaveDataSummary::Frame& frame = (*channels[c])[static_cast<size_t>(k)];
            const auto inner = Extremes(sound.channel[c], 100 * k + 1, 100 * k + 99);
            const auto outer = Extremes(sound.channel[c], 100 * k - 1, 100 * k + 101);
            ASSERT_GE(frame.first, inner.first - 1e-6f) << "channel " << c + 1 << ", frame " << k;
            ASSERT_LE(frame.first, outer.first + 1e-6f) << "channel " << c + 1 << ", frame " << k;
            ASSERT_LE(frame.second, inner.second + 1e-6f) << "channel " << c + 1 << ", frame " << k;
            ASSERT_GE(frame.second, outer.second - 1e-6f) << "channel " << c + 1 << ", frame " << k;
            loudest = std::max({loudest, frame.first, -frame.second});
        }
    EXPECT_GT(loudest, 0.05f) << "the copy is not silent";
    const auto whole = Extremes(sound.channel[0], 0, static_cast<long>(sound.channel[0].size()));
    EXPECT_NEAR(summary.GetPeak1(), std::max(whole.first, -whole.second), 1e-6f);

    EXPECT_TRUE(shown.empty()) << shown.front();
    SMessageDialog::SetAnswerer(nullptr);
}

} // namespace

} // namespace demo_library_end_to_end_test
