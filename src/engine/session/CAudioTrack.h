#pragma once
// An engine track: regions of audio files on one timeline, with a volume and a fade curve.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/session/CAudioRegion.h"
#include "engine/session/CVolumePoint.h"

class CAudioSession;

/**
    One track of an engine session: its regions in ascending track start, the gain curves the
    bridge builds from the model (fade curve first, then volume), and four scratch buffers for
    regions that overlap within one reading pass. Everything counts samples at the session rate.
    A track is touched only under the session lock or while the engine is stopped.
*/
class CAudioTrack
{
public:
    /** The number of region buffers of a track. */
    static constexpr int kRegionBuffers = 4;

    explicit CAudioTrack(CAudioSession* session);
    virtual ~CAudioTrack();
    CAudioTrack(const CAudioTrack&) = delete;
    CAudioTrack& operator=(const CAudioTrack&) = delete;

    /** Accepts the engine rates only (else error 4); passes the rate to every region in turn. */
    virtual bool setSampleRate(int rate, int& err);
    /** Stores the block size, passes it to the regions and rebuilds the region buffers. */
    virtual void setBlockSize(unsigned blockSize);
    /** The end of the last region with a length (track start + len()); 0 without one. */
    virtual juce::uint64 numSamples() const;
    virtual unsigned numChannels() const { return m_numChannels; }
    /** The largest region channel count, or 2 when that is 0. */
    virtual void setNumChannels();
    /** Clears the volume curve's cached gain and recounts the channels; the fade curve keeps its cache. */
    virtual void resetPlayback(juce::uint64 position);
    /**
        Gives the regions default fades of the default crossfade length X (0 switches them
        off): the first region a fade-in, the last a fade-out, regions beside a gap fades
        toward it, and two regions that butt a crossfade of 2X samples when both files have the
        audio for it (otherwise plain fades at the joint).
    */
    virtual void setDefaultXFades();
    virtual bool isGroupTrack() const { return false; }

    /** Appends a region (callers add them in ascending track start); the track owns it. */
    CAudioRegion* addRegion(std::unique_ptr<CAudioRegion> region);
    int numRegions() const noexcept { return static_cast<int>(m_regions.size()); }
    CAudioRegion* getRegion(int index) const { return m_regions.at(static_cast<size_t>(index)).get(); }

    void destroyRegions();
    void destroyRegionBuffers();
    void destroyVolumeCurve() { m_volumeCurve.destroyPoints(); }
    void destroyFadeCurve() { m_fadeCurve.destroyPoints(); }

    CGainCurve& volumeCurve() noexcept { return m_volumeCurve; }
    CGainCurve& fadeCurve() noexcept { return m_fadeCurve; }
    std::vector<juce::AudioBuffer<float>>& regionBuffers() noexcept { return m_regionBuffers; }

    const juce::String& name() const noexcept { return m_name; }
    void setName(const juce::String& name) { m_name = name; }
    const juce::String& assetFolder() const noexcept { return m_assetFolder; }
    void setAssetFolder(const juce::String& folder) { m_assetFolder = folder; }
    bool isMuted() const noexcept { return m_mute; }
    void setMute(bool mute) noexcept { m_mute = mute; }
    bool isSolo() const noexcept { return m_solo; }
    void setSolo(bool solo) noexcept { m_solo = solo; }
    int sampleRate() const noexcept { return m_sampleRate; }
    unsigned blockSize() const noexcept { return m_blockSize; }
    int defaultXFadeLength() const noexcept { return m_defaultXFadeLength; }
    void setDefaultXFadeLength(int samples) noexcept { m_defaultXFadeLength = samples; }
    /** The caller's handle for the track; the session finds tracks by it. */
    void* ownerKey() const noexcept { return m_ownerKey; }
    void setOwnerKey(void* key) noexcept { m_ownerKey = key; }
    CAudioSession* session() const noexcept { return m_session; }

protected:
    juce::String m_name;
    juce::String m_assetFolder;
    bool m_mute = false;
    bool m_solo = false;
    int m_sampleRate = 44100;
    unsigned m_numChannels = 2;
    int m_defaultXFadeLength = 0;
    CGainCurve m_volumeCurve{CGainCurve::kTrackNotSet};
    CGainCurve m_fadeCurve{CGainCurve::kTrackNotSet};
    std::vector<std::unique_ptr<CAudioRegion>> m_regions;
    std::vector<juce::AudioBuffer<float>> m_regionBuffers;
    unsigned m_blockSize = 0;
    void* m_ownerKey = nullptr;
    CAudioSession* m_session;
};
