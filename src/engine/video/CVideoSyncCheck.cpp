/*
 * Keeps the video in step with the mixer by turning two positions into at most one change of speed
 * per look. run() reads both clocks in a loop on its own thread and hands them to check(), which
 * touches neither player nor mixer. What check() must remember between looks, the last speed and
 * video position, lives in a State that starts afresh with each run.
 */
#include "engine/video/CVideoSyncCheck.h"

#include <cmath>

#include "engine/mixer/CMixer.h"
#include "engine/video/CVideoPlayer.h"

CVideoSyncCheck::Step CVideoSyncCheck::check(juce::uint64 v, juce::uint64 m, juce::uint64 videoLength,
                                             juce::uint64 sessionLength, juce::int64 playStart, double sessionRate,
                                             State& state)
{
    Step step;
    if (m > videoLength)
    {
        step.action = Step::stopVideo;
        return step;
    }
    if (v > sessionLength)
    {
        step.action = Step::end;
        return step;
    }
    const bool moved = v != state.lastVideo;
    state.lastVideo = v;
    const double played = static_cast<double>(static_cast<juce::int64>(m) - playStart);
    if (!moved || played <= 2.0 * sessionRate)
        return step;

    // The unsigned subtraction wraps when the video is behind, and the signed cast turns it back
    // into a negative number. At 48000 samples a second the limit is 2400: a drift of -3000 asks
    // for speed 1.5, one of 2000 for normal speed.
    const double drift = static_cast<double>(static_cast<juce::int64>(v - m));
    if (std::abs(drift) > sessionRate / 20.0)
    {
        const float speed = drift > 0.0 ? 0.5f : 1.5f;
        // The speed last asked for is kept in the state, so a lasting drift does not send it
        // again.
        if (speed != state.speed)
        {
            state.speed = speed;
            step.action = Step::setSpeed;
            step.speed = speed;
        }
    }
    else if (state.speed != 1.0f)
    {
        state.speed = 1.0f;
        step.action = Step::setSpeed;
        step.speed = 1.0f;
    }
    return step;
}

CVideoSyncCheck::CVideoSyncCheck(CMixer& mixer, CVideoPlayer& player)
    : juce::Thread("SyncCheckThread"), m_mixer(mixer), m_player(player)
{
}

CVideoSyncCheck::~CVideoSyncCheck()
{
    stopThread(2000);
}

void CVideoSyncCheck::run()
{
    const juce::uint64 videoLength = m_player.endInSamples();
    const juce::uint64 sessionLength = static_cast<juce::uint64>(m_mixer.getSessionLength());
    // The unit of both positions, not the device's rate.
    const double rate = m_mixer.sessionSampleRate();
    State state;
    while (!threadShouldExit())
    {
        const juce::uint64 v = m_player.getPosition();
        const juce::uint64 m = static_cast<juce::uint64>(std::max<juce::int64>(m_mixer.getPosition(), 0));
        const Step step = check(v, m, videoLength, sessionLength, m_mixer.playStartPosition(), rate, state);
        if (step.action == Step::setSpeed)
            m_player.setSpeed(step.speed);
        else if (step.action != Step::keep)
        {
            m_player.setSpeed(1.0f);
            // No waiting here: it would be this thread waiting for itself to end.
            if (step.action == Step::stopVideo)
                m_player.setState(CVideoPlayer::stopped, false);
            return;
        }
        wait(50);
    }
}
