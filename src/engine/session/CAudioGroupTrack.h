#pragma once

#include <memory>
#include <vector>

#include "engine/session/CAudioTrack.h"

/**
    A track of tracks: plays its child tracks (the layers of a multi-layer cue) as one track.
    Its channel count is the largest of its children's, 2 when that is 0.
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

    /** The channels of the children laid side by side. */
    virtual unsigned numChannelsIndividualTracks() const;

    /** One buffer per child, group channel count × block size. */
    void allocateTrackBuffers();
    void destroyTrackBuffers() { m_childBuffers.clear(); }
    std::vector<juce::AudioBuffer<float>>& childBuffers() noexcept { return m_childBuffers; }

private:
    unsigned largestChildChannels() const;

    std::vector<std::unique_ptr<CAudioTrack>> m_children;
    std::vector<juce::AudioBuffer<float>> m_childBuffers;
};
