#include "ui/components/SBusyIcon.h"

#include "ui/look/SImage.h"

namespace
{
constexpr int kFirstFrameImage = 131;
}

SBusyIcon::SBusyIcon()
{
    // A missing frame is told of now, as the icon is made; the frames are read as they are drawn.
    for (int i = 0; i < kFrameCount; ++i)
        SImage::GetImageFile(static_cast<UI_ImageEnum>(kFirstFrameImage + i), true);
}

SBusyIcon::~SBusyIcon()
{
    Stop();
}

void SBusyIcon::Start()
{
    m_bRunning = true;
    startTimerHz(kFramesPerSecond);
}

void SBusyIcon::Stop()
{
    m_bRunning = false;
    stopTimer();
}

void SBusyIcon::Advance()
{
    m_iFrame = (m_iFrame + 1) % kFrameCount;
    repaint();
}

void SBusyIcon::paint(juce::Graphics& g)
{
    // Each frame is read when it is first drawn: an icon that never runs reads only the first.
    if (const juce::Drawable* frame = SImage::GetKeptDrawable(static_cast<UI_ImageEnum>(kFirstFrameImage + m_iFrame)))
        frame->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
