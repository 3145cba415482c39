#include "app/controllers/SQVRProjectController.h"

#include "app/commands/SQVRCommandController.h"
#include "app/commands/SQVRCommandServices.h"

#include "app/controllers/SDelayedCall.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SAppWindowHost.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/messaging/SChanges.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SBitFlags.h"
#include "project/document/SProjectData.h"
#include "project/exporter/SExportController.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "sequence/tracks/STrackChange.h"

#include "JuceHeader.h"

unsigned long SQVRProjectController::s_ulNumProjects = 0;

namespace
{
constexpr unsigned long kUndoBegins = 1;
constexpr unsigned long kUndoEnds = 0;
constexpr int kCloseSoundFilesDelay = 1000;

SQVRProjectController::DeferredCall& Scheduler()
{
    static SQVRProjectController::DeferredCall call;
    return call;
}

/**
    The application's services as a document's commands see them: the application controller
    (its clipboard, export request and Curator) and its main window, looked up at each call, so
    a document made before the application, or outlasting it, finds what is there then.
*/
class QVRProjectControllerCommandServices final : public SQVRCommandServices
{
public:
    void PrepareElementClipboard(SSeqTrack* source) override
    {
        if (SApplicationController* application = SApplicationController::Get())
            application->PrepareElementClipboard(source);
    }
    void AddClipboardElement(std::shared_ptr<SElementBase>& element, const STime& offset) override
    {
        if (SApplicationController* application = SApplicationController::Get())
            application->AddClipboardElement(element, offset);
    }
    SSeqTrack* GetClipboardTrack() const override
    {
        const SApplicationController* application = SApplicationController::Get();
        return application != nullptr ? application->GetClipboardTrack() : nullptr;
    }
    SExportSettings* GetExportSettings() override
    {
        SApplicationController* application = SApplicationController::Get();
        return application != nullptr ? application->GetExportSettings() : nullptr;
    }
    bool IsStoreFocused() const override
    {
        SAppWindowHost* window = SApplicationController::Window();
        return window != nullptr && window->IsStoreFocused();
    }
    void ShowInCurator(const SCuratorShowStruct& request) override
    {
        if (SAppWindowHost* window = SApplicationController::Window())
            window->ShowStore(true);
        if (SApplicationController* application = SApplicationController::Get())
            application->GetCurator()->ShowInCurator(request);
    }
};

SQVRCommandServices& QVRProjectControllerServices()
{
    static QVRProjectControllerCommandServices services;
    return services;
}

/** The pending closing of the bin's files; a later close supersedes it, the shell's end drops it. */
std::unique_ptr<SDelayedCall>& PendingClose()
{
    static std::unique_ptr<SDelayedCall> pending;
    return pending;
}

void QVRProjectControllerLog(const char* text)
{
    if (SLogFile* log = SLogFile::Get())
        log->Log(text);
}
} // namespace

SQVRProjectController::SQVRProjectController(SProjectData* project)
    : SProjectController(project), m_ViewController(project), m_UndoController(project)
{
    ++s_ulNumProjects;
}

SQVRProjectController::~SQVRProjectController()
{
    // The video's sound track is the document's own: its file leaves the bin with it, after
    // the history, whose snapshots hold elements of that file too.
    if (auto* command = dynamic_cast<SQVRCommandController*>(m_pCommand.get()))
    {
        m_UndoController.ClearUndos();
        command->removeVideoSoundFile();
    }
    if (s_ulNumProjects > 0 && --s_ulNumProjects == 0)
        ClosedLastProject();
    // The members go next, the undo controller first (its snapshots with it), then the view
    // controller (which leaves the broadcaster) and the snap manager; then the base's sound and export controllers.
}

void SQVRProjectController::Initialize()
{
    if (m_bInitialized)
        return;
    QVRProjectControllerLog("Project controller init...");
    QVRProjectControllerLog("Project controller sound init");
    auto sound = std::make_unique<SQVRSoundController>(this, m_pProject);
    QVRProjectControllerLog("Project controller export init");
    auto exporter = std::make_unique<SExportController>(m_pProject);
    QVRProjectControllerLog("Project controller set init");
    auto command = std::make_unique<SQVRCommandController>(&QVRProjectControllerServices());
    SQVRCommandController* commands = command.get();
    AdoptControllers(std::move(command), std::move(sound), std::move(exporter));
    m_UndoController.SetOwner(this);
    m_ViewController.SetOwner(this);
    m_ViewController.SetCommandController(commands);
    QVRProjectControllerLog("Project controller init done");
}

SQVRSoundController* SQVRProjectController::GetQVRSoundController() const
{
    return static_cast<SQVRSoundController*>(m_pSound.get());
}

void SQVRProjectController::DropDeferredWork()
{
    PendingClose().reset();
}

void SQVRProjectController::SetDeferredCall(DeferredCall call)
{
    Scheduler() = std::move(call);
}

bool SQVRProjectController::Bracketed(bool (SQVRUndoController::*step)())
{
    SBroadcast* broadcast = SBroadcast::Get();
    // The bracket is delivered at once, so playback stops before the model changes and the
    // engine is rebuilt only after the step's changes were delivered.
    broadcast->Broadcast(kMsgUndoRedoStatus, false, this, reinterpret_cast<void*>(static_cast<std::uintptr_t>(kUndoBegins)), nullptr);
    const bool done = (m_UndoController.*step)();
    broadcast->Broadcast(kMsgUndoRedoStatus, false, this, reinterpret_cast<void*>(static_cast<std::uintptr_t>(kUndoEnds)), nullptr);
    return done;
}

