#pragma once

#include "foundation/messaging/SBroadcastMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

class SChanges;
class SMessageListener;

/**
 * The list of registered listeners and the walk that hands a message to each of them.
 *
 * Every access to the list and every walk runs under s_ListenerMutex, which is recursive so that
 * a handler may post, register or remove listeners. When the list changes during a walk, the
 * walk finds its place again by looking up the listener it has just called.
 */
class SBroadcastBase
{
public:
    SBroadcastBase() = default;
    SBroadcastBase(const SBroadcastBase&) = delete;
    SBroadcastBase& operator=(const SBroadcastBase&) = delete;
    virtual ~SBroadcastBase();

    /** Registers a listener at the end of the list; a null or already registered one is ignored. */
    void AddListener(SMessageListener* listener);

    /** Removes a listener; an unknown one is ignored. */
    void RemoveListener(SMessageListener* listener);

    /** Whether the listener is registered. */
    bool HasListener(const SMessageListener* listener) const;

    /** The number of registered listeners. */
    std::size_t GetListenerCount() const;

    /**
     * Hands the message to every enabled listener in registration order. A handler that returns
     * false ends the walk; so does a listener that is no longer registered after its handler.
     */
    void BroadcastMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2);

    /** Guards the listener list and every walk. Taken after SBroadcast::s_BroadcastMutex. */
    static std::recursive_mutex s_ListenerMutex;

protected:
    std::vector<SMessageListener*> m_Listeners;
    int m_nNesting = 0;
    bool m_bListChanged = false;
};

/**
 * The program-wide broadcaster (a singleton). A message is either delivered at once on the
 * posting thread or put into a queue that the main thread flushes from its periodic timer and
 * after editing commands. The queue is sorted by message number (change messages among
 * themselves by their record's flag value at insertion, ties in arrival order) and never holds
 * two equal messages. Beside the queue two indexes, kept exact on every insertion and removal,
 * find the equal messages and the messages of one first parameter, so a post, a duplicate test
 * and a record's purge cost the same however long the queue is.
 *
 * Any thread may post; worker threads post queued messages only, so their effects reach the
 * listeners on the main thread. s_BroadcastMutex guards the queue, every immediate delivery
 * and every flush, and is always taken before s_ListenerMutex.
 */
class SBroadcast : public SBroadcastBase
{
public:
    ~SBroadcast() override;

    /** The singleton, created on first use. */
    static SBroadcast* Get();

    /** The singleton when it exists, null otherwise; never creates it. */
    static SBroadcast* GetIfExists();

    /**
     * Destroys the singleton at shut-down: its queue is emptied and its listener list freed.
     * No other thread may post while it runs.
     */
    static void Destroy();

    /** Posts a message by its number's class (queued or at once); ignored while suspended. */
    void Broadcast(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2);

    /**
     * Posts a message; ignored while suspended. Deferred: queued unless an equal message is
     * already waiting. Immediate: every equal queued message is removed, then the message is
     * delivered on this thread.
     */
    void Broadcast(eBroadcastMessage msg, bool deferred, SMessageId* id, void* p1, void* p2);

    /** Posts a message for the current document; ignored while suspended or with no current id. */
    void BroadcastWithCurId(eBroadcastMessage msg, void* p1, void* p2);

    /** Posts a global message (no sender) by its number's class. */
    void BroadcastGlobal(eBroadcastMessage msg, void* p1, void* p2);

    /** Posts a global message (no sender), deferred or at once. */
    void BroadcastGlobal(eBroadcastMessage msg, bool deferred, void* p1, void* p2);

    /** Whether the message number is queued when posted without a deferral flag. */
    static bool DeferrableMessage(eBroadcastMessage msg);

    /** Removes every queued message equal to the four values. */
    void Delete(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2);

    /** Removes every queued global message equal to the values; ignored while suspended. */
    void DeleteGlobal(eBroadcastMessage msg, void* p1, void* p2);

    /** Removes every queued message with the number whose first parameter is the record, whatever its id. */
    void DeleteSChanges(eBroadcastMessage msg, SMessageId* id, SChanges* record);

    /** Removes every queued message whose first parameter is p (for an object being destroyed). */
    void DeleteMsgsHavingParam1(void* p);

    /**
     * Removes every queued message sent by the id and forgets it as the current id, for a
     * sender being destroyed: no message may reach a listener with the id of a freed sender.
     */
    void DeleteMsgsHavingId(const SMessageId* id);

