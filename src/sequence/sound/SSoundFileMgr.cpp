// The registry's life, its look-ups, the usage bits of its sources and their closing, and the
// queues of the waveform loader.
#include "sequence/sound/SSoundFileMgr.h"

#include <algorithm>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SNeverDestroyed.h"
#include "foundation/xml/SXMLDatabase.h"
#include "library/records/SCueInfo.h"
#include "sequence/hitfiles/SHitFileInfo.h"
#include "sequence/sound/SWaveLoadingThrd.h"
#include "ui/dialogs/SMessageDialog.h"

std::atomic<SSoundFileMgr*> SSoundFileMgr::s_pInstance{nullptr};
namespace
{
// The local static is built on the first call, which initialises s_thrd below, so that reference
// binds to an object that already exists.
std::unique_ptr<std::thread>& SoundFileMgrLoaderThread()
{
    static SNeverDestroyed<std::unique_ptr<std::thread>> thread;
    return thread.Get();
}
} // namespace

std::unique_ptr<std::thread>& SSoundFileMgr::s_thrd = SoundFileMgrLoaderThread();

namespace
{
using InQueue = SSoundFileWaveLoadInQueue;
using OutQueue = SSoundFileWaveLoadOutQueue;

/** The bits a request sets on or removes from a file: the low sixteen. */
constexpr std::uint32_t kStoredBits = 0xFFFF;
/** The application mode in which the loader runs and unreadable files are converted. */
constexpr long kFullApplicationMode = 1;

std::uint32_t Bits(const SSoundFileFlags& flags)
{
    return flags.GetUsageFlags() & kStoredBits;
}

/** The source and, for a multi-layer cue, its layers. */
std::vector<SSoundFile*> SourceAndLayers(SSoundFile& file)
{
    // The parent comes first. Its layers are looked up only when it has some, since
    // GetCreateFileVector would otherwise create an empty vector. The plain pointers hold good
    // only while the caller keeps the parent alive.
    std::vector<SSoundFile*> all{&file};
    if (file.IsMultiLayerParentFile())
        for (const std::shared_ptr<SSoundFile>& layer : file.GetCreateFileVector())
            if (layer != nullptr)
                all.push_back(layer.get());
    return all;
}

void* Param(long value)
{
    // Packs a number into a message's pointer parameter; a listener converts it back and must not
    // dereference it.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}
} // namespace

// Life cycle

SSoundFileMgr* SSoundFileMgr::Get()
{
    SSoundFileMgr* instance = s_pInstance.load();
    if (instance == nullptr)
    {
        // The pointer is published after the constructor has returned, so nothing the constructor
        // runs may call Get: it would still find null and build another registry.
        instance = new SSoundFileMgr();
        s_pInstance = instance;
    }
    return instance;
}

SSoundFileMgr* SSoundFileMgr::GetIfExists()
{
    return s_pInstance.load();
}

void SSoundFileMgr::Destroy()
{
    // The pointer is cleared before the destructor runs, so listeners to the closing messages get
    // null from GetIfExists, whereas Get would build a new registry.
    SSoundFileMgr* instance = s_pInstance.exchange(nullptr);
    delete instance;
}

SSoundFileMgr::SSoundFileMgr()
{
    SXMLDatabase::InitializeXMLFramework();
    if (SAppInfo::Get()->GetAppMode() == kFullApplicationMode && s_thrd == nullptr)
    {
        // The loader works with the addresses of two members, so the registry must outlive the
        // thread; the destructor joins it for that reason. In other application modes s_thrd stays
        // null and nothing is queued.
        SWaveLoadingThrd loader(&m_bLoaderRunning, &m_RegistryLock);
        s_thrd = std::make_unique<std::thread>(loader);
    }
}

SSoundFileMgr::~SSoundFileMgr()
{
    // Every user lets go at shut-down, without asking who still uses a source.
    CloseAllSoundFiles(SSoundFileFlags(kAllUsers), false, true);
    if (s_thrd != nullptr)
    {
        {
            // The flag changes under the mutex that belongs to the condition, so a loader about to
            // wait cannot miss both the change and the wake-up that follows.
            std::lock_guard lock(InQueue::in_queue_mutex);
            m_bLoaderRunning = false;
        }
        // The queues share ownership of their sources and are not members of the registry, so they
        // are emptied here or they would keep sources alive after it.
        PurgeWaveLoadQueues();
        InQueue::in_queue_condition.notify_all();
        s_thrd->join();
        s_thrd.reset();
    }
    {
        std::lock_guard lock(SWaveLoadingThrd::status_mutex);
        SWaveLoadingThrd::s_bThreadIsWorking = false;
    }
    m_OpenFiles.clear();
    SXMLDatabase::TerminateXMLFramework();
}

// Looking up

SSoundFile* SSoundFileMgr::GetSoundFile(const SFileSpec& file) const
{
    return GetSPtrSoundFile(file).get();
}

std::shared_ptr<SSoundFile> SSoundFileMgr::GetSPtrSoundFile(const SFileSpec& file) const
{
    if (!file.IsValid())
        return nullptr;
    const auto found = std::find_if(m_OpenFiles.begin(), m_OpenFiles.end(),
                                    [&file](const std::shared_ptr<SSoundFile>& open) { return open->GetFile() == file; });
    // The caller shares ownership, so the source stays whole for it even after the registry has
    // closed it.
    return found != m_OpenFiles.end() ? *found : nullptr;
}

SSoundFile* SSoundFileMgr::GetSoundFile(const SCueInfo& cue, const SSoundFileFlags& requestFlags,
                                        const SStretchSettings& settings) const
{
    // A request that accepts a preview takes a full source if there is one, else the last matching
    // preview. Any other request matches its own kind exactly. With only a preview open, an
    // accepting request gets it, a request with 0x200 gets it too, and one with neither mark gets
    // null.
    const bool wantPreview = requestFlags.HasUsageFlag(SSoundFileFlags::eCuePreview);
    SSoundFile* lastPreview = nullptr;
    for (const std::shared_ptr<SSoundFile>& file : m_OpenFiles)
    {
        // The cast compares the stretch settings alone; the same cue at another setting is a
        // different source.
        if (file->GetCueID() != cue.GetCueID() || !(static_cast<const SStretchSettings&>(*file) == settings))
            continue;
        const bool preview = file->HasUsageFlag(SSoundFileFlags::eCuePreview);
        if (requestFlags.AcceptsPreview())
        {
            if (!preview)
                return file.get();
            lastPreview = file.get();
        }
        else if (preview == wantPreview)
        {
            return file.get();
        }
    }
    return requestFlags.AcceptsPreview() ? lastPreview : nullptr;
}

// Usage

void SSoundFileMgr::SetSoundFileUsage(SSoundFile& file, const SSoundFileFlags& flags)
{
    const std::uint32_t bits = Bits(flags);
    // A request that adds no new bit ends here, so asking again for 0x1 on a file that has it
    // queues nothing and sends no second import message.
    if (!file.SetFlag(bits, true))
        return;
    if ((!file.IsOverviewRequested() || !file.IsOpened()) &&
        (bits & (SSoundFileFlags::eProjectFile | SSoundFileFlags::eCuratorFile)) != 0)
    {
        // The mark must precede the queueing, which refuses unmarked files.
        file.SetOverviewRequested(true);
        // The queue needs the shared pointer, which the registry's list supplies. A file not in
        // that list is marked but not queued; AddSoundFilesToLoadingQueue can take it up later.
        const auto registered = std::find_if(m_OpenFiles.begin(), m_OpenFiles.end(),
                                             [&file](const std::shared_ptr<SSoundFile>& open) { return open.get() == &file; });
        if (registered != m_OpenFiles.end())
            InsertIntoLoadingQueue(*registered);
    }
    // Looks at the file's whole word, not just the request, so a hit file gets its entry's name on
    // each change; an empty entry name leaves the display name alone.
    if (file.HasUsageFlag(SSoundFileFlags::eHitFile))
    {
        const SHitFileInfo entry(file.GetFile());
        if (!entry.GetName().IsEmpty())
            file.SetDisplayName(entry.GetName());
    }
    if ((bits & SSoundFileFlags::eProjectFile) != 0)
        SBroadcast::Get()->BroadcastGlobal(kMsgFileImported, true, &file, nullptr);
}

bool SSoundFileMgr::IsSoundFileUsed(SSoundFile* file) const
{
    // Listeners that still use the source set the number behind the second parameter.
    long used = 0;
    // Relies on listeners answering before the call returns, because used is a local variable read
    // right after it.
    SBroadcast::Get()->BroadcastGlobal(kMsgIsSoundFileUsed, false, file, &used);
    return used != 0;
}

// Closing

bool SSoundFileMgr::CloseSoundFileAt(const SSoundFileFlags& flags, size_t position, bool& closed, bool showMessage,
                                     bool skipUseCheck)
{
    // The result tells whether the bits were removed, closed whether the source left the registry.
    // Taking 0x1 from 0x5 leaves 0x4: true, but not closed. Taking 0x1 from 0x101 leaves 0x100,
    // which keeps nothing open, so the source closes. False means it is still in use and nothing
    // was changed.
    closed = false;
    // This reference keeps the source and its layers alive past the erase, as the steps below
    // still use plain pointers to them.
    std::shared_ptr<SSoundFile> file = m_OpenFiles[position];
    const std::uint32_t bits = Bits(flags);
    // Listeners are asked only when the project or hit-file bit is to go; removing 0x8 alone asks
    // nobody.
    if (!skipUseCheck && (bits & (SSoundFileFlags::eProjectFile | SSoundFileFlags::eHitFile)) != 0 &&
        IsSoundFileUsed(file.get()))
    {
        if (showMessage)
            SMessageDialog::Get()->ShowMessage("SM_CANT_CLOSE_FILE", SMessageDialogBase::kErrTypeOk,
                                               file->GetDisplayName());
        return false;
    }

    // Taken before the bits go, since the undo decision below depends on what the file was.
    const std::uint32_t before = file->GetUsageFlags();
    file->SetFlag(bits, false);
    if (file->IsKeptOpen())
        return true;

    // The source goes: a load of its overview (or of a layer's) stops at its next segment. The
    // mark is set whatever the load's state, so a load the loader has just taken up stops too.
    const std::vector<SSoundFile*> going = SourceAndLayers(*file);
    for (SSoundFile* part : going)
        part->GetOverview().RequestCancel();

    // Waits until the loader has finished or abandoned the overview it works on.
    std::lock_guard registry(m_RegistryLock);
    {
        // An overview finished just before the cancel must not be reported for a source that is gone.
        std::lock_guard lock(OutQueue::out_queue_mutex);
        auto& finished = OutQueue::outSoundFileQ;
        finished.erase(std::remove_if(finished.begin(), finished.end(),
                                      [&going](const std::shared_ptr<SSoundFile>& done) {
                                          return std::find(going.begin(), going.end(), done.get()) != going.end();
                                      }),
                       finished.end());
    }
    SBroadcast& broadcast = *SBroadcast::Get();
    for (SSoundFile* part : going)
    {
        // Messages still waiting for delivery carry a plain pointer to the source or layer and
        // would reach listeners after it is gone.
        broadcast.DeleteGlobal(kMsgFileImported, part, nullptr);
        broadcast.DeleteGlobal(kMsgWaveDataLoaded, part, nullptr);
    }
    // Listeners run while the source is whole and still in the list, and with m_RegistryLock held.
    broadcast.BroadcastGlobal(kMsgFileClosed, false, file.get(), nullptr);
    // A word of 0x1 sends the undo message; 0x5 and 0x101 do not.
    if ((before & SSoundFileFlags::eProjectFile) != 0 &&
        (before & (SSoundFileFlags::eCountedUse | SSoundFileFlags::eHitFile)) == 0)
        broadcast.BroadcastGlobal(kMsgClearDocumentUndos, false, nullptr, nullptr);

    // Searched for again instead of using position, which may be off if a listener changed the
    // list.
    m_OpenFiles.erase(std::find(m_OpenFiles.begin(), m_OpenFiles.end(), file));
    closed = true;

    // No queue entry may outlive the source in the queue: the queue is built again from the
    // sources that are left.
    bool queued = false;
    {
        // The mutex is released before the rebuild, because InsertIntoLoadingQueue takes it
        // itself.
        std::lock_guard lock(InQueue::in_queue_mutex);
        queued = !InQueue::inSoundFileQ.empty();
        InQueue::inSoundFileQ.clear();
    }
    if (queued)
        AddSoundFilesToLoadingQueue();
    // Lets go while the registry lock is still held; left to the end of the function, the release
    // would come after the unlock.
    file.reset();
    return true;
}

// Walks the list by index, because closing erases from it. The pick chooses a source and fills in
// the bits to remove from it.
template <typename Pick>
void SSoundFileMgr::CloseEach(Pick pick, bool showMessage, bool skipUseCheck)
{
    for (size_t i = 0; i < m_OpenFiles.size();)
    {
        bool closed = false;
        SSoundFileFlags flags;
        if (pick(*m_OpenFiles[i], flags))
            CloseSoundFileAt(flags, i, closed, showMessage, skipUseCheck);
        // After a close the next source has moved into slot i: closing A in A, B, C puts B at 0,
        // so the index stays. A source that remains is stepped over, or the loop would not end.
        if (!closed)
            ++i;
    }
}

bool SSoundFileMgr::CloseSoundFile(const SSoundFileFlags& flags, SSoundFile* file, bool showMessage, bool skipUseCheck)
{
    // The pointer is compared but not dereferenced until it is found, so null or a source already
    // closed simply gives false.
    const auto found = std::find_if(m_OpenFiles.begin(), m_OpenFiles.end(),
                                    [file](const std::shared_ptr<SSoundFile>& open) { return open.get() == file; });
    if (file == nullptr || found == m_OpenFiles.end())
        return false;
    bool closed = false;
    // True can also mean that the file lost these bits but stays open for other users.
    return CloseSoundFileAt(flags, static_cast<size_t>(found - m_OpenFiles.begin()), closed, showMessage,
                            skipUseCheck);
}

void SSoundFileMgr::CloseAllSoundFiles(const SSoundFileFlags& flags, bool showMessage, bool skipUseCheck)
{
    CloseEach(
        [&flags](const SSoundFile&, SSoundFileFlags& remove) {
            remove = flags;
            return true;
        },
        showMessage, skipUseCheck);
}

void SSoundFileMgr::CloseSoundFilesHavingFlag(const SSoundFileFlags& flags)
{
    CloseEach(
        [&flags](const SSoundFile& file, SSoundFileFlags& remove) {
            remove = flags;
            // One matching bit is enough. The same bits are then removed, so a file with 0x5
            // picked by 0x1 stays open with 0x4; one that listeners still use is left as it is,
            // without a message.
            return file.HasUsageFlag(Bits(flags));
        },
        false, false);
}

void SSoundFileMgr::CloseFilesNoLongerReferenced()
{
    CloseEach(
        [](const SSoundFile& file, SSoundFileFlags& remove) {
            remove = SSoundFileFlags(kAllUsers);
            // A plain project file, 0x1 alone, stays open even with no elements; the count matters
            // just for counted and hit files.
            return file.HasUsageFlag(SSoundFileFlags::eCountedUse | SSoundFileFlags::eHitFile) &&
                   file.GetRefCount() <= 0;
        },
        false, false);
}

void SSoundFileMgr::CloseTempProjFiles()
{
    CloseEach(
        [](const SSoundFile& file, SSoundFileFlags& remove) {
            // Removes this bit alone: 0x9 becomes 0x1 and stays open, 0x8 becomes 0 and closes.
            remove = SSoundFileFlags(SSoundFileFlags::eTemporaryProject);
            return file.HasUsageFlag(SSoundFileFlags::eTemporaryProject);
        },
        false, false);
}

// Waveform overviews

void SSoundFileMgr::InsertIntoLoadingQueue(const std::shared_ptr<SSoundFile>& file)
{
    // A file failing one of these conditions is dropped silently and must be offered again once
    // they hold, as AddSoundFilesToLoadingQueue does.
    if (s_thrd == nullptr || file == nullptr || !SUserPrefs::Get()->GetShowWave() || !file->IsOverviewRequested() ||
        !file->IsOpened())
        return;
    {
        std::lock_guard lock(InQueue::in_queue_mutex);
        auto& queue = InQueue::inSoundFileQ;
        // A file waits in the queue at most once, so repeated requests do not load it twice.
        if (std::find(queue.begin(), queue.end(), file) != queue.end())
            return;
        queue.push_back(file);
    }
    InQueue::in_queue_condition.notify_all();
}

void SSoundFileMgr::AddSoundFilesToLoadingQueue()
{
    if (s_thrd == nullptr || !SUserPrefs::Get()->GetShowWave())
        return;
    // Each status other than loading or done counts as waiting, so an overview that stopped short
    // is offered again.
    const auto waiting = [](SSoundFile& file) {
        const long status = file.GetOverview().GetStatus();
        return status != SWaveDataSummary::eStatusLoading && status != SWaveDataSummary::eStatusDone;
    };
    for (const std::shared_ptr<SSoundFile>& file : m_OpenFiles)
    {
        if (waiting(*file))
            InsertIntoLoadingQueue(file);
        // Layers have overviews of their own and are judged separately: a finished parent can
        // still have waiting layers.
        if (file->IsMultiLayerParentFile())
            for (const std::shared_ptr<SSoundFile>& layer : file->GetCreateFileVector())
                if (layer != nullptr && waiting(*layer))
                    InsertIntoLoadingQueue(layer);
    }
}

void SSoundFileMgr::PurgeWaveLoadQueues()
{
    {
        // The two queue mutexes are taken one after the other, not together, here and when a
        // source closes.
        std::lock_guard lock(OutQueue::out_queue_mutex);
        OutQueue::outSoundFileQ.clear();
    }
    std::lock_guard lock(InQueue::in_queue_mutex);
    InQueue::inSoundFileQ.clear();
}

void SSoundFileMgr::OnPeriodicalAction()
{
    std::deque<std::shared_ptr<SSoundFile>> finished;
    {
        std::lock_guard lock(OutQueue::out_queue_mutex);
        // Swapping empties the shared queue in one step, so listeners run without its mutex and
        // the loader can go on reporting. The local list keeps the sources alive meanwhile.
        finished.swap(OutQueue::outSoundFileQ);
    }
    for (const std::shared_ptr<SSoundFile>& file : finished)
        SBroadcast::Get()->BroadcastGlobal(kMsgWaveDataLoaded, true, file.get(), nullptr);

    const bool busy = SWaveLoadingThrd::IsWorking();
    // Only a change is reported: idle, busy, busy, idle on four calls sends 1 once and then 0
    // once.
    if (busy != m_bReportedBusy)
    {
        m_bReportedBusy = busy;
        SBroadcast::Get()->BroadcastGlobal(kMsgWaveLoadStatusChange, true, Param(busy ? 1 : 0), nullptr);
    }
}
