#pragma once
// The spinning busy picture of the login dialog, the store connection and the status bar:
// twelve frames shown in turn at 12 Hz while running.

#include <memory>

#include "JuceHeader.h"

class SBusyIcon : public juce::Component, private juce::Timer
{
public:
    static constexpr int kFrameCount = 12;
    static constexpr int kFramesPerSecond = 12;

    /** Stopped, at frame 0; the frames are pictures 131 to 142 of the image table. */
    SBusyIcon();
    ~SBusyIcon() override;

    void Start();
    void Stop();
    bool IsRunning() const noexcept { return m_bRunning; }
    int GetFrame() const noexcept { return m_iFrame; }

    /** One step of the animation: the next frame, after the last the first, and a repaint. */
    void Advance();

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override { Advance(); }

    int m_iFrame = 0;
    bool m_bRunning = false;
};
