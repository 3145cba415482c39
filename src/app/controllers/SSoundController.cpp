/*
 * Runs a project's sound engine from two sides: transport and video requests go straight to it,
 * while messages that carry a controller are mostly matched against m_pController first, so
 * another document's edits leave this engine alone. The methods share m_pEngine, tested for null
 * before use, m_SavedTime, which carries the playhead across an undo, and m_bUndo, which mutes
 * OnDocumentChanged and OnTrackChanged. OnDocumentOpened lays offset, time, length and level onto
 * the engine again, and OnUndoRedoStatus calls it to catch up with the edits that were muted.
 */
#include "app/controllers/SSoundController.h"

#include <algorithm>
#include <cmath>

#include "app/controllers/SProjectController.h"
#include "engine/mixer/CMixer.h"
#include "engine/video/CVideoPlayer.h"
#include "engine/video/CVideoView.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/types/SBitFlags.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "media/transport/SMediaMgr.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
constexpr std::uint32_t kTrackDetached = STrackChange::kDetached;
constexpr std::uint32_t kTrackAttached = STrackChange::kStructure;
constexpr std::uint32_t kTrackProperties = STrackChange::kEnabled;
constexpr std::uint32_t kElementsLeftOrAdded = STrackChange::kElementLeft | STrackChange::kElementAdded;
constexpr std::uint32_t kElementsTimingOrContent = STrackChange::kElementTiming | STrackChange::kElementSettings;
constexpr std::uint32_t kPointsChanged = STrackChange::kPointEdits;
// In seconds, under half a sample at 44.1 kHz (1e-5 * 44100 = 0.441), so it absorbs rounding in
// time comparisons without hiding a real move.
constexpr double kTolerance = 1e-5;
// Within this many samples at 44.1 kHz of the end, play starts again from the left edge.
constexpr double kEndMargin = 50.0 / 44100.0;

juce::Component* VideoParent()
{
    return SJuceSoundEngine::GetVideoComponent();
}
} // namespace

SSoundController::SSoundController(SProjectController* controller, SProjectData* project)
    : m_pController(controller), m_pProject(project), m_PlayRange(STime(0.0), STime(kInfinityEnd))
{
    SSeqTrack* root = project != nullptr ? project->GetRootTrack() : nullptr;
    if (root == nullptr)
        return;
    m_pEngine = std::make_unique<SJuceSoundEngine>(root);
    SMediaMgr::Get().AddSubController(m_pEngine.get());
    m_pEngine->SetLeftEdgeOffset(project->GetLeftEdgeOffset());
    m_pEngine->SetTime(m_SavedTime, true);
    m_pEngine->SetProjectLength(project->GetProjectLength());
    m_pEngine->SetMasterLevel(project->GetSoundTrackVolume());
    if (VideoParent() != nullptr)
        m_pEngine->GetMixer().videoPlayer().setParentComponent(VideoParent());
    // Has to follow SetTime, because it reads the engine's time to place the picture.
    SetVideoOffset(project->GetLeftEdgeOffset());
}

SSoundController::~SSoundController()
{
    DisposeSoundEngine();
}

void SSoundController::DisposeSoundEngine(bool)
{
    // Makes a second call harmless: after OnDocumentClosed has deleted the engine, the destructor
    // comes here again and finds null.
    if (m_pEngine == nullptr)
        return;
    m_pEngine->StopEngine();
    m_pEngine->OnDocumentClosed();
    m_pEngine.reset();
}

bool SSoundController::IsSomethingSoloing() const
{
    return m_pProject != nullptr && m_pProject->IsAnyTrackSolo();
}

bool SSoundController::IsPlaying() const
{
    return m_pEngine != nullptr && m_pEngine->IsPlaying();
}

bool SSoundController::Play(bool toPlayStop)
{
    if (m_pEngine == nullptr)
        return false;
    // The stop point is set or cleared on each start; otherwise a stop left by an earlier play of
    // the range would end this one too.
    if (toPlayStop)
        m_pEngine->SetPlayStop(m_PlayRange.GetEnd());
    else
        m_pEngine->ClearPlayStop();
    // An engine exists only if the constructor was given a project, so m_pProject needs no null
    // test after the one above.
    const double end = m_pProject->GetPlayableProjectLength().GetSeconds();
    const double now = GetTime().GetSeconds();
    // The margin is about 0.00113 s. With the end at 10 s, a playhead at 9.9995 restarts (0.0005
    // is inside the margin), one at 9.99 plays on from there, and one at 12 restarts through the
    // second test.
    if (std::fabs(end - now) < kEndMargin || now - end > kTolerance)
        SetTime(m_pProject->GetLeftEdgeOffset(), true);
    return m_pEngine->Play();
}

bool SSoundController::Stop() const
{
    return m_pEngine != nullptr && m_pEngine->Stop();
}

STime SSoundController::GetLength() const
{
    return m_pEngine != nullptr ? m_pEngine->GetLength() : STime(0.0);
}

STime SSoundController::GetTime() const
{
    return m_pEngine != nullptr ? m_pEngine->GetTime() : STime(0.0);
}

