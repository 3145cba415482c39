#include "app/controllers/SSoundController.h"

#include "foundation/messaging/SChanges.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "media/transport/SMediaMgr.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
constexpr std::uint32_t kTrackDetached = 0x1000;
constexpr std::uint32_t kTrackAttached = 0x2000;
constexpr std::uint32_t kTrackEnabledOrSolo = 0x4000;
constexpr std::uint32_t kElementsLeftOrAdded = 0x1 | 0x2;
constexpr std::uint32_t kElementsTimingOrContent = 0x4 | 0x8;
constexpr std::uint32_t kPointsChanged = 0x80 | 0x100 | 0x200;
// Within this many samples at 44.1 kHz of the end, play starts again from the left edge.
constexpr double kEndMargin = 50.0 / 44100.0;
} // namespace

SSoundController::SSoundController(SProjectController* controller, SProjectData* project)
    : m_pController(controller), m_pProject(project)
{
    SSeqTrack* root = project != nullptr ? project->GetRootTrack() : nullptr;
    if (root == nullptr)
        return;
    m_pEngine = std::make_unique<SJuceSoundEngine>(root);
    SMediaMgr::Get().AddSubController(m_pEngine.get());
    m_pEngine->SetTime(project->GetLeftEdgeOffset(), true);
    m_pEngine->SetProjectLength(project->GetProjectLength());
    m_pEngine->SetMasterLevel(project->GetSoundTrackVolume());
}

SSoundController::~SSoundController()
{
    if (m_pEngine != nullptr)
        m_pEngine->StopEngine();
}

bool SSoundController::IsSomethingSoloing() const
{
    return m_pProject->IsAnyTrackSolo();
}

void SSoundController::Play(bool toPlayStop)
{
    if (m_pEngine == nullptr)
        return;
    if (toPlayStop)
        m_pEngine->SetPlayStop(m_pProject->GetProjectLength());
    else
        m_pEngine->ClearPlayStop();
    const STime playable = m_pProject->GetPlayableProjectLength();
    if (m_pEngine->GetTime().GetSeconds() >= playable.GetSeconds() - kEndMargin)
        m_pEngine->SetTime(m_pProject->GetLeftEdgeOffset(), true);
    m_pEngine->Play();
}

void SSoundController::Stop()
{
    if (m_pEngine != nullptr)
        m_pEngine->Stop();
}

bool SSoundController::OnDocumentOpened(SProjectController* controller)
{
    if (controller != m_pController || m_pEngine == nullptr)
        return true;
    m_pEngine->Stop();
    m_pEngine->SetLeftEdgeOffset(m_pProject->GetLeftEdgeOffset());
    m_pEngine->SetSenderId(controller);
    m_pEngine->SetTime(m_pProject->GetLeftEdgeOffset(), true);
    m_pEngine->SetProjectLength(m_pProject->GetProjectLength());
    m_pEngine->SetMasterLevel(m_pProject->GetSoundTrackVolume());
    m_pEngine->OnDocumentOpened(IsSomethingSoloing());
    return true;
}

bool SSoundController::OnDocumentChanged(SProjectController* controller, const SBitFlags& flags)
{
    if (controller != m_pController || m_pEngine == nullptr)
        return true;
    m_pEngine->SetProjectLength(m_pProject->GetProjectLength());
    if ((flags.m_Flags & kReinitFlags) != 0)
        m_pEngine->ReinitSoundEngine();
    return true;
}

bool SSoundController::OnDocumentSwitchCurrent(SProjectController* controller)
{
    if (m_pEngine == nullptr)
        return true;
    m_pEngine->Stop();
    if (controller == m_pController)
        m_pEngine->SetTime(m_pEngine->GetTime(), true); // announces the playhead (message 20)
    else
        m_pEngine->OnDocumentSwitchCurrent();
    return true;
}

bool SSoundController::OnReinitSoundEngine(SProjectController* controller)
{
    if (controller == m_pController && m_pEngine != nullptr)
        m_pEngine->ReinitSoundEngine();
    return true;
}

bool SSoundController::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    if (controller != m_pController || m_pEngine == nullptr || track == nullptr || SChanges::m_ulSuspendChanges > 0)
        return true;
    const std::uint32_t bits = flags.m_Flags;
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
    if ((bits & kTrackDetached) != 0)
        m_pEngine->OnTrackDeleted(sequence);
    if ((bits & kTrackAttached) != 0)
        m_pEngine->OnTrackAdded(sequence, true);
    if ((bits & kTrackEnabledOrSolo) != 0)
        m_pEngine->OnTrackPropChanged(sequence, IsSomethingSoloing());
    if ((bits & kElementsLeftOrAdded) != 0)
        m_pEngine->OnTrackElementsChanged(sequence, true);
    else if ((bits & kElementsTimingOrContent) != 0)
        m_pEngine->OnTrackElementsChanged(sequence, false);
    return true;
}

bool SSoundController::OnFileClosed(SSoundFile* file)
{
    if (m_pEngine != nullptr)
        m_pEngine->OnFileClosed(file);
    return true;
}
