// The mixer's offline render: the rings and threads of a render, and the render's end.

#include <algorithm>

#include "engine/device/CAudioDeviceCallback.h"
#include "engine/mixer/CMixer.h"
#include "engine/mixer/CMixerThread.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/render/CRenderThread.h"
#include "engine/session/CAudioSession.h"
#include "engine/threads/CSessionFileReadThread.h"

// Sets up the threads of the render and returns once they are started: true only means that the
// render began, and renderResult tells how it ended.
bool CMixer::renderAudio(CAudioRenderInfo& request, int& /*error*/)
{
    // 1. Something to render.
    const juce::int64 length = getSessionLength();
    // Tested before clearEngine, so a refused request leaves playback as it is. An empty range,
    // with stop equal to start, is refused too.
    if (m_sessions.empty() || length <= 0 || request.stopPosition() <= request.startPosition())
        return false;

    // 2. Playback, the device and the threads stop; the rings are made for the request's rate.
    clearEngine(true);
    // Kept for finishRender, which puts both values back; m_renderPending tells it that there is
    // something to put back.
    m_savedDeviceRate = m_deviceRate.load();
    m_savedSessionLength = m_sessionLength.load();
    m_renderPending = true;
    m_deviceRate = request.sampleRate();
    // The mixer thread mixes the whole of the range whatever the owner's end.
    m_sessionLength = std::max<juce::int64>(length, static_cast<juce::int64>(request.stopPosition()));
    allocateDeviceBuffers();
    if (m_callback != nullptr)
        m_callback->setSourceOutputBuffers(nullptr, 0);
    const int type = request.renderType();
    const bool individual = type == CAudioRenderInfo::kRenderLayers;
    allocateMixerInputBuffers(individual);
    clearBuffers();
    m_outputReadyEvent.reset();

    // 3. The mixer converts the mix to the request's rate.
    const bool converting = isConverting();
    if (converting)
        initSRC();

    // 4. The range's start is the mixer's.
    const auto start = static_cast<juce::int64>(request.startPosition());
    m_startPosition = start;
    CAudioSession* first = session();
    first->resetPlayback(static_cast<juce::uint64>(start));

    // What the rings will carry: the session's part of the range, at the request's rate.
    const double factor = request.sampleRate() / m_sessionRate.load();
    // With a session of 1000 frames, a range of 200 to 1500 gives 800. A range that starts at 1200
    // gives 0: reader and mixer are then not set going, and the render thread writes the whole
    // range as silence.
    const juce::int64 sessionPart = std::max<juce::int64>(
        0, std::min<juce::int64>(length, static_cast<juce::int64>(request.stopPosition())) - start);
    // The fraction is cut off: 1001 frames at a factor of 0.5 count as 500.
    const auto pipelineFrames = converting ? static_cast<std::uint64_t>(static_cast<double>(sessionPart) * factor)
                                           : static_cast<std::uint64_t>(sessionPart);

    // The tracks in the reader's order, for the tracks and layers renders.
    std::vector<unsigned> trackChannels;
    {
        // The session's tracks are looked at only under its lock; the render thread gets a copy of
        // their channel counts and never needs the tracks themselves.
        const juce::ScopedLock lock(first->getLock());
        std::vector<CAudioTrack*> tracks;
        if (individual)
            getTracksForSession(first, tracks);
        else
            for (int t = 0; t < first->numTracks(); ++t)
                tracks.push_back(first->getTrack(t));
        for (CAudioTrack* track : tracks)
            trackChannels.push_back(track->numChannels());
    }

    // 6. The reader runs ahead from the start (7: for the mix the mixer thread after it).
    m_readerThread = std::make_unique<CSessionFileReadThread>("SessionFileReadThread", m_sessions, m_readerEvent,
                                                              m_inputRingPointers.data(), individual);
    m_readerThread->setDataEvent(&m_inputReadyEvent);
    m_readerThread->AllocateBuffers(static_cast<int>(m_inputRings[0]->numChannels()),
                                    static_cast<int>(m_inputRings[0]->capacity()));
    // Cleared before the reader is sent to the start, so that no signal it gives from there on is
    // lost.
    m_inputReadyEvent.reset();
    if (sessionPart > 0)
        m_readerThread->setCurrentSamplePosition(static_cast<juce::uint64>(start), true);

    const bool mix = type == CAudioRenderInfo::kRenderMix || type == CAudioRenderInfo::kRenderMixIntoVideo;
    // A mix passes from the reader through the mixer thread, and the render thread drains the
    // output rings. Tracks and layers skip the mixer: the render thread takes the reader's input
    // rings directly, so its wake-ups go to m_readerEvent instead of m_drainedEvent.
    if (mix)
    {
        m_mixerThread = std::make_unique<CMixerThread>(*this);
        if (sessionPart > 0)
            startMixerThread();
        m_renderThread = std::make_unique<CRenderThread>(*this, request, pipelineFrames, trackChannels,
                                                         m_outputRingPointers.data(), m_drainedEvent,
                                                         &m_outputReadyEvent, m_sessionRate.load());
    }
    else
    {
        m_renderThread = std::make_unique<CRenderThread>(*this, request, pipelineFrames, trackChannels,
                                                         m_inputRingPointers.data(), m_readerEvent, &m_inputReadyEvent,
                                                         m_sessionRate.load());
    }
    m_renderThread->startThread();
    return true;
}