bool SSoundController::SetTime(const STime& time, bool final)
{
    if (m_pEngine == nullptr)
    {
        if (!m_bResume)
            m_SavedTime = time;
        return false;
    }
    return m_pEngine->SetTime(time, final);
}

void SSoundController::SetLoopPlayback(bool loop, bool force)
{
    if (loop == m_bLoop && !force)
        return;
    m_bLoop = loop;
    if (m_pEngine != nullptr)
        m_pEngine->SetLoopPlayback(loop);
}

void SSoundController::SetProjectOffset(const STime& offset)
{
    if (m_pEngine != nullptr)
        m_pEngine->SetLeftEdgeOffset(offset);
}

bool SSoundController::SetVideoFile(const SFileSpec& file)
{
    // Stored before the engine is asked, so GetVideoFile returns this file even when the engine
    // answers false.
    m_VideoFile = file;
    if (m_pEngine == nullptr)
        return true;
    return m_pEngine->SetVideo(file);
}

void SSoundController::SetVideoWindowVisible(bool visible)
{
    if (m_pEngine != nullptr)
        m_pEngine->SetVideoWindowVisible(visible);
}

void SSoundController::SetVideoVisorVisible(bool visible)
{
    if (juce::Component* visor = GetVlcComp())
        visor->setVisible(visible);
}

void SSoundController::setVideoVisorAlwaysOnTop(bool onTop)
{
    if (juce::Component* visor = GetVlcComp())
        visor->setAlwaysOnTop(onTop);
}

void SSoundController::SetVideoVolume(float volume)
{
    if (m_pEngine != nullptr)
        m_pEngine->SetVideoVolume(volume);
}

void SSoundController::ResetVideoWindow()
{
    if (m_pEngine != nullptr)
        m_pEngine->ResetVideoWindow();
}

// Looked up on each call instead of being kept, so the visor methods act on the view the player
// has at that moment.
juce::Component* SSoundController::GetVlcComp() const
{
    if (m_pEngine == nullptr)
        return nullptr;
    CVideoView* view = m_pEngine->GetMixer().videoPlayer().view();
    return view != nullptr ? view->component() : nullptr;
}

STime SSoundController::GetVideoLength() const
{
    if (m_pEngine == nullptr)
        return STime(0.0);
    return STime(m_pEngine->GetMixer().videoPlayer().durationInSeconds());
}

void SSoundController::SetVideoOffset(const STime& start)
{
    m_VideoOffset = start;
    // The player's offset runs the other way: the video's own time ahead of the project's.
    if (m_pEngine == nullptr)
        return;
    CMixer& mixer = m_pEngine->GetMixer();
    // With start at 5 s the player gets -5, so project time 8 s shows the video's second 3.
    mixer.videoPlayer().setOffset(-start.GetSeconds());
    // The picture at the playhead is the moved video's.
    const double seconds = std::max(0.0, m_pEngine->GetTime().GetSeconds());
    // The position is project time in samples, 8 s at 48000 Hz giving 384000. The clamp to 0 above
    // matters because converting a negative double to an unsigned integer is undefined.
    mixer.videoPlayer().setPosition(static_cast<juce::uint64>(seconds * mixer.sessionSampleRate()));
}

void SSoundController::SetVideoComponent(juce::Component* parent)
{
    SJuceSoundEngine::SetVideoComponent(parent);
}

bool SSoundController::OnDocumentOpened(SProjectController* controller)
{
    if (controller != m_pController || m_pEngine == nullptr)
        return true;
    m_pEngine->Stop();
    const STime& offset = m_pProject->GetLeftEdgeOffset();
    m_pEngine->SetLeftEdgeOffset(offset);
    m_pEngine->SetSenderId(controller);
    // Lifts a remembered time that lies before the left edge: with the edge at 10 s, a saved 0
    // becomes 10, while a saved 12 stays.
    if (offset.GetSeconds() - m_SavedTime.GetSeconds() > kTolerance)
        m_SavedTime = offset;
    m_pEngine->SetTime(m_SavedTime, true);
    m_pEngine->SetProjectLength(m_pProject->GetProjectLength());
    m_pEngine->SetMasterLevel(m_pProject->GetSoundTrackVolume());
    m_pEngine->OnDocumentOpened(IsSomethingSoloing());
    return true;
}

bool SSoundController::OnDocumentClosed(SProjectController* controller)
{
    if (controller == m_pController)
        DisposeSoundEngine();
    return true;
}

bool SSoundController::OnDocumentChanged(SProjectController* controller, const SBitFlags& flags)
{
    if (controller != m_pController || m_pEngine == nullptr || m_bUndo)
        return true;
    // The length is refreshed on any change of this project, whatever the flags; the costlier
    // reinitialising waits for one of kReinitFlags.
    m_pEngine->SetProjectLength(m_pProject->GetProjectLength());
    if ((flags.m_Flags & kReinitFlags) != 0)
        m_pEngine->ReinitSoundEngine();
    return true;
}

