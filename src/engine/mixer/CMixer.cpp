/*
 * Plays sessions through a chain of two threads and the device callback: the reader fills the
 * input rings, the mixer thread turns them into output rings, and the callback takes its sound
 * from those. Opening a session opens the device at the session's rate and sets up converters when
 * the device ends up at another one. The rings, threads and events depend on each other, so
 * changes follow one order: stop the device, end the threads, then free or rebuild what they used.
 * Edits of a session and changes of the device come back here and rebuild the chain at the same
 * position.
 */
#include "engine/mixer/CMixer.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>

#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CDeviceManager.h"
#include "engine/mixer/CMixerThread.h"
#include "engine/render/CRenderThread.h"
#include "engine/reading/CRegionResampler.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "engine/session/CAudioSession.h"
#include "engine/session/CEngineTypes.h"
#include "engine/threads/CSessionFileReadThread.h"
#include "engine/video/CVideoPlayer.h"

namespace
{
// The libresample quality flag of the mixer's converters: the fast filter.
constexpr int g_resampleQuality = 0;
// Output frames a converting pass may give beyond input × ratio (rounding, the filter's tail).
constexpr int kConverterOutputSlack = 1024;

// Waits until the thread has ended and joins it, waking it again every 20 ms; wake runs before
// each wait. The wait returns as soon as the thread has ended, not at the end of the 20 ms.
template <typename Wake>
void WaitForEnd(CEngineThread* thread, Wake wake)
{
    if (thread == nullptr)
        return;
    do
        wake();
    while (!thread->waitForThreadToExit(20));
}
} // namespace

CMixer::CMixer() : m_deviceManager(std::make_unique<CDeviceManager>(this))
{
    // The settings are read just below, so the engine's utilities have to be started before that.
    if (!CSoundEngineUtil::isStarted())
        CSoundEngineUtil::startApp();
    m_videoPlayer = std::make_unique<CVideoPlayer>(*this);
    const int multiplier =
        CSoundEngineUtil::getSettings().getValue(CSoundEngineUtil::kMixerBufferSizeMultiplierKey, "4").getIntValue();
    // Text that is not a number reads as 0, so it ends at 4 just like zero or a negative value.
    m_bufferSizeMultiplier = multiplier > 0 ? multiplier : 4;
}

CMixer::~CMixer()
{
    if (m_renderThread != nullptr)
    {
        m_renderThread->signalThreadShouldExit();
        m_renderThread.reset();
        finishRender(false);
    }
    if (m_playState != stopped)
        setPlayState(stopped, false, false);
    // The device stops before its callback goes, and the threads end before the player, converters
    // and rings they may use are released.
    if (juce::AudioIODevice* device = currentAudioDevice())
        device->stop();
    if (m_callback != nullptr)
    {
        m_callback->setSourceOutputBuffers(nullptr, 0);
        m_callback->removeChangeListener(this);
        m_callback.reset();
    }
    endThreads();
    m_readerThread.reset();
    m_mixerThread.reset();
    // The mixer thread asks the player for the end position: the player goes once it has ended.
    m_videoPlayer.reset();
    closeConverter();
    deleteVideoSoundtrack();
    for (CAudioSession* session : m_sessions)
        session->removeChangeListener(this);
}

// Null when there is no device manager or it has no open choice of device; callers have to test
// for it.
juce::AudioIODevice* CMixer::currentAudioDevice() const
{
    return CDeviceManager::hasAudioDeviceManager() ? CDeviceManager::audioDeviceManager().getCurrentAudioDevice()
                                                   : nullptr;
}

// The result speaks only for opening the device: the output rings are made and handed over even
// when that failed, and without openDevice it is true.
bool CMixer::init(bool openDevice)
{
    bool result = true;
    if (openDevice)
        result = initializeAudioDeviceManager();
    allocateDeviceBuffers();
    handRingsToCallback();
    return result;
}

