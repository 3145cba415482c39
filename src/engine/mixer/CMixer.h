#pragma once
// The front of the real-time engine: the session being played, its threads, rings and device.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/device/CMixerBase.h"
#include "engine/threads/RingBuffer.h"

class CAudioDeviceCallback;
class CAudioRenderInfo;
class CAudioSession;
class CAudioTrack;
class CDeviceManager;
class CMixerThread;
class CRenderThread;
class CSessionFileReadThread;
class CVideoPlayer;

/**
    Plays one engine session: the reader thread reads it into four input rings (session
    channels, session rate), the "MixerThread" mixes each input ring into a stereo output ring
    (mute, solo, master volume; converted to the device's rate when the device cannot run at
    the session's), and the device callback plays the output rings. Each stage visits its
    four rings in the order 0, 1, 2, 3, 0. The mixer implements play, pause, stop and locate,
    stops by itself (or loops to 0) when the callback reports that the playhead passed the
    end, and keeps the reference video with it.

    Public operations run on the message thread. The callback reads the position and the end
    on the audio thread; both are built from plain atomic fields.
*/
class CMixer : public juce::ChangeBroadcaster, public juce::ChangeListener, public CMixerBase
{
public:
    /** The play states: 1 playing, 2 paused, 3 stopped. */
    enum ePlayState
    {
        playing = 1,
        paused = 2,
        stopped = 3
    };
    static constexpr int kRings = 4;
    /** The rings' channels between the mixer and the device: the stereo mix. */
    static constexpr int kOutputChannels = 2;

    /** Starts the engine if it was not, makes the video player, reads the buffer size
        multiplier ("mixerBufferSizeMultiplier", default 4). */
    CMixer();
    ~CMixer() override;
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    /** With openDevice, initialises the device manager; then sizes the output rings and hands
        them to the callback. False only when the device manager's initialisation failed. */
    bool init(bool openDevice);
    /** A new device callback over a fresh device manager initialisation; its result. */
    bool initializeAudioDeviceManager();
    /** The device manager's last initialisation error: 5 when no device could be opened. */
    int deviceError() const noexcept { return m_deviceError; }

    /**
        Makes the session the one played (null: none). The device is opened at the session's
        rate, else at 44.1 or 48 kHz with conversion in the mixer; then the reader and mixer
        threads start and fill the pipeline. Error 4 when no device could be opened or the
        session has no channels (no threads then); false when the device could not be opened.
    */
    bool setSession(CAudioSession* session, int& err);
    /** Ends the threads (the render thread too when asked), forgets the session, clears the rings. */
    void closeSession(bool deleteRenderThread);

    /** 1 play, 2 pause, 3 stop (ignored when stopped unless forced; with cue the reader is
        located to the stop point at once). Sends a change message. */
    void setPlayState(int state, bool force, bool cue);
    int playState() const noexcept { return m_playState.load(); }

    /** Relocates the reader to pos (the video too unless stopped); the mixer thread ends and
        starts again with the next play. False without a reader thread. */
    bool setPosition(juce::int64 pos, bool force);
    /** Makes pos the start position and relocates, when it differs or force is set. */
    void setStartPosition(juce::int64 pos, bool force);
    /** Makes pos the start position without relocating the reader (the next play does). */
    void setStartPositionNoCue(juce::int64 pos);
    juce::int64 playStartPosition() const noexcept { return m_startPosition.load(); }
    juce::int64 getPosition() override;
    juce::int64 getEndPosition() override;
    /** The end of playback in session samples (the owner's project length). */
    void setEndPosition(juce::int64 end) noexcept { m_sessionLength = end; }

    /** The largest length of the sessions now. */
    juce::int64 getSessionLength() const;
    int sessionSampleRate() const noexcept { return static_cast<int>(m_sessionRate.load()); }
    /** Appends the session's tracks, each group replaced by its children. */
    static void getTracksForSession(CAudioSession* session, std::vector<CAudioTrack*>& tracks);
    CAudioSession* session() const { return m_sessions.empty() ? nullptr : m_sessions.front(); }

    /** Kept when 0 <= volume <= 2; otherwise ignored. */
    void setMasterVolume(float volume);
    float masterVolume() const noexcept { return m_masterVolume.load(); }
    void setLoop(bool loop) noexcept { m_loop = loop; }
    bool loop() const noexcept { return m_loop.load(); }
    /** out[0]: the left peak for channel 0, else the right; out[1]: its hold. */
    void getMeters(long channel, float out[2]) const;

    int bufferSizeMultiplier() const override { return m_bufferSizeMultiplier; }
    void setMixerBufferSizeMultiplier(int multiplier) override;
    /** Opens the current device at the rate, else 44.1 or 48 kHz; false when none opens. */
    bool setDeviceSampleRate(int rate);
    /** The rate the device runs at now; 0 without a device. */
    double getDeviceSampleRate() const;
    /** The rate the mixer delivers to the device; -1 until it is known. */
    int deviceRate() const noexcept { return m_deviceRate.load(); }
    /** Whether the mixer converts the session rate to the device's. */
    bool isConverting() const noexcept;
    /** Shows the device settings; error 4 when the device had to be put back to the session rate. */
    bool showDeviceSetup(int& err);
    bool reinit(bool force) override;
    void clearEngine(bool deleteRenderThread) override;

