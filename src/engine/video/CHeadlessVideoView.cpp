#include "engine/video/CHeadlessVideoView.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>

double CHeadlessVideoView::durationOf(const juce::File& file)
{
    if (!file.existsAsFile())
        return 0.0;
    // Plain files only: the "file" protocol, nothing a name could turn into a network access.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    const juce::String url = "file:" + file.getFullPathName();
    const int opened = avformat_open_input(&context, url.toRawUTF8(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return 0.0;
    double seconds = 0.0;
    if (avformat_find_stream_info(context, nullptr) >= 0 &&
        av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0 && context->duration > 0)
        seconds = static_cast<double>(context->duration) / 1000000.0;
    avformat_close_input(&context);
    return seconds;
}

CHeadlessVideoView::Clock CHeadlessVideoView::now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool CHeadlessVideoView::load(const juce::File& file)
{
    const juce::ScopedLock lock(m_lock);
    m_volume = 0.0f;
    m_duration = durationOf(file);
    m_open = m_duration > 0.0;
    m_playing = false;
    m_base = m_offset;
    return m_open;
}

double CHeadlessVideoView::positionNow() const
{
    if (!m_playing)
        return m_base;
    const double speed = m_lastRate > 0.0f ? m_lastRate : 1.0;
    const double position = m_base + (now() - m_startedAt) / 1000.0 * speed;
    return std::min(position, m_duration);
}

void CHeadlessVideoView::rebase()
{
    m_base = positionNow();
    m_startedAt = now();
}

void CHeadlessVideoView::play()
{
    const juce::ScopedLock lock(m_lock);
    if (!m_open || m_playing)
        return;
    m_startedAt = now();
    m_playing = true;
}

void CHeadlessVideoView::stop()
{
    const juce::ScopedLock lock(m_lock);
    if (!m_open)
        return;
    rebase();
    m_playing = false;
}

bool CHeadlessVideoView::isPlaying() const
{
    const juce::ScopedLock lock(m_lock);
    return m_playing && positionNow() < m_duration;
}

void CHeadlessVideoView::setPlayPosition(double seconds)
{
    const juce::ScopedLock lock(m_lock);
    m_base = std::clamp(seconds + m_offset, 0.0, m_duration);
    m_startedAt = now();
}

double CHeadlessVideoView::getPlayPosition() const
{
    const juce::ScopedLock lock(m_lock);
    return m_open ? positionNow() - m_offset : -1.0;
}

void CHeadlessVideoView::setRate(float rate)
{
    const juce::ScopedLock lock(m_lock);
    if (!m_open || rate == m_lastRate)
        return;
    rebase();
    m_lastRate = rate;
}

float CHeadlessVideoView::rate() const
{
    const juce::ScopedLock lock(m_lock);
    return m_lastRate > 0.0f ? m_lastRate : 1.0f;
}

void CHeadlessVideoView::setOffset(double seconds)
{
    const juce::ScopedLock lock(m_lock);
    m_offset = seconds;
}

void CHeadlessVideoView::setVolume(float /*volume*/)
{
    const juce::ScopedLock lock(m_lock);
    if (m_open)
        m_volume = 0.0f;
}

float CHeadlessVideoView::getVolume() const
{
    const juce::ScopedLock lock(m_lock);
    return m_open ? m_volume : -1.0f;
}

void CHeadlessVideoView::closeVideo()
{
    const juce::ScopedLock lock(m_lock);
    if (!m_open)
        return;
    m_open = false;
    m_playing = false;
    m_lastRate = 0.0f;
}

bool CHeadlessVideoView::isVideoOpen() const
{
    const juce::ScopedLock lock(m_lock);
    return m_open;
}

double CHeadlessVideoView::getDuration() const
{
    const juce::ScopedLock lock(m_lock);
    return m_duration;
}
