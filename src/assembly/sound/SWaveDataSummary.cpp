/*
 * Reduces a sound to one maximum and minimum per short summary frame and channel, and on the way
 * can collect zero crossings, silences, peaks and a tempo estimate. LoadDataSummary walks the
 * range in read packages; SummarisePackage cuts each package into summary frames and runs the
 * silence and tempo detection. The silence start lives in a member because a silence may span
 * frames and packages. Afterwards RetrieveDisplayFrame maps a display frame to summary frames and
 * CalcDisplayAverage averages them.
 */
#include "assembly/sound/SWaveDataSummary.h"

#include <soundtouch/BPMDetect.h>

#include <cmath>

#include "assembly/sound/SSegmentedRange.h"
#include "assembly/sound/SSoundDataLoader.h"
#include "assembly/sound/SSoundPackageFloat.h"
#include "foundation/log/SLog.h"
#include "foundation/time/STimer.h"

namespace
{
// Guards the display-frame arithmetic against ratios like 10.000000000000002.
constexpr double kFrameNudge = 1e-9;
} // namespace

// n is the number of summary frames per second and must not be 0: 100 gives frames of 0.01 s.
// Display frames start out the same length.
SWaveDataSummary::SWaveDataSummary(long n)
    : m_dSummaryFrameLength(1.0 / static_cast<double>(n)), m_dDisplayFrameLength(1.0 / static_cast<double>(n))
{
}

SWaveDataSummary::~SWaveDataSummary() = default;

// Gets the fraction done before each read and −1 once the summary is complete.
void SWaveDataSummary::NotifyLoadProgress(float) {}

bool SWaveDataSummary::CheckForUserCancelLoad()
{
    // Polled once per read package, so a cancel waits for the read in hand to finish.
    return m_bCancelRequest;
}

bool SWaveDataSummary::LoadDataSummary(SSoundDataLoader* loader, const SRangeTime& range, const std::atomic<bool>& keepGoing)
{
    m_Channel1.clear();
    m_Channel2.clear();
    m_ZeroCrossings.clear();
    m_SilentRanges.clear();
    m_dSilenceStart = -1.0;
    m_bInSilence = false;
    m_lStatus = eStatusLoading;

    const STime length = loader != nullptr ? loader->GetLength() : STime(0.0);
    if (length.GetSeconds() <= STime::kTolerance)
    {
        m_lStatus = eStatusNothing;
        return false;
    }

    SRangeTime whole(range);
    if (whole.GetLength() == STime(0.0))
        whole.SetTimes(STime(0.0), length);
    if (whole.GetEnd() > length)
        whole.SetEnd(length);
    const double rangeLength = whole.GetLength().GetSeconds();

    const long n = STime::Seconds2Value(rangeLength / m_dSummaryFrameLength + 1.0, STime::eTimeSeconds, 0);
    try
    {
        m_Channel1.reserve(static_cast<size_t>(n));
        if (m_lChannelFlags & 2)
            m_Channel2.reserve(static_cast<size_t>(n));
        if (m_bKeepZeroCrossings)
            m_ZeroCrossings.reserve(static_cast<size_t>(n));
    }
    catch (const std::exception&)
    {
        m_lStatus = eStatusNothing;
        return false;
    }

    if (m_bDetectTempo)
        m_pTempoDetector = std::make_unique<soundtouch::BPMDetect>(1, static_cast<int>(loader->GetSampleRate()));

    const STimer timer;
    const double began = timer.GetTime();
    // A quarter of the range's length plus 2 s: 60 s may take 17 s. The limit is checked between
    // reads and does not interrupt one.
    const double timeOut = rangeLength * 0.25 + 2.0;
    SSoundPackageFloat package;
    SSegmentedRange segments(whole);
    segments.SetSegmentLength(STime(loader->GetReadPackageSize()));

    while (keepGoing)
    {
        segments.NextSegment();
        const SRangeTime& segment = segments.GetSegment();
        m_fProgress = static_cast<float>((segment.GetStart() - whole.GetStart()).GetSeconds() / rangeLength);
        NotifyLoadProgress(m_fProgress);
        if (CheckForUserCancelLoad())
        {
            m_pTempoDetector.reset();
            m_lStatus = eStatusCancelled;
            return false;
        }
        const double elapsed = timer.GetTime() - began;
        if (elapsed > timeOut)
        {
            SString text;
            text.Format(SString(u"TIMED OUT of wave load after %1.3f seconds, %1.2f complete"), elapsed,
                        static_cast<double>(m_fProgress), 0.0, 0.0, 0.0);
            SLog::Get()->Log(text, eLogError);
            m_pTempoDetector.reset();
            m_lStatus = eStatusCancelled;
            return false;
        }
        const double read = loader->LoadSegment(package, segment);
        if (read <= STime::kTolerance)
            break;
        segments.SetSegmentLength(STime(read));
        SummarisePackage(package, segments.GetSegment().GetStart().GetSeconds());
        if (segments.SegmentReachesEnd())
            break;
    }
    if (!keepGoing)
    {
        m_pTempoDetector.reset();
        return false;
    }

    // The estimate is taken once the last package is in; the detector is then freed, as on the
    // other ways out of the loop.
    if (m_pTempoDetector != nullptr)
    {
        SString text;
        text.Format(SString(u"Detected tempo %1.2f BPM"), static_cast<double>(m_pTempoDetector->getBpm()), 0.0, 0.0,
                    0.0, 0.0);
        SLog::Get()->Log(text, eLogInformation);
        m_pTempoDetector.reset();
    }
    // A silence still open here met no louder sample to end it. A start of 0 is valid, hence the
    // test against a value just below zero.
    if (m_bDetectSilence && m_dSilenceStart >= -STime::kTolerance)
        CloseSilence(length.GetSeconds());
    m_lStatus = eStatusDone;
    NotifyLoadProgress(-1.0f);
    return true;
}

