/*
 * Keeps the state shared across the program: the active project, the element clipboard, the view
 * switches and the export settings. SetActiveProject moves the playback mode from the old project
 * to the new one and announces the change by broadcasts. The switches start from the user
 * preferences and are written back when toggled. The clipboard is a track of its own:
 * PrepareElementClipboard starts it, AddClipboardElement fills it, and OnFileClosed drops it when
 * a sound file it uses goes away.
 */
#include "app/shell/controller/SApplicationController.h"

#include <algorithm>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/export/SExportSettings.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/SSeqTrack.h"

SApplicationController* SApplicationController::s_pInstance = nullptr;
// Holds this value until Init reads the preference.
long SApplicationController::s_lTrackHeightType = 1;

SApplicationController::SApplicationController()
    : m_bShowWaveforms(SUserPrefs::Get()->GetShowWave()),
      m_bAutoScroll(SUserPrefs::Get()->GetAutoScroll()),
      m_bAutoSnap(SUserPrefs::Get()->GetAutoSnap())
{
}

SApplicationController::~SApplicationController()
{
    // Also covers deletion by a route other than Destroy, so no dangling instance pointer is left.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool SApplicationController::Init()
{
    s_lTrackHeightType = SUserPrefs::Get()->GetTrackHeightType();
    return true;
}

void SApplicationController::Destroy()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

void SApplicationController::SetActiveProject(SShellProjectCalls* project)
{
    // Activating the same project again sends no second round of messages.
    if (project == m_pActiveProject)
        return;
    // The old project is still called here, so it must be alive: a project has to be deactivated
    // before it is deleted.
    if (m_pActiveProject != nullptr)
        m_pActiveProject->SetPlaybackMode(SShellProjectCalls::kPlaybackInactive);
    m_pActiveProject = project;
    SBroadcast* broadcast = SBroadcast::Get();
    if (project != nullptr)
    {
        project->SetPlaybackMode(SShellProjectCalls::kPlaybackActive);
        SMessageId* id = project->GetMessageId();
        // Set before the broadcast, so a receiver that asks for the current id gets the new
        // project's.
        broadcast->SetCurrentId(id);
        broadcast->Broadcast(kMsgDocumentSwitchCurrent, id, nullptr, nullptr);
        // Message 21 is delivered at once, so the two values live as long as it does.
        STime time = project->GetTime();
        STime length = project->GetRecommendedElementLength(time);
        broadcast->BroadcastGlobal(kMsgCuratorStartAndLength, &time, &length);
    }
    else
    {
        broadcast->SetCurrentId(nullptr);
        broadcast->Broadcast(kMsgDocumentSwitchCurrent, nullptr, nullptr, nullptr);
    }
    // Tells the Curator controller at each change, so going straight from one project to another
    // reports true again.
    m_Curator.SetProjectActive(project != nullptr);
}

SQVRCommandController* SApplicationController::GetActiveCommandController() const
{
    // Null when there is no active project, no project controller, or a command controller of
    // another type.
    SQVRProjectController* controller = m_pActiveProject != nullptr ? m_pActiveProject->GetProjectController() : nullptr;
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}

SShellProjectCalls* SApplicationController::GetOrOpenProject()
{
    if (m_pActiveProject != nullptr)
        return m_pActiveProject;
    return GetNewProject(nullptr);
}

SExportSettings* SApplicationController::GetExportSettings()
{
    // Created on first use and then kept, so later callers get the same object with the changes
    // made to it.
    if (!m_pExportSettings)
        m_pExportSettings = std::make_unique<SExportSettings>();
    return m_pExportSettings.get();
}

void SApplicationController::HideWaveForms()
{
    // Toggles, whatever the name says, and starts from the stored preference, not from the member.
    // A stored true becomes false, is saved, and the waiting wave loads are purged; the next call
    // turns waveforms on and queues the sound files again.
    m_bShowWaveforms = !SUserPrefs::Get()->GetShowWave();
    SUserPrefs::Get()->SetShowWave(m_bShowWaveforms);
    if (m_bShowWaveforms)
        SSoundFileMgr::Get()->AddSoundFilesToLoadingQueue();
    else
        SSoundFileMgr::Get()->PurgeWaveLoadQueues();
    // Sent last, when the flag, the preference and the loading queues already agree.
    SBroadcast::Get()->Broadcast(kMsgShowWaveData, nullptr, nullptr, nullptr);
}

void SApplicationController::OnAutoScroll()
{
    m_bAutoScroll = !m_bAutoScroll;
    SUserPrefs::Get()->SetAutoScroll(m_bAutoScroll);
}

void SApplicationController::OnAutoSnap()
{
    m_bAutoSnap = !m_bAutoSnap;
    SUserPrefs::Get()->SetAutoSnap(m_bAutoSnap);
}

void SApplicationController::PrepareElementClipboard(SSeqTrack* source)
{
    m_pClipboard.reset();
    SSoundFile* file = source != nullptr ? source->GetSourceFile() : nullptr;
    // Only a group source makes a group clipboard; another usage, or no source at all, gives an
    // audio track.
    const bool layered = source != nullptr && source->GetUsage() == SSeqTrackBase::eUsageGroup;
    m_pClipboard =
        std::make_unique<SSeqTrack>(layered ? SSeqTrackBase::eUsageGroup : SSeqTrackBase::eUsageAudio, file);
}

void SApplicationController::AddClipboardElement(std::shared_ptr<SElementBase>& element, const STime& offset)
{
    // Without a prepared clipboard the element is dropped silently.
    if (m_pClipboard && element)
        m_pClipboard->AddElement(element, offset);
}

bool SApplicationController::ClearClipboard()
{
    m_pClipboard.reset();
    return true;
}

bool SApplicationController::OnFileClosed(SSoundFile* file)
{
    if (m_pClipboard == nullptr || file == nullptr)
        return true;
    // A multi-layer parent takes its layers with it, so a parent with two layers puts three files
    // on this list.
    std::vector<const SSoundFile*> going{file};
    if (file->IsMultiLayerParentFile())
        for (const std::shared_ptr<SSoundFile>& layer : file->GetCreateFileVector())
            going.push_back(layer.get());
    // The null test keeps elements without a source file from matching a null entry in the list.
    auto isGoing = [&going](const SSoundFile* used) {
        return used != nullptr && std::find(going.begin(), going.end(), used) != going.end();
    };
    // The clipboard track's own file is checked first, then its elements until the first match.
    // One match clears the whole clipboard, not just the element concerned.
    bool holds = isGoing(m_pClipboard->GetSourceFile());
    for (unsigned long i = 0; !holds && i < m_pClipboard->GetNumElements(); ++i)
        if (const SElementPtr element = m_pClipboard->GetElement(i))
            holds = isGoing(element->GetSourceFile());
    if (holds)
        ClearClipboard();
    return true;
}

std::unique_ptr<SSeqTrack> SApplicationController::CreateTrackForSameCueElements(
    const std::vector<std::shared_ptr<SElementBase>>& elements)
{
    // The first element alone decides the kind of track, so the caller must pass elements of one
    // cue. If its source is a multi-layer parent, the result is a group track over that file,
    // otherwise an audio track without a source file.
    SSoundFile* parent = nullptr;
    if (!elements.empty() && elements.front() && elements.front()->GetSourceFile() != nullptr &&
        elements.front()->GetSourceFile()->IsMultiLayerParentFile())
        parent = elements.front()->GetSourceFile();
    auto track = std::make_unique<SSeqTrack>(parent != nullptr ? SSeqTrackBase::eUsageGroup : SSeqTrackBase::eUsageAudio,
                                             parent);
    // Null entries are left out. When nothing remains, the caller still gets an empty track, not
    // null.
    SElementList copies;
    for (const std::shared_ptr<SElementBase>& element : elements)
        if (element)
            copies.push_back(element);
    if (!copies.empty())
        track->CopyElements(copies);
    return track;
}
