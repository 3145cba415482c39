/*
 * Pairs a clock, to which the transport calls are forwarded, with a decoder that supplies the
 * picture for the clock's time plus the offset. Loading opens both or neither. After that, each
 * timer tick moves a newly decoded picture into m_frame, and paint draws only that image, so
 * painting does not touch the decoder.
 */
#include "engine/video/VlcComponent.h"

VlcComponent::VlcComponent() : juce::Component("VlcComponent")
{
    setSize(1, 1);
    setOpaque(true);
}

VlcComponent::~VlcComponent()
{
    stopTimer();
    m_decoder.close();
}

bool VlcComponent::load(const juce::File& file)
{
    closeVideo();
    if (!m_clock.load(file))
        return false;
    int error = 0;
    if (!m_decoder.open(file.getFullPathName(), error))
    {
        // isVideoOpen asks only the clock, so a clock left loaded would report a video that has no
        // pictures.
        m_clock.closeVideo();
        return false;
    }
    // The first picture is there as soon as the video is.
    m_frame = m_decoder.frameAt(frameTime());
    repaint();
    return true;
}

void VlcComponent::play()
{
    m_clock.play();
}

void VlcComponent::stop()
{
    m_clock.stop();
}

bool VlcComponent::isPlaying() const
{
    return m_clock.isPlaying();
}

void VlcComponent::setPlayPosition(double seconds)
{
    m_clock.setPlayPosition(seconds);
}

double VlcComponent::getPlayPosition() const
{
    return m_clock.getPlayPosition();
}

void VlcComponent::setRate(float rate)
{
    m_clock.setRate(rate);
}

void VlcComponent::setOffset(double seconds)
{
    m_offset = seconds;
    m_clock.setOffset(seconds);
}

void VlcComponent::setVolume(float volume)
{
    m_clock.setVolume(volume);
}

float VlcComponent::getVolume() const
{
    return m_clock.getVolume();
}

void VlcComponent::closeVideo()
{
    m_clock.closeVideo();
    m_decoder.close();
    m_frame = juce::Image();
    repaint();
}

bool VlcComponent::isVideoOpen() const
{
    return m_clock.isVideoOpen();
}

double VlcComponent::getDuration() const
{
    return m_clock.getDuration();
}

double VlcComponent::frameTime() const
{
    // With the clock at 10.0 s and an offset of -0.5 s, the picture for 9.5 s is shown.
    return m_clock.getPlayPosition() + m_offset.load();
}

bool VlcComponent::updateFrame()
{
    if (!m_decoder.isOpen())
        return false;
    juce::Image frame;
    // Image equality compares the identity of the shared pixel data, not the pixels, so the check
    // is cheap and an unchanged picture causes no repaint.
    if (!m_decoder.tryFrameAt(frameTime(), frame) || frame == m_frame)
        return false;
    m_frame = frame;
    repaint();
    return true;
}

void VlcComponent::timerCallback()
{
    updateFrame();
}

void VlcComponent::visibilityChanged()
{
    if (isVisible())
        startTimerHz(kTimerHz);
    else
        stopTimer();
}

void VlcComponent::paint(juce::Graphics& g)
{
    // The component is opaque, so paint must cover its whole area even when there is no picture.
    g.fillAll(juce::Colours::black);
    if (!m_frame.isValid())
        return;
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    g.drawImageWithin(m_frame, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
}