void SWaveDataSummary::SummarisePackage(const SSoundPackageFloat& package, double segmentStart)
{
    const double rate = static_cast<double>(package.GetSampleRate());
    const double packageLength = static_cast<double>(package.GetUsed()) / rate;
    // A 10 s package at 0.01 s per frame gives 1000 frames. Their times count from the package's
    // start, and segmentStart turns them into times in the sound.
    const long m = STime::Seconds2Value(packageLength / m_dSummaryFrameLength, STime::eTimeSeconds, 0);
    SSegmentedRange frames(STime(0.0), STime(packageLength));
    frames.SetNumSegments(m);

    const auto track = [&](long channel, std::vector<Frame>& into, float& peak, double& peakTime, const SRangeTime& frame) {
        float max = 0.0f;
        float min = 0.0f;
        const long offset = package.GetPeaks(max, min, channel, &frame);
        into.emplace_back(max, min);
        // The offset counts from the frame's first sample, so the frame's start is added: 10 s +
        // 0.02 s + 441 / 44100 s = 10.03 s.
        const double t = segmentStart + frame.GetStart().GetSeconds() + static_cast<double>(offset) / rate;
        // The peak is the largest magnitude across packages, and the strict test keeps the first
        // time of equal peaks. With a peak of 0.5, a frame of 0.4 and −0.7 raises it to 0.7.
        if (max > peak)
        {
            peak = max;
            peakTime = t;
        }
        if (-min > peak)
        {
            peak = -min;
            peakTime = t;
        }
    };

    do
    {
        frames.NextSegment();
        const SRangeTime& frame = frames.GetSegment();
        if (m_lChannelFlags & 1)
            track(0, m_Channel1, m_fPeak1, m_dPeak1Time, frame);
        if (m_lChannelFlags & 2)
            track(1, m_Channel2, m_fPeak2, m_dPeak2Time, frame);
        // This index counts from the package's start, unlike the peak offset, so the frame's start
        // is not added.
        if (m_bKeepZeroCrossings)
            if (const long k = package.FindBestUpZero(&frame); k != -1)
                m_ZeroCrossings.push_back(segmentStart + static_cast<double>(k) / rate);
        if (m_bDetectSilence)
            DetectSilence(package, frame, segmentStart);
    } while (!frames.SegmentReachesEnd());

    if (m_pTempoDetector != nullptr)
        FeedTempoDetector(package);
}

