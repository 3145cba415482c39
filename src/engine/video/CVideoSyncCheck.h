#pragma once
// The thread that keeps the reference video in step with the mixer while both play.

#include "JuceHeader.h"

class CMixer;
class CVideoPlayer;

/**
    "SyncCheckThread": every 50 ms compares the video's position with the mixer's (both in
    session samples) and nudges the video's speed: half speed while it is more than 1/20 s
    ahead, one and a half while it is that far behind, normal speed once it is back within
    1/20 s. It never moves the picture. Nothing changes in the first 2 s after play started,
    nor while the picture stands still. It ends when the mixer runs past the video's end
    (stopping the video) or the video runs past the session's end.

    Both clocks count samples at the session's rate (the mixer's position is converted back
    from the device's when the mixer converts), so the 1/20 s and the 2 s are counted at the
    session's rate too, whatever rate the device runs at.
*/
class CVideoSyncCheck : public juce::Thread
{
public:
    /** What one look at both clocks decides. */
    struct Step
    {
        enum Action
        {
            keep,    ///< nothing to change
            setSpeed,///< set the video's speed to `speed`
            stopVideo, ///< normal speed, stop the video and end
            end      ///< normal speed and end
        };
        Action action = keep;
        float speed = 1.0f;
    };

    /** The clocks' state between two looks. */
    struct State
    {
        float speed = 1.0f;
        juce::uint64 lastVideo = 0;
    };

    /**
        One look: v the video's and m the mixer's position, the video's and the session's
        lengths and where play started (all in session samples), at the session's rate.
    */
    static Step check(juce::uint64 v, juce::uint64 m, juce::uint64 videoLength, juce::uint64 sessionLength,
                      juce::int64 playStart, double sessionRate, State& state);

    CVideoSyncCheck(CMixer& mixer, CVideoPlayer& player);
    ~CVideoSyncCheck() override;

    void run() override;

private:
    CMixer& m_mixer;
    CVideoPlayer& m_player;
};
