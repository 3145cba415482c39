/*
 * Plays a video alongside the mixer's session by driving one view at a time, chosen to suit the
 * parent component. setParentComponent must come before setFile, which makes the view and loads
 * the file; setState then starts or stops both the view and the sync check's thread. The view is
 * used under m_lock, while the duration and the offset can be read without it. Session positions
 * are samples at the mixer's rate, and adding the offset to their time gives the time within the
 * video.
 */
#include "engine/video/CVideoPlayer.h"

#include <algorithm>

#include "engine/mixer/CMixer.h"
#include "engine/video/CHeadlessVideoView.h"
#include "engine/video/CVideoSyncCheck.h"
#include "engine/video/VlcComponent.h"

namespace
{
CVideoPlayer::ViewFactory& Factory()
{
    static CVideoPlayer::ViewFactory factory;
    return factory;
}

// A parent on the screen gets a view that draws; anywhere else (no window, a headless run)
// the video is timed by a clock alone.
std::unique_ptr<CVideoView> MakeView(const juce::Component& parent)
{
    if (Factory())
        return Factory()();
    if (parent.getPeer() != nullptr)
        return std::make_unique<VlcComponent>();
    return std::make_unique<CHeadlessVideoView>();
}
} // namespace

void CVideoPlayer::setViewFactory(ViewFactory factory)
{
    Factory() = std::move(factory);
}

CVideoPlayer::CVideoPlayer(CMixer& mixer) : m_mixer(mixer), m_syncCheck(std::make_unique<CVideoSyncCheck>(mixer, *this))
{
}

CVideoPlayer::~CVideoPlayer()
{
    // The check was given this player, so it goes first, and outside the lock, which a call it
    // makes here may be waiting for.
    m_syncCheck.reset();
    const juce::ScopedLock lock(m_lock);
    closeView(0);
}

void CVideoPlayer::updateDuration()
{
    m_durationSeconds = m_view != nullptr ? m_view->getDuration() : 0.0;
}

// The callers hold m_lock. Each wait is 50 ms, so 20 gives the view up to one second to close and
// 0 does not wait at all.
void CVideoPlayer::closeView(int maximumWaits)
{
    if (m_view == nullptr)
        return;
    m_view->closeVideo();
    for (int i = 0; i < maximumWaits && m_view->isVideoOpen(); ++i)
        juce::Thread::sleep(50);
    if (juce::Component* component = m_view->component())
    {
        // A component leaves its parent and goes away under the message thread's lock.
        const juce::MessageManagerLock messageLock;
        if (juce::Component* parent = component->getParentComponent())
            parent->removeChildComponent(component);
        m_view.reset();
    }
    m_view.reset();
    updateDuration();
}

// Only records the parent and its size; a view already made moves over in updateDisplayRect.
void CVideoPlayer::setParentComponent(juce::Component* parent)
{
    m_parent = parent;
    m_displayRect = parent != nullptr ? parent->getLocalBounds() : juce::Rectangle<int>();
}

void CVideoPlayer::updateDisplayRect()
{
    const juce::ScopedLock lock(m_lock);
    if (m_parent == nullptr)
        return;
    m_displayRect = m_parent->getLocalBounds();
    if (m_view != nullptr && m_view->component() != nullptr)
    {
        juce::Component* component = m_view->component();
        if (component->getParentComponent() != m_parent)
            m_parent->addChildComponent(component);
        component->setBounds(m_displayRect);
        component->setAlwaysOnTop(true);
    }
}

// False only for a view without a component whose parent is now on the screen: setFile then
// replaces it even for the same file. While a factory is set, the view is always kept.
bool CVideoPlayer::viewSuitsParent() const
{
    const juce::ScopedLock lock(m_lock);
    if (m_view == nullptr || m_parent == nullptr || Factory())
        return true;
    return m_parent->getPeer() == nullptr || m_view->component() != nullptr;
}

bool CVideoPlayer::setFile(const juce::String& path, int& error)
{
    const juce::ScopedLock lock(m_lock);
    if (m_parent == nullptr)
    {
        error = noParentComponent;
        return false;
    }
    const juce::File file(path);
    if (m_view != nullptr && m_currentFile != juce::File() && file == m_currentFile && viewSuitsParent())
        return true;
    closeView(20);
    // Forgotten before the checks below, so that after a failed load the next call does not take
    // the file for open.
    m_currentFile = juce::File();
    if (!file.existsAsFile())
    {
        error = fileMissing;
        return false;
    }
    m_view = MakeView(*m_parent);
    m_view->setOffset(m_offset.load());
    showWindowComponent();
    if (!m_view->load(file))
    {
        error = loadFailed;
        closeView(0);
        return false;
    }
    m_currentFile = file;
    updateDuration();
    return true;
}

void CVideoPlayer::close()
{
    // Runs before the lock is taken, as it may wait for the check's thread, which can need the
    // lock to finish.
    setState(stopped, true);
    const juce::ScopedLock lock(m_lock);
    closeView(20);
    m_currentFile = juce::File();
}

void CVideoPlayer::setPosition(juce::uint64 samples)
{
    const juce::ScopedLock lock(m_lock);
    if (m_view == nullptr)
        return;
    const double seconds = static_cast<double>(samples) / m_mixer.sessionSampleRate();
    // At 48000 Hz, 96000 samples are 2 s; with an offset of 1.5 s that is 3.5 s into the video, so
    // a video of 3 s ignores the call. The view is given the time without the offset, which it
    // gets through setOffset.
    if (seconds + m_offset.load() < m_view->getDuration())
        m_view->setPlayPosition(seconds);
}

