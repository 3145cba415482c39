// The mixer's play state and positions: play, pause, stop and locate.

#include "engine/mixer/CMixer.h"

#include <algorithm>

#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CDeviceManager.h"
#include "engine/mixer/CMixerThread.h"
#include "engine/session/CAudioSession.h"
#include "engine/threads/CSessionFileReadThread.h"
#include "engine/video/CVideoPlayer.h"

void CMixer::setPlayState(int state, bool force, bool cue)
{
    switch (state)
    {
    case playing:
    {
        startMixerThread();
        if (juce::AudioIODevice* device = currentAudioDevice(); device != nullptr && m_callback != nullptr)
        {
            // The device runs at the rate the mixer delivers: the session's, or the rate it
            // fell back to when converting.
            const int rate = m_deviceRate > 0 ? m_deviceRate.load() : sessionSampleRate();
            if (!device->isOpen() || static_cast<int>(device->getCurrentSampleRate()) != rate)
            {
                CDevice* listed = m_deviceManager->currentDevice();
                const int bufferSize = listed != nullptr
                                           ? listed->bufferSize()
                                           : CDeviceManager::audioDeviceManager().getAudioDeviceSetup().bufferSize;
                openDevice(rate, bufferSize);
            }
            if (device->isOpen())
                device->start(m_callback.get());
        }
        // The picture starts once the music's device runs, so that the time the device takes to
        // start does not put the picture ahead.
        if (m_videoPlayer->isOpen())
        {
            m_videoPlayer->setState(CVideoPlayer::playing, true);
            m_videoPlayer->setPosition(static_cast<juce::uint64>(getPosition()));
        }
        m_playState = playing;
        sendChangeMessage();
        break;
    }
    case paused:
        if (juce::AudioIODevice* device = currentAudioDevice())
        {
            // Playing on resumes where the device stopped: same ring, same position.
            if (m_callback != nullptr)
                m_callback->keepPlaceOnRestart();
            device->stop();
        }
        if (m_videoPlayer->isOpen())
            m_videoPlayer->setState(CVideoPlayer::paused, true);
        m_playState = paused;
        sendChangeMessage();
        break;
    case stopped:
    {
        if (m_playState == stopped && !force)
            return;
        m_startPosition = getPosition();
        if (juce::AudioIODevice* device = currentAudioDevice())
            device->stop();
        m_videoPlayer->setState(CVideoPlayer::stopped, true);
        // The picture ran on while it was being stopped: it shows where the music stopped.
        if (m_videoPlayer->isOpen())
            m_videoPlayer->setPosition(static_cast<juce::uint64>(std::max<juce::int64>(m_startPosition.load(), 0)));
        endThreads();
        if (CAudioSession* played = session())
            played->resetPlayback(static_cast<juce::uint64>(m_startPosition.load()));
        m_readerEvent.reset();
        m_drainedEvent.reset();
        m_playState = stopped;
        for (auto& ring : m_outputRings)
            if (ring != nullptr)
                ring->clear();
        handRingsToCallback();
        if (isConverting())
            initSRC();
        if (cue)
            setPosition(m_startPosition, false);
        sendChangeMessage();
        break;
    }
    default:
        break;
    }
}

bool CMixer::setPosition(juce::int64 pos, bool /*force*/)
{
    if (m_playState != stopped && m_videoPlayer->isOpen())
        m_videoPlayer->setPosition(static_cast<juce::uint64>(pos));
    if (m_mixerThread != nullptr && m_mixerThread->isThreadRunning())
        endMixerThread();
    if (m_readerThread == nullptr)
        return false;
    for (auto& ring : m_outputRings)
        if (ring != nullptr)
            ring->clear();
    handRingsToCallback();
    // The mixer may have taken part of what the reader had read for this position, so the
    // reader always starts again; it clears the input rings once it has stopped.
    return m_readerThread->setCurrentSamplePosition(static_cast<juce::uint64>(std::max<juce::int64>(pos, 0)), true);
}

void CMixer::setStartPosition(juce::int64 pos, bool force)
{
    if (pos != m_startPosition || force)
    {
        m_startPosition = pos;
        setPosition(pos, force);
    }
}

void CMixer::setStartPositionNoCue(juce::int64 pos)
{
    m_startPosition = pos;
    if (m_playState != playing && m_videoPlayer->isOpen())
        m_videoPlayer->setPosition(static_cast<juce::uint64>(pos));
}

juce::int64 CMixer::getPosition()
{
    if (m_callback == nullptr)
        return 0;
    juce::int64 played = m_callback->getSamplePosition();
    if (isConverting())
        played = static_cast<juce::int64>(static_cast<double>(played) * m_sessionRate.load() / m_deviceRate.load());
    return m_startPosition.load() + played;
}

juce::int64 CMixer::getEndPosition()
{
    const juce::int64 video = static_cast<juce::int64>(m_videoPlayer != nullptr ? m_videoPlayer->endInSamples() : 0);
    return std::max(video, m_sessionLength.load());
}
