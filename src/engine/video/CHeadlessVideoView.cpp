/*
 * Keeps a play position by arithmetic on the high-resolution counter. load takes the duration from
 * CMediaInput, play stamps the start, and positionNow works the position out from m_base, the
 * elapsed time and the speed whenever it is asked. m_base includes the offset, while the positions
 * callers set and read do not. The non-static public methods take m_lock; positionNow and rebase
 * rely on their caller holding it.
 */
#include "engine/video/CHeadlessVideoView.h"

#include <algorithm>

#include "engine/video/CMediaInput.h"

double CHeadlessVideoView::durationOf(const juce::File& file)
{
    // The program's one way of opening media: local files only.
    CMediaInput input;
    int error = 0;
    if (!input.open(file.getFullPathName(), error) || input.bestStream(AVMEDIA_TYPE_VIDEO) < 0)
        return 0.0;
    return input.durationInSeconds();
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
    // An unknown duration comes back as 0 too, so such a file counts as not open: the clock would
    // have no end to stop at.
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
    // The counter is in milliseconds: from base 10, 4000 ms at speed 1.5 give 10 + 4 * 1.5 = 16,
    // held at 15 if the video lasts 15 seconds.
    const double position = m_base + (now() - m_startedAt) / 1000.0 * speed;
    return std::min(position, m_duration);
}

void CHeadlessVideoView::rebase()
{
    // Must come before m_startedAt moves, because positionNow measures from it.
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
    // Needs m_playing still true: once it is false, positionNow returns the old m_base and the
    // time just played is lost.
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
    // With offset 2 and duration 60, a request for 5 gives 7, and one for 70 stops at 60.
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
    // Banks the time so far at the old speed; otherwise the new one would apply back to
    // m_startedAt.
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
