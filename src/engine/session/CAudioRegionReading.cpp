// How a region turns a window of the session timeline into samples of its file: the part of
// the window it covers, read directly or through its converter, with its fades.

#include <algorithm>
#include <numeric>

#include "engine/session/CAudioRegion.h"
#include "engine/session/CEngineTypes.h"

using juce::uint64;

namespace
{
// The converter's block when no block size was given.
constexpr unsigned kDefaultConverterBlock = 4096;
} // namespace

void CAudioRegion::readFile(juce::int64 filePosition, float* const* destination, int n) const
{
    if (!m_reader->reader()->read(destination, static_cast<int>(m_numChannels), filePosition, n))
        for (unsigned c = 0; c < m_numChannels; ++c)
            juce::FloatVectorOperations::clear(destination[c], n);
}

juce::int64 CAudioRegion::filePositionFor(juce::uint64 pos) const
{
    return static_cast<juce::int64>(m_fileStart + (pos - m_trackStart));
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

    for (unsigned c = 0; c < m_numChannels; ++c)
        m_destination[c] = out[c] + lead;

    if (m_sessionRate == m_fileRate)
    {
        readFile(filePositionFor(first), m_destination.data(), static_cast<int>(n));
    }
    else
    {
        long delivered = 0;
        while (delivered < n)
        {
            const uint64 at = first + static_cast<uint64>(delivered);
            if (!m_resampler.isOpen() || m_expectedPosition != at)
                initSRC(at);
            for (unsigned c = 0; c < m_numChannels; ++c)
                m_window[c] = m_destination[c] + delivered;
            long k = 0;
            readSamplesAndSRC(at, m_window.data(), n - delivered, k, err);
            if (k <= 0)
            {
                // Nothing more comes out of the converter: the rest of the window stays silent,
                // and the next read starts the converter again.
                for (unsigned c = 0; c < m_numChannels; ++c)
                    juce::FloatVectorOperations::clear(m_window[c], static_cast<int>(n - delivered));
                dropConverter();
                break;
            }
            delivered += k;
            m_expectedPosition += static_cast<uint64>(k);
        }
    }

    juce::AudioBuffer<float> buffer(m_destination.data(), static_cast<int>(m_numChannels), static_cast<int>(n));
    if (m_fadeInLength != 0 && first < start + m_fadeInLength)
        fadeIn(first, buffer, n);
    if (doFadeOut(first, n))
        fadeOut(first, buffer, n);
    got = lead + n;
    return static_cast<int>(got);
}

void CAudioRegion::initSRC(juce::uint64 pos)
{
    // The two rates meet on a whole file sample once every period session samples. The
    // converter starts at the last such meeting at or before pos, in exact integers, and the
    // converted samples before pos are dropped: a read that starts anywhere in the region is
    // in phase with one that played it from its start, however far into the session.
    const auto sessionRate = static_cast<uint64>(m_sessionRate);
    const auto fileRate = static_cast<uint64>(m_fileRate);
    const uint64 common = std::gcd(sessionRate, fileRate);
    const uint64 period = sessionRate / common;
    const uint64 offset = pos - m_trackStart;
    const uint64 lead = offset % period;
    const uint64 fileOffset = (offset - lead) / period * (fileRate / common);
    const double factor = static_cast<double>(m_sessionRate) / m_fileRate;
    const unsigned block = m_blockSize != 0 ? m_blockSize : kDefaultConverterBlock;
    m_resampler.open(*m_reader->reader(), m_numChannels, factor, block, static_cast<juce::int64>(m_fileStart + fileOffset));
    m_resampler.skip(static_cast<long>(lead));
    m_expectedPosition = pos;
}

int CAudioRegion::readSamplesAndSRC(juce::uint64, float** out, long count, long& got, int& err)
{
    err = CEngine::noError;
    got = m_resampler.read(out, count);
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
