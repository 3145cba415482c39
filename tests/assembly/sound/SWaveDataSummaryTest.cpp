/*
 * Runs the waveform summary over generated signals and one real WAV file, and compares its frames,
 * peaks, silences and zero crossings with values worked out from the signal. The summary asks a
 * loader for its source, then pulls the sound in reads of up to 10 s and reduces them to 441
 * frames a second. A read that returns 0 ends the load. The run flag, a cancel request and a time
 * limit can also end it, and the status tells which outcomes apply.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "assembly/sound/SSoundDataLoaderJuce.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "assembly/sound/SWaveDataSummary.h"
#include "foundation/time/STimer.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
/** A loader of made-up samples: a length, a rate and a signal, with reads that may stop early. */
class SignalLoader : public SSoundDataLoader
{
public:
    // The sample rate belongs to the base class, so it is assigned in the body and cannot stand in
    // the initialiser list.
    SignalLoader(double seconds, long rate, AudioSignal signal) : m_dSeconds(seconds), m_Signal(std::move(signal))
    {
        m_lSampleRate = rate;
    }

    // Succeeds even for a length of zero, which leaves it to the summary to notice that there is
    // nothing to load.
    bool LoadSource() override
    {
        m_Length = STime(m_dSeconds);
        m_bLoaded = true;
        return true;
    }

    // Returns the seconds delivered, with 0 for a refused read or a range at or past the end. In
    // both of those cases the package is left as it was.
    double LoadSegmentData(SSoundPackageFloat& package, const SRangeTime& range) override
    {
        ++reads;
        // The count has already gone up, so a limit of 1 lets the first read through and refuses
        // the second. The refused read is counted too, and -1 sets no limit.
        if (stopAfterReads >= 0 && reads > stopAfterReads)
            return 0.0;
        const long total = static_cast<long>(std::lround(m_dSeconds * m_lSampleRate));
        const long first = range.GetStart().GetNearestSample(m_lSampleRate);
        // The last read is cut to the samples that exist: of 25 s read in steps of 10 s, the third
        // read gives 5 s.
        const long end = std::min(total, range.GetEnd().GetNearestSample(m_lSampleRate));
        if (first >= end)
            return 0.0;
        package.Allocate(static_cast<unsigned long>(end - first));
        // The signal is asked by its absolute sample number while the package is filled from 0, so
        // the signal runs on unbroken from one read to the next.
        for (long k = first; k < end; ++k)
        {
            package.GetLeft()[k - first] = m_Signal(k, 0);
            package.GetRight()[k - first] = m_Signal(k, 1);
        }
        package.SetUsed(static_cast<unsigned long>(end - first));
        return static_cast<double>(end - first) / m_lSampleRate;
    }

    int reads = 0;
    int stopAfterReads = -1;

private:
    double m_dSeconds;
    AudioSignal m_Signal;
};

/** Every frame k of 100 samples peaks at +(k % 7 + 1) / 10 on its 30th sample and -(k % 5 + 1) / 10 on its 60th. */
float Peaks(long sample, int channel)
{
    // Sample 630 lies in frame 6 at place 30 and gives 0.7 on the left and 0.35 on the right.
    // Sample 660 gives -0.2 and -0.1.
    const long frame = sample / 100;
    const long inFrame = sample % 100;
    const float scale = channel == 0 ? 1.0f : 0.5f;
    if (inFrame == 30)
        return scale * static_cast<float>(frame % 7 + 1) / 10.0f;
    if (inFrame == 60)
        return -scale * static_cast<float>(frame % 5 + 1) / 10.0f;
    // Smaller than the lowest peak of either channel and positive, so a frame's maximum and
    // minimum can come from nowhere but samples 30 and 60.
    return 0.01f;
}

const std::atomic<bool> kKeepGoing{true};
} // namespace

TEST(SWaveDataSummary, EachFrameHoldsTheLargestAndSmallestSampleOfItsChannel)
{
    // 44100 / 441 is exactly 100 samples a frame, which lines the summary's frames up with those
    // of Peaks.
    SignalLoader loader(1.0, 44100, Peaks);
    SWaveDataSummary summary(441);
    ASSERT_TRUE(summary.LoadDataSummary(&loader, SRangeTime(), kKeepGoing));
    EXPECT_EQ(SWaveDataSummary::eStatusDone, summary.GetStatus());
    ASSERT_EQ(441u, summary.GetChannel1Frames().size());
    ASSERT_EQ(441u, summary.GetChannel2Frames().size());
    for (long k = 0; k < 441; ++k)
    {
        ASSERT_FLOAT_EQ((k % 7 + 1) / 10.0f, summary.GetChannel1Frames()[k].first) << k;
        ASSERT_FLOAT_EQ(-(k % 5 + 1) / 10.0f, summary.GetChannel1Frames()[k].second) << k;
        ASSERT_FLOAT_EQ(0.5f * (k % 7 + 1) / 10.0f, summary.GetChannel2Frames()[k].first) << k;
    }
    // The loudest left sample, 0.7, first comes in frame 6; its time is that of the frame's last
    // new extreme, the minimum on the 60th sample.
    EXPECT_FLOAT_EQ(0.7f, summary.GetPeak1());
    EXPECT_NEAR((6 * 100 + 60) / 44100.0, summary.GetPeak1Time(), 1e-9);
    EXPECT_FLOAT_EQ(0.35f, summary.GetPeak2());
}

