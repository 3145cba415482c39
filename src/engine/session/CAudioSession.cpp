#include "engine/session/CAudioSession.h"

#include <algorithm>

#include "engine/session/CEngineTypes.h"

using juce::uint64;

CAudioSession::CAudioSession() = default;

CAudioSession::~CAudioSession()
{
    m_tracks.clear();
    m_readerPool.destroy();
}

template <typename Track>
Track* CAudioSession::appendTrack(void* key)
{
    auto track = std::make_unique<Track>(this);
    int ignored = 0;
    track->setSampleRate(m_sampleRate, ignored);
    track->setOwnerKey(key);
    track->setBlockSize(m_blockSize);
    Track* made = track.get();
    m_tracks.push_back(std::move(track));
    return made;
}

CAudioTrack* CAudioSession::createTrack(void* key)
{
    return appendTrack<CAudioTrack>(key);
}

CAudioGroupTrack* CAudioSession::createGroupTrack(void* key)
{
    return appendTrack<CAudioGroupTrack>(key);
}

bool CAudioSession::deleteTrack(void* key)
{
    const juce::ScopedLock lock(m_lock);
    const auto found = std::find_if(m_tracks.begin(), m_tracks.end(),
                                    [key](const auto& track) { return track->ownerKey() == key; });
    if (found == m_tracks.end())
        return false;
    m_tracks.erase(found);
    return true;
}

uint64 CAudioSession::numSamples() const
{
    uint64 longest = 0;
    for (const auto& track : m_tracks)
        longest = std::max(longest, track->numSamples());
    return longest;
}

unsigned CAudioSession::numChannels() const
{
    unsigned sum = 0;
    for (const auto& track : m_tracks)
        sum += track->numChannels();
    return sum;
}

unsigned CAudioSession::numChannelsIndividualTracks() const
{
    unsigned sum = 0;
    for (const auto& track : m_tracks)
        sum += track->isGroupTrack() ? static_cast<const CAudioGroupTrack&>(*track).numChannelsIndividualTracks()
                                     : track->numChannels();
    return sum;
}

unsigned CAudioSession::getMaxTrackChannels() const
{
    unsigned largest = 0;
    for (const auto& track : m_tracks)
        largest = std::max(largest, track->numChannels());
    return largest;
}

bool CAudioSession::setSampleRate(int rate, int& err)
{
    if (!CEngine::isAcceptedSampleRate(rate))
    {
        err = CEngine::badSampleRate;
        return false;
    }
    m_sampleRate = rate;
    for (const auto& track : m_tracks)
        if (!track->setSampleRate(rate, err))
            return false;
    return true;
}

void CAudioSession::setBlockSize(unsigned blockSize)
{
    m_blockSize = blockSize;
    for (const auto& track : m_tracks)
        track->setBlockSize(blockSize);
}

void CAudioSession::resetPlayback(uint64 position)
{
    const juce::ScopedLock lock(m_lock);
    for (const auto& track : m_tracks)
        track->resetPlayback(position);
}