bool CMixer::initializeAudioDeviceManager()
{
    if (m_callback != nullptr)
    {
        // The device must not call a callback that is being deleted.
        if (juce::AudioIODevice* device = currentAudioDevice())
            device->stop();
        m_callback->removeChangeListener(this);
        m_callback.reset();
    }
    int err = CEngine::noError;
    const bool result = m_deviceManager->init(err);
    m_deviceError = err;
    // A new callback is made even when the device manager failed, so meters and rings have a place
    // to attach; the failure is kept in the device error and the result.
    m_callback = std::make_unique<CAudioDeviceCallback>(m_drainedEvent, this);
    m_callback->addChangeListener(this);
    const juce::ScopedLock lock(m_lock);
    m_currentOutputRing = 0;
    return result;
}

// Has to follow each allocateDeviceBuffers, which takes the rings away from the callback. It
// passes null when there are none.
void CMixer::handRingsToCallback()
{
    if (m_callback == nullptr)
        return;
    const bool haveRings = m_outputRings[0] != nullptr;
    m_callback->setSourceOutputBuffers(haveRings ? m_outputRingPointers.data() : nullptr, 0);
}

bool CMixer::isConverting() const noexcept
{
    // A device rate of 0 or below means that no rate is known yet, which counts as not converting.
    const int rate = m_deviceRate.load();
    return rate > 0 && rate != static_cast<int>(m_sessionRate.load());
}

void CMixer::allocateDeviceBuffers()
{
    // The callback holds raw pointers to the rings, so it lets go of them before they are freed.
    if (m_callback != nullptr)
        m_callback->setSourceOutputBuffers(nullptr, 0);
    for (auto& ring : m_outputRings)
        ring.reset();
    m_outputRingPointers.fill(nullptr);

    int bufferSize = 0;
    if (CDevice* device = m_deviceManager->currentDevice())
        bufferSize = device->currentBufferSize();
    else if (CDeviceManager::hasAudioDeviceManager())
        bufferSize = CDeviceManager::audioDeviceManager().getAudioDeviceSetup().bufferSize;
    if (bufferSize <= 0)
        bufferSize = CDevice::kDefaultBufferSize;

    int multiplier = m_bufferSizeMultiplier;
    double ratio = 1.0;
    if (isConverting())
    {
        // Conversion gets rings eight times as long: a device buffer of 512 frames with multiplier
        // 4 gives an input size of 2048 frames, or 16384 when converting.
        multiplier *= 8;
        ratio = m_deviceRate.load() / m_sessionRate.load();
    }
    m_inputRingSize = bufferSize * multiplier;
    m_outputRingSize = m_inputRingSize;
    if (ratio != 1.0)
    {
        // The input rings are built a power of two long: a converting pass turns a whole one
        // into its capacity × ratio frames, and the converters may give a few more at a time.
        const uint32_t inputCapacity = RingBuffer<float>::CapacityFor(static_cast<unsigned>(m_inputRingSize));
        // With an input capacity of 16384 and 44100 to 48000 Hz, the product is rounded up to
        // 17833 and the slack makes it 18857 frames.
        m_outputRingSize = static_cast<int>(std::ceil(inputCapacity * ratio)) + kConverterOutputSlack;
    }

    // The rings carry the stereo mix whatever the device's outputs: the callback maps it.
    for (int i = 0; i < kRings; ++i)
    {
        m_outputRings[static_cast<size_t>(i)] =
            std::make_unique<RingBuffer<float>>(kOutputChannels, static_cast<unsigned>(m_outputRingSize));
        m_outputRingPointers[static_cast<size_t>(i)] = m_outputRings[static_cast<size_t>(i)].get();
    }
}

