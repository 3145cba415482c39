/*
 * Sends messages to listeners, at once or later from a sorted queue. Broadcast either delivers a
 * message straight away or stores it once, and BroadcastAllWaiting empties the queue through the
 * same DoBroadcast. That method calls change records and tasks directly, announces changed records
 * with their flags, and gives the rest to the listener walk in SBroadcastBase. The queue has two
 * indexes, m_Equal by whole message and m_ByParam1 by first parameter; AddMessage and Unqueue keep
 * all three in step. Messages hold raw pointers, so whatever a queued message points to must
 * outlive it or be purged first.
 */
#include "foundation/messaging/SBroadcast.h"

#include "foundation/messaging/SChanges.h"
#include "foundation/messaging/SMessageListener.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

// Both mutexes are recursive because handlers run while they are held and may post, add or remove
// listeners. The destructor and DoBroadcast take s_BroadcastMutex before this one; keeping that
// order avoids a deadlock.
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
    // A walk is under way, so it must look up its place again. A listener added now stands at the
    // end and can still get the current message.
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
        // With listeners A, B, C, if B removes A during its call, B moves from index 1 to 0 and
        // the walk goes on at 1 with C; a plain increment would skip C.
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

    // Nested walks share the flag, so only the outermost one may clear it; an inner walk clearing
    // it would leave the outer one with a stale index.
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
    m_Equal.clear();
    m_ByParam1.clear();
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
    // Declared outside the inner block so that the destructor runs after the mutex is released and
    // with the slot already null.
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
    // Messages listed here go out inside the posting call; any number not listed waits in the
    // queue, including one added later.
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
    case kMsgAppModeChange:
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
    // While suspended, messages are dropped, not kept for later.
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
        // Posting the same message ten times before delivery still gives one delivery.
        if (!MessageExists(message))
            AddMessage(message);
        return;
    }
    // An equal message still waiting would repeat this one later, so it is removed first.
    RemoveEqual(message);
    DoBroadcast(msg, id, p1, p2);
}

void SBroadcast::BroadcastWithCurId(eBroadcastMessage msg, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    // Read once into a local: another thread may clear m_pCurrentId through ForgetCurrentId
    // between the test and the call.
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

namespace
{
// The flag value a change message is sorted by: its record's flags at insertion.
std::uint32_t SortFlags(const SBroadcastMessage& m)
{
    // Read only when the message is queued; the key keeps this value, so flags set on the record
    // later do not move the message.
    if (m.m_Message != kMsgSChanges)
        return 0u;
    const auto* record = static_cast<const SChanges*>(m.m_pParam1);
    return record != nullptr ? record->GetChangeFlags() : 0u;
}

std::uintptr_t Address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}
} // namespace