// Runs from 0 to 100, and is 0 when there is no render thread.
float CMixer::renderProgress() const
{
    return m_renderThread != nullptr ? m_renderThread->progress() : 0.0f;
}

bool CMixer::isRendering() const
{
    return m_renderThread != nullptr && m_renderThread->isThreadRunning();
}

juce::uint64 CMixer::renderedFrames() const
{
    return m_renderThread != nullptr ? m_renderThread->framesWritten() : 0;
}

void CMixer::cancelRender()
{
    if (m_renderThread == nullptr)
        return;
    // The render thread looks at this flag between blocks but may be waiting for a ring. The
    // events are signalled again every 20 ms until it has ended, since a single signal could be
    // used up before the wait it should end.
    m_renderThread->signalThreadShouldExit();
    while (m_renderThread->isThreadRunning())
    {
        m_drainedEvent.signal();
        m_outputReadyEvent.signal();
        m_inputReadyEvent.signal();
        m_renderThread->waitForThreadToExit(20);
    }
    // Goes before finishRender, as it reads the rings that are cleared there. With the thread
    // gone, renderResult returns false and leaves its error argument untouched.
    m_renderThread.reset();
    finishRender(true);
}

bool CMixer::renderResult(int& error)
{
    if (m_renderThread == nullptr)
        return false;
    // The first call after the render's end also restores the mixer; later calls find nothing
    // pending. The thread object stays, so the result can be asked for again.
    if (!m_renderThread->isThreadRunning())
        finishRender(true);
    error = m_renderThread->error();
    return m_renderThread->success();
}

void CMixer::waitForRender(int milliseconds)
{
    // The event is signalled as the last step of the thread's run, so isRendering may still be
    // true for a moment after this returns.
    if (m_renderThread != nullptr)
        m_renderThread->ended().wait(milliseconds);
}

void CMixer::finishRender(bool reinitialise)
{
    // Makes a second call harmless, as when cancelRender follows a renderResult that already
    // cleaned up.
    if (!m_renderPending)
        return;
    m_renderPending = false;
    // The threads end before their objects and the converter go, and the saved rate and length are
    // back before reinit runs.
    endThreads();
    m_readerThread.reset();
    m_mixerThread.reset();
    closeConverter();
    m_deviceRate = m_savedDeviceRate;
    m_sessionLength = m_savedSessionLength;
    clearBuffers();
    if (reinitialise)
        reinit(false);
}