// Needs the input ring size that allocateDeviceBuffers computes, so it runs after it. Without a
// session the rings get no channels. The pointer table is refreshed in either case, because a ring
// may have been replaced.
void CMixer::allocateMixerInputBuffers(bool individualTracks)
{
    CAudioSession* played = session();
    unsigned channels = 0;
    if (played != nullptr)
    {
        const juce::ScopedLock lock(played->getLock());
        channels = individualTracks ? played->numChannelsIndividualTracks() : played->numChannels();
    }
    m_totalChannels = static_cast<int>(channels);
    // Every live edit lays the session out again. A ring of the shape it needs is emptied
    // rather than made again: making one writes every frame of every channel, and what it
    // holds is only what its counters say.
    const uint32_t capacity = RingBuffer<float>::CapacityFor(static_cast<unsigned>(m_inputRingSize));
    for (int i = 0; i < kRings; ++i)
    {
        std::unique_ptr<RingBuffer<float>>& ring = m_inputRings[static_cast<size_t>(i)];
        if (ring != nullptr && ring->numChannels() == channels && ring->capacity() == capacity)
            ring->clear();
        else
            ring = std::make_unique<RingBuffer<float>>(static_cast<unsigned short>(channels),
                                                       static_cast<unsigned>(m_inputRingSize));
        m_inputRingPointers[static_cast<size_t>(i)] = ring.get();
    }
}

void CMixer::clearBuffers()
{
    for (auto& ring : m_inputRings)
        if (ring != nullptr)
            ring->clear();
    for (auto& ring : m_outputRings)
        if (ring != nullptr)
            ring->clear();
}

void CMixer::closeConverter()
{
    for (void*& handle : m_converter)
    {
        if (handle != nullptr)
            resample_close(handle);
        // Cleared so that closing twice, as initSRC and the destructor may do, does not free a
        // handle again.
        handle = nullptr;
    }
}

void CMixer::initSRC()
{
    closeConverter();
    if (m_deviceRate.load() <= 0)
        return;
    // The factor is output over input: a 44100 Hz session on a 48000 Hz device gives about 1.088,
    // a 96000 Hz one gives 0.5.
    const double factor = m_deviceRate.load() / m_sessionRate.load();
    for (void*& handle : m_converter)
        handle = CRegionResampler::OpenConverter(g_resampleQuality, factor);
}

// Opens the session and starts its threads at once. The two steps are separate so that reinit can
// open a session and set its position before any thread runs.
bool CMixer::setSession(CAudioSession* newSession, int& err)
{
    bool made = false;
    const bool opened = openSession(newSession, err, made);
    if (made)
    {
        m_readerThread->startThread();
        startMixerThread();
    }
    return opened;
}

// Closes what was open and builds the new session's chain without starting it; threadsMade tells
// the caller whether there are threads to start. A null session just closes the old one and counts
// as success.
bool CMixer::openSession(CAudioSession* newSession, int& err, bool& threadsMade)
{
    threadsMade = false;
    if (m_playState == playing || m_playState == paused)
        setPlayState(stopped, false, true);
    closeSession(true);
    if (newSession == nullptr)
        return true;

    newSession->setDefaultXFadeTime(m_crossfadeTime);
    m_sessions.push_back(newSession);
    newSession->addChangeListener(this);
    unsigned channels = 0;
    {
        const juce::ScopedLock lock(newSession->getLock());
        channels = newSession->numChannels();
        m_sessionLength = static_cast<juce::int64>(newSession->numSamples());
    }
    m_totalChannels = static_cast<int>(channels);
    // Forgets the old rate, so that if no rate can be opened, isConverting does not compare with a
    // stale one.
    m_deviceRate = -1;
    // A session without a rate of its own reports -1 and keeps the mixer's current session rate.
    if (newSession->sampleRate() != -1)
        m_sessionRate = static_cast<double>(newSession->sampleRate());
    const bool opened = setDeviceSampleRate(static_cast<int>(m_sessionRate.load()));

    if (!opened || channels == 0)
    {
        err = CEngine::badSampleRate;
        return opened;
    }
    // The device may have opened at a fallback rate. Ring sizes depend on the ratio of the rates,
    // so the output rings are made again here, before the input rings take their size from the
    // same calculation.
    if (isConverting())
    {
        allocateDeviceBuffers();
        handRingsToCallback();
        initSRC();
    }
    allocateMixerInputBuffers(false);
    m_readerThread = std::make_unique<CSessionFileReadThread>("SessionFileReadThread", m_sessions, m_readerEvent,
                                                              m_inputRingPointers.data(), false);
    m_readerThread->setDataEvent(&m_inputReadyEvent);
    // The reader's own buffers take the shape of the first input ring; both rings are made alike.
    m_readerThread->AllocateBuffers(static_cast<int>(m_inputRings[0]->numChannels()),
                                    static_cast<int>(m_inputRings[0]->capacity()));
    m_mixerThread = std::make_unique<CMixerThread>(*this);
    threadsMade = true;
    return opened;
}

