#include "foundation/messaging/SBroadcast.h"

#include "foundation/messaging/SChanges.h"
#include "foundation/messaging/SMessageListener.h"

#include <algorithm>
#include <cstdint>
#include <memory>

std::recursive_mutex SBroadcastBase::s_ListenerMutex;
std::recursive_mutex SBroadcast::s_BroadcastMutex;
std::atomic<SBroadcast*> SBroadcast::s_pInstance{nullptr};

// ---------------------------------------------------------------------------------------------
// SBroadcastBase

SBroadcastBase::~SBroadcastBase()
{
    std::lock_guard lock(s_ListenerMutex);
    m_Listeners.clear();
}

void SBroadcastBase::AddListener(SMessageListener* listener)
{
    if (listener == nullptr)
        return;
    std::lock_guard lock(s_ListenerMutex);
    if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
        return;
    m_Listeners.push_back(listener);
    if (m_nNesting > 0)
        m_bListChanged = true;
}

void SBroadcastBase::RemoveListener(SMessageListener* listener)
{
    std::lock_guard lock(s_ListenerMutex);
    const auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (it == m_Listeners.end())
        return;
    m_Listeners.erase(it);
    if (m_nNesting > 0)
        m_bListChanged = true;
}

bool SBroadcastBase::HasListener(const SMessageListener* listener) const
{
    std::lock_guard lock(s_ListenerMutex);
    return std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end();
}

std::size_t SBroadcastBase::GetListenerCount() const
{
    std::lock_guard lock(s_ListenerMutex);
    return m_Listeners.size();
}

void SBroadcastBase::BroadcastMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    std::lock_guard lock(s_ListenerMutex);
    ++m_nNesting;

    // Walk by index: handlers may add or remove listeners, which moves the elements. When the
    // list has changed, the listener just called is looked up again to find the next one.
    std::size_t index = 0;
    while (index < m_Listeners.size())
    {
        SMessageListener* const listener = m_Listeners[index];
        if (!listener->IsEnabled())
        {
            ++index;
            continue;
        }
        if (!listener->OnMessage(msg, id, p1, p2))
            break;
        if (m_bListChanged)
        {
            const auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
            if (it == m_Listeners.end())
                break;   // the listener left during its handler: the walk ends here
            index = static_cast<std::size_t>(it - m_Listeners.begin()) + 1;
        }
        else
        {
            ++index;
        }
    }

    if (--m_nNesting == 0)
        m_bListChanged = false;
}

// ---------------------------------------------------------------------------------------------
// SBroadcast: the singleton

SBroadcast::~SBroadcast()
{
    std::lock_guard queueLock(s_BroadcastMutex);
    std::lock_guard listenerLock(s_ListenerMutex);
    m_Queue.clear();
    m_Listeners.clear();
}

SBroadcast* SBroadcast::Get()
{
    if (SBroadcast* instance = s_pInstance.load(std::memory_order_acquire))
        return instance;
    std::lock_guard lock(s_BroadcastMutex);
    SBroadcast* instance = s_pInstance.load(std::memory_order_relaxed);
    if (instance == nullptr)
    {
        instance = new SBroadcast();   // owned by the singleton slot; freed by Destroy()
        s_pInstance.store(instance, std::memory_order_release);
    }
    return instance;
}

SBroadcast* SBroadcast::GetIfExists()
{
    return s_pInstance.load(std::memory_order_acquire);
}

void SBroadcast::Destroy()
{
    std::unique_ptr<SBroadcast> doomed;
    {
        std::lock_guard lock(s_BroadcastMutex);
        doomed.reset(s_pInstance.exchange(nullptr, std::memory_order_acq_rel));
    }
}

// ---------------------------------------------------------------------------------------------
// Posting

bool SBroadcast::DeferrableMessage(eBroadcastMessage msg)
{
    switch (msg)
    {
    case kMsgDocumentClosed:
    case kMsgFileClosed:
    case kMsgInsertCue:
    case kMsgInsertTrack:
    case kMsgPlayheadPosChanged:
    case kMsgPlayheadLocate:
    case kMsgCuratorStartAndLength:
    case kMsgShowInCurator:
    case kMsgSequencePlaybackAction:
    case kMsgRefVideoChanged:
    case kMsgSoundtrackVolumeChanged:
    case kMsgIsSoundFileUsed:
    case kMsgClearDocumentUndos:
    case kMsgReserved33:
    case kMsgDisplayingModelessBox:
    case kMsgSendProjectToAvidStudio:
    case kMsgCancelToAvidStudio:
        return false;
    default:
        return true;
    }
}

void SBroadcast::Broadcast(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    Broadcast(msg, DeferrableMessage(msg), id, p1, p2);
}

void SBroadcast::Broadcast(eBroadcastMessage msg, bool deferred, SMessageId* id, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    const SBroadcastMessage message{msg, id, p1, p2};
    std::lock_guard lock(s_BroadcastMutex);
    if (deferred)
    {
        if (!MessageExists(message))
            AddMessage(message);
        return;
    }
    RemoveQueued([&](const SBroadcastMessage& queued) { return queued == message; });
    DoBroadcast(msg, id, p1, p2);
}

void SBroadcast::BroadcastWithCurId(eBroadcastMessage msg, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    SMessageId* const current = m_pCurrentId;
    if (current == nullptr)
        return;
    Broadcast(msg, current, p1, p2);
}

void SBroadcast::BroadcastGlobal(eBroadcastMessage msg, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    Broadcast(msg, nullptr, p1, p2);
}

void SBroadcast::BroadcastGlobal(eBroadcastMessage msg, bool deferred, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    Broadcast(msg, deferred, nullptr, p1, p2);
}

// ---------------------------------------------------------------------------------------------
// The queue

