// The transport half of the sound engine: play, locate, stop, time and the mixer's settings.

#include "media/bridge/SJuceSoundEngine.h"

#include <algorithm>

#include "engine/device/SBlacklistDriverBase.h"
#include "engine/mixer/CMixer.h"
#include "engine/render/CMixerRenderer.h"
#include "engine/session/CAudioSession.h"
#include "engine/video/CVideoPlayer.h"

SJuceSoundEngine::SJuceSoundEngine() : SSoundEngineBase(-1.0), m_pMixer(std::make_unique<CMixer>())
{
}

SJuceSoundEngine::~SJuceSoundEngine()
{
    // Leave the tree while this is still a sound engine, then stop the mixer before it goes.
    SetSuperController(nullptr, true);
    RemoveAllSubControllers();
    m_pMixer->setPlayState(CMixer::stopped, false, true);
    // The renderer was built on a reference to the mixer, so it goes while the mixer still exists.
    m_pRenderer.reset();
    // The engine is cleared before the soundtrack, the video and the session are closed. The
    // session objects are deleted last, after the mixer has closed its session.
    if (!m_Sessions.empty())
    {
        m_pMixer->clearEngine(true);
        m_pMixer->deleteVideoSoundtrack();
        m_pMixer->videoPlayer().close();
        m_pMixer->closeSession(true);
        DeleteSessions();
    }
    m_pMixer.reset();
}

CExportRenderer& SJuceSoundEngine::GetRenderer()
{
    // Built on first use and kept, so later calls give the same object.
    if (m_pRenderer == nullptr)
        m_pRenderer = std::make_unique<CMixerRenderer>(*m_pMixer);
    return *m_pRenderer;
}

double SJuceSoundEngine::SessionRate()
{
    CAudioSession* session = m_pMixer->session();
    // With no session open, 48000 stands in, so that conversions between seconds and samples still
    // have a rate to work with.
    return session != nullptr ? static_cast<double>(session->sampleRate()) : 48000.0;
}

long SJuceSoundEngine::NearestSample(const STime& time)
{
    return time.GetNearestSample(static_cast<long>(SessionRate()));
}

// Reading the time while playing also stores it in m_LocateTime: position 72000 at a rate of 48000
// gives 1.5 seconds. When stopped, the last stored value is the answer.
STime SJuceSoundEngine::GetTime()
{
    if (IsPlaying())
        m_LocateTime = static_cast<double>(m_pMixer->getPosition()) / SessionRate();
    return m_LocateTime;
}

bool SJuceSoundEngine::IsPlaying()
{
    return m_pMixer->playState() == CMixer::playing;
}

void SJuceSoundEngine::PlayEngine(SMediaController* except)
{
    // The start position must be set before the play state changes, because playback begins from
    // m_LocateTime and not from wherever the mixer last stood.
    m_pMixer->setStartPosition(NearestSample(m_LocateTime), true);
    m_pMixer->setPlayState(CMixer::playing, false, true);
    SSoundEngineBase::PlayEngine(except);
}

void SJuceSoundEngine::SetTimeEngine(const STime& time, SMediaController* except, bool force)
{
    // The time is kept as given, while the mixer gets the nearest sample. PlayEngine later
    // converts the same member again.
    m_LocateTime = time;
    m_pMixer->setStartPositionNoCue(NearestSample(time));
    SSoundEngineBase::SetTimeEngine(time, except, force);
}

void SJuceSoundEngine::StopEngine(SMediaController* except)
{
    // Read before the state changes, since IsPlaying is false afterwards. Stopping an engine that
    // is already stopped must leave a located time as it is.
    const bool playing = IsPlaying();
    m_pMixer->setPlayState(CMixer::stopped, false, true);
    // The time is where the music stopped, as the picture shows it, not where it was last read
    // while playing: a late tick would leave the playhead behind.
    if (playing)
        m_LocateTime = static_cast<double>(std::max<juce::int64>(m_pMixer->playStartPosition(), 0)) / SessionRate();
    SSoundEngineBase::StopEngine(except);
}

void SJuceSoundEngine::SetMasterLevel(float level)
{
    m_pMixer->setMasterVolume(level);
}

void SJuceSoundEngine::SetLoopPlayback(bool loop)
{
    SSoundEngineBase::SetLoopPlayback(loop);
    m_pMixer->setLoop(loop);
}

void SJuceSoundEngine::SetProjectLength(const STime& length)
{
    // A repeated length returns early and so leaves an end position that SetVideo has extended.
    if (length == m_ProjectLength)
        return;
    m_ProjectLength = length;
    m_pMixer->setEndPosition(NearestSample(length));
}

void SJuceSoundEngine::GetMeter(long channel, float* peak, float* hold)
{
    // Zeroed first, so a channel for which the mixer writes nothing reads as silence. Either
    // output pointer may be null.
    float meter[2] = {0.0f, 0.0f};
    m_pMixer->getMeters(channel, meter);
    if (peak != nullptr)
        *peak = meter[0];
    if (hold != nullptr)
        *hold = meter[1];
}

void SJuceSoundEngine::GetVideoSize(int& width, int& height)
{
    CVideoPlayer& player = m_pMixer->videoPlayer();
    // Without an open player and a view on screen, width and height are left untouched, so the
    // caller must give them starting values.
    if (!player.isOpen() || player.view() == nullptr || player.view()->component() == nullptr)
        return;
    width = player.view()->component()->getWidth();
    height = player.view()->component()->getHeight();
}

