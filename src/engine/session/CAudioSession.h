#pragma once
// The engine's own, flat description of the sound: tracks of regions, in samples.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/session/CAudioGroupTrack.h"
#include "engine/session/CAudioTrack.h"
#include "engine/reading/CReaderPool.h"
#include "engine/session/CVolumePoint.h"

/**
    An engine session: plain and group tracks in playing order (the order fixes the channel
    layout), a master volume curve and the pool of file readers its regions share. The engine
    plays a session, never the project model; the bridge fills it from the model under the
    session lock, which also guards every reading pass.
*/
class CAudioSession : public juce::ChangeBroadcaster
{
public:
    CAudioSession();
    ~CAudioSession() override;
    CAudioSession(const CAudioSession&) = delete;
    CAudioSession& operator=(const CAudioSession&) = delete;

    /**
        Makes a track keyed to the caller's handle, with the session's rate and block size, and
        appends it. Takes no lock: while the session is in use the caller holds it.
    */
    CAudioTrack* createTrack(void* key);
    /** The same for a group track. */
    CAudioGroupTrack* createGroupTrack(void* key);
    /** Under the lock, deletes the first track of the key; false when there is none. */
    bool deleteTrack(void* key);

    int numTracks() const noexcept { return static_cast<int>(m_tracks.size()); }
    CAudioTrack* getTrack(int index) const { return m_tracks.at(static_cast<size_t>(index)).get(); }

    /** The largest numSamples of the tracks; 0 without tracks. */
    juce::uint64 numSamples() const;
    /** The sum of the tracks' channel counts. */
    unsigned numChannels() const;
    /** The same with each group counted as its children's channels side by side. */
    unsigned numChannelsIndividualTracks() const;
    /** The largest track channel count. */
    unsigned getMaxTrackChannels() const;

    /** Stores an engine rate (others: error 4, unchanged) and passes it to each track; false at the first refusal. */
    bool setSampleRate(int rate, int& err);
    int sampleRate() const noexcept { return m_sampleRate; }
    /** Stores the block size and passes it to every track. */
    void setBlockSize(unsigned blockSize);
    unsigned blockSize() const noexcept { return m_blockSize; }
    /** Under the lock, resets every track's playback state (on every stop). */
    void resetPlayback(juce::uint64 position);

    juce::CriticalSection& getLock() noexcept { return m_lock; }
    CReaderPool& readerPool() noexcept { return m_readerPool; }
    CGainCurve& masterVolumeCurve() noexcept { return m_masterVolume; }

    const juce::String& name() const noexcept { return m_name; }
    void setName(const juce::String& name) { m_name = name; }
    const juce::String& assetFolder() const noexcept { return m_assetFolder; }
    void setAssetFolder(const juce::String& folder) { m_assetFolder = folder; }
    /** Milliseconds; the default crossfade of tracks loaded from the engine's XML form. */
    int defaultXFadeTime() const noexcept { return m_defaultXFadeTime; }
    void setDefaultXFadeTime(int milliseconds) noexcept { m_defaultXFadeTime = milliseconds; }

private:
    template <typename Track>
    Track* appendTrack(void* key);

    juce::CriticalSection m_lock;
    juce::String m_name;
    juce::String m_assetFolder;
    int m_sampleRate = 44100;
    unsigned m_blockSize = 0;
    int m_defaultXFadeTime = 10;
    std::vector<std::unique_ptr<CAudioTrack>> m_tracks;
    CGainCurve m_masterVolume{CGainCurve::kMasterNotSet};
    // Declared last so that it outlives the tracks' regions while they are destroyed.
    CReaderPool m_readerPool;
};