bool SQVRProjectController::UndoCommand()
{
    if (!m_UndoController.CanUndo(nullptr))
        return false;
    return Bracketed(&SQVRUndoController::Undo);
}

bool SQVRProjectController::RedoCommand()
{
    if (!m_UndoController.CanRedo(nullptr))
        return false;
    return Bracketed(&SQVRUndoController::Redo);
}

bool SQVRProjectController::IsModified() const
{
    return m_bChangedOutsideSteps || m_UndoController.IsAwayFromSaved();
}

void SQVRProjectController::MarkSaved()
{
    // Changes still waiting are those of the saved or opened state.
    ++m_nStepChanges;
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->BroadcastAllWaiting();
    --m_nStepChanges;
    m_bChangedOutsideSteps = false;
    m_UndoController.MarkSaved();
}

void SQVRProjectController::ReadVideoRange(const SRangeTime& range)
{
    // The markers that follow the range change outside the history, and do not count as a change.
    if (SProjectData* data = GetProjectData())
        ChangeOutsideHistory([data, &range] { data->ReadRefVideoRange(range); });
}

void SQVRProjectController::ChangeOutsideHistory(const std::function<void()>& change)
{
    SBroadcast* broadcast = SBroadcast::GetIfExists();
    if (broadcast != nullptr)
        broadcast->BroadcastAllWaiting();
    ++m_nStepChanges;
    change();
    if (broadcast != nullptr)
        broadcast->BroadcastAllWaiting();
    --m_nStepChanges;
}

bool SQVRProjectController::OnClearDocumentUndos(SProjectController* controller)
{
    if (IsOwnOrAll(controller))
        m_UndoController.ClearUndos();
    return true;
}

namespace
{
/** A change that only selects or deselects: the document itself is as it was. */
bool OnlySelection(const SBitFlags& flags)
{
    constexpr std::uint32_t kSelection = STrackChange::kElementSelection | STrackChange::kPointSelection |
                                         STrackChange::kTrackSelection | STrackChange::kSubSelection |
                                         STrackChange::kAnyChange;
    return (flags.m_Flags & ~kSelection) == 0;
}
} // namespace

bool SQVRProjectController::OnDocumentChanged(SProjectController* controller, const SBitFlags& flags)
{
    if (controller != this || OnlySelection(flags))
        return true;
    // The document's own settings are never part of a snapshot: their change always counts.
    if ((flags.m_Flags & SProjectData::kChangeDocument) != 0 || m_nStepChanges == 0)
        m_bChangedOutsideSteps = true;
    return true;
}

bool SQVRProjectController::OnTrackChanged(SProjectController* controller, SSeqTrackBase*, SBitFlags& flags)
{
    if (controller == this && m_nStepChanges == 0 && !OnlySelection(flags))
        m_bChangedOutsideSteps = true;
    return true;
}

bool SQVRProjectController::OnPlayheadPosChanged(SProjectController* controller, const STime* time)
{
    // Curator follows the playhead: the start and length it offers are the playhead's.
    if (!IsOwnOrAll(controller) || time == nullptr || m_pSound == nullptr || m_pSound->GetSoundEngine() == nullptr)
        return true;
    if (auto* command = dynamic_cast<SQVRCommandController*>(m_pCommand.get()))
        command->BroadcastCuratorStartAndLength(*time);
    return true;
}

bool SQVRProjectController::OnSequencePlaybackAction(SProjectController* controller, eSequencePlaybackAction action,
                                                     const STime* time)
{
    if (!IsOwnOrAll(controller))
        return true;
    if (action == kSequencePlaybackUpdatePosition)
        m_ViewController.UpdatePlayheadPosition(time);
    else if (action == kSequencePlaybackStop && m_pSound != nullptr)
        m_pSound->Stop();
    return true;
}

void SQVRProjectController::ClosedLastProject()
{
    // Message 21 is delivered at once: the two times outlive its delivery.
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
    {
        STime start(0.0);
        STime length(SUserPrefs::Get() != nullptr ? SUserPrefs::Get()->GetQFDefaultLength() : 0.0);
        broadcast->BroadcastGlobal(kMsgCuratorStartAndLength, false, &start, &length);
    }
    if (SSoundFileMgr::GetIfExists() != nullptr)
    {
        // The bin's usage leaves the open files a second later, on the message loop, unless the
        // program is shutting down or a document has opened again meanwhile.
        auto close = [] {
            if (SChanges::s_bDestructionInProgress || s_ulNumProjects > 0)
                return;
            if (SSoundFileMgr* files = SSoundFileMgr::GetIfExists())
                files->CloseAllSoundFiles(SSoundFileFlags(SSoundFileFlags::eProjectFile), false, true);
        };
        if (Scheduler())
            Scheduler()(kCloseSoundFilesDelay, close);
        else
            PendingClose() = std::make_unique<SDelayedCall>(kCloseSoundFilesDelay, close);
    }
    if (SApplicationController* application = SApplicationController::Get())
        application->ClearClipboard();
}