// The threads work on the session list and the rings, so they end in clearEngine before the list
// is emptied and the rings are cleared.
void CMixer::closeSession(bool deleteRenderThread)
{
    if (m_sessions.empty())
        return;
    clearEngine(deleteRenderThread);
    for (CAudioSession* session : m_sessions)
        session->removeChangeListener(this);
    m_sessions.clear();
    clearBuffers();
}

void CMixer::startMixerThread()
{
    if (m_mixerThread != nullptr && !m_mixerThread->isThreadRunning())
        m_mixerThread->startThread();
}

void CMixer::endMixerThread()
{
    if (m_mixerThread == nullptr)
        return;
    m_mixerThread->signalThreadShouldExit();
    // The thread may be waiting for either event, so both are signalled on each round until it
    // ends.
    WaitForEnd(m_mixerThread.get(), [this] {
        m_drainedEvent.signal();
        m_inputReadyEvent.signal();
    });
}

void CMixer::endThreads()
{
    // Both threads are told to exit before any event is signalled, so a thread that wakes finds
    // the request instead of going back to wait. The reader is joined first, then the mixer. The
    // thread objects stay; callers delete them afterwards.
    if (m_readerThread != nullptr)
        m_readerThread->signalThreadShouldExit();
    if (m_mixerThread != nullptr)
        m_mixerThread->signalThreadShouldExit();
    // The mixer thread may wait on the drained event holding the lock: wake it before taking it.
    m_drainedEvent.signal();
    m_inputReadyEvent.signal();
    {
        const juce::ScopedLock lock(m_lock);
        m_currentOutputRing = 0;
    }
    m_readerEvent.signal();
    WaitForEnd(m_readerThread.get(), [this] { m_readerEvent.signal(); });
    endMixerThread();
}

// The longest session counts, and 0 is returned when there is none. Each session is locked only
// while its own length is read.
juce::int64 CMixer::getSessionLength() const
{
    juce::int64 length = 0;
    for (CAudioSession* session : m_sessions)
    {
        const juce::ScopedLock lock(session->getLock());
        length = std::max(length, static_cast<juce::int64>(session->numSamples()));
    }
    return length;
}

// Appends to the list without clearing it, and puts a group's children in place of the group: a
// track, a group of two and another track give four entries.
void CMixer::getTracksForSession(CAudioSession* session, std::vector<CAudioTrack*>& tracks)
{
    if (session == nullptr)
        return;
    for (int t = 0; t < session->numTracks(); ++t)
    {
        CAudioTrack* track = session->getTrack(t);
        if (track->isGroupTrack())
        {
            auto* group = static_cast<CAudioGroupTrack*>(track);
            for (int c = 0; c < group->numChildren(); ++c)
                tracks.push_back(group->getChild(c));
        }
        else
        {
            tracks.push_back(track);
        }
    }
}

void CMixer::setMasterVolume(float volume)
{
    // A value outside 0 to 2 is ignored and the old volume stays.
    if (volume >= 0.0f && volume <= 2.0f)
        m_masterVolume = volume;
}

