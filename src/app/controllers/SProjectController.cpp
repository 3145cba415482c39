/*
 * Ties a project to its command, sound and export controllers, and keeps a process-wide set of the
 * controllers now alive. The constructor enters the address in that set and the destructor removes
 * it, both under one mutex, so FromId can look an id up before casting it. Initialize builds the
 * three controllers and hands them to AdoptControllers, which also serves subclasses that build
 * their own.
 */
#include "app/controllers/SProjectController.h"

#include <mutex>
#include <unordered_set>

#include "app/commands/SCommandController.h"
#include "app/controllers/SSoundController.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "project/document/SProjectData.h"
#include "project/exporter/SExportController.h"
#include "sequence/tracks/SSeqTrack.h"

namespace
{
// A function-local static is built on first use, so even a controller constructed during static
// initialization finds the mutex ready. Live() is only to be used with it held.
std::mutex& LiveMutex()
{
    static std::mutex mutex;
    return mutex;
}

/** The identities of the controllers that exist now. */
std::unordered_set<const SMessageId*>& Live()
{
    static std::unordered_set<const SMessageId*> live;
    return live;
}

void Log(const char* text)
{
    if (SLogFile* log = SLogFile::Get())
        log->Log(text);
}
} // namespace

SProjectController::SProjectController(SProjectData* project) : m_pProject(project)
{
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        Live().insert(static_cast<const SMessageId*>(this));
    }
    if (m_pProject != nullptr)
        m_pProject->SetMessageID(this);
}

SProjectController::~SProjectController()
{
    // The project may carry another controller's id by now, and that one must stay. The project is
    // used here, so it has to outlive its controller.
    if (m_pProject != nullptr && m_pProject->GetMessageID() == this)
        m_pProject->SetMessageID(nullptr);
    // Done while the address is still registered, so FromId keeps finding this controller during
    // the teardown of the three.
    DeleteControllers();
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        Live().erase(static_cast<const SMessageId*>(this));
    }
    // Messages still queued in this controller's name would reach listeners after it is gone.
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->DeleteMsgsHavingId(this);
}

void SProjectController::Initialize()
{
    // The flag is set in AdoptControllers, so a subclass's own setup blocks a second run as well.
    if (m_bInitialized)
        return;
    Log("Project controller init...");
    Log("Project controller command init");
    auto command = std::make_unique<SCommandController>();
    Log("Project controller sound init");
    auto sound = std::make_unique<SSoundController>(this, m_pProject);
    Log("Project controller export init");
    auto exporter = std::make_unique<SExportController>(m_pProject);
    Log("Project controller set init");
    AdoptControllers(std::move(command), std::move(sound), std::move(exporter));
    Log("Project controller init done");
}

void SProjectController::AdoptControllers(std::unique_ptr<SCommandController> command,
                                          std::unique_ptr<SSoundController> sound,
                                          std::unique_ptr<SExportController> exporter)
{
    m_pCommand = std::move(command);
    if (m_pCommand != nullptr)
        m_pCommand->SetOwner(this);
    m_pSound = std::move(sound);
    m_pExport = std::move(exporter);
    m_bInitialized = true;
}

void SProjectController::DeleteControllers()
{
    // Repeating this is harmless, since resetting an empty pointer does nothing. m_bInitialized
    // stays true, so Initialize does not build the controllers again afterwards.
    m_pCommand.reset();
    m_pSound.reset();
    m_pExport.reset();
}

bool SProjectController::OnIsSoundFileUsed(SProjectController* controller, SSoundFile* file, unsigned long* used)
{
    // Another project's question, or one that comes before Initialize, passes on with the used
    // value untouched.
    if (!IsOwnOrAll(controller) || m_pCommand == nullptr)
        return true;
    return m_pCommand->OnIsSoundFileUsed(file, used);
}

bool SProjectController::OnDocumentOpened(SProjectController* controller)
{
    // Stricter than IsOwnOrAll: a null controller does not count as this project here.
    if (controller != this || m_pProject == nullptr)
        return true;
    SSeqTrack::TrackList tracks;
    m_pProject->GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchAny);
    for (const auto& track : tracks)
        if (auto* edit = dynamic_cast<SSeqTrackEdit*>(track.get()))
            edit->BuildSoundClipVector();
    return true;
}

SProjectController* SProjectController::FromId(const SMessageId* id)
{
    if (id == nullptr)
        return nullptr;
    // The lock covers the lookup only; it does not keep the returned controller alive.
    std::lock_guard<std::mutex> lock(LiveMutex());
    if (Live().count(id) == 0)
        return nullptr;
    // The id is the controller's first base, so the two share one address.
    return static_cast<SProjectController*>(const_cast<SMessageId*>(id));
}
