#pragma once
// A video view without a picture: the video's duration and a play clock that runs at a speed.

#include <atomic>

#include "JuceHeader.h"
#include "engine/video/CVideoView.h"

/**
    Times a video without decoding it: load reads the container's duration (CMediaInput: a
    local file with a video stream opens), and the play position is a clock that runs at the play speed
    from the last position set while playing, and stops at the video's end. It stands in for
    the picture where there is none (headless runs, tests) and keeps the mixer's video clock and
    the sync check working.
*/
class CHeadlessVideoView : public CVideoView
{
public:
    /** The container's duration in seconds of a plain file that holds a video stream; 0 when
        FFmpeg cannot open it or it holds no video. */
    static double durationOf(const juce::File& file);

    bool load(const juce::File& file) override;
    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void setPlayPosition(double seconds) override;
    double getPlayPosition() const override;
    void setRate(float rate) override;
    float rate() const;
    void setOffset(double seconds) override;
    void setVolume(float volume) override;
    float getVolume() const override;
    void closeVideo() override;
    bool isVideoOpen() const override;
    double getDuration() const override;

private:
    using Clock = double; // milliseconds of the high-resolution counter
    static Clock now();
    // The clock's position now (offset included), held at the end of the video.
    double positionNow() const;
    // Starts the clock again from the position now: before a speed change or a stop.
    void rebase();

    mutable juce::CriticalSection m_lock;
    bool m_open = false;
    double m_duration = 0.0;
    double m_offset = 0.0;
    float m_lastRate = 0.0f;
    float m_volume = 0.0f;
    bool m_playing = false;
    double m_base = 0.0;   // position (offset included) when the clock last started
    Clock m_startedAt = 0; // when it last started
};