void CMixer::getMeters(long channel, float out[2]) const
{
    // Without a callback the caller's values are left untouched, so they should be set beforehand.
    if (m_callback == nullptr)
        return;
    float peak[2] = {0.0f, 0.0f};
    float hold[2] = {0.0f, 0.0f};
    m_callback->getMeters(peak, hold);
    const int side = channel == 0 ? 0 : 1;
    out[0] = peak[side];
    out[1] = hold[side];
}

void CMixer::setMixerBufferSizeMultiplier(int multiplier)
{
    // Takes effect when the device rings are next allocated; the saved value is what the
    // constructor reads at the next start.
    m_bufferSizeMultiplier = multiplier;
    juce::PropertiesFile& settings = CSoundEngineUtil::getSettings();
    settings.setValue(CSoundEngineUtil::kMixerBufferSizeMultiplierKey, multiplier);
    settings.saveIfNeeded();
}

bool CMixer::openDevice(int rate, int bufferSize)
{
    juce::AudioIODevice* device = currentAudioDevice();
    if (device == nullptr)
        return false;
    const auto setup = CDeviceManager::audioDeviceManager().getAudioDeviceSetup();
    juce::BigInteger outputs = setup.outputChannels;
    // A setup that names no outputs would open the device without any, so the first two channels
    // are taken.
    if (outputs.isZero())
        outputs.setRange(0, 2, true);
    device->close();
    const juce::String error = device->open(setup.inputChannels, outputs, rate, bufferSize);
    return error.isEmpty() && device->isOpen();
}

// Tries the wanted rate, then 44100 and 48000 Hz, then the wanted rate again with the setup's
// buffer size. True means only that some rate opened: a 96000 Hz session on a device that stops at
// 48000 gets true with a device rate of 48000, and isConverting then sees the difference.
bool CMixer::setDeviceSampleRate(int rate)
{
    if (m_playState != stopped)
        setPlayState(stopped, false, true);
    juce::AudioIODevice* device = currentAudioDevice();
    if (device == nullptr)
        return false;
    device->stop();
    const int setupBufferSize = CDeviceManager::audioDeviceManager().getAudioDeviceSetup().bufferSize;
    CDevice* listed = m_deviceManager->currentDevice();
    const int bufferSize = listed != nullptr ? listed->bufferSize() : setupBufferSize;
    if (openDevice(rate, bufferSize))
    {
        m_deviceRate = rate;
        return true;
    }
    for (const int fallback : {44100, 48000})
    {
        if (openDevice(fallback, bufferSize))
        {
            m_deviceRate = fallback;
            return true;
        }
        juce::Thread::sleep(200);
    }
    if (openDevice(rate, setupBufferSize))
    {
        m_deviceRate = rate;
        return true;
    }
    return false;
}

// Asks the device itself rather than the remembered rate, and gives 0 when none is open.
double CMixer::getDeviceSampleRate() const
{
    juce::AudioIODevice* device = currentAudioDevice();
    return device != nullptr && device->isOpen() ? device->getCurrentSampleRate() : 0.0;
}

bool CMixer::showDeviceSetup(int& err)
{
    if (m_playState != stopped)
        setPlayState(stopped, false, true);
    juce::AudioIODevice* device = currentAudioDevice();
    const int rate = sessionSampleRate();
    // A device running at another rate than the session is only brought back to the session's rate
    // and reported; the chain is rebuilt on the other path.
    if (rate != 0 && device != nullptr && static_cast<int>(device->getCurrentSampleRate()) != rate)
    {
        setDeviceSampleRate(rate);
        err = CEngine::badSampleRate;
        return false;
    }
    // Taken before closeSession, which empties the list it comes from.
    CAudioSession* played = session();
    closeSession(true);
    init(true);
    int sessionError = CEngine::noError;
    setSession(played, sessionError);
    return true;
}