    /**
     * Delivers the queue head first until it is empty or the pause flag is set; messages that
     * handlers queue meanwhile are delivered in the same flush; nothing once the core
     * services are being destroyed (SChanges::s_bDestructionInProgress). Main thread.
     * @return whether at least one message was delivered.
     */
    bool BroadcastAllWaiting();

    /**
     * Handles the messages that are not deliveries: message 1 runs its change record's change
     * event and message 7 runs its task (each with a non-null first parameter).
     * @return true when the message was handled here.
     */
    virtual bool PerformTask(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2);

    /** Whether a message equal to m is queued. */
    bool MessageExists(const SBroadcastMessage& m) const;

    /** Inserts m at its sorted place in the queue. */
    void AddMessage(const SBroadcastMessage& m);

    /** Delivers one message: a task, a change announcement, or a plain walk over the listeners. */
    void DoBroadcast(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2);

    /** A copy of the queue, head first. */
    std::vector<SBroadcastMessage> GetQueuedMessages() const;

    /** The number of queued messages. */
    std::size_t GetQueueCount() const;

    /**
     * Called by a change record that is being destroyed, so that an announcement running for it
     * does not touch it after its listeners return.
     */
    void ForgetRecord(const SChanges* record);

    /**
     * A destroyed change record's whole leave-taking under one lock: its queued change,
     * track, document and library messages go, and a running announcement forgets it.
     */
    void DeleteChangeRecord(const SChanges* record);

    /** The current document's id, the sender of BroadcastWithCurId; null when none. */
    SMessageId* GetCurrentId() const { return m_pCurrentId; }

    /** Makes the id the current document's (null: none). */
    void SetCurrentId(SMessageId* id) { m_pCurrentId = id; }

    /** Forgets the id as the current document's if it is; another current id stays. */
    void ForgetCurrentId(const SMessageId* id);

    /** While true every post and every global delete is ignored. */
    std::atomic<bool> m_bSuspendBroadcast{false};

    /** While true the queue is not flushed; posts are still queued. Save and restore it to nest. */
    std::atomic<bool> m_bPauseBroadcast{false};

    /** Guards the queue, every immediate delivery and every flush. Taken before s_ListenerMutex. */
    static std::recursive_mutex s_BroadcastMutex;

private:
    SBroadcast() = default;

    /** The current document's id; null when none. */
    std::atomic<SMessageId*> m_pCurrentId{nullptr};

    /** A queued message's place: number, then the sort flags, then arrival. */
    struct QueueKey
    {
        std::int32_t m_Message = 0;
        std::uint32_t m_Flags = 0;
        std::uint64_t m_Arrival = 0;
        friend auto operator<=>(const QueueKey&, const QueueKey&) = default;
    };

    /** A queued message under its first parameter and number, for the purges of a record. */
    struct Param1Key
    {
        std::uintptr_t m_Param1 = 0;
        std::int32_t m_Message = 0;
        QueueKey m_Place;
        friend auto operator<=>(const Param1Key&, const Param1Key&) = default;
    };

    struct MessageHash
    {
        std::size_t operator()(const SBroadcastMessage& m) const noexcept;
    };

    using Queue = std::map<QueueKey, SBroadcastMessage>;

    /** Takes one queued message off the queue and out of both indexes. */
    void Unqueue(Queue::iterator entry);

    /** Removes the queued messages at the places given. */
    void UnqueueAll(const std::vector<QueueKey>& places);

    /** Removes every queued message for which pred is true (a walk over the whole queue). */
    template <typename Pred>
    void RemoveQueued(Pred pred);

    /** Removes every queued message equal to m. */
    void RemoveEqual(const SBroadcastMessage& m);

    /** Removes the queued messages of the first parameter; of one number, or of every number. */
    void RemoveHavingParam1(const void* p1, const std::int32_t* msg);

    /** Announces a change record's owner message to the listeners with the record's flags. */
    void AnnounceRecord(eBroadcastMessage msg, SMessageId* id, SChanges* record);

    Queue m_Queue;                                                            // delivery order
    std::unordered_map<SBroadcastMessage, QueueKey, MessageHash> m_Equal;   // message → its place (queued once)
    std::set<Param1Key> m_ByParam1;
    std::uint64_t m_NextArrival = 0;
    std::vector<SChanges*> m_Announcing;   // records whose owner message is being delivered

    static std::atomic<SBroadcast*> s_pInstance;
};