template <typename Pred>
void SBroadcast::RemoveQueued(Pred pred)
{
    std::lock_guard lock(s_BroadcastMutex);
    m_Queue.remove_if(pred);
}

void SBroadcast::Delete(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    const SBroadcastMessage message{msg, id, p1, p2};
    RemoveQueued([&](const SBroadcastMessage& queued) { return queued == message; });
}

void SBroadcast::DeleteGlobal(eBroadcastMessage msg, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    Delete(msg, nullptr, p1, p2);
}

void SBroadcast::DeleteSChanges(eBroadcastMessage msg, SMessageId* /*id*/, SChanges* record)
{
    void* const param = record;
    RemoveQueued([&](const SBroadcastMessage& queued) {
        return queued.m_Message == msg && queued.m_pParam1 == param;
    });
}

void SBroadcast::DeleteMsgsHavingParam1(void* p)
{
    RemoveQueued([&](const SBroadcastMessage& queued) { return queued.m_pParam1 == p; });
}

void SBroadcast::DeleteMsgsHavingId(const SMessageId* id)
{
    if (id == nullptr)
        return;
    SMessageId* current = const_cast<SMessageId*>(id);
    m_pCurrentId.compare_exchange_strong(current, nullptr);
    RemoveQueued([&](const SBroadcastMessage& queued) { return queued.m_pId == id; });
}

bool SBroadcast::MessageExists(const SBroadcastMessage& m) const
{
    std::lock_guard lock(s_BroadcastMutex);
    return std::find(m_Queue.begin(), m_Queue.end(), m) != m_Queue.end();
}

namespace
{
// The flag value a change message is sorted by: its record's flags at insertion.
std::uint32_t SortFlags(const SBroadcastMessage& m)
{
    const auto* record = static_cast<const SChanges*>(m.m_pParam1);
    return record != nullptr ? record->GetChangeFlags() : 0u;
}
} // namespace

void SBroadcast::AddMessage(const SBroadcastMessage& m)
{
    std::lock_guard lock(s_BroadcastMutex);
    const bool isChange = m.m_Message == kMsgSChanges;
    const std::uint32_t flags = isChange ? SortFlags(m) : 0u;

    // The first entry the new message sorts before: a change message with larger flags, or a
    // message with a larger number. Equal ones keep their arrival order.
    auto it = m_Queue.begin();
    for (; it != m_Queue.end(); ++it)
    {
        if (isChange && it->m_Message == kMsgSChanges)
        {
            if (flags < SortFlags(*it))
                break;
        }
        else if (m.m_Message < it->m_Message)
        {
            break;
        }
    }
    m_Queue.insert(it, m);
}

std::vector<SBroadcastMessage> SBroadcast::GetQueuedMessages() const
{
    std::lock_guard lock(s_BroadcastMutex);
    return {m_Queue.begin(), m_Queue.end()};
}

std::size_t SBroadcast::GetQueueCount() const
{
    std::lock_guard lock(s_BroadcastMutex);
    return m_Queue.size();
}

// ---------------------------------------------------------------------------------------------
// Delivery

bool SBroadcast::BroadcastAllWaiting()
{
    // At quit, records are destroyed without purging their messages: none may be delivered.
    if (SChanges::s_bDestructionInProgress)
        return false;
    std::lock_guard lock(s_BroadcastMutex);
    bool delivered = false;
    while (!m_bPauseBroadcast && !m_Queue.empty())
    {
        const SBroadcastMessage m = m_Queue.front();
        m_Queue.pop_front();
        DoBroadcast(m.m_Message, m.m_pId, m.m_pParam1, m.m_pParam2);
        delivered = true;
    }
    return delivered;
}

bool SBroadcast::PerformTask(eBroadcastMessage msg, SMessageId* /*id*/, void* p1, void* /*p2*/)
{
    if (p1 == nullptr)
        return false;
    if (msg == kMsgSChanges)
    {
        static_cast<SChanges*>(p1)->ChangeEvent();
        return true;
    }
    if (msg == kMsgPerformTask)
    {
        static_cast<SBroadcastTask*>(p1)->Run();
        return true;
    }
    return false;
}

void SBroadcast::DoBroadcast(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    std::lock_guard lock(s_BroadcastMutex);
    if (PerformTask(msg, id, p1, p2))
        return;

    if (msg == kMsgTrackChanged || msg == kMsgDocumentChanged || msg == kMsgLibrariesChanged)
    {
        if (p1 != nullptr)
            AnnounceRecord(msg, id, static_cast<SChanges*>(p1));
        return;
    }

    BroadcastMessage(msg, id, p1, p2);

    if (msg == kMsgDocumentClosed)
    {
        // The closed document's pending opened and switched messages are stale now.
        Delete(kMsgDocumentOpened, id, p1, p2);
        Delete(kMsgDocumentSwitchCurrent, id, p1, p2);
    }
}

void SBroadcast::AnnounceRecord(eBroadcastMessage msg, SMessageId* id, SChanges* record)
{
    // The listeners get the record's flags as the second parameter; afterwards the record is
    // reset. A handler may destroy the record's owner: its destructor calls ForgetRecord, and
    // the reset is skipped.
    const std::uintptr_t flags = record->GetChangeFlags();
    m_Announcing.push_back(record);
    BroadcastMessage(msg, id, record, reinterpret_cast<void*>(flags));

    SChanges* const survivor = m_Announcing.back();   // announcements nest like a stack
    m_Announcing.pop_back();
    if (survivor != nullptr)
        survivor->ResetAfterAnnouncement();
}

void SBroadcast::ForgetRecord(const SChanges* record)
{
    std::lock_guard lock(s_BroadcastMutex);
    for (SChanges*& announcing : m_Announcing)
        if (announcing == record)
            announcing = nullptr;
}