std::size_t SBroadcast::MessageHash::operator()(const SBroadcastMessage& m) const noexcept
{
    // Only the number and the pointer values count, not the objects behind them, so the hash stays
    // the same when a record changes.
    std::size_t h = std::hash<std::int32_t>()(m.m_Message);
    for (const void* p : {static_cast<const void*>(m.m_pId), static_cast<const void*>(m.m_pParam1),
                          static_cast<const void*>(m.m_pParam2)})
        h ^= std::hash<const void*>()(p) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

void SBroadcast::Unqueue(Queue::iterator entry)
{
    // The place is copied and m_Queue erased last, because m refers into the entry and both
    // indexes still need it.
    const QueueKey place = entry->first;
    const SBroadcastMessage& m = entry->second;
    // The index entry goes only if it names this place; it may belong to an equal message queued
    // elsewhere.
    if (const auto equal = m_Equal.find(m); equal != m_Equal.end() && equal->second == place)
        m_Equal.erase(equal);
    m_ByParam1.erase(Param1Key{Address(m.m_pParam1), m.m_Message, place});
    m_Queue.erase(entry);
}

void SBroadcast::UnqueueAll(const std::vector<QueueKey>& places)
{
    // The callers collect the keys first because Unqueue erases from m_ByParam1, the index they
    // walk.
    for (const QueueKey& place : places)
    {
        const auto entry = m_Queue.find(place);
        if (entry != m_Queue.end())
            Unqueue(entry);
    }
}

template <typename Pred>
void SBroadcast::RemoveQueued(Pred pred)
{
    std::lock_guard lock(s_BroadcastMutex);
    for (auto entry = m_Queue.begin(); entry != m_Queue.end();)
    {
        const auto next = std::next(entry);
        if (pred(entry->second))
            Unqueue(entry);
        entry = next;
    }
}

void SBroadcast::RemoveEqual(const SBroadcastMessage& m)
{
    std::lock_guard lock(s_BroadcastMutex);
    if (const auto equal = m_Equal.find(m); equal != m_Equal.end())
        if (const auto entry = m_Queue.find(equal->second); entry != m_Queue.end())
            Unqueue(entry);
}

void SBroadcast::RemoveHavingParam1(const void* p1, const std::int32_t* msg)
{
    std::lock_guard lock(s_BroadcastMutex);
    const std::uintptr_t param = Address(p1);
    // The start key is the smallest one possible for the parameter, or for the parameter and
    // number when msg is given, so lower_bound lands on the first match and the walk stops at the
    // first key that differs. A null p1 matches messages queued without a first parameter.
    const std::int32_t lowest = msg != nullptr ? *msg : std::numeric_limits<std::int32_t>::min();
    std::vector<QueueKey> places;
    for (auto it = m_ByParam1.lower_bound(Param1Key{param, lowest, QueueKey{std::numeric_limits<std::int32_t>::min(), 0, 0}});
         it != m_ByParam1.end() && it->m_Param1 == param && (msg == nullptr || it->m_Message == *msg); ++it)
        places.push_back(it->m_Place);
    UnqueueAll(places);
}

void SBroadcast::Delete(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    RemoveEqual(SBroadcastMessage{msg, id, p1, p2});
}

void SBroadcast::DeleteGlobal(eBroadcastMessage msg, void* p1, void* p2)
{
    if (m_bSuspendBroadcast)
        return;
    Delete(msg, nullptr, p1, p2);
}

void SBroadcast::DeleteSChanges(eBroadcastMessage msg, SMessageId* /*id*/, SChanges* record)
{
    // The id is ignored: the record and number alone pick the messages, whatever id they were
    // queued under.
    const std::int32_t number = msg;
    RemoveHavingParam1(static_cast<void*>(record), &number);
}

void SBroadcast::DeleteMsgsHavingParam1(void* p)
{
    RemoveHavingParam1(p, nullptr);
}

void SBroadcast::DeleteMsgsHavingId(const SMessageId* id)
{
    // Null marks global messages; going on would purge all of them.
    if (id == nullptr)
        return;
    ForgetCurrentId(id);
    RemoveQueued([&](const SBroadcastMessage& queued) { return queued.m_pId == id; });
}

void SBroadcast::ForgetCurrentId(const SMessageId* id)
{
    SMessageId* expected = const_cast<SMessageId*>(id);
    // Clears the current id only if it is still this one; a newer id set meanwhile stays. Once
    // cleared, BroadcastWithCurId sends nothing.
    if (expected != nullptr)
        m_pCurrentId.compare_exchange_strong(expected, nullptr);
}

bool SBroadcast::MessageExists(const SBroadcastMessage& m) const
{
    std::lock_guard lock(s_BroadcastMutex);
    return m_Equal.find(m) != m_Equal.end();
}

// Expects that no equal message is queued, which Broadcast checks under the same lock. Change
// messages for three records queued with flags 4, 1 and 4 leave in the order second, first, third.
void SBroadcast::AddMessage(const SBroadcastMessage& m)
{
    std::lock_guard lock(s_BroadcastMutex);
    // Sorted by number, change messages among themselves by their flags now; equal ones keep
    // their arrival order.
    const QueueKey place{m.m_Message, SortFlags(m), m_NextArrival++};
    // A message waits once: a deferred one that is already queued is not added again.
    m_Queue.emplace(place, m);
    m_Equal.insert_or_assign(m, place);
    m_ByParam1.insert(Param1Key{Address(m.m_pParam1), m.m_Message, place});
}

std::vector<SBroadcastMessage> SBroadcast::GetQueuedMessages() const
{
    std::lock_guard lock(s_BroadcastMutex);
    std::vector<SBroadcastMessage> out;
    out.reserve(m_Queue.size());
    for (const auto& [place, m] : m_Queue)
        out.push_back(m);
    return out;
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
    // Handlers may pause broadcasting or post more, so both conditions are tested again each turn,
    // and new messages go out in this same call.
    while (!m_bPauseBroadcast && !m_Queue.empty())
    {
        // Copied and unqueued before delivery, so a handler can post an equal message again
        // instead of having it dropped as a duplicate.
        const SBroadcastMessage m = m_Queue.begin()->second;
        Unqueue(m_Queue.begin());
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
    // Flags 0x6 arrive as the pointer value 0x6, to be cast back and not dereferenced. They are
    // read before the walk, so every listener gets the same value even if a handler changes the
    // record.
    m_Announcing.push_back(record);
    BroadcastMessage(msg, id, record, reinterpret_cast<void*>(flags));

    SChanges* const survivor = m_Announcing.back();   // announcements nest like a stack
    m_Announcing.pop_back();
    if (survivor != nullptr)
        survivor->ResetAfterAnnouncement();
}

void SBroadcast::DeleteChangeRecord(const SChanges* record)
{
    std::lock_guard lock(s_BroadcastMutex);
    // Only the four kinds of record message are purged; other messages that carry the same address
    // stay queued.
    const std::uintptr_t param = Address(record);
    std::vector<QueueKey> places;
    // The keys run by parameter, then number: one walk over the record's messages.
    for (auto it = m_ByParam1.lower_bound(Param1Key{param, std::numeric_limits<std::int32_t>::min(),
                                                    QueueKey{std::numeric_limits<std::int32_t>::min(), 0, 0}});
         it != m_ByParam1.end() && it->m_Param1 == param; ++it)
        if (it->m_Message == kMsgSChanges || it->m_Message == kMsgTrackChanged || it->m_Message == kMsgDocumentChanged ||
            it->m_Message == kMsgLibrariesChanged)
            places.push_back(it->m_Place);
    UnqueueAll(places);
    // A record can be in the list more than once when announcements nest, so every slot is
    // checked. Slots are set to null, not erased, to keep AnnounceRecord's push and pop paired.
    for (SChanges*& announcing : m_Announcing)
        if (announcing == record)
            announcing = nullptr;
}

void SBroadcast::ForgetRecord(const SChanges* record)
{
    // Queued messages stay; only the reset after a running announcement is called off.
    // DeleteChangeRecord does both.
    std::lock_guard lock(s_BroadcastMutex);
    for (SChanges*& announcing : m_Announcing)
        if (announcing == record)
            announcing = nullptr;
}
