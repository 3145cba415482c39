#include "engine/session/CAudioRegion.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>

#include "engine/session/CAudioSession.h"
#include "engine/session/CEngineTypes.h"

namespace
{
// libresample's quality flag: 0 is its faster filter, good enough for playback.
constexpr int g_resampleQuality = 0;
// The converter's block when no block size was given.
constexpr unsigned kDefaultConverterBlock = 4096;
// Room beyond one block's expected output for what the resampler held back from earlier calls.
constexpr int kOutputMargin = 1024;

using uint64 = juce::uint64;
} // namespace

CAudioRegion::CAudioRegion(CAudioSession* session) : m_session(session) {}

CAudioRegion::~CAudioRegion()
{
    dropConverter();
    m_reader = nullptr;
}

bool CAudioRegion::setFilepath(const juce::String& path, int& err, bool)
{
    m_filePath = path;
    m_length = 0;
    if (!initReader(err))
        return false;
    m_length = fileLength();
    return true;
}

bool CAudioRegion::initReader(int& err, bool)
{
    err = CEngine::noError;
    m_reader = nullptr;
    m_numChannels = 0;
    dropConverter();
    if (m_filePath.isEmpty())
    {
        err = CEngine::noFilePath;
        return false;
    }
    CReaderFile* entry = m_session != nullptr ? m_session->readerPool().createReaderFor(m_filePath) : nullptr;
    if (entry == nullptr || entry->reader() == nullptr || entry->reader()->lengthInSamples <= 0)
    {
        err = CEngine::fileUnreadable;
        return false;
    }
    m_reader = entry;
    const juce::AudioFormatReader& reader = *entry->reader();
    m_numChannels = reader.numChannels;
    m_fileRate = static_cast<int>(reader.sampleRate);
    if (m_length == 0 || m_length > fileLength())
        m_length = fileLength();
    if (m_sessionRate == -1)
        m_sessionRate = m_fileRate;
    return true;
}

juce::uint64 CAudioRegion::fileLength() const
{
    return m_reader != nullptr ? static_cast<uint64>(m_reader->reader()->lengthInSamples) : 0;
}

bool CAudioRegion::setFileStart(juce::uint64 start)
{
    m_fileStart = start;
    return true;
}

bool CAudioRegion::setTrackStart(juce::uint64 start)
{
    m_trackStart = start;
    m_expectedPosition = start;
    return true;
}

bool CAudioRegion::setLen(juce::uint64 length)
{
    if (m_reader != nullptr)
    {
        m_length = fileLength();
        if (length > m_length)
            return false;
    }
    m_length = length;
    return true;
}

bool CAudioRegion::setFadeInLen(juce::uint64 n)
{
    m_fadeInLength = std::min(n, m_length - std::min(m_length, m_fadeOutLength));
    return true;
}

bool CAudioRegion::setFadeOutLen(juce::uint64 n)
{
    m_fadeOutLength = std::min(n, m_length - std::min(m_length, m_fadeInLength));
    return true;
}

bool CAudioRegion::setXFadeIn(bool on)
{
    m_xFadeIn = on;
    return true;
}

bool CAudioRegion::setXFadeOut(bool on)
{
    m_xFadeOut = on;
    return true;
}

bool CAudioRegion::setSampleRate(int rate, int& err)
{
    if (!CEngine::isAcceptedSampleRate(rate))
    {
        err = CEngine::badSampleRate;
        return false;
    }
    if (rate != m_sessionRate)
        dropConverter(); // its factor no longer holds
    m_sessionRate = rate;
    return true;
}

void CAudioRegion::setBlockSize(unsigned blockSize)
{
    if (blockSize != m_blockSize)
        dropConverter();
    m_blockSize = blockSize;
}

juce::uint64 CAudioRegion::len() const
{
    if (m_length == 0 || m_fileRate <= 0 || m_sessionRate == m_fileRate)
        return m_length;
    return static_cast<uint64>(std::floor(static_cast<double>(m_sessionRate) / m_fileRate * static_cast<double>(m_length) + 0.0005));
}

void CAudioRegion::readFile(juce::int64 filePosition, float* const* destination, int n) const
{
    if (!m_reader->reader()->read(destination, static_cast<int>(m_numChannels), filePosition, n))
        for (unsigned c = 0; c < m_numChannels; ++c)
            juce::FloatVectorOperations::clear(destination[c], n);
}

