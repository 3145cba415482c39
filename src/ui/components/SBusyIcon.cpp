#include "ui/components/SBusyIcon.h"

#include "ui/look/SImage.h"

namespace
{
constexpr int kFirstFrameImage = 131;
}

SBusyIcon::SBusyIcon()
{
    for (int i = 0; i < kFrameCount; ++i)
        m_Frames[static_cast<size_t>(i)] = SImage::GetDrawable(static_cast<UI_ImageEnum>(kFirstFrameImage + i));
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
    if (const auto& frame = m_Frames[static_cast<size_t>(m_iFrame)])
        frame->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
