#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"

class SSoundDataLoader;
class SSoundPackageFloat;

namespace soundtouch
{
class BPMDetect;
}

/**
    A sound's waveform overview: for every summary frame (1/n s) the largest and smallest
    sample of each channel, built once on the waveform loader thread and read by the main
    thread after hand-over. The timeline asks for display frames of any length and gets the
    averaged maximum and minimum. Optionally it records the best upward zero crossing of each
    frame, silent stretches, and runs a tempo detector whose answer goes to the log.
*/
class SWaveDataSummary
{
public:
    /** The load's outcome. */
    enum eStatus
    {
        eStatusNew = 0,
        eStatusLoading = 1,
        eStatusDone = 2,
        eStatusCancelled = 3, ///< cancelled or timed out
        eStatusNothing = 4    ///< nothing to load
    };
    using Frame = std::pair<float, float>; ///< (maximum, minimum)

    /** Frames of 1/n s; the sound-file registry passes 441. */
    explicit SWaveDataSummary(long n);
    virtual ~SWaveDataSummary();
    SWaveDataSummary(const SWaveDataSummary&) = delete;
    SWaveDataSummary& operator=(const SWaveDataSummary&) = delete;

    /** The display frame's length; the timeline sets it before drawing. */
    void SetDisplayFrameLength(const STime& length) { m_dDisplayFrameLength = length.GetSeconds(); }

    /**
        Reads the range (the whole sound when it has no length; cut to the sound's end) through
        the loader in 10 s segments and summarises it. False when there is nothing to load, when
        cancelled (CheckForUserCancelLoad), after a time-out of range length × 0.25 + 2 s, or
        when keepGoing turns false (status stays loading). keepGoing (the loader thread's run flag)
        and the cancel request are read once per segment.
    */
    bool LoadDataSummary(SSoundDataLoader* loader, const SRangeTime& range, const std::atomic<bool>& keepGoing);

    /** The averaged (maximum, minimum) of display frame i over the channels (bit 0 first, bit 1 second). */
    bool RetrieveDisplayFrame(long i, Frame& out, long channels) const;
    /** The average of summary frames first to last − 1 of the channels; the last stored frame never counts. */
    bool CalcDisplayAverage(long first, long last, Frame& out, long channels) const;

    /** Load progress, 0 to 1, or -1 at the end; nothing happens here. */
    virtual void NotifyLoadProgress(float progress);
    /** Whether the load should stop: the cancel request. */
    virtual bool CheckForUserCancelLoad();

    /** Asks a running load to stop at its next segment (any thread). */
    void RequestCancel() { m_bCancelRequest = true; }

    const std::vector<Frame>& GetChannel1Frames() const { return m_Channel1; }
    const std::vector<Frame>& GetChannel2Frames() const { return m_Channel2; }
    const std::vector<double>& GetZeroCrossings() const { return m_ZeroCrossings; }
    const std::vector<std::pair<double, double>>& GetSilentRanges() const { return m_SilentRanges; }
    float GetPeak1() const { return m_fPeak1; }
    double GetPeak1Time() const { return m_dPeak1Time; }
    float GetPeak2() const { return m_fPeak2; }
    double GetPeak2Time() const { return m_dPeak2Time; }
    double GetSummaryFrameLength() const { return m_dSummaryFrameLength; }
    long GetStatus() const { return m_lStatus.load(); }
    float GetProgress() const { return m_fProgress.load(); }

    /** Bit 0 summarises channel 1 (left), bit 1 channel 2 (right); 3 at construction. */
    void SetChannelFlags(long flags) { m_lChannelFlags = flags; }
    void SetKeepZeroCrossings(bool on) { m_bKeepZeroCrossings = on; }
    void SetDetectSilence(bool on) { m_bDetectSilence = on; }
    void SetDetectTempo(bool on) { m_bDetectTempo = on; }
    /** Display frames start this far into the summary. */
    void SetStartOffset(double seconds)
    {
        m_dStartOffset = seconds;
        m_bHasStartOffset = true;
    }

private:
    void SummarisePackage(const SSoundPackageFloat& package, double segmentStart);
    void DetectSilence(const SSoundPackageFloat& package, const SRangeTime& frame, double segmentStart);
    void CloseSilence(double t);
    void FeedTempoDetector(const SSoundPackageFloat& package);

    std::vector<Frame> m_Channel1;
    std::vector<Frame> m_Channel2;
    std::vector<double> m_ZeroCrossings;
    std::unique_ptr<soundtouch::BPMDetect> m_pTempoDetector;
    std::vector<float> m_TempoScratch;
    float m_fPeak1 = 0.0f;
    double m_dPeak1Time = 0.0;
    float m_fPeak2 = 0.0f;
    double m_dPeak2Time = 0.0;
    double m_dSummaryFrameLength;
    double m_dDisplayFrameLength;
    double m_dStartOffset = 0.0;
    bool m_bHasStartOffset = false;
    double m_dSilenceStart = -1.0;
    double m_dMinimumSilence = 0.05;
    float m_fSilenceThreshold = 0.0005f;
    bool m_bInSilence = false;
    std::vector<std::pair<double, double>> m_SilentRanges;
    long m_lChannelFlags = 3;
    bool m_bKeepZeroCrossings = false;
    bool m_bDetectSilence = false;
    bool m_bDetectTempo = false;
    std::atomic<long> m_lStatus{eStatusNew};
    std::atomic<float> m_fProgress{0.0f};
    std::atomic<bool> m_bCancelRequest{false};
};