namespace
{
// One host serves all engine instances. It is returned by reference so that SetVideoComponent can
// assign it, and it is not owned here.
juce::Component*& VideoHost()
{
    static juce::Component* host = nullptr;
    return host;
}
} // namespace

// Only stores the pointer. The player learns of it at the next SetVideo, VideoNeedsOpening or
// PlaceVideoView.
void SJuceSoundEngine::SetVideoComponent(juce::Component* host)
{
    VideoHost() = host;
}

juce::Component* SJuceSoundEngine::GetVideoComponent()
{
    return VideoHost();
}

// Loads a video, or unloads the present one when the file is invalid. False therefore means
// "nothing opened", which after an unload is not a failure. The play state is read before
// StopEngine, so that playback can resume at the end.
bool SJuceSoundEngine::SetVideo(const SFileSpec& file)
{
    const bool wasPlaying = IsPlaying();
    StopEngine();
    m_pMixer->clearEngine(true);
    // SetVideoWindowVisible and ResetVideoWindow pass a copy of this member, so it is not assigned
    // from itself.
    m_VideoFile = file;
    m_bVideoFailed = false;
    CVideoPlayer& player = m_pMixer->videoPlayer();
    bool opened = false;
    if (!file.IsValid())
        player.close();
    else
    {
        player.setParentComponent(VideoHost());
        int error = 0;
        opened = player.setFile(juce::String::fromUTF8(file.GetNativePath().c_str()), error);
        // Remembered so that VideoNeedsOpening does not try the same file again on every call; the
        // next SetVideo clears it.
        m_bVideoFailed = !opened;
        if (opened)
            player.setPosition(static_cast<juce::uint64>(std::max<juce::int64>(m_pMixer->getPosition(), 0)));
    }
    // Started again also after an unload: the engine is never left cleared and stopped.
    m_pMixer->reinit(true);
    if (opened)
    {
        // After the restart, which measures the session anew: the end reaches the video's end,
        // and a project that runs on past the video keeps its own.
        const auto videoEnd = static_cast<juce::int64>(player.durationInSeconds() * SessionRate() + 0.5);
        // At a rate of 48000 a video of 10 seconds ends at sample 480000. A project of 8 seconds
        // gets that end, one of 12 seconds keeps 576000.
        m_pMixer->setEndPosition(std::max<juce::int64>(videoEnd, NearestSample(m_ProjectLength)));
    }
    if (wasPlaying)
        PlayEngine();
    return opened;
}

// Keeps m_VideoFile, so the same video can be opened again later. The engine is left stopped, and
// resuming is up to the caller.
void SJuceSoundEngine::CloseVideoPlayer(bool deleteSoundtrack)
{
    StopEngine();
    m_pMixer->clearEngine(true);
    if (deleteSoundtrack)
        m_pMixer->deleteVideoSoundtrack();
    m_pMixer->videoPlayer().close();
    m_pMixer->reinit(true);
}

bool SJuceSoundEngine::VideoNeedsOpening()
{
    if (!m_VideoFile.IsValid() || m_bVideoFailed)
        return false;
    CVideoPlayer& player = m_pMixer->videoPlayer();
    // The host may have changed, or come onto the screen since the player opened without it.
    player.setParentComponent(VideoHost());
    // An open player still needs opening when its view does not suit the present host.
    return !player.isOpen() || !player.viewSuitsParent();
}

void SJuceSoundEngine::PlaceVideoView()
{
    CVideoPlayer& player = m_pMixer->videoPlayer();
    player.setParentComponent(VideoHost());
    player.updateDisplayRect();
}

void SJuceSoundEngine::SetVideoWindowVisible(bool show)
{
    // Stopped up front, so that SetVideo finds the engine idle and does not restart it halfway.
    // Playback resumes once, at the end.
    const bool wasPlaying = IsPlaying();
    if (wasPlaying)
        StopEngine();
    if (show)
    {
        if (m_VideoFile.IsValid() && VideoHost() == nullptr)
            CloseVideoPlayer(true);
        else if (VideoNeedsOpening())
            SetVideo(SFileSpec(m_VideoFile));
        PlaceVideoView();
    }
    else
        CloseVideoPlayer(false);
    // Closing and opening both go through reinit, so an engine that was idle has its start
    // position set again from the mixer's position.
    if (wasPlaying)
        PlayEngine();
    else
        m_pMixer->setStartPosition(m_pMixer->getPosition(), true);
}

void SJuceSoundEngine::ResetVideoWindow()
{
    // With no host there is nowhere to show the picture: the player is stopped and closed together
    // with its soundtrack.
    if (VideoHost() == nullptr)
    {
        m_pMixer->videoPlayer().setState(CVideoPlayer::stopped, true);
        CloseVideoPlayer(true);
    }
    else if (VideoNeedsOpening())
        SetVideo(SFileSpec(m_VideoFile));
    PlaceVideoView();
}

void SJuceSoundEngine::SetVideoVolume(float volume)
{
    m_fVideoVolume = volume;
    m_pMixer->setVideoSoundtrackVolume(volume);
}