juce::uint64 CVideoPlayer::getPosition() const
{
    const juce::ScopedLock lock(m_lock);
    if (m_view == nullptr)
        return 0;
    const double seconds = m_view->getPlayPosition();
    return seconds > 0.0 ? static_cast<juce::uint64>(seconds * m_mixer.sessionSampleRate()) : 0;
}

void CVideoPlayer::stopSyncCheck(bool wait)
{
    m_syncCheck->signalThreadShouldExit();
    m_syncCheck->notify();
    // The check's own thread cannot wait for itself to end; other callers wait at most 10 times 50
    // ms.
    if (juce::Thread::getCurrentThread() == m_syncCheck.get())
        return;
    for (int i = 0; wait && i < 10 && m_syncCheck->isThreadRunning(); ++i)
        juce::Thread::sleep(50);
}

void CVideoPlayer::setState(ePlayState state, bool wait)
{
    switch (state)
    {
    case stopped:
        stopSyncCheck(wait);
        {
            const juce::ScopedLock lock(m_lock);
            if (m_view == nullptr)
                return;
            m_view->stop();
            for (int i = 0; wait && i < 10 && m_view->isPlaying(); ++i)
                juce::Thread::sleep(50);
        }
        break;
    case paused:
        stopSyncCheck(wait);
        {
            const juce::ScopedLock lock(m_lock);
            if (m_view != nullptr)
                m_view->stop();
        }
        break;
    case playing:
    {
        {
            const juce::ScopedLock lock(m_lock);
            // An unknown duration makes the end 0, so playback does not start from position 0 or
            // later.
            if (m_view == nullptr || m_mixer.getPosition() >= static_cast<juce::int64>(endInSamples()))
                return;
            m_view->play();
        }
        // A check still ending from the last pause finishes before the new one starts.
        if (juce::Thread::getCurrentThread() != m_syncCheck.get())
        {
            m_syncCheck->stopThread(1000);
            m_syncCheck->startThread();
        }
        break;
    }
    }
}

CVideoPlayer::ePlayState CVideoPlayer::getState() const
{
    const juce::ScopedLock lock(m_lock);
    if (m_view == nullptr)
        return stopped;
    // A view that is not playing counts as paused, even after setState(stopped); stopped here
    // means that there is no view.
    return m_view->isPlaying() ? playing : paused;
}

double CVideoPlayer::durationInSeconds() const
{
    return m_durationSeconds.load();
}

juce::uint64 CVideoPlayer::durationInSamples() const
{
    return static_cast<juce::uint64>(m_durationSeconds.load() * m_mixer.sessionSampleRate());
}

// Resizes the component but not m_displayRect, so the next updateDisplayRect returns it to the
// parent's bounds.
void CVideoPlayer::movieSize(int& width, int& height)
{
    const juce::ScopedLock lock(m_lock);
    if (m_view != nullptr && m_view->component() != nullptr)
        m_view->component()->setSize(width, height);
}

bool CVideoPlayer::isOpen() const
{
    const juce::ScopedLock lock(m_lock);
    return m_view != nullptr && m_view->isVideoOpen();
}

void CVideoPlayer::setSpeed(float speed)
{
    const juce::ScopedLock lock(m_lock);
    if (m_view != nullptr)
        m_view->setRate(speed);
}

// A positive offset shortens the span in the session: 10 s of video with an offset of 2.5 s end at
// 7.5 s, or 360000 samples at 48000 Hz. An offset past the duration gives 0.
juce::uint64 CVideoPlayer::endInSamples() const
{
    const double duration = m_durationSeconds.load();
    if (duration <= 0.0)
        return 0;
    return static_cast<juce::uint64>(std::max(0.0, duration - m_offset.load()) * m_mixer.sessionSampleRate());
}

void CVideoPlayer::setOffset(double seconds)
{
    // Kept even without a view; setFile passes it to the next one.
    m_offset = seconds;
    const juce::ScopedLock lock(m_lock);
    if (m_view != nullptr)
        m_view->setOffset(seconds);
}

double CVideoPlayer::videoSeconds() const
{
    const juce::ScopedLock lock(m_lock);
    if (m_view == nullptr || !m_view->isVideoOpen())
        return -1.0;
    return m_view->getPlayPosition() + m_offset.load();
}

void CVideoPlayer::setVolume(float volume)
{
    const juce::ScopedLock lock(m_lock);
    if (m_view != nullptr)
        m_view->setVolume(volume);
}

float CVideoPlayer::getVolume() const
{
    const juce::ScopedLock lock(m_lock);
    return m_view != nullptr ? m_view->getVolume() : 1.0f;
}

void CVideoPlayer::setVisible(bool visible)
{
    const juce::ScopedLock lock(m_lock);
    if (m_view != nullptr && m_view->component() != nullptr)
        m_view->component()->setVisible(visible);
}

// Uses the bounds last recorded in m_displayRect rather than measuring the parent again; a view
// without a component has nothing to show.
void CVideoPlayer::showWindowComponent()
{
    if (m_parent == nullptr || m_view == nullptr || m_view->component() == nullptr)
        return;
    const juce::MessageManagerLock messageLock;
    juce::Component* component = m_view->component();
    component->setOpaque(true);
    m_parent->addAndMakeVisible(component);
    component->setBounds(m_displayRect);
    component->setAlwaysOnTop(true);
}
