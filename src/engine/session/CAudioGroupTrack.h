#pragma once

#include <memory>
#include <vector>

#include "engine/session/CAudioTrack.h"

/**
    A track of tracks: plays its child tracks (the layers of a multi-layer cue) as one track.
    Its channel count is the largest of its children's, 2 when that is 0. A soloed child
    silences its unsoloed siblings; a muted child is silent unless it is soloed. Only the
    group's volume curve and then its pan curve apply to the mix (its fade curve is not used);
    a group of mono children that its pan spreads delivers two channels, as a mono track does.
*/
class CAudioGroupTrack : public CAudioTrack
{
public:
    explicit CAudioGroupTrack(CAudioSession* session);
    ~CAudioGroupTrack() override;

    /** Makes a child track with the group's rate and block size, appends it and recounts the channels. */
    CAudioTrack* createTrack(void* key);
    int numChildren() const noexcept { return static_cast<int>(m_children.size()); }
    CAudioTrack* getChild(int index) const { return m_children.at(static_cast<size_t>(index)).get(); }

    /** Stores the rate and passes it to the children; the group checks no rate itself. */
    bool setSampleRate(int rate, int& err) override;
    /** Stores the block size, passes it to the children and rebuilds the child buffers. */
    void setBlockSize(unsigned blockSize) override;
    /** The largest numSamples of the children. */
    juce::uint64 numSamples() const override;
    unsigned numChannels() const override;
    void setNumChannels() override;
    void resetPlayback(juce::uint64 position) override;
    void setDefaultXFades() override;
    bool isGroupTrack() const override { return true; }

    /**
        Mixes the audible children into out (the group's channels), a mono child on both sides
        at half level, then applies the group's volume curve and its pan curve. Returns the largest count a child
        produced; got receives the largest count a child reported.
    */
    int readSamples(juce::uint64 pos, float** out, long count, long& got, int& err) override;

    bool saveXml(juce::String& text, int& err) override;
    bool loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles) override;
    /** The "AudioGroupTrack" element: Name, Mute, Solo and the child tracks. */
    std::unique_ptr<juce::XmlElement> createXml(int& err) const override;
    /**
        Replaces the children and the volume and pan points with those of an "AudioGroupTrack"
        element; the children (plain tracks with the group's rate and asset folder, no default
        crossfade) then get their default fades.
    */
    bool loadXmlElement(const juce::XmlElement& element, int& err, std::vector<juce::String>& missingFiles) override;

    /** The channels of the children laid side by side. */
    virtual unsigned numChannelsIndividualTracks() const;
    /**
        Reads each audible child into its own arrays of out, the children's channels one after
        another (numChannelsIndividualTracks arrays); a silent child's arrays are zeros. The
        group's volume curve then applies to every channel, and its pan balances each stereo
        child (a mono child has no second channel to take it). Returns the largest count a child
        produced.
    */
    virtual int readSamplesIndividualTracks(juce::uint64 pos, float** out, long count, long& got, int& err);

    /** One buffer per child, group channel count × block size. */
    void allocateTrackBuffers();
    void destroyTrackBuffers() { m_childBuffers.clear(); }
    std::vector<juce::AudioBuffer<float>>& childBuffers() noexcept { return m_childBuffers; }

private:
    unsigned largestChildChannels() const;
    // Whether the child sounds: soloed, or unmuted while no sibling is soloed.
    bool isAudible(const CAudioTrack& child, bool soloInForce) const;
    bool isSoloInForce() const;
    void prepareChildBuffers(long n);

    std::vector<std::unique_ptr<CAudioTrack>> m_children;
    std::vector<juce::AudioBuffer<float>> m_childBuffers;
    std::vector<float*> m_childPointers;
};
