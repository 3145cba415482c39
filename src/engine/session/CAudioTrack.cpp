#include "engine/session/CAudioTrack.h"

#include <algorithm>

#include "engine/session/CEngineTypes.h"

using juce::uint64;

namespace
{
// The most channels a track delivers; wider regions are mixed down to them.
constexpr unsigned kMaxTrackChannels = 2;

// x session samples as samples of the region's file.
uint64 FileSamples(const CAudioRegion& region, uint64 x)
{
    const int fileRate = region.sampleRate();
    const int sessionRate = region.sessionRate();
    if (fileRate <= 0 || sessionRate <= 0 || fileRate == sessionRate)
        return x;
    return (x * static_cast<uint64>(fileRate) + static_cast<uint64>(sessionRate) / 2) / static_cast<uint64>(sessionRate);
}
} // namespace

CAudioTrack::CAudioTrack(CAudioSession* session) : m_session(session) {}

CAudioTrack::~CAudioTrack() = default;

bool CAudioTrack::setSampleRate(int rate, int& err)
{
    if (!CEngine::isAcceptedSampleRate(rate))
    {
        err = CEngine::badSampleRate;
        return false;
    }
    m_sampleRate = rate;
    for (const auto& region : m_regions)
        if (!region->setSampleRate(rate, err))
            return false;
    return true;
}

void CAudioTrack::setBlockSize(unsigned blockSize)
{
    m_blockSize = blockSize;
    for (const auto& region : m_regions)
        region->setBlockSize(blockSize);
    unsigned channels = m_numChannels;
    for (const auto& region : m_regions)
        channels = std::max(channels, region->numChannels());
    // Every live edit lays the session out again with the block size it had: buffers of that
    // shape are kept, since a block empties each buffer before it reads into it.
    const bool same = m_regionBuffers.size() == static_cast<size_t>(kRegionBuffers)
        && m_regionBuffers[0].getNumChannels() == static_cast<int>(channels)
        && m_regionBuffers[0].getNumSamples() == static_cast<int>(blockSize);
    if (same)
        return;
    destroyRegionBuffers();
    for (int i = 0; i < kRegionBuffers; ++i)
        m_regionBuffers.emplace_back(static_cast<int>(channels), static_cast<int>(blockSize));
}

uint64 CAudioTrack::numSamples() const
{
    for (auto it = m_regions.rbegin(); it != m_regions.rend(); ++it)
        if (const uint64 length = (*it)->len(); length != 0)
            return (*it)->trackStart() + length;
    return 0;
}

void CAudioTrack::setNumChannels()
{
    unsigned largest = 0;
    for (const auto& region : m_regions)
        largest = std::max(largest, region->numChannels());
    m_sourceChannels = largest != 0 ? std::min(largest, kMaxTrackChannels) : 2;
    m_numChannels = m_sourceChannels == 1 && !m_panCurve.isCentred() ? 2 : m_sourceChannels;
}

void CAudioTrack::resetPlayback(uint64 position)
{
    m_volumeCurve.resetCachedGain();
    for (const auto& region : m_regions)
        region->resetPlayback(position);
    setNumChannels();
}

CAudioRegion* CAudioTrack::addRegion(std::unique_ptr<CAudioRegion> region)
{
    m_regions.push_back(std::move(region));
    return m_regions.back().get();
}

void CAudioTrack::destroyRegions()
{
    m_regions.clear();
}

void CAudioTrack::destroyRegionBuffers()
{
    m_regionBuffers.clear();
    m_spareBuffer.setSize(0, 0);
}

void CAudioTrack::setDefaultXFades()
{
    const uint64 x = m_defaultXFadeLength > 0 ? static_cast<uint64>(m_defaultXFadeLength) : 0;
    if (x == 0)
        return;
    const size_t count = m_regions.size();
    for (size_t i = 0; i < count; ++i)
    {
        CAudioRegion& region = *m_regions[i];
        if (i == 0 && region.fadeInLen() == 0)
            region.setFadeInLen(x);
        if (i + 1 == count && region.fadeOutLen() == 0)
            region.setFadeOutLen(x);
        if (i > 0)
        {
            CAudioRegion& prev = *m_regions[i - 1];
            const uint64 prevEnd = prev.trackStart() + prev.len();
            const uint64 start = region.trackStart();
            if (prevEnd + 1 < start)
            {
                if (region.fadeInLen() == 0)
                    region.setFadeInLen(x);
            }
            else if (prevEnd == start || start == prevEnd + 1)
            {
                // The overlap moves X session samples on the timeline; in a file of another
                // rate that is fewer or more file samples. It needs that much audio before the
                // region's file start and after the previous region's end in its own file.
                const uint64 regionX = FileSamples(region, x);
                const uint64 prevX = FileSamples(prev, x);
                const bool overlap = region.fadeInLen() == 0 && region.fileStart() >= regionX
                    && prev.fileStart() + prev.length() + prevX <= prev.fileLength();
                if (overlap)
                {
                    region.setTrackStart(start - x);
                    region.setFileStart(region.fileStart() - regionX);
                    // The new lengths lie within the files, checked above.
                    region.setLen(region.length() + regionX);
                    prev.setLen(prev.length() + prevX);
                    prev.setFadeOutLen(x);
                    region.setFadeInLen(x);
                    prev.setXFadeOut(true);
                    region.setXFadeIn(true);
                    continue;
                }
                if (region.fadeInLen() == 0)
                    region.setFadeInLen(x);
                if (prev.fadeOutLen() == 0)
                    prev.setFadeOutLen(x);
            }
        }
        if (i + 1 < count && region.trackStart() + region.len() + 1 < m_regions[i + 1]->trackStart()
            && region.fadeOutLen() == 0)
            region.setFadeOutLen(x);
    }
}
