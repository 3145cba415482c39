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

    /**
        Under the lock, reads count samples from pos (fewer at the session's end) of every
        track into out: each track's channels one after another in track order, or, with
        individualTracks, each group as its children's channels one after another. Then the
        master volume curve applies over every channel. Returns the largest count a track
        produced (0 at or past the end); got receives the first track's count.
    */
    int readSamples(juce::uint64 pos, float** out, long count, long& got, int& err, bool individualTracks = false);
    /** Applies the master volume curve over n samples from pos of numChannels arrays of out. */
    void applyVolumeCurve(juce::uint64 pos, long n, float** out, unsigned numChannels);

    /**
        Replaces text with the session's "AudioSession" element: Name, SampleRate and the
        tracks in playing order. False, with text emptied, when a track cannot save itself.
    */
    virtual bool saveXml(juce::String& text, int& err);
    /**
        Replaces the tracks and the master volume points with those of an "AudioSession"
        element: error 3 for text that is no such element, 4 without a usable SampleRate.
        Group tracks are read first, then plain tracks, each with the default crossfade of the
        session's crossfade time. False when a track or a volume point could not be read; what
        was read stays. Paths of audio files that cannot be opened are added to missingFiles
        (their regions stay, silent).
    */
    virtual bool loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles);
    /**
        The "RenderInfo" elements of the last loadXml, as XML text, in document order, for the
        offline render to read as render requests.
    */
    const std::vector<juce::String>& renderSettingsXml() const noexcept { return m_renderSettingsXml; }

    /**
        Under the lock, removes the tracks marked as the video soundtrack
        (CAudioTrack::setVideoSoundtrack) and deletes from disk those of their region files that
        the engine made in its own temporary folder (CEngineTemporaryFiles); no other file is
        ever deleted, whatever a track is called. True when a track was removed.
    */
    bool deleteVideoSoundtrack();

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
    // Reads every child element of the tag as a track of that class and appends it.
    template <typename Track>
    bool loadTracksXml(const juce::XmlElement& element, const char* tag, int& err, std::vector<juce::String>& missingFiles);

    juce::CriticalSection m_lock;
    juce::String m_name;
    juce::String m_assetFolder;
    int m_sampleRate = 44100;
    unsigned m_blockSize = 0;
    int m_defaultXFadeTime = 10;
    std::vector<std::unique_ptr<CAudioTrack>> m_tracks;
    std::vector<juce::String> m_renderSettingsXml;
    CGainCurve m_masterVolume{CGainCurve::kMasterNotSet};
    // Declared last so that it outlives the tracks' regions while they are destroyed.
    CReaderPool m_readerPool;
};
