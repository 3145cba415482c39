#include "engine/session/CAudioGroupTrack.h"

#include <algorithm>

using juce::uint64;

CAudioGroupTrack::CAudioGroupTrack(CAudioSession* session) : CAudioTrack(session) {}

CAudioGroupTrack::~CAudioGroupTrack() = default;

CAudioTrack* CAudioGroupTrack::createTrack(void* key)
{
    auto child = std::make_unique<CAudioTrack>(m_session);
    int ignored = 0;
    child->setSampleRate(m_sampleRate, ignored);
    child->setOwnerKey(key);
    child->setBlockSize(m_blockSize);
    m_children.push_back(std::move(child));
    setNumChannels();
    return m_children.back().get();
}

bool CAudioGroupTrack::setSampleRate(int rate, int& err)
{
    m_sampleRate = rate;
    for (const auto& child : m_children)
        if (!child->setSampleRate(rate, err))
            return false;
    return true;
}

void CAudioGroupTrack::setBlockSize(unsigned blockSize)
{
    m_blockSize = blockSize;
    for (const auto& child : m_children)
        child->setBlockSize(blockSize);
    allocateTrackBuffers();
}

uint64 CAudioGroupTrack::numSamples() const
{
    uint64 longest = 0;
    for (const auto& child : m_children)
        longest = std::max(longest, child->numSamples());
    return longest;
}

unsigned CAudioGroupTrack::largestChildChannels() const
{
    unsigned largest = 0;
    for (const auto& child : m_children)
        largest = std::max(largest, child->numChannels());
    return largest != 0 ? largest : 2;
}

unsigned CAudioGroupTrack::numChannels() const
{
    return m_numChannels != 0 ? m_numChannels : largestChildChannels();
}

void CAudioGroupTrack::setNumChannels()
{
    m_numChannels = largestChildChannels();
}

void CAudioGroupTrack::resetPlayback(uint64 position)
{
    for (const auto& child : m_children)
        child->resetPlayback(position);
}

void CAudioGroupTrack::setDefaultXFades()
{
    for (const auto& child : m_children)
        child->setDefaultXFades();
}

unsigned CAudioGroupTrack::numChannelsIndividualTracks() const
{
    unsigned sum = 0;
    for (const auto& child : m_children)
        sum += child->numChannels();
    return sum;
}

void CAudioGroupTrack::allocateTrackBuffers()
{
    destroyTrackBuffers();
    for (size_t i = 0; i < m_children.size(); ++i)
        m_childBuffers.emplace_back(static_cast<int>(numChannels()), static_cast<int>(m_blockSize));
}
