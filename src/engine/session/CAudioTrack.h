#pragma once
// An engine track: regions of audio files on one timeline, with a volume, a fade and a pan curve.

#include <memory>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "engine/session/CAudioRegion.h"
#include "engine/session/CPanCurve.h"
#include "engine/session/CVolumePoint.h"

class CAudioSession;

/**
    One track of an engine session: its regions in ascending track start, the gain curves the
    bridge builds from the model (fade curve first, then volume), and four scratch buffers for
    regions that overlap within one reading pass. Everything counts samples at the session rate.
    A track is touched only under the session lock or while the engine is stopped.

    A track delivers one or two channels: a track of mono regions is mono; a mono region on a
    stereo track sounds on both sides at half level each (as a mono track does in the mix), and
    a region of more than two channels is mixed down to two (even channels left, odd right).

    The pan curve places the track's sound after both gain curves (see CPanCurve for the laws):
    a stereo track by balance, a mono track by spreading it over two channels. A mono track
    whose pan curve leaves the centre somewhere therefore delivers two channels; the count
    follows the curve when setNumChannels recounts, so that whoever changes the curve recounts
    (the bridge does, and the mixer is reinitialised when the session's channels change). A
    curve that stays at the centre leaves the track exactly as it is.
*/
class CAudioTrack
{
public:
    /**
        The number of region buffers of a track: up to four regions that play at once are read
        side by side; a fifth or more is read into a spare buffer and added to the fourth.
    */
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
    /**
        Reads count samples of the track from session position pos into out (numChannels
        arrays): the regions of each window are read into the region buffers, summed where they
        overlap, then the fade curve, the volume curve and the pan curve are applied. Returns the number of
        samples written (count, silence where no region plays); got receives it too.
    */
    virtual int readSamples(juce::uint64 pos, float** out, long count, long& got, int& err);
    /**
        The largest region channel count (at most 2), or 2 when that is 0; a mono track whose
        pan curve leaves the centre delivers 2.
    */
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

    /**
        Replaces text with the track's "AudioTrack" element: Name, Mute, Solo and its regions.
        False, with text emptied, when a region cannot save itself.
    */
    virtual bool saveXml(juce::String& text, int& err);
    /**
        Replaces the track's regions and curves with those of an "AudioTrack" element (error 3
        when the text is no such element), then gives the regions their default fades. False
        when a region is refused or a volume or pan point has no position; the regions loaded
        so far stay. Paths of files that cannot be opened are added to missingFiles.
    */
    virtual bool loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles);
    /** The element saveXml writes; null when a part cannot be saved. */
    virtual std::unique_ptr<juce::XmlElement> createXml(int& err) const;
    /** loadXml on an element already parsed. */
    virtual bool loadXmlElement(const juce::XmlElement& element, int& err, std::vector<juce::String>& missingFiles);

    /**
        The regions of the window [pos, pos + count) and how much of each to read: a region
        that covers the window start and ends inside it cuts the window there. Each length runs
        from max(region start, pos) to min(region end, window end). lastIndex receives the index
        of the last region taken (-1 for none). The vectors are the track's own, reused.
    */
    const std::vector<CAudioRegion*>& getRegions(juce::uint64 pos, long count, std::vector<long>& lengths, int& lastIndex);
    /** Sums the first count region buffers into out, n samples of every track channel. */
    void mixRegionBuffers(unsigned count, float** out, long n);
    /**
        Applies a gain curve over the window [pos, pos + n) of the track's channels in out,
        gains limited to 0.0 .. 2.0 (see CGainCurve::apply).
    */
    void applyVolumeCurve(CGainCurve& curve, juce::uint64 pos, long n, float** out);
    /**
        Applies the pan curve over the window [pos, pos + n) of out: the balance law on a
        stereo track (nothing when the curve stays at the centre), the spread law from out[0]
        into both channels on a mono track that delivers two.
    */
    void applyPanCurve(juce::uint64 pos, long n, float** out);

    /**
        Marks the track that carries the reference video's sound extracted by the engine into
        its own temporary folder; only such a track's files are ever deleted, and only those of
        them that lie in that folder (CAudioSession::deleteVideoSoundtrack). The extraction
        code alone sets it; the track's name plays no part in it.
    */
    void setVideoSoundtrack(bool on) noexcept { m_videoSoundtrack = on; }
    bool isVideoSoundtrack() const noexcept { return m_videoSoundtrack; }

    /** Appends a region (callers add them in ascending track start); the track owns it. */
    CAudioRegion* addRegion(std::unique_ptr<CAudioRegion> region);
    /** Hands the regions over, in their order, and leaves the track without any. */
    std::vector<std::unique_ptr<CAudioRegion>> takeRegions() { return std::exchange(m_regions, {}); }
    int numRegions() const noexcept { return static_cast<int>(m_regions.size()); }
    CAudioRegion* getRegion(int index) const { return m_regions.at(static_cast<size_t>(index)).get(); }

    void destroyRegions();
    void destroyRegionBuffers();
    void destroyVolumeCurve() { m_volumeCurve.destroyPoints(); }
    void destroyFadeCurve() { m_fadeCurve.destroyPoints(); }
    /** Deletes the pan points; the track's channels follow at the next setNumChannels. */
    void destroyPanCurve() { m_panCurve.destroyPoints(); }

    CGainCurve& volumeCurve() noexcept { return m_volumeCurve; }
    CGainCurve& fadeCurve() noexcept { return m_fadeCurve; }
    CPanCurve& panCurve() noexcept { return m_panCurve; }
    const CPanCurve& panCurve() const noexcept { return m_panCurve; }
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
    // Makes sure the region buffers hold the track's channels, the widest region's channels
    // and n samples; they are rebuilt only when they do not.
    void prepareRegionBuffers(long n);
    // Reads one piece of at most the region buffers' length: window by window, then the curves.
    long readBlock(juce::uint64 pos, float** out, long n);
    // Folds the channels a region wrote into the buffer at [from, from + n) onto the track's
    // channels (mono spread to both sides, wider regions mixed down).
    void foldRegionChannels(juce::AudioBuffer<float>& buffer, unsigned regionChannels, int from, int n);

    juce::String m_name;
    juce::String m_assetFolder;
    bool m_mute = false;
    bool m_solo = false;
    int m_sampleRate = 44100;
    unsigned m_numChannels = 2;
    // The channels the regions are read into (1 or 2); fewer than m_numChannels when a mono
    // track is spread over two by its pan curve.
    unsigned m_sourceChannels = 2;
    int m_defaultXFadeLength = 0;
    CGainCurve m_volumeCurve{CGainCurve::kTrackNotSet};
    CGainCurve m_fadeCurve{CGainCurve::kTrackNotSet};
    CPanCurve m_panCurve;
    std::vector<std::unique_ptr<CAudioRegion>> m_regions;
    std::vector<juce::AudioBuffer<float>> m_regionBuffers;
    unsigned m_blockSize = 0;
    void* m_ownerKey = nullptr;
    CAudioSession* m_session;
    bool m_videoSoundtrack = false;

    // Reading scratch, kept between blocks: the window's regions and lengths, and channel pointers.
    std::vector<CAudioRegion*> m_windowRegions;
    std::vector<long> m_windowLengths;
    std::vector<float*> m_channelPointers;
    std::vector<float*> m_piecePointers;
    juce::AudioBuffer<float> m_spareBuffer;
};
