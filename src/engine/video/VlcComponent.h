#pragma once
// The video view that draws: the reference video's pictures in a toolkit component.

#include <atomic>

#include "JuceHeader.h"
#include "engine/video/CHeadlessVideoView.h"
#include "engine/video/CVideoDecoder.h"
#include "engine/video/CVideoView.h"

/**
    The reference video shown in a component. Its clock is a CHeadlessVideoView (the
    container's duration, a play position that runs at the play speed from the last position
    set), so it keeps time exactly as the view without a picture does and the two are
    interchangeable for the player. The pictures come from a CVideoDecoder, which demuxes and
    decodes the picture stream on its own thread and converts each picture to an image with
    libswscale; the video's sound is never decoded (the mixer plays the soundtrack).

    A timer at 50 Hz, running while the component is visible, asks the decoder for the picture
    at the clock's time without waiting and repaints when it changed; paint draws it centred
    over black, keeping its proportions. Loading shows the first picture at once.

    The component's operations run on the message thread; the clock's (position, speed, play
    state) may be called from any thread, as the sync check does.
*/
class VlcComponent : public juce::Component, public CVideoView, private juce::Timer
{
public:
    /** The repaint timer's rate. */
    static constexpr int kTimerHz = 50;

    /** Created 1 x 1 pixels; the player gives it its place. */
    VlcComponent();
    ~VlcComponent() override;

    // CVideoView
    bool load(const juce::File& file) override;
    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void setPlayPosition(double seconds) override;
    double getPlayPosition() const override;
    void setRate(float rate) override;
    void setOffset(double seconds) override;
    void setVolume(float volume) override;
    float getVolume() const override;
    void closeVideo() override;
    bool isVideoOpen() const override;
    double getDuration() const override;
    juce::Component* component() override { return this; }

    /** The play speed now (1.0 until one was set). */
    float rate() const { return m_clock.rate(); }
    /** The picture shown now; invalid while none is. */
    const juce::Image& currentFrame() const { return m_frame; }
    /** Takes the picture for the clock's time now when it is decoded; true when it changed. */
    bool updateFrame();

    // juce::Component
    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;
    /** The time of the picture to show: the clock's position with the offset. */
    double frameTime() const;

    CHeadlessVideoView m_clock;
    CVideoDecoder m_decoder;
    juce::Image m_frame;
    std::atomic<double> m_offset{0.0};
};
