#include "engine/render/CRenderThread.h"

#include <libresample.h>

#include <algorithm>
#include <array>

#include "engine/export/CExportFileWriter.h"
#include "engine/export/CExportFormat.h"
#include "engine/reading/CRegionResampler.h"

namespace
{
// The libresample quality flag of the render's converters: the fast filter, as the mixer's.
constexpr int g_renderThreadResampleQuality = 0;
// Frames a converter may hold back at the end of the session; the render pads them as silence.
constexpr std::uint64_t kConverterSlack = 64;
// A wait for the producer is ended by its event when a ring gains frames; the time limit only
// bounds how long a cancel may go unseen should a wake be missed.
constexpr int kWaitMilliseconds = 100;
} // namespace

/** One destination file: its writer, its channels' converters and its write buffer. */
struct CRenderThread::Output
{
    std::unique_ptr<CExportFileWriter> writer;
    unsigned channels = 2;
    std::vector<void*> converters;
    juce::AudioBuffer<float> stereo;

    ~Output()
    {
        for (void* handle : converters)
            if (handle != nullptr)
                resample_close(handle);
    }
};

CRenderThread::CRenderThread(CMixer& mixer, const CAudioRenderInfo& request, std::uint64_t pipelineFrames,
                             std::vector<unsigned> trackChannels, RingBuffer<float>* const* rings,
                             juce::WaitableEvent& producer, juce::WaitableEvent* ready, double sessionRate)
    : juce::Thread("RenderThread"), m_mixer(mixer), m_request(request), m_pipelineFrames(pipelineFrames),
      m_trackChannels(std::move(trackChannels)), m_rings(rings, rings + 4), m_producer(producer), m_ready(ready)
{
    const std::uint64_t frames = request.stopPosition() - request.startPosition();
    m_factor = static_cast<double>(request.sampleRate()) / sessionRate;
    m_totalFrames = request.sampleRate() == static_cast<int>(sessionRate)
                        ? frames
                        : static_cast<std::uint64_t>(static_cast<double>(frames) * m_factor);
}

CRenderThread::~CRenderThread()
{
    signalThreadShouldExit();
    stopThread(10000);
}

void CRenderThread::fail(int error)
{
    m_error = error;
    m_success = false;
}

bool CRenderThread::openWriters(int& error)
{
    CExportFormat format;
    format.fileType = m_request.renderFileType();
    format.bitDepth = m_request.bitDepth();
    format.isFloat = m_request.isFloat();
    format.sampleRate = m_request.sampleRate();

    const bool mix = m_request.renderType() == CAudioRenderInfo::kRenderMix;
    const std::vector<unsigned> channels = mix ? std::vector<unsigned>{2} : m_trackChannels;
    const juce::File destination(m_request.destination());
    const bool converting = !mix && m_factor != 1.0;
    for (size_t t = 0; t < channels.size(); ++t)
    {
        // One file per track: the first takes the destination, the others a numbered name beside it.
        const juce::File file =
            t == 0 ? destination
                   : destination.getSiblingFile(destination.getFileNameWithoutExtension() + " " +
                                                juce::String(static_cast<int>(t + 1)) + destination.getFileExtension());
        auto output = std::make_unique<Output>();
        output->channels = channels[t];
        output->writer = std::make_unique<CExportFileWriter>(file);
        if (!output->writer->open(format, 2, error))
            return false;
        if (converting)
            for (unsigned c = 0; c < output->channels; ++c)
                output->converters.push_back(CRegionResampler::OpenConverter(g_renderThreadResampleQuality, m_factor));
        m_outputs.push_back(std::move(output));
    }
    return !m_outputs.empty();
}

void CRenderThread::run()
{
    int error = 0;
    const bool mix = m_request.renderType() == CAudioRenderInfo::kRenderMix;
    if (m_request.renderType() == CAudioRenderInfo::kRenderNothing)
    {
        m_progress = 100.0f;
        m_ended.signal();
        return;
    }
    if (m_request.renderType() == CAudioRenderInfo::kRenderMixIntoVideo || (!mix && m_trackChannels.empty()))
        fail(1); // nothing this render can write
    else if (!openWriters(error))
        fail(error != 0 ? error : 1);
    else if (drain(mix) && padSilence())
    {
        for (const auto& output : m_outputs)
            if (!output->writer->commit(error))
            {
                fail(error);
                break;
            }
        if (m_success)
            m_progress = 100.0f;
    }
    m_outputs.clear(); // uncommitted files are removed
    m_ended.signal();
}

