// How a track produces one block: the regions of each window are read into the region
// buffers, summed where they overlap, the fade and volume curves applied, then the pan.

#include <algorithm>

#include "engine/session/CAudioTrack.h"
#include "engine/session/CEngineTypes.h"

using juce::uint64;

namespace
{
// Added to every sample that is summed, so that fading tails never sink into denormals.
constexpr float kAudioTrackReadingDenormalGuard = 1e-25f;
} // namespace

void CAudioTrack::prepareRegionBuffers(long n)
{
    unsigned channels = m_numChannels;
    for (const auto& region : m_regions)
        channels = std::max(channels, region->numChannels());
    const int samples = static_cast<int>(n);
    const bool fits = m_regionBuffers.size() == static_cast<size_t>(kRegionBuffers)
        && m_regionBuffers[0].getNumChannels() >= static_cast<int>(channels) && m_regionBuffers[0].getNumSamples() >= n;
    if (!fits)
    {
        // Only when the block size or the regions' channels changed since setBlockSize.
        destroyRegionBuffers();
        for (int i = 0; i < kRegionBuffers; ++i)
            m_regionBuffers.emplace_back(static_cast<int>(channels), samples);
    }
    if (m_channelPointers.size() < channels)
        m_channelPointers.resize(channels);
}

const std::vector<CAudioRegion*>& CAudioTrack::getRegions(juce::uint64 pos, long count, std::vector<long>& lengths,
                                                          int& lastIndex)
{
    m_windowRegions.clear();
    lengths.clear();
    lastIndex = -1;
    if (count <= 0)
        return m_windowRegions;

    // The window ends where the first region that covers its start ends ...
    uint64 w = static_cast<uint64>(count);
    for (const auto& region : m_regions)
    {
        const uint64 start = region->trackStart();
        const uint64 end = start + region->len();
        if (start <= pos && pos < end)
            w = std::min(w, end - pos);
    }
    // ... and every region that plays in it is read for its part of it.
    for (size_t i = 0; i < m_regions.size(); ++i)
    {
        CAudioRegion* region = m_regions[i].get();
        const uint64 start = region->trackStart();
        const uint64 end = start + region->len();
        if (end <= pos || start >= pos + w || end == start)
            continue;
        m_windowRegions.push_back(region);
        lengths.push_back(static_cast<long>(std::min(end, pos + w) - std::max(start, pos)));
        lastIndex = static_cast<int>(i);
    }
    return m_windowRegions;
}

void CAudioTrack::foldRegionChannels(juce::AudioBuffer<float>& buffer, unsigned regionChannels, int from, int n)
{
    // Regions are folded onto the channels the track reads; a mono track that its pan spreads
    // over two stays mono until the pan curve does it.
    const unsigned trackChannels = m_sourceChannels;
    if (n <= 0 || regionChannels == trackChannels || regionChannels == 0)
        return;
    if (regionChannels == 1)
    {
        // A mono region on a stereo track: half on each side, as a mono track is mixed.
        buffer.applyGain(0, from, n, 0.5f);
        buffer.copyFrom(1, from, buffer, 0, from, n);
        return;
    }
    // Wider than the track: each track channel takes the mean of the region channels that
    // fall to it (channel c goes to track channel c modulo the track's channel count).
    for (unsigned t = 0; t < trackChannels; ++t)
    {
        unsigned taken = 1;
        for (unsigned c = t + trackChannels; c < regionChannels; c += trackChannels, ++taken)
            buffer.addFrom(static_cast<int>(t), from, buffer, static_cast<int>(c), from, n);
        buffer.applyGain(static_cast<int>(t), from, n, 1.0f / static_cast<float>(taken));
    }
    for (unsigned c = trackChannels; c < regionChannels; ++c)
        buffer.clear(static_cast<int>(c), from, n);
}