int CAudioRegion::readSamples(juce::uint64 pos, float** out, long count, long& got, int& err)
{
    got = 0;
    err = CEngine::noError;
    if (m_reader == nullptr || count <= 0 || m_numChannels == 0)
        return 0;
    const uint64 start = m_trackStart;
    const uint64 end = start + len();
    if (pos >= end)
        return 0;

    // A window that begins before the region: its samples up to the region's start are silence.
    long lead = 0;
    if (pos < start)
    {
        if (start >= pos + static_cast<uint64>(count))
            return 0;
        lead = static_cast<long>(start - pos);
        for (unsigned c = 0; c < m_numChannels; ++c)
            juce::FloatVectorOperations::clear(out[c], static_cast<int>(lead));
    }
    const uint64 first = pos + static_cast<uint64>(lead);
    const long n = static_cast<long>(std::min<uint64>(static_cast<uint64>(count - lead), end - first));

    std::vector<float*> destination(m_numChannels);
    for (unsigned c = 0; c < m_numChannels; ++c)
        destination[c] = out[c] + lead;

    if (m_sessionRate == m_fileRate)
    {
        readFile(static_cast<juce::int64>(m_fileStart + (first - start)), destination.data(), static_cast<int>(n));
    }
    else
    {
        long delivered = 0;
        while (delivered < n)
        {
            const uint64 at = first + static_cast<uint64>(delivered);
            if (m_resamplers.empty() || m_expectedPosition != at)
            {
                initSRC();
                m_expectedPosition = at;
                m_fileCursor = static_cast<juce::int64>(m_fileStart)
                    + static_cast<juce::int64>(static_cast<double>(at - start) * m_fileRate / m_sessionRate);
            }
            std::vector<float*> window(m_numChannels);
            for (unsigned c = 0; c < m_numChannels; ++c)
                window[c] = destination[c] + delivered;
            long k = 0;
            readSamplesAndSRC(at, end, window.data(), n - delivered, k, err);
            if (k <= 0)
            {
                // Nothing more comes out of the converter: the rest of the window stays silent,
                // and the next read starts the converter again.
                for (unsigned c = 0; c < m_numChannels; ++c)
                    juce::FloatVectorOperations::clear(window[c], static_cast<int>(n - delivered));
                m_expectedPosition = ~uint64{0};
                break;
            }
            delivered += k;
            m_expectedPosition += static_cast<uint64>(k);
        }
    }

    juce::AudioBuffer<float> buffer(destination.data(), static_cast<int>(m_numChannels), static_cast<int>(n));
    if (m_fadeInLength != 0 && first < start + m_fadeInLength)
        fadeIn(first, buffer, n);
    if (doFadeOut(first, n))
        fadeOut(first, buffer, n);
    got = lead + n;
    return static_cast<int>(got);
}

void CAudioRegion::fadeIn(juce::uint64 pos, juce::AudioBuffer<float>& buffer, long n) const
{
    const double start = static_cast<double>(m_trackStart);
    const double length = static_cast<double>(m_fadeInLength);
    if (length <= 0.0 || n <= 0)
        return;
    const double fadeEnd = start + length;
    const double from = std::max(static_cast<double>(pos), start);
    const double to = std::min(static_cast<double>(pos) + static_cast<double>(n), fadeEnd);
    if (to <= from)
        return;
    const float startGain = static_cast<float>(std::min(1.0, (from - start) / length));
    const float endGain = static_cast<float>(std::min(1.0, (to - start) / length));
    const int offset = static_cast<int>(from - static_cast<double>(pos));
    const int samples = static_cast<int>(to - from);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGainRamp(c, offset, samples, startGain, endGain);
}

bool CAudioRegion::doFadeOut(juce::uint64 pos, long n) const
{
    if (m_fadeOutLength == 0 || n <= 0)
        return false;
    const uint64 end = m_trackStart + len();
    const uint64 fadeStart = end - std::min(end, m_fadeOutLength);
    if (pos < fadeStart)
        return fadeStart < pos + static_cast<uint64>(n);
    return pos < end;
}

void CAudioRegion::fadeOut(juce::uint64 pos, juce::AudioBuffer<float>& buffer, long n) const
{
    const double length = static_cast<double>(m_fadeOutLength);
    if (length <= 0.0 || n <= 0)
        return;
    const double end = static_cast<double>(m_trackStart + len());
    const double fadeStart = end - length;
    const double from = std::max(static_cast<double>(pos), fadeStart);
    const double to = std::min(static_cast<double>(pos) + static_cast<double>(n), end);
    if (to <= from)
        return;
    const float startGain = static_cast<float>(std::min(1.0, 1.0 - (from - fadeStart) / length));
    const float endGain = static_cast<float>(std::max(0.0, std::min(1.0, 1.0 - (to - fadeStart) / length)));
    const int offset = static_cast<int>(from - static_cast<double>(pos));
    const int samples = static_cast<int>(to - from);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.applyGainRamp(c, offset, samples, startGain, endGain);
}

