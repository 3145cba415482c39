// How a region turns a window of the session timeline into samples of its file: the part of
// the window it covers, read directly or through its converter, with its fades.

#include <algorithm>

#include "engine/session/CAudioRegion.h"
#include "engine/session/CEngineTypes.h"

using juce::uint64;

// A read that fails becomes n samples of silence in each channel, so destination never keeps stale
// data; the caller is not told.
void CAudioRegion::readFile(juce::int64 filePosition, float* const* destination, int n) const
{
    if (!m_reader->reader()->read(destination, static_cast<int>(m_numChannels), filePosition, n))
        for (unsigned c = 0; c < m_numChannels; ++c)
            juce::FloatVectorOperations::clear(destination[c], n);
}

// Counts one session sample as one file sample, so it fits only the equal-rate branch of
// readSamples. pos must not lie before m_trackStart, as the subtraction is unsigned. With
// m_fileStart 1000 and m_trackStart 48000, pos 48100 gives 1100.
juce::int64 CAudioRegion::filePositionFor(juce::uint64 pos) const
{
    return static_cast<juce::int64>(m_fileStart + (pos - m_trackStart));
}

// Splits the window into silence before the region and a part inside it, and writes nothing past
// the region's end. When it returns 0, out is left as it was, so a caller that wants silence there
// has to clear it first.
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
        // With a start of 1000, pos 900 and count 256, lead is 100; first then becomes 1000 and n
        // 156, if the region is long enough.
        lead = static_cast<long>(start - pos);
        for (unsigned c = 0; c < m_numChannels; ++c)
            juce::FloatVectorOperations::clear(out[c], static_cast<int>(lead));
    }
    const uint64 first = pos + static_cast<uint64>(lead);
    const long n = static_cast<long>(std::min<uint64>(static_cast<uint64>(count - lead), end - first));

    // m_destination must already have an entry for each channel, as nothing here resizes it.
    for (unsigned c = 0; c < m_numChannels; ++c)
        m_destination[c] = out[c] + lead;

    if (m_sessionRate == m_fileRate)
    {
        readFile(filePositionFor(first), m_destination.data(), static_cast<int>(n));
    }
    else
    {
        long k = 0;
        readSamplesAndSRC(first, m_destination.data(), n, k, err);
        // Past what the converter can make the rest of the window stays silent.
        if (k < n)
            for (unsigned c = 0; c < m_numChannels; ++c)
                juce::FloatVectorOperations::clear(m_destination[c] + std::max<long>(k, 0), static_cast<int>(n - std::max<long>(k, 0)));
    }

    // The buffer refers to the caller's arrays without copying them, so the fades below change out
    // in place.
    juce::AudioBuffer<float> buffer(m_destination.data(), static_cast<int>(m_numChannels), static_cast<int>(n));
    if (m_fadeInLength != 0 && first < start + m_fadeInLength)
        fadeIn(first, buffer, n);
    if (doFadeOut(first, n))
        fadeOut(first, buffer, n);
    got = lead + n;
    return static_cast<int>(got);
}

CConvertedSource& CAudioRegion::initSRC(juce::int64& fileStartFrame)
{
    // The file start lies on the grid of its own phase: the file sample phase + k × fileStep is
    // the converted frame k × period, exactly, however far into the file.
    juce::int64 period = 1;
    juce::int64 fileStep = 1;
    CConvertedSource::Grid(m_fileRate, m_sessionRate, period, fileStep);
    const auto start = static_cast<juce::int64>(m_fileStart);
    const juce::int64 phase = start % fileStep;
    // With a fileStep of 147 and a period of 160, a start of 1000 has phase 118 and lies six whole
    // steps in, at frame 960.
    fileStartFrame = (start - phase) / fileStep * period;
    return m_reader->convertedSource(m_sessionRate, phase);
}

int CAudioRegion::readSamplesAndSRC(juce::uint64 pos, float** out, long count, long& got, int& err)
{
    err = CEngine::noError;
    got = 0;
    if (m_reader == nullptr || pos < m_trackStart)
        return 0;
    juce::int64 fileStartFrame = 0;
    CConvertedSource& source = initSRC(fileStartFrame);
    // A read up to the region's end leaves the stream to the region that follows.
    const bool last = pos + static_cast<uint64>(std::max<long>(count, 0)) >= m_trackStart + len();
    // Converted frames run at the session rate, so the distance into the region is added unscaled:
    // 480 samples into a region whose fileStartFrame is 960 reads from frame 1440.
    got = source.read(fileStartFrame + static_cast<juce::int64>(pos - m_trackStart), out, count, last);
    return static_cast<int>(got);
}

// Applies the part of the linear ramp that falls in this window. The end gain of one window is the
// start gain of the next, so the fade has no step between blocks: 480 samples into a fade of 1000,
// a window of 480 goes from 0.48 to 0.96.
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
    // The fade length is limited to end, since the unsigned subtraction would otherwise wrap.
    const uint64 fadeStart = end - std::min(end, m_fadeOutLength);
    // With end 10000 and a fade of 1000, a window of 256 from 8700 stops at 8956 and needs no
    // fade, while one from 8900 reaches 9156 and does.
    if (pos < fadeStart)
        return fadeStart < pos + static_cast<uint64>(n);
    return pos < end;
}

// The ramp is laid back from the region's end. A fade longer than the region therefore begins
// part-way down: 1000 samples of fade on a region of 600 start at gain 0.6.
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
