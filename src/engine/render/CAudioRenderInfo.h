#pragma once
// One offline render request: what to render, into which file, in which format, over which frames.

#include <cstdint>

#include "JuceHeader.h"

/**
    The request of an offline render (CMixer::renderAudio). Positions are session frames; the
    stop is exclusive. The setters refuse values outside their range and leave the field as
    it was; the request is copied by value into the render thread.
*/
class CAudioRenderInfo
{
public:
    /** What is rendered. */
    enum _eRenderType : int
    {
        kRenderMix = 0,    ///< the stereo mix
        kRenderLayers = 1, ///< each track, group tracks split into their children
        kRenderTracks = 2, ///< each track of the session
        kRenderNothing = 3,
        kRenderMixIntoVideo = 4
    };
    enum _eRenderFileType : int
    {
        kWav = 0,
        kAiff = 1
    };

    /** False (unchanged) above 4. */
    bool setRenderType(int type);
    /** False (unchanged) above 1. */
    bool setRenderFileType(int type);
    /** 16, 24 or 32 bits; the float flag is kept only with 32. False (unchanged) otherwise. */
    bool setBitDepth(int depth, bool isFloat);
    /** False (unchanged) for 0. */
    bool setStopPosition(std::uint64_t stop);
    void setStartPosition(std::uint64_t start) { m_start = start; }
    void setDestination(const juce::String& path) { m_destination = path; }
    void setSampleRate(int rate) { m_sampleRate = rate; }
    void setVideoFile(const juce::String& path) { m_videoFile = path; }
    void setMixAudioFromVideoFile(bool on) { m_mixVideoAudio = on; }
    void setAudioFromVideoVolume(float volume) { m_videoVolume = volume; }

    const juce::String& destination() const { return m_destination; }
    const juce::String& videoFile() const { return m_videoFile; }
    int renderType() const { return m_renderType; }
    int renderFileType() const { return m_fileType; }
    std::uint64_t startPosition() const { return m_start; }
    std::uint64_t stopPosition() const { return m_stop; }
    int bitDepth() const { return m_bitDepth; }
    bool isFloat() const { return m_isFloat; }
    int sampleRate() const { return m_sampleRate; }
    bool mixAudioFromVideoFile() const { return m_mixVideoAudio; }
    float audioFromVideoVolume() const { return m_videoVolume; }

private:
    juce::String m_destination;
    juce::String m_videoFile;
    int m_renderType = kRenderMix;
    int m_fileType = kWav;
    std::uint64_t m_start = 0;
    std::uint64_t m_stop = 0;
    int m_bitDepth = 16;
    bool m_isFloat = false;
    int m_sampleRate = 48000;
    bool m_mixVideoAudio = false;
    float m_videoVolume = 1.0f;
};