void CAudioRegion::initSRC()
{
    closeResamplers();
    const double factor = static_cast<double>(m_sessionRate) / m_fileRate;
    for (unsigned c = 0; c < m_numChannels; ++c)
        m_resamplers.push_back(resample_open(g_resampleQuality, factor, factor));

    destroySrcBuffers();
    m_inputBlock = m_blockSize != 0 ? m_blockSize : kDefaultConverterBlock;
    m_outputBlock = static_cast<int>(static_cast<float>(factor) * static_cast<float>(m_inputBlock));
    m_outputCapacity = m_outputBlock + kOutputMargin;
    m_inputBuffers.assign(m_numChannels, std::vector<float>(m_inputBlock));
    m_outputBuffers.assign(m_numChannels, std::vector<float>(static_cast<size_t>(m_outputCapacity)));
    // Up to four blocks wait in the ring; a new block is made only while one more fits.
    m_productionThreshold = m_outputCapacity;
    m_resampled = std::make_unique<RingBuffer<float>>(static_cast<unsigned short>(m_numChannels),
                                                      static_cast<unsigned>(4 * m_outputCapacity));
}

int CAudioRegion::convertInputBlock(bool last)
{
    const double factor = static_cast<double>(m_sessionRate) / m_fileRate;
    int produced = -1;
    for (unsigned c = 0; c < m_numChannels; ++c)
    {
        float* output = m_outputBuffers[c].data();
        int made = 0;
        if (void* handle = m_resamplers[c])
        {
            // The resampler may leave part of its input unused when its output is full; it is
            // fed again until the whole block went in, so no file sample is skipped.
            int consumed = 0;
            while (consumed < static_cast<int>(m_inputBlock) && made < m_outputCapacity)
            {
                int used = 0;
                const int result = resample_process(handle, factor, m_inputBuffers[c].data() + consumed,
                                                    static_cast<int>(m_inputBlock) - consumed, last ? 1 : 0,
                                                    &used, output + made, m_outputCapacity - made);
                if (result < 0 || (result == 0 && used == 0))
                    break;
                consumed += used;
                made += result;
            }
        }
        produced = produced < 0 ? made : std::min(produced, made);
    }
    // A channel whose resampler did not open is silent.
    for (unsigned c = 0; c < m_numChannels; ++c)
        if (m_resamplers[c] == nullptr)
            juce::FloatVectorOperations::clear(m_outputBuffers[c].data(), std::max(produced, 0));
    return std::max(produced, 0);
}

int CAudioRegion::readSamplesAndSRC(juce::uint64 pos, juce::uint64 regionEnd, float** out, long count, long& got, int& err)
{
    err = CEngine::noError;
    if (m_resampled->available() < static_cast<uint32_t>(count)
        && m_resampled->freeSpace() >= static_cast<uint32_t>(m_productionThreshold))
    {
        std::vector<float*> inputs(m_numChannels);
        std::vector<const float*> outputs(m_numChannels);
        for (unsigned c = 0; c < m_numChannels; ++c)
        {
            inputs[c] = m_inputBuffers[c].data();
            outputs[c] = m_outputBuffers[c].data();
        }
        do
        {
            readFile(m_fileCursor, inputs.data(), static_cast<int>(m_inputBlock));
            m_fileCursor += m_inputBlock;
            const bool last = regionEnd < pos + static_cast<uint64>(count);
            const int produced = convertInputBlock(last);
            if (produced <= 0)
                break;
            m_resampled->write(outputs.data(), static_cast<unsigned>(produced));
        } while (m_resampled->available() < static_cast<uint32_t>(count)
                 && m_resampled->freeSpace() >= static_cast<uint32_t>(m_productionThreshold));
    }
    const unsigned delivered = m_resampled->read(out, static_cast<unsigned>(std::min<long>(count, m_resampled->available())));
    got = static_cast<long>(delivered);
    return static_cast<int>(delivered);
}

void CAudioRegion::closeResamplers()
{
    for (void* handle : m_resamplers)
        if (handle != nullptr)
            resample_close(handle);
    m_resamplers.clear();
}

void CAudioRegion::destroySrcBuffers()
{
    m_inputBuffers.clear();
    m_outputBuffers.clear();
    m_resampled.reset();
}

void CAudioRegion::dropConverter()
{
    closeResamplers();
    destroySrcBuffers();
}