void SWaveDataSummary::DetectSilence(const SSoundPackageFloat& package, const SRangeTime& frame, double segmentStart)
{
    unsigned long first = 0;
    unsigned long end = 0;
    package.GetFrameSpan(&frame, first, end);
    const double rate = static_cast<double>(package.GetSampleRate());
    const float* left = package.GetLeft();
    const float* right = package.GetRight();
    for (unsigned long k = first; k < end; ++k)
    {
        const bool quiet = std::fabs(left[k]) < m_fSilenceThreshold && std::fabs(right[k]) < m_fSilenceThreshold;
        if (quiet)
        {
            // Only the first quiet sample of a run sets the start; −1 means no silence is open.
            if (m_dSilenceStart < -STime::kTolerance)
                m_dSilenceStart = segmentStart + static_cast<double>(k) / rate;
        }
        else if (m_dSilenceStart >= -STime::kTolerance)
        {
            CloseSilence(segmentStart + static_cast<double>(k) / rate);
        }
    }
    m_bInSilence = m_dSilenceStart >= -STime::kTolerance;
}

void SWaveDataSummary::CloseSilence(double t)
{
    // With a minimum of 0.5 s, 1.0 to 1.4 s is dropped and 1.0 to 1.5 s is kept.
    if (STime(t - m_dSilenceStart) >= STime(m_dMinimumSilence))
        m_SilentRanges.emplace_back(m_dSilenceStart, t);
    m_dSilenceStart = -1.0;
    m_bInSilence = false;
}

void SWaveDataSummary::FeedTempoDetector(const SSoundPackageFloat& package)
{
    // The detector hears one channel: the two channels' mean, once per sample.
    const unsigned long n = package.GetUsed();
    m_TempoScratch.resize(n);
    const float* left = package.GetLeft();
    const float* right = package.GetRight();
    for (unsigned long k = 0; k < n; ++k)
        m_TempoScratch[k] = 0.5f * (left[k] + right[k]);
    m_pTempoDetector->inputSamples(m_TempoScratch.data(), static_cast<int>(n));
}

bool SWaveDataSummary::RetrieveDisplayFrame(long i, Frame& out, long channels) const
{
    const double r = m_dDisplayFrameLength / m_dSummaryFrameLength;
    // The nudge keeps a product such as 2.9999999999999996 from being cut to 2. With 0.05 s
    // display and 0.01 s summary frames, r is 5 and display frame 3 starts at 15.
    long first = static_cast<long>(static_cast<double>(i) * r + kFrameNudge);
    if (m_bHasStartOffset)
        first += static_cast<long>(m_dStartOffset / m_dSummaryFrameLength + kFrameNudge);
    // A fractional ratio is rounded up, so neighbours may overlap: r = 2.5 gives 0 to 3, then 2 to
    // 5. The nudge stops 10.000000000000002 from becoming 11.
    const long count = static_cast<long>(std::ceil(r - kFrameNudge));
    return CalcDisplayAverage(first, first + count, out, channels);
}

bool SWaveDataSummary::CalcDisplayAverage(long first, long last, Frame& out, long channels) const
{
    out = Frame(0.0f, 0.0f);
    if (m_bHasStartOffset)
    {
        // With a start offset, a span wholly before the sound is the one case that reports false;
        // −2 to 3 is cut to 0 to 3.
        if (first < 0 && last < 0)
            return false;
        first = std::max(first, 0L);
        last = std::max(last, 0L);
    }
    if (first < 0)
        return true;
    long end = std::max(first, last);
    const bool left = (channels & 1) != 0;
    const bool right = (channels & 2) != 0;
    if (left)
        end = std::min(end, static_cast<long>(m_Channel1.size()) - 1);
    if (right)
        end = std::min(end, static_cast<long>(m_Channel2.size()) - 1);
    // An empty span returns the zero frame set above, and the divisor below cannot be 0.
    if (end <= first)
        return true;
    double maxSum = 0.0;
    double minSum = 0.0;
    for (long k = first; k < end; ++k)
    {
        if (left)
        {
            maxSum += m_Channel1[static_cast<size_t>(k)].first;
            minSum += m_Channel1[static_cast<size_t>(k)].second;
        }
        if (right)
        {
            maxSum += m_Channel2[static_cast<size_t>(k)].first;
            minSum += m_Channel2[static_cast<size_t>(k)].second;
        }
    }
    // Two summary frames with maxima 0.2 and 0.4 on the left and 0.6 and 0.8 on the right give 2.0
    // / 4 = 0.5.
    const double divisor = static_cast<double>(end - first) * (left && right ? 2.0 : 1.0);
    out = Frame(static_cast<float>(maxSum / divisor), static_cast<float>(minSum / divisor));
    return true;
}
