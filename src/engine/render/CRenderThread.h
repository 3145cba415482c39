#pragma once
// The thread of an offline render: drains the engine's rings into audio files.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/threads/RingBuffer.h"

class CAudioTrack;
class CExportFileWriter;
class CMixer;

/**
    Writes one render request while the mixer's reader thread (and, for the mix, its mixer
    thread) run ahead of it. The mix is drained from the mixer's four output rings, the tracks
    and layers straight from the reader's four input rings, each in the order 0, 1, 2, 3, 0;
    a drained ring is handed back by clearing its ready mark and signalling its producer.

    Every file is written under a temporary name beside its destination and takes the
    destination's name only once every frame of the range was written. The pipeline delivers
    the session up to its end; the rest of a range that reaches past the session is silence.
    A pipeline that ends before the session's part of the range is a failure (error 1), a
    cancel is a failure with -128, and neither leaves a file.

    The thread touches only the rings and its own writers; the mixer's threads are ended and
    its settings restored on the caller's thread once it has finished (CMixer::finishRender).
*/
class CRenderThread : public juce::Thread
{
public:
    static constexpr int kCancelled = -128;

    /**
        @param pipelineFrames frames at the request's rate that the rings will carry
        @param tracks for the tracks and layers renders, the tracks in the reader's order
        @param rings the rings to drain; @param producer the event that wakes their producer
    */
    CRenderThread(CMixer& mixer, const CAudioRenderInfo& request, std::uint64_t pipelineFrames,
                  std::vector<unsigned> trackChannels, RingBuffer<float>* const* rings, juce::WaitableEvent& producer,
                  juce::WaitableEvent* ready, double sessionRate);
    ~CRenderThread() override;

    void run() override;

    float progress() const noexcept { return m_progress.load(); }
    bool success() const noexcept { return m_success.load(); }
    int error() const noexcept { return m_error.load(); }
    /** The frames written into each file so far. */
    std::uint64_t framesWritten() const noexcept { return m_written.load(); }
    /** Signalled when run ends. */
    juce::WaitableEvent& ended() noexcept { return m_ended; }

    /**
        Called on the render thread between its two looks at a ring's marks, with the ring's
        index; for tests, which mark the ring at that point as its producer may. Set it before
        the thread starts; empty, nothing is called.
    */
    void setMarkHook(std::function<void(int ring)> hook) { m_markHook = std::move(hook); }

private:
    struct Output;

    bool openWriters(int& error);
    // Drains the rings until the pipeline's frames are written; false on cancel or a short pipeline.
    bool drain(bool mix);
    // Writes n frames of the block read from a ring, converted first when the rates differ.
    bool writeBlock(int n, bool last);
    bool writeFrames(const float* const* channels, unsigned numChannels, int trackIndex, int n);
    bool padSilence();
    void fail(int error);
    // The error of the writer whose write failed: -34 when its disk had no room, else 2.
    int writeFailure() const;

    CMixer& m_mixer;
    CAudioRenderInfo m_request;
    std::uint64_t m_pipelineFrames;
    std::uint64_t m_totalFrames = 0;
    std::vector<unsigned> m_trackChannels;
    std::vector<RingBuffer<float>*> m_rings;
    juce::WaitableEvent& m_producer;
    juce::WaitableEvent* m_ready;
    double m_factor = 1.0;

    std::vector<std::unique_ptr<Output>> m_outputs;
    juce::AudioBuffer<float> m_block;
    std::vector<float*> m_blockPointers;
    std::atomic<float> m_progress{0.0f};
    std::atomic<bool> m_success{true};
    std::atomic<int> m_error{0};
    std::atomic<std::uint64_t> m_written{0};
    juce::WaitableEvent m_ended{true};
    std::function<void(int ring)> m_markHook;
};