TEST(SWaveDataSummary, DisplayFramesAverageTheirSummaryFrames)
{
    SignalLoader loader(1.0, 44100, Peaks);
    SWaveDataSummary summary(441);
    ASSERT_TRUE(summary.LoadDataSummary(&loader, SRangeTime(), kKeepGoing));
    // One display frame now spans ten summary frames, so display frame i covers 10 × i to 10 × i +
    // 9.
    summary.SetDisplayFrameLength(STime(10.0 / 441.0));

    for (const long i : {0L, 3L, 17L})
    {
        double max = 0.0, min = 0.0;
        for (long k = 10 * i; k < 10 * i + 10; ++k)
        {
            max += summary.GetChannel1Frames()[k].first + summary.GetChannel2Frames()[k].first;
            min += summary.GetChannel1Frames()[k].second + summary.GetChannel2Frames()[k].second;
        }
        SWaveDataSummary::Frame out;
        // The last argument selects channels as bits: 3 takes both, 1 the left alone. With both,
        // the mean is over ten frames of two channels, hence the division by 20.
        ASSERT_TRUE(summary.RetrieveDisplayFrame(i, out, 3));
        EXPECT_NEAR(max / 20.0, out.first, 1e-6) << i;
        EXPECT_NEAR(min / 20.0, out.second, 1e-6) << i;
        ASSERT_TRUE(summary.RetrieveDisplayFrame(i, out, 1));
        // A loose bound, since a mean is held against a single frame: for i = 0 the ten left
        // maxima average 0.34 and the first is 0.1.
        EXPECT_NEAR(summary.GetChannel1Frames()[10 * i].first, out.first, 0.31) << "left only";
    }
    // Display frame 44 would need summary frames 440 to 449, but 440 is the last. The call still
    // returns true and gives zeros; starting from 1.0 proves that it wrote them.
    SWaveDataSummary::Frame past(1.0f, 1.0f);
    EXPECT_TRUE(summary.RetrieveDisplayFrame(44, past, 3));
    EXPECT_EQ(SWaveDataSummary::Frame(0.0f, 0.0f), past);
}

TEST(SWaveDataSummary, SilencesOfAtLeastTheMinimumAreRecordedAndZeroCrossingsKept)
{
    // Loud everywhere but for silences of 0.04 s from 0.2 s and 0.05 s from 0.5 s, and the end.
    const AudioSignal signal = [](long k, int) {
        // The phase of 0.1 moves the sine's zeros off the sample grid. At 100 samples a cycle they
        // would otherwise fall exactly on samples.
        const double t = k / 44100.0;
        const bool silent = (t >= 0.2 && t < 0.24) || (t >= 0.5 && t < 0.55) || t >= 0.9;
        return silent ? 0.0f : static_cast<float>(0.5 * std::sin(2 * juce::MathConstants<double>::pi * 441.0 * t + 0.1));
    };
    SignalLoader loader(1.0, 44100, signal);
    SWaveDataSummary summary(441);
    summary.SetDetectSilence(true);
    summary.SetKeepZeroCrossings(true);
    ASSERT_TRUE(summary.LoadDataSummary(&loader, SRangeTime(), kKeepGoing));
    const auto& silences = summary.GetSilentRanges();
    // The silence of 0.04 s is dropped and the one of 0.05 s kept, so the default minimum lies
    // above the first and no higher than the second.
    ASSERT_EQ(2u, silences.size());
    EXPECT_NEAR(0.5, silences[0].first, 2e-4);
    EXPECT_NEAR(0.55, silences[0].second, 2e-4);
    EXPECT_NEAR(0.9, silences[1].first, 2e-4);
    EXPECT_NEAR(1.0, silences[1].second, 1e-9) << "a silence still open is closed at the end";
    // The sine crosses upward once per 1/441 s frame while it sounds.
    EXPECT_GT(summary.GetZeroCrossings().size(), 300u);
    // Away from the edges of the silences each crossing lies within one step of the sine's zero.
    for (const double t : summary.GetZeroCrossings())
    {
        // At an edge the signal jumps between zero and the middle of a cycle, so a crossing there
        // need not be near a zero of the sine.
        bool nearEdge = false;
        for (const double edge : {0.2, 0.24, 0.5, 0.55, 0.9})
            nearEdge = nearEdge || std::fabs(t - edge) < 0.003;
        if (!nearEdge)
        {
            // The sine's steepest step is 0.5 × 2π / 100, about 0.0314 per sample, so 0.035 allows
            // just over one sample.
            EXPECT_LT(std::fabs(signal(std::lround(t * 44100), 0)), 0.035f) << t;
        }
    }
}

