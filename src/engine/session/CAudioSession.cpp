/*
 * Keeps the tracks and passes rates, block sizes, playback resets and reads on to them in order. A
 * read is cut to the session's length, each track fills its own run of channel arrays, and the
 * master volume curve then goes over all of them. The caller's out must hold as many arrays as the
 * channel count for the chosen mode. Reading, resetting and deleting take m_lock themselves;
 * creating tracks, counting and setting the rate or block size do not.
 */
#include "engine/session/CAudioSession.h"

#include <algorithm>

#include "engine/session/CEngineTemporaryFiles.h"
#include "engine/session/CEngineTypes.h"

using juce::uint64;

CAudioSession::CAudioSession() = default;

CAudioSession::~CAudioSession()
{
    // Members are destroyed in reverse order of declaration, which would take m_readerPool before
    // m_tracks. Clearing the tracks here lets their regions go while the pool still exists.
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
    // The plain pointer is taken before the move empties track. The session stays the owner, so
    // the pointer is valid only until the track is deleted or the tracks are replaced.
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
    // The cast relies on isGroupTrack being true for CAudioGroupTrack objects only; readSamples
    // depends on the same rule.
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

int CAudioSession::readSamples(uint64 pos, float** out, long count, long& got, int& err, bool individualTracks)
{
    const juce::ScopedLock lock(m_lock);
    got = 0;
    err = CEngine::noError;
    const uint64 length = numSamples();
    if (pos >= length || count <= 0)
        return 0;
    // pos is below length here, so the difference cannot wrap: with a length of 10000, pos 9900
    // and count 256, 100 samples remain.
    if (pos + static_cast<uint64>(count) > length)
        count = static_cast<long>(length - pos);

    long produced = 0;
    unsigned offset = 0;
    bool first = true;
    for (const auto& track : m_tracks)
    {
        long trackGot = 0;
        int trackErr = 0;
        long made = 0;
        if (individualTracks && track->isGroupTrack())
        {
            auto& group = static_cast<CAudioGroupTrack&>(*track);
            made = group.readSamplesIndividualTracks(pos, out + offset, count, trackGot, trackErr);
            offset += group.numChannelsIndividualTracks();
        }
        else
        {
            made = track->readSamples(pos, out + offset, count, trackGot, trackErr);
            // The offset moves on by the track's channel count even when the track delivered
            // nothing, so later tracks keep their places in out.
            offset += track->numChannels();
        }
        if (first)
            got = trackGot;
        first = false;
        // An error does not stop the pass; the remaining tracks are still read, and the last error
        // found is the one reported.
        if (trackErr != CEngine::noError)
            err = trackErr;
        produced = std::max(produced, made);
    }
    // By now offset is the total number of channels written in this mode.
    applyVolumeCurve(pos, produced, out, offset);
    return static_cast<int>(produced);
}

void CAudioSession::applyVolumeCurve(uint64 pos, long n, float** out, unsigned numChannels)
{
    m_masterVolume.apply(pos, n, out, numChannels, false);
}

bool CAudioSession::deleteVideoSoundtrack()
{
    const juce::ScopedLock lock(m_lock);
    bool removed = false;
    for (auto it = m_tracks.begin(); it != m_tracks.end();)
    {
        if (!(*it)->isVideoSoundtrack())
        {
            ++it;
            continue;
        }
        // The paths are copied first because the regions are destroyed with their track.
        std::vector<juce::String> paths;
        for (int i = 0; i < (*it)->numRegions(); ++i)
            paths.push_back((*it)->getRegion(i)->filepath());
        it = m_tracks.erase(it);
        removed = true;
        for (const juce::String& path : paths)
        {
            // The readers go first, so that no open reader is left on a deleted file.
            m_readerPool.releaseReaderFor(path);
            // A path that is not absolute is replaced by an empty juce::File, which names no file.
            CEngineTemporaryFiles::deleteEngineFile(juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File());
        }
    }
    return removed;
}