bool CRenderThread::drain(bool mix)
{
    unsigned channels = 0;
    for (RingBuffer<float>* ring : m_rings)
        channels = std::max<unsigned>(channels, ring->numChannels());
    const int capacity = static_cast<int>(m_rings[0]->capacity());
    m_block.setSize(static_cast<int>(std::max(channels, 1u)), capacity, false, true, false);
    m_blockPointers.resize(static_cast<size_t>(m_block.getNumChannels()));
    for (int c = 0; c < m_block.getNumChannels(); ++c)
        m_blockPointers[static_cast<size_t>(c)] = m_block.getWritePointer(c);
    const int outputRoom = static_cast<int>(capacity * m_factor * 4.0) + 16;
    for (const auto& output : m_outputs)
        output->stereo.setSize(2, std::max(outputRoom, capacity), false, true, false);

    int i = 0;
    bool taken = false; // a ring was taken: the one behind ring i holds the frames before it
    while (m_written.load() < m_pipelineFrames)
    {
        if (threadShouldExit())
        {
            fail(kCancelled);
            return false;
        }
        RingBuffer<float>& ring = *m_rings[static_cast<size_t>(i)];
        // The marks first: the frames they speak of were written before them. The mix's rings
        // are handed over whole (ready), the end mark set before the ready one: read in the
        // other order, a ring marked in between would be taken as ready but not the last.
        const bool marked = mix && ring.isReady();
        if (m_markHook)
            m_markHook(i);
        const bool end = ring.isEnd();
        const unsigned held = ring.available();
        const bool ready = mix ? marked : (held == ring.capacity() || end);
        if (!ready)
        {
            // The reader marks a ring after its frames: a full last ring may have been taken
            // just before its mark came. Then the mark on the ring behind says that the session
            // ended, and what the converters hold back is all that is left.
            const RingBuffer<float>& behind = *m_rings[static_cast<size_t>((i + 3) % 4)];
            if (!mix && taken && held == 0 && behind.isEnd())
            {
                if (!writeBlock(0, true))
                {
                    fail(writeFailure());
                    return false;
                }
                break;
            }
            if (m_ready != nullptr)
                m_ready->wait(kWaitMilliseconds);
            else
                wait(kWaitMilliseconds);
            continue;
        }
        taken = true;
        // The ready mark goes before the ring empties: the producer refills a ring only once
        // it is empty, and must find its new mark kept.
        ring.setReady(false);
        const int n = static_cast<int>(ring.read(m_blockPointers.data(), held));
        if (!writeBlock(n, end))
        {
            fail(writeFailure());
            return false;
        }
        m_producer.signal();
        i = (i + 1) % 4;
        if (end)
            break;
    }
    // A pipeline that ended before the session's part of the range did not render it.
    const std::uint64_t slack = m_factor != 1.0 ? kConverterSlack : 0;
    if (m_written.load() + slack < m_pipelineFrames)
    {
        fail(threadShouldExit() ? kCancelled : 1);
        return false;
    }
    return true;
}

bool CRenderThread::writeBlock(int n, bool last)
{
    const std::uint64_t room = m_totalFrames - std::min(m_totalFrames, m_written.load());
    int produced = -1;
    unsigned first = 0;
    for (size_t t = 0; t < m_outputs.size(); ++t)
    {
        Output& output = *m_outputs[t];
        const unsigned count = m_request.renderType() == CAudioRenderInfo::kRenderMix ? 2 : output.channels;
        int made = n;
        const float* channels[2] = {m_blockPointers[first], m_blockPointers[std::min<size_t>(first + 1, m_blockPointers.size() - 1)]};
        std::array<float*, 2> converted{output.stereo.getWritePointer(0), output.stereo.getWritePointer(1)};
        if (!output.converters.empty())
        {
            for (unsigned c = 0; c < count; ++c)
            {
                // A converter may take the block in more than one call; with the last block it
                // also gives what its filter still held.
                const int room = output.stereo.getNumSamples();
                int taken = 0;
                int total = 0;
                while (total < room)
                {
                    int used = 0;
                    const int got = resample_process(output.converters[c], m_factor, m_blockPointers[first + c] + taken,
                                                     n - taken, last ? 1 : 0, &used, converted[c] + total, room - total);
                    if (got < 0)
                        break;
                    taken += used;
                    total += got;
                    if ((used == 0 && got == 0) || (taken >= n && !last))
                        break;
                }
                made = total;
            }
            channels[0] = converted[0];
            channels[1] = converted[count > 1 ? 1 : 0];
        }
        made = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(made, 0)), room));
        if (!writeFrames(channels, count, static_cast<int>(t), made))
            return false;
        produced = produced < 0 ? made : produced;
        first += count;
    }
    m_written = m_written.load() + static_cast<std::uint64_t>(std::max(produced, 0));
    m_progress = static_cast<float>(100.0 * static_cast<double>(m_written.load()) / static_cast<double>(m_totalFrames));
    return true;
}

bool CRenderThread::writeFrames(const float* const* channels, unsigned numChannels, int trackIndex, int n)
{
    if (n <= 0)
        return true;
    Output& output = *m_outputs[static_cast<size_t>(trackIndex)];
    float* left = output.stereo.getWritePointer(0);
    float* right = output.stereo.getWritePointer(1);
    if (numChannels >= 2)
    {
        if (left != channels[0])
            std::copy_n(channels[0], n, left);
        if (right != channels[1])
            std::copy_n(channels[1], n, right);
    }
    else
    {
        // A mono track sounds on both sides at half level, as the mix plays it.
        for (int f = 0; f < n; ++f)
        {
            const float half = 0.5f * channels[0][f];
            left[f] = half;
            right[f] = half;
        }
    }
    return output.writer->write(output.stereo, n);
}

int CRenderThread::writeFailure() const
{
    for (const auto& output : m_outputs)
        if (const int error = output->writer->failure(); error != 2)
            return error;
    return 2;
}

bool CRenderThread::padSilence()
{
    // Past the end of the session the range is silent.
    while (m_written.load() < m_totalFrames)
    {
        if (threadShouldExit())
        {
            fail(kCancelled);
            return false;
        }
        const int n = static_cast<int>(
            std::min<std::uint64_t>(m_totalFrames - m_written.load(), static_cast<std::uint64_t>(m_outputs[0]->stereo.getNumSamples())));
        for (const auto& output : m_outputs)
        {
            output->stereo.clear();
            if (!output->writer->write(output->stereo, n))
            {
                fail(writeFailure());
                return false;
            }
        }
        m_written = m_written.load() + static_cast<std::uint64_t>(n);
        m_progress = static_cast<float>(100.0 * static_cast<double>(m_written.load()) / static_cast<double>(m_totalFrames));
    }
    return true;
}