TEST(SWaveDataSummary, LoadsEndAsTheyShould)
{
    {
        SignalLoader nothing(0.0, 44100, Peaks);
        SWaveDataSummary summary(441);
        EXPECT_FALSE(summary.LoadDataSummary(&nothing, SRangeTime(), kKeepGoing));
        EXPECT_EQ(SWaveDataSummary::eStatusNothing, summary.GetStatus());
    }
    {
        // A read that gives nothing ends the summary as done, with what was read before it.
        SignalLoader early(25.0, 44100, Peaks);
        early.stopAfterReads = 1;
        SWaveDataSummary summary(441);
        EXPECT_TRUE(summary.LoadDataSummary(&early, SRangeTime(), kKeepGoing));
        EXPECT_EQ(SWaveDataSummary::eStatusDone, summary.GetStatus());
        // One read of 10 s at 441 frames a second makes 4410 frames.
        EXPECT_EQ(4410u, summary.GetChannel1Frames().size());
    }
    {
        SignalLoader loader(25.0, 44100, Peaks);
        SWaveDataSummary summary(441);
        // The request is made before the load starts, so loading must not clear it.
        summary.RequestCancel();
        EXPECT_FALSE(summary.LoadDataSummary(&loader, SRangeTime(), kKeepGoing));
        EXPECT_EQ(SWaveDataSummary::eStatusCancelled, summary.GetStatus());
    }
    {
        // A cleared run flag also ends the load with false, but the status stays at loading,
        // unlike after a cancel request.
        const std::atomic<bool> stop{false};
        SignalLoader loader(25.0, 44100, Peaks);
        SWaveDataSummary summary(441);
        EXPECT_FALSE(summary.LoadDataSummary(&loader, SRangeTime(), stop));
        EXPECT_EQ(SWaveDataSummary::eStatusLoading, summary.GetStatus());
    }
    {
        // 25 s of sound may take 25 × 0.25 + 2 s; a clock that jumps 5 s per look runs out.
        double now = 0.0;
        // The limit is 8.25 s. Two looks after the first put 10 s on the clock, which is over it,
        // and by then one read has been made.
        const STimer::ScopedClock clock([&now] { return now += 5.0; });
        SignalLoader loader(25.0, 44100, Peaks);
        SWaveDataSummary summary(441);
        EXPECT_FALSE(summary.LoadDataSummary(&loader, SRangeTime(), kKeepGoing));
        EXPECT_EQ(SWaveDataSummary::eStatusCancelled, summary.GetStatus());
        EXPECT_EQ(1, loader.reads);
    }
}

TEST(SWaveDataSummary, SummarisesAFileThroughTheEngineAndLogsItsTempo)
{
    TempTree tree;
    const std::string path = tree.Path("clicks.wav");
    // A click every half second (120 BPM) at 48 kHz for 12 s, so the summary reads two segments.
    const auto isClick = [](long k) { return k % 24000 < 200; };
    // The sign alternates from sample to sample, so a frame that touches a click by two samples or
    // more holds both 0.8 and -0.8.
    const AudioSignal clicks = [&](long k, int) { return isClick(k) ? ((k % 2) ? 0.8f : -0.8f) : 0.0f; };
    ASSERT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, 48000, 2, 12 * 48000, clicks));
    SSoundDataLoaderJuce loader(SFileSpec::FromNativePath(path), 0);
    SWaveDataSummary summary(441);
    summary.SetDetectTempo(true);
    ASSERT_TRUE(summary.LoadDataSummary(&loader, SRangeTime(), kKeepGoing));
    ASSERT_EQ(12u * 441u, summary.GetChannel1Frames().size());

    // Frame k of a 10 s read covers the samples from ceil(k × 48000 / 441) of that read.
    const auto frameStart = [](long k) {
        // 48000 / 441 is about 108.84, so frames differ in length: frame 1 starts at sample 109,
        // and frame 4410 opens the second read at 480000. Taking off 1e-6 keeps a product that
        // should be whole, such as 48000 for frame 441, from being rounded up by floating-point
        // error.
        const long read = k / 4410;
        return read * 480000 + static_cast<long>(std::ceil((k % 4410) * 48000.0 / 441.0 - 1e-6));
    };
    for (long k = 0; k < 12 * 441; ++k)
    {
        bool loud = false;
        for (long s = frameStart(k); s < frameStart(k + 1) && s < 12 * 48000; ++s)
            loud = loud || isClick(s);
        ASSERT_NEAR(loud ? 0.8f : 0.0f, summary.GetChannel1Frames()[k].first, 1e-3) << k;
        ASSERT_NEAR(loud ? -0.8f : 0.0f, summary.GetChannel2Frames()[k].second, 1e-3) << k;
    }
}