bool SSoundController::OnDocumentSwitchCurrent(SProjectController* controller)
{
    Stop();
    if (m_pEngine == nullptr)
        return true;
    if (controller == m_pController)
        m_pEngine->SetTime(m_pEngine->GetTime(), true); // announces the playhead (message 20)
    else if (m_pProject == nullptr || m_pProject->GetProjectType() != SProjectData::eScratchProject)
        m_pEngine->OnDocumentSwitchCurrent();
    // A private one-cue project (the Curator's, the bin's) is no document that another one
    // replaces: its engine keeps what it plays, or its preview would go on in silence.
    return true;
}

bool SSoundController::OnSoundtrackVolumeChanged(SProjectController* controller, const float* volume)
{
    // A null volume stands for level 1.0.
    if (controller == m_pController && m_pEngine != nullptr)
        m_pEngine->SetMasterLevel(volume != nullptr ? *volume : 1.0f);
    return true;
}

bool SSoundController::OnReinitSoundEngine(SProjectController* controller)
{
    if (controller == m_pController && m_pEngine != nullptr)
        m_pEngine->ReinitSoundEngine();
    return true;
}

bool SSoundController::OnClearSoundEngine(SProjectController*)
{
    return true;
}

bool SSoundController::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    if (controller != m_pController || m_pEngine == nullptr || track == nullptr || m_bUndo)
        return true;
    const std::uint32_t bits = flags.m_Flags;
    // Automation tracks are handled before the cast below. The engine is told of the parent track,
    // whose curve this is, and changes other than point edits are dropped.
    if (track->IsUsage(SSeqTrackBase::eUsageVolume) && track->IsUsage(SSeqTrackBase::eUsageParam))
    {
        if ((bits & kPointsChanged) != 0)
            m_pEngine->OnVolumeChanged(track->GetParentTrack());
        return true;
    }
    if (track->IsUsage(SSeqTrackBase::eUsagePan) && track->IsUsage(SSeqTrackBase::eUsageParam))
    {
        if ((bits & kPointsChanged) != 0)
            m_pEngine->OnPanChanged(track->GetParentTrack());
        return true;
    }
    auto* sequence = dynamic_cast<SSeqTrack*>(track);
    if (sequence == nullptr || !track->IsUsage(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio))
        return true;
    // Tested first and returns, so further bits in the same message cannot make the engine update
    // a track it has just been told is gone.
    if ((bits & kTrackDetached) != 0)
    {
        // A removed track takes its clips with it; nothing else of it is mirrored.
        m_pEngine->OnTrackDeleted(sequence);
        return true;
    }
    if ((bits & kTrackAttached) != 0)
        m_pEngine->OnTrackAdded(sequence, true);
    else if ((bits & kTrackProperties) != 0)
        m_pEngine->OnTrackPropChanged(sequence, IsSomethingSoloing());
    // Tested apart from the track bits, so one message can cause two calls: structure, element
    // added and element timing together give OnTrackAdded, then OnTrackElementsChanged with true.
    // The timing bit adds no third call, since the else skips it.
    if ((bits & kElementsLeftOrAdded) != 0)
        m_pEngine->OnTrackElementsChanged(sequence, true);
    else if ((bits & kElementsTimingOrContent) != 0)
        m_pEngine->OnTrackElementsChanged(sequence, false);
    return true;
}

bool SSoundController::OnUndoRedoStatus(SProjectController* controller, unsigned long status)
{
    if (controller != m_pController)
        return true;
    if (status == 1)
    {
        if (m_pEngine != nullptr)
        {
            // Read before Stop, which would make IsPlaying answer false. The time is taken after
            // Stop, so it is where playback came to rest.
            m_bResume = IsPlaying();
            m_bLoopAcrossUndo = m_bLoop;
            Stop();
            m_SavedTime = GetTime();
        }
        m_bUndo = true;
        return true;
    }
    // Any status other than 1 closes the bracket.
    m_bUndo = false;
    OnDocumentOpened(m_pController);
    // Locates once more after the rebuild, with the saved time that OnDocumentOpened may have
    // lifted to the left edge. Only then is it cleared: a playhead saved at 12.5 s is restored to
    // 12.5, and m_SavedTime returns to 0.
    SetTime(m_SavedTime, true);
    m_SavedTime = STime(0.0);
    m_bLoop = m_bLoopAcrossUndo;
    if (m_pEngine != nullptr)
    {
        // Told directly, because SetLoopPlayback without force would return early now that m_bLoop
        // already holds the value.
        m_pEngine->SetLoopPlayback(m_bLoop);
        ResetVideoWindow();
    }
    if (m_bResume)
    {
        // Cleared before playing, so the request to resume is used up once. Play(false) also
        // clears the engine's play stop.
        m_bResume = false;
        Play(false);
    }
    return true;
}

// The message names no controller, so the file is passed to this engine without asking which
// project used it.
bool SSoundController::OnFileClosed(SSoundFile* file)
{
    if (m_pEngine != nullptr)
        m_pEngine->OnFileClosed(file);
    return true;
}
