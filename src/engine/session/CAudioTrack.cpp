#include "engine/session/CAudioTrack.h"

#include <algorithm>

#include "engine/session/CEngineTypes.h"

using juce::uint64;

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
    destroyRegionBuffers();
    for (int i = 0; i < kRegionBuffers; ++i)
        m_regionBuffers.emplace_back(static_cast<int>(m_numChannels), static_cast<int>(blockSize));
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
    m_numChannels = largest != 0 ? largest : 2;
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
                // An overlap needs X samples of audio before the region's file start and X after
                // the previous region's end in its own file.
                const bool overlap = region.fadeInLen() == 0 && region.fileStart() >= x
                    && prev.fileStart() + prev.length() + x <= prev.fileLength();
                if (overlap)
                {
                    region.setTrackStart(start - x);
                    region.setFileStart(region.fileStart() - x);
                    // Lengthen directly: the new lengths lie within the files, checked above.
                    region.setLen(region.length() + x);
                    prev.setLen(prev.length() + x);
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