    /** Opens the mixer-level converters for the device rate ÷ the session rate. */
    void initSRC();
    /** Sizes and makes the four output rings for the current device. */
    void allocateDeviceBuffers();
    /** Makes the four input rings for the session's channels. */
    void allocateMixerInputBuffers(bool individualTracks);
    /** Empties the input and output rings. */
    void clearBuffers();
    int inputRingSize() const noexcept { return m_inputRingSize; }
    int outputRingSize() const noexcept { return m_outputRingSize; }
    RingBuffer<float>* outputRing(int i) const { return m_outputRings[static_cast<size_t>(i)].get(); }
    RingBuffer<float>* inputRing(int i) const { return m_inputRings[static_cast<size_t>(i)].get(); }

    bool hasVideoSoundtrack() const;
    /** With a video soundtrack track its gain (the video's own sound stays silent); else the
        video's volume. */
    void setVideoSoundtrackVolume(float volume);
    /** Removes the video soundtrack track and deletes the files the engine extracted for it. */
    void deleteVideoSoundtrack();

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /**
        Starts an offline render of the sessions (see CRenderThread): stops playback and the
        device, makes the rings for the request's rate, starts a reader thread at the request's
        start and, for the mix, a mixer thread, then the render thread. False when there is no
        session, the sessions are empty or the request's range is empty; error is not written.
    */
    bool renderAudio(CAudioRenderInfo& request, int& error);
    /** The render's percent; 0 without a render. */
    float renderProgress() const;
    /** A render thread exists and runs. */
    bool isRendering() const;
    /** Stops a render at its next turn (its files are not kept), waits for it and forgets it. */
    void cancelRender();
    /** False without a render or when it failed; error receives the render's code. Once the
        render has ended, the mixer's threads and settings are put back as before it. */
    bool renderResult(int& error);
    /** Blocks until the render ends or the time has passed. */
    void waitForRender(int milliseconds);
    /** The frames the running or last render wrote into each file. */
    juce::uint64 renderedFrames() const;

    CDeviceManager& deviceManager() { return *m_deviceManager; }
    CAudioDeviceCallback* deviceCallback() const { return m_callback.get(); }
    CVideoPlayer& videoPlayer() { return *m_videoPlayer; }
    /** The mixer's lock: each mixing pass and the current output ring. */
    juce::CriticalSection& lock() noexcept { return m_lock; }

private:
    friend class CMixerThread;
    friend class CRenderThread;

    juce::AudioIODevice* currentAudioDevice() const;
    // Opens the current device at the rate with the buffer size; true on success.
    bool openDevice(int rate, int bufferSize);
    // setSession without starting the threads: the reader and mixer threads are made, idle
    // (threadsMade tells whether they were).
    bool openSession(CAudioSession* session, int& err, bool& threadsMade);
    void handRingsToCallback();
    // Asks the reader and mixer threads to exit and waits for them; the reader and drained
    // events are signalled so that neither stays blocked.
    void endThreads();
    void endMixerThread();
    void startMixerThread();
    void closeConverter();
    // After a render has ended: its threads are ended and the mixer's settings put back.
    void finishRender(bool reinitialise);

    std::unique_ptr<CMixerThread> m_mixerThread;
    std::vector<CAudioSession*> m_sessions;
    std::unique_ptr<CDeviceManager> m_deviceManager;
    std::array<std::unique_ptr<RingBuffer<float>>, kRings> m_outputRings;
    std::array<RingBuffer<float>*, kRings> m_outputRingPointers{};
    std::array<std::unique_ptr<RingBuffer<float>>, kRings> m_inputRings;
    std::array<RingBuffer<float>*, kRings> m_inputRingPointers{};
    std::unique_ptr<CAudioDeviceCallback> m_callback;
    std::unique_ptr<CSessionFileReadThread> m_readerThread;
    int m_inputRingSize = 0;
    int m_outputRingSize = 0;
    std::atomic<juce::int64> m_startPosition{0};
    std::atomic<juce::int64> m_sessionLength{0};
    std::atomic<double> m_sessionRate{48000.0};
    int m_totalChannels = 0;
    std::atomic<float> m_masterVolume{1.0f};
    int m_crossfadeTime = 0;
    juce::WaitableEvent m_readerEvent;     // an input ring gained room: the reader waits on it
    juce::WaitableEvent m_inputReadyEvent; // an input ring gained frames: its consumer waits on it
    juce::WaitableEvent m_drainedEvent;    // an output ring gained room: the mixer thread waits on it
    juce::CriticalSection m_lock;
    std::atomic<int> m_playState{stopped};
    std::atomic<bool> m_loop{false};
    std::unique_ptr<CVideoPlayer> m_videoPlayer;
    int m_currentOutputRing = 0;
    std::array<void*, kOutputChannels> m_converter{};
    std::atomic<int> m_deviceRate{-1};
    int m_bufferSizeMultiplier = 4;
    int m_deviceError = 0;

    // The offline render, and what it changed to be put back once it has ended.
    std::unique_ptr<CRenderThread> m_renderThread;
    juce::WaitableEvent m_outputReadyEvent; // the mixer thread's signal that an output ring is ready
    bool m_renderPending = false;
    int m_savedDeviceRate = -1;
    juce::int64 m_savedSessionLength = 0;
};