long CAudioTrack::readBlock(juce::uint64 pos, float** out, long n)
{
    // A region buffer is emptied for the whole block when a window first reads into it: the
    // sum takes only the buffers some window used, and most blocks use one.
    size_t cleared = 0;
    long done = 0;
    uint64 p = pos;
    long remaining = n;
    size_t most = 0;
    while (remaining > 0)
    {
        int last = -1;
        const std::vector<CAudioRegion*>& regions = getRegions(p, remaining, m_windowLengths, last);
        if (regions.empty())
        {
            for (unsigned c = 0; c < m_numChannels; ++c)
                juce::FloatVectorOperations::clear(out[c] + done, static_cast<int>(remaining));
            done = n;
            break;
        }
        most = std::max(most, regions.size());
        long step = 0;
        for (size_t j = 0; j < regions.size(); ++j)
        {
            CAudioRegion& region = *regions[j];
            const long length = m_windowLengths[j];
            const long m = region.trackStart() > p ? static_cast<long>(region.trackStart() - p) : 0;
            const int from = static_cast<int>(done + m);
            // A fifth region or more playing at once is read into the spare buffer and added
            // to the fourth one, so that it is heard too.
            const bool spare = j >= static_cast<size_t>(kRegionBuffers);
            if (spare && (m_spareBuffer.getNumChannels() < m_regionBuffers[0].getNumChannels()
                          || m_spareBuffer.getNumSamples() < m_regionBuffers[0].getNumSamples()))
                m_spareBuffer.setSize(m_regionBuffers[0].getNumChannels(), m_regionBuffers[0].getNumSamples());
            for (; !spare && cleared <= j; ++cleared)
                m_regionBuffers[cleared].clear(0, static_cast<int>(n));
            juce::AudioBuffer<float>& buffer = spare ? m_spareBuffer : m_regionBuffers[j];
            const unsigned regionChannels = region.numChannels();
            if (spare)
                buffer.clear(from, static_cast<int>(length));
            for (unsigned c = 0; c < regionChannels; ++c)
                m_channelPointers[c] = buffer.getWritePointer(static_cast<int>(c), from);
            long got = 0;
            int err = 0;
            const long t = region.readSamples(p + static_cast<uint64>(m), m_channelPointers.data(), length, got, err);
            foldRegionChannels(buffer, regionChannels, from, static_cast<int>(t));
            if (spare)
                for (unsigned c = 0; c < m_sourceChannels; ++c)
                    m_regionBuffers[kRegionBuffers - 1].addFrom(static_cast<int>(c), from, buffer, static_cast<int>(c), from,
                                                                static_cast<int>(t));
            // The window advances by what the regions were to deliver; a region that could
            // not read leaves silence there.
            step = std::max(step, m + length);
        }
        p += static_cast<uint64>(step);
        done += step;
        remaining -= step;
    }

    most = std::min(most, static_cast<size_t>(kRegionBuffers));
    if (most == 0)
        return done;
    if (most == 1)
    {
        for (unsigned c = 0; c < m_sourceChannels; ++c)
            juce::FloatVectorOperations::copy(out[c], m_regionBuffers[0].getReadPointer(static_cast<int>(c)), static_cast<int>(done));
    }
    else
    {
        mixRegionBuffers(static_cast<unsigned>(most), out, done);
    }
    applyVolumeCurve(m_fadeCurve, pos, done, out);
    applyVolumeCurve(m_volumeCurve, pos, done, out);
    applyPanCurve(pos, done, out);
    return done;
}

int CAudioTrack::readSamples(juce::uint64 pos, float** out, long count, long& got, int& err)
{
    got = 0;
    err = CEngine::noError;
    if (m_numChannels == 0)
        setNumChannels();
    if (count <= 0)
        return 0;
    // A request longer than the block size is read in pieces of the block size.
    prepareRegionBuffers(m_blockSize != 0 ? static_cast<long>(m_blockSize) : count);
    const long piece = m_regionBuffers[0].getNumSamples();
    if (m_piecePointers.size() < m_numChannels)
        m_piecePointers.resize(m_numChannels);
    long done = 0;
    while (done < count)
    {
        const long n = std::min(piece, count - done);
        for (unsigned c = 0; c < m_numChannels; ++c)
            m_piecePointers[c] = out[c] + done;
        done += readBlock(pos + static_cast<uint64>(done), m_piecePointers.data(), n);
    }
    got = done;
    return static_cast<int>(done);
}

void CAudioTrack::mixRegionBuffers(unsigned count, float** out, long n)
{
    const unsigned buffers = std::min(count, static_cast<unsigned>(m_regionBuffers.size()));
    for (unsigned c = 0; c < m_sourceChannels; ++c)
    {
        float* const destination = out[c];
        juce::FloatVectorOperations::fill(destination, 0.0f, static_cast<int>(n));
        for (unsigned k = 0; k < buffers; ++k)
        {
            juce::FloatVectorOperations::add(destination, m_regionBuffers[k].getReadPointer(static_cast<int>(c)), static_cast<int>(n));
            juce::FloatVectorOperations::add(destination, kAudioTrackReadingDenormalGuard, static_cast<int>(n));
        }
    }
}

void CAudioTrack::applyVolumeCurve(CGainCurve& curve, juce::uint64 pos, long n, float** out)
{
    curve.apply(pos, n, out, m_sourceChannels, true);
}

void CAudioTrack::applyPanCurve(juce::uint64 pos, long n, float** out)
{
    if (n <= 0 || m_numChannels < 2)
        return;
    // A mono track read for two channels is always spread, at the centre too: its curve may
    // have come back to the centre since the channels were counted.
    if (m_sourceChannels == 1)
        m_panCurve.applySpread(pos, n, out[0], out[1]);
    else if (!m_panCurve.isCentred())
        m_panCurve.applyBalance(pos, n, out[0], out[1]);
}