bool CMixer::reinit(bool force)
{
    // Position, play state and session are read before closeSession, which ends the threads and
    // empties the session list.
    const juce::int64 position = getPosition();
    const int state = m_playState;
    CAudioSession* played = session();
    closeSession(force);
    allocateDeviceBuffers();
    handRingsToCallback();
    int err = CEngine::noError;
    // The threads start from the position: the reader once it is located there, the mixer
    // with play. Started at the session's start they would only be stopped again at once,
    // the reader after the ring it was filling.
    bool made = false;
    const bool result = openSession(played, err, made);
    m_startPosition = position;
    setPosition(position, true);
    setPlayState(state, false, true);
    return result;
}

// Brings the engine down to no threads and a closed device; the sessions and rings stay for the
// caller to clear. With deleteRenderThread false a running render goes on.
void CMixer::clearEngine(bool deleteRenderThread)
{
    // A render that runs is stopped; one that ended keeps its result until the next.
    if (deleteRenderThread && isRendering())
        cancelRender();
    juce::AudioIODevice* device = currentAudioDevice();
    if (device != nullptr)
        device->stop();
    endThreads();
    m_readerThread.reset();
    m_mixerThread.reset();
    if (device != nullptr)
    {
        device->close();
        // Waits until the device reports itself closed, so that the next open does not meet one
        // still closing.
        while (device->isOpen())
            juce::Thread::sleep(50);
    }
    // Ending the threads signalled these events. They are reset last, because a leftover signal
    // would wake the next threads with nothing to do.
    m_readerEvent.reset();
    m_inputReadyEvent.reset();
    m_drainedEvent.reset();
}

bool CMixer::hasVideoSoundtrack() const
{
    CAudioSession* played = session();
    if (played == nullptr)
        return false;
    const juce::ScopedLock lock(played->getLock());
    for (int t = 0; t < played->numTracks(); ++t)
        if (played->getTrack(t)->name() == CEngine::kVideoSoundtrackName)
            return true;
    return false;
}

// The video's sound has two possible sources: a session track with the soundtrack's name, or the
// player. When the track exists it carries the volume and the player is muted, so the sound is not
// heard twice.
void CMixer::setVideoSoundtrackVolume(float volume)
{
    CAudioSession* played = session();
    CAudioTrack* soundtrack = nullptr;
    if (played != nullptr)
    {
        const juce::ScopedLock lock(played->getLock());
        for (int t = 0; t < played->numTracks() && soundtrack == nullptr; ++t)
            if (played->getTrack(t)->name() == CEngine::kVideoSoundtrackName)
                soundtrack = played->getTrack(t);
        if (soundtrack != nullptr)
        {
            const float gain = volume >= 0.0f && volume <= 2.0f ? volume : 1.0f;
            // The old curve is replaced by a flat one, with the same gain at the first frame and
            // at the end; a volume outside 0 to 2 becomes 1.
            soundtrack->destroyFadeCurve();
            soundtrack->fadeCurve().addPoint(0, gain);
            soundtrack->fadeCurve().addPoint(soundtrack->numSamples(), gain);
        }
    }
    m_videoPlayer->setVolume(soundtrack != nullptr ? 0.0f : volume);
}

void CMixer::deleteVideoSoundtrack()
{
    for (CAudioSession* session : m_sessions)
        session->deleteVideoSoundtrack();
}

// Handles two kinds of sender: the device callback, when playback has passed the end, and a
// session that was edited.
void CMixer::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (m_callback != nullptr && source == m_callback.get())
    {
        // The callback announces every buffer past the end; only the first one while playing counts.
        if (m_playState != playing || getPosition() <= getEndPosition())
            return;
        setPlayState(stopped, false, true);
        if (m_loop)
        {
            // Looping starts again from the session's beginning, even when playback was started
            // further in.
            if (m_startPosition != 0)
            {
                m_startPosition = 0;
                setPosition(0, false);
            }
            setPlayState(playing, false, true);
        }
        return;
    }
    for (CAudioSession* session : m_sessions)
        if (source == session)
        {
            reinit(true);
            // Has to leave at once: reinit empties and refills the session list that this loop is
            // walking through.
            return;
        }
}
