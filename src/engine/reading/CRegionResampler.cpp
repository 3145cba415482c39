#include "engine/reading/CRegionResampler.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace
{

// libresample's quality flag: 0 is its faster filter, good enough for playback.
constexpr int g_regionResamplerResampleQuality = 0;
// Room beyond one step's expected output for what a converter held back from earlier steps.
constexpr int kOutputMargin = 1024;
} // namespace

void* CRegionResampler::OpenConverter(int quality, double factor)
{
    static std::mutex lock;
    static std::map<std::pair<int, double>, std::unique_ptr<void, void (*)(void*)>> prototypes;
    const std::lock_guard<std::mutex> guard(lock);
    auto found = prototypes.find({quality, factor});
    if (found == prototypes.end())
    {
        void* made = resample_open(quality, factor, factor);
        if (made == nullptr)
            return nullptr;
        found = prototypes.emplace(std::make_pair(quality, factor), std::unique_ptr<void, void (*)(void*)>(made, resample_close)).first;
    }
    return resample_dup(found->second.get());
}

CRegionResampler::~CRegionResampler()
{
    close();
}

void CRegionResampler::open(juce::AudioFormatReader& reader, unsigned channels, double factor, unsigned inputBlock,
                            juce::int64 filePosition, int outputCapacity, int bufferedSteps)
{
    close();
    m_reader = &reader;
    m_channels = channels;
    m_factor = factor;
    m_inputBlock = std::max(1u, inputBlock);
    m_outputBlock = static_cast<int>(std::ceil(factor * m_inputBlock));
    m_outputCapacity = outputCapacity > 0 ? outputCapacity : m_outputBlock + kOutputMargin;
    m_fileCursor = filePosition;
    m_pending = 0;

    for (unsigned c = 0; c < channels; ++c)
        m_handles.push_back(OpenConverter(g_regionResamplerResampleQuality, factor));
    m_inputBuffers.assign(channels, std::vector<float>(m_inputBlock));
    m_outputBuffers.assign(channels, std::vector<float>(static_cast<size_t>(m_outputCapacity)));
    m_readPointers.assign(channels, nullptr);
    for (unsigned c = 0; c < channels; ++c)
        m_outputPointers.push_back(m_outputBuffers[c].data());
    m_nowhere.assign(channels, nullptr);
    const int ringFrames = std::max(1, bufferedSteps) * std::max(m_outputBlock, m_outputCapacity);
    m_converted = std::make_unique<RingBuffer<float>>(static_cast<unsigned short>(channels), static_cast<unsigned>(ringFrames));
}

void CRegionResampler::close()
{
    for (void* handle : m_handles)
        if (handle != nullptr)
            resample_close(handle);
    m_handles.clear();
    m_inputBuffers.clear();
    m_outputBuffers.clear();
    m_readPointers.clear();
    m_outputPointers.clear();
    m_nowhere.clear();
    m_converted.reset();
    m_reader = nullptr;
    m_pending = 0;
}

int CRegionResampler::convertStep()
{
    // Top the input buffers up to a whole block with the next file samples; what the
    // converters left last time stays in front of them.
    const unsigned wanted = m_inputBlock - m_pending;
    if (wanted > 0)
    {
        for (unsigned c = 0; c < m_channels; ++c)
            m_readPointers[c] = m_inputBuffers[c].data() + m_pending;
        // Samples past the end of the file read as 0.
        if (!m_reader->read(m_readPointers.data(), static_cast<int>(m_channels), m_fileCursor, static_cast<int>(wanted)))
            for (unsigned c = 0; c < m_channels; ++c)
                juce::FloatVectorOperations::clear(m_readPointers[c], static_cast<int>(wanted));
        m_fileCursor += wanted;
        m_pending = m_inputBlock;
    }

    // Every channel sees the same counts, so its converter takes and makes the same amounts.
    int produced = -1;
    int taken = -1;
    for (unsigned c = 0; c < m_channels; ++c)
    {
        int used = 0;
        int made = 0;
        if (void* handle = m_handles[c])
        {
            made = resample_process(handle, m_factor, m_inputBuffers[c].data(), static_cast<int>(m_pending), 0, &used,
                                    m_outputBuffers[c].data(), m_outputCapacity);
            made = std::max(made, 0);
        }
        else
        {
            // A converter that did not open keeps its channel silent, in step with the others.
            used = taken >= 0 ? taken : static_cast<int>(m_pending);
            made = produced >= 0 ? produced : 0;
            juce::FloatVectorOperations::clear(m_outputBuffers[c].data(), m_outputCapacity);
        }
        produced = produced < 0 ? made : std::min(produced, made);
        taken = taken < 0 ? used : std::min(taken, used);
    }
    taken = std::clamp(taken, 0, static_cast<int>(m_pending));
    // Keep what the converters did not take for the next step.
    const unsigned left = m_pending - static_cast<unsigned>(taken);
    if (taken > 0 && left > 0)
        for (unsigned c = 0; c < m_channels; ++c)
            std::memmove(m_inputBuffers[c].data(), m_inputBuffers[c].data() + taken, left * sizeof(float));
    m_pending = left;
    if (taken == 0 && produced <= 0)
        return -1; // neither took nor made anything: no progress is possible
    return std::max(produced, 0);
}

long CRegionResampler::read(float* const* out, long count)
{
    if (!isOpen() || count <= 0)
        return 0;
    const auto room = static_cast<uint32_t>(m_outputCapacity);
    while (m_converted->available() < static_cast<uint32_t>(count) && m_converted->freeSpace() >= room)
    {
        const int produced = convertStep();
        if (produced < 0)
            break;
        m_converted->write(m_outputPointers.data(), static_cast<unsigned>(produced));
    }
    const auto wanted = static_cast<unsigned>(std::min<long>(count, m_converted->available()));
    return static_cast<long>(m_converted->read(out, wanted));
}

long CRegionResampler::skip(long count)
{
    long dropped = 0;
    while (dropped < count)
    {
        const long k = read(m_nowhere.data(), count - dropped);
        if (k <= 0)
            break;
        dropped += k;
    }
    return dropped;
}
