/*
 * Checks how the broadcaster sorts, merges, deletes and delivers messages. A post either waits in
 * a sorted queue until BroadcastAllWaiting hands it to the listeners, or is delivered at once
 * inside the posting call. RecordingListener stores what it hears and can run a reaction, which
 * the tests use to change listeners, flags or the queue in the middle of a delivery. The last test
 * drives the broadcaster and a plain list model with the same random operations and compares the
 * two after every step.
 */
#include "support/BroadcastFixture.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using BroadcastTest = BroadcastFixture;

/** A change record with a fixed flag word, for the queue's ordering of change messages. */
class FlaggedRecord : public SChanges
{
public:
    // The flag word is set once here, so the sort key of a change message about this record is
    // known before it is posted.
    explicit FlaggedRecord(unsigned long flags) { m_Flags.SetFlag(flags, true); }
};

// Counts its runs, so a test can tell a merged duplicate from a second execution.
class CountingTask : public SBroadcastTask
{
public:
    void Run() override { ++m_nRuns; }
    int m_nRuns = 0;
};

TEST_F(BroadcastTest, DeferrableMessageGivesEachNumbersClass)
{
    // Lists the numbers delivered at once; the rest of 1 to 47 may be deferred. So 9 must give
    // false and 8 must give true, and a number that changes class fails under its own number.
    const std::set<int> atOnce = {4, 9, 10, 11, 19, 20, 21, 22, 23, 24, 25, 29, 32, 33, 38, 39, 40};
    for (int number = 1; number <= 47; ++number)
        EXPECT_EQ(SBroadcast::DeferrableMessage(eBroadcastMessage(number)), atOnce.count(number) == 0)
            << "message " << number;
}

TEST_F(BroadcastTest, EqualQueuedPostsAreDeliveredOnce)
{
    RecordingListener listener;
    for (int i = 0; i < 3; ++i)
        Broadcaster().BroadcastGlobal(kMsgFramerateChanged, nullptr, nullptr);
    // Messages that differ in any field are not duplicates.
    Broadcaster().BroadcastGlobal(kMsgFileImported, Param(1), nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileImported, Param(2), nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileImported, Param(1), Param(9));
    // The three equal posts collapse into one entry, while the three that differ in a parameter
    // stay apart: 1 + 3 = 4. Although 13 was posted first, the flush below delivers the 8s before
    // it, because the queue is sorted by number.
    EXPECT_EQ(Broadcaster().GetQueueCount(), 4u);
    EXPECT_TRUE(listener.m_Seen.empty()) << "queued messages wait for the flush";

    EXPECT_TRUE(Broadcaster().BroadcastAllWaiting());
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{8, 8, 8, 13}));
    EXPECT_FALSE(Broadcaster().BroadcastAllWaiting()) << "nothing left to deliver";
}

TEST_F(BroadcastTest, QueueSortsByNumberAndChangeMessagesByFlags)
{
    SMessageId document;
    FlaggedRecord first(0x80000004ul);
    FlaggedRecord second(0x80000001ul);
    Broadcaster().Broadcast(kMsgDocumentChanged, &document, &first, nullptr);
    Broadcaster().Broadcast(kMsgDocumentOpened, &document, nullptr, nullptr);
    Broadcaster().Broadcast(kMsgSChanges, &document, &first, nullptr);
    Broadcaster().Broadcast(kMsgSChanges, &document, &second, nullptr);

    const std::vector<SBroadcastMessage> queue = Broadcaster().GetQueuedMessages();
    // Posted as 6, 2, 1, 1 and sorted to 1, 1, 2, 6. The two change messages share a number, so
    // their records' flags decide: second with 0x80000001 goes ahead of first with 0x80000004,
    // although it was posted later.
    ASSERT_EQ(QueuedNumbers(), (std::vector<int>{1, 1, 2, 6}));
    EXPECT_EQ(queue[0].m_pParam1, &second);
    EXPECT_EQ(queue[1].m_pParam1, &first);
}

TEST_F(BroadcastTest, EqualKeysKeepArrivalOrder)
{
    FlaggedRecord a(0x80000002ul), b(0x80000002ul), high(0xF0000000ul);
    // The flag comparison is unsigned: a flag word with the top bits set sorts last.
    Broadcaster().BroadcastGlobal(kMsgSChanges, &high, nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileImported, Param(1), nullptr);
    Broadcaster().BroadcastGlobal(kMsgSChanges, &a, nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileImported, Param(2), nullptr);
    Broadcaster().BroadcastGlobal(kMsgCDMounted, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgSChanges, &b, nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileImported, Param(3), nullptr);

    std::vector<void*> order;
    for (const SBroadcastMessage& m : Broadcaster().GetQueuedMessages())
        order.push_back(m.m_pParam1);
    // Records a and b have equal flags and the three imports have equal numbers, so within each
    // group the posting order must survive. Only high moves behind a later post of its own number,
    // since its flag word is greater.
    EXPECT_EQ(order, (std::vector<void*>{&a, &b, &high, Param(1), Param(2), Param(3), nullptr}));
}

TEST_F(BroadcastTest, ImmediatePostReplacesEqualQueuedMessage)
{
    RecordingListener listener;
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, Param(5), nullptr);

    // Number 13 may be deferred, so the false argument is what makes this post immediate. It also
    // takes the equal queued message away, or the listeners would hear the same news again at the
    // next flush; the entry with Param(5) differs in one field and stays.
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, false, nullptr, nullptr);
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{13})) << "delivered on the posting thread at once";
    const std::vector<SBroadcastMessage> queue = Broadcaster().GetQueuedMessages();
    ASSERT_EQ(queue.size(), 1u) << "only the equal message is removed";
    EXPECT_EQ(queue[0].m_pParam1, Param(5));

    // Messages of the class at once are delivered without a deferral flag too.
    Broadcaster().BroadcastGlobal(kMsgFileClosed, Param(7), nullptr);
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{13, 9}));
}

TEST_F(BroadcastTest, DocumentClosedDropsThatDocumentsOpenedAndSwitched)
{
    SMessageId closing, other;
    for (SMessageId* id : {&closing, &other})
    {
        Broadcaster().Broadcast(kMsgDocumentOpened, id, nullptr, nullptr);
        Broadcaster().Broadcast(kMsgDocumentSwitchCurrent, id, nullptr, nullptr);
    }
    Broadcaster().Broadcast(kMsgDocumentOpened, &closing, Param(1), nullptr);   // other parameters
    Broadcaster().Broadcast(kMsgFramerateChanged, &closing, nullptr, nullptr);  // other number

    // Six messages are queued at this point. The close removes the two for this id whose number is
    // opened or switched and whose parameters are both null, leaving four; it is not queued
    // itself.
    Broadcaster().Broadcast(kMsgDocumentClosed, &closing, nullptr, nullptr);

    std::vector<SBroadcastMessage> expected = {{kMsgDocumentOpened, &other, nullptr, nullptr},
                                               {kMsgDocumentOpened, &closing, Param(1), nullptr},
                                               {kMsgDocumentSwitchCurrent, &other, nullptr, nullptr},
                                               {kMsgFramerateChanged, &closing, nullptr, nullptr}};
    EXPECT_EQ(Broadcaster().GetQueuedMessages(), expected);
}

TEST_F(BroadcastTest, DeletesRemoveOnlyMatchingMessages)
{
    SMessageId document;
    int object = 0;
    FlaggedRecord record(0);
    // Leaves the numbers 1, 1, 8, 8, 27 in the queue. The pairs differ in id or second parameter,
    // which lets each case show which fields a delete compares.
    auto queueAll = [&] {
        Broadcaster().Broadcast(kMsgFileImported, &document, &object, nullptr);
        Broadcaster().Broadcast(kMsgWaveDataLoaded, nullptr, &object, nullptr);
        Broadcaster().Broadcast(kMsgSChanges, &document, &record, nullptr);
        Broadcaster().Broadcast(kMsgSChanges, nullptr, &record, Param(1));
        Broadcaster().Broadcast(kMsgFileImported, nullptr, &object, nullptr);
    };
    struct Case
    {
        const char* name;
        std::function<void()> remove;
        std::vector<int> left;
    };
    // The expected lists hold the numbers left in queue order. The first two cases each remove one
    // of the 8s, the one with the document's id or the one with a null id. DeleteSChanges is given
    // a null id and still removes both change messages, while deleting by &object takes both 8s
    // and the 27.
    const std::vector<Case> cases = {
        {"Delete matches all four fields", [&] { Broadcaster().Delete(kMsgFileImported, &document, &object, nullptr); },
         {1, 1, 8, 27}},
        {"DeleteGlobal matches a null id", [&] { Broadcaster().DeleteGlobal(kMsgFileImported, &object, nullptr); },
         {1, 1, 8, 27}},
        {"DeleteSChanges ignores id and second parameter",
         [&] { Broadcaster().DeleteSChanges(kMsgSChanges, nullptr, &record); },
         {8, 8, 27}},
        {"DeleteMsgsHavingParam1 matches any number", [&] { Broadcaster().DeleteMsgsHavingParam1(&object); },
         {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty queue. The lambdas call Broadcaster() anew for every
        // operation, because a reference kept across this call would point to the destroyed
        // object.
        SBroadcast::Destroy();
        queueAll();
        c.remove();
        EXPECT_EQ(QueuedNumbers(), c.left);
    }
}

TEST_F(BroadcastTest, HandlerFalseEndsTheWalk)
{
    RecordingListener first, refusing, last;
    // Refuses 13 only. The refusal stops that one message from reaching `last`, and the next
    // message, 14, walks the whole list again.
    refusing.m_Reaction = [](const SBroadcastMessage& m) { return m.m_Message != kMsgFramerateChanged; };
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, false, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgCDMounted, false, nullptr, nullptr);
    EXPECT_EQ(first.Numbers(), (std::vector<int>{13, 14}));
    EXPECT_EQ(refusing.Numbers(), (std::vector<int>{13, 14}));
    EXPECT_EQ(last.Numbers(), (std::vector<int>{14}));
}

TEST_F(BroadcastTest, ListenerLeavingDuringItsHandlerEndsTheWalk)
{
    RecordingListener first, leaving, last;
    leaving.m_Reaction = [&](const SBroadcastMessage&) {
        Broadcaster().RemoveListener(&leaving);
        // Returning true would normally let the walk go on, so it is the removal of the current
        // listener that ends it here. The second message then passes from first straight to last.
        return true;
    };
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, false, nullptr, nullptr);
    EXPECT_EQ(last.Numbers(), (std::vector<int>{})) << "the walk ended with the leaving listener";

    Broadcaster().BroadcastGlobal(kMsgCDMounted, false, nullptr, nullptr);
    EXPECT_EQ(first.Numbers(), (std::vector<int>{13, 14}));
    EXPECT_EQ(leaving.Numbers(), (std::vector<int>{13}));
    EXPECT_EQ(last.Numbers(), (std::vector<int>{14}));
}

TEST_F(BroadcastTest, WalkFollowsListChangesMadeByHandlers)
{
    RecordingListener a, b, c, disabled;
    disabled.SetEnabled(false);
    std::unique_ptr<RecordingListener> added;
    // a removes c and registers a new listener at the end; the walk goes on with b, skips c
    // and reaches the new one.
    a.m_Reaction = [&](const SBroadcastMessage&) {
        Broadcaster().RemoveListener(&c);
        if (!added)
            added = std::make_unique<RecordingListener>();
        return true;
    };
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, false, nullptr, nullptr);
    EXPECT_EQ(b.Numbers(), (std::vector<int>{13}));
    EXPECT_EQ(c.Numbers(), (std::vector<int>{}));
    EXPECT_EQ(disabled.Numbers(), (std::vector<int>{}));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Numbers(), (std::vector<int>{13}));
    // The listeners left are a, b, disabled and added. A disabled listener hears nothing but stays
    // registered, so it still counts.
    EXPECT_EQ(Broadcaster().GetListenerCount(), 4u);
}

TEST_F(BroadcastTest, RegistrationFollowsListenerLifetime)
{
    auto listener = std::make_unique<RecordingListener>();
    EXPECT_TRUE(Broadcaster().HasListener(listener.get()));
    Broadcaster().AddListener(listener.get());   // already registered: ignored
    Broadcaster().AddListener(nullptr);
    EXPECT_EQ(Broadcaster().GetListenerCount(), 1u);
    // Keeps the address for the lookups after the object is gone; it is compared but must not be
    // dereferenced.
    RecordingListener* const gone = listener.get();
    listener.reset();
    EXPECT_FALSE(Broadcaster().HasListener(gone));
    Broadcaster().RemoveListener(gone);   // unknown: ignored
    EXPECT_EQ(Broadcaster().GetListenerCount(), 0u);

    // A listener that outlives the broadcaster leaves quietly and creates no new one.
    auto survivor = std::make_unique<RecordingListener>();
    SBroadcast::Destroy();
    survivor.reset();
    EXPECT_EQ(SBroadcast::GetIfExists(), nullptr);
}

TEST_F(BroadcastTest, SuspendDropsPostsAndGlobalDeletesButFlushes)
{
    RecordingListener listener;
    SMessageId document;
    // Sets a current document, so that the BroadcastWithCurId post below is dropped because of the
    // suspension and not for want of an id.
    Broadcaster().SetCurrentId(&document);
    Broadcaster().BroadcastGlobal(kMsgCDMounted, nullptr, nullptr);
    Broadcaster().Broadcast(kMsgFramerateChanged, &document, nullptr, nullptr);

    Broadcaster().m_bSuspendBroadcast = true;
    Broadcaster().BroadcastGlobal(kMsgCDDismounted, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileClosed, false, nullptr, nullptr);
    Broadcaster().Broadcast(kMsgFileImported, &document, nullptr, nullptr);
    Broadcaster().Broadcast(kMsgFileClosed, false, &document, nullptr, nullptr);
    Broadcaster().BroadcastWithCurId(kMsgPlayStateChanged, nullptr, nullptr);
    Broadcaster().DeleteGlobal(kMsgCDMounted, nullptr, nullptr);
    // The two messages queued before the suspension are still there: five posts, queued and
    // immediate, added nothing, and DeleteGlobal did not take the 14 away.
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{13, 14}));
    EXPECT_TRUE(listener.m_Seen.empty());
    Broadcaster().Delete(kMsgFramerateChanged, &document, nullptr, nullptr);   // not global: still works
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{14}));

    EXPECT_TRUE(Broadcaster().BroadcastAllWaiting());
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{14}));
}

TEST_F(BroadcastTest, PauseHoldsTheQueue)
{
    RecordingListener listener;
    Broadcaster().m_bPauseBroadcast = true;
    Broadcaster().BroadcastGlobal(kMsgCDMounted, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgFileClosed, nullptr, nullptr);   // at once: not held
    EXPECT_FALSE(Broadcaster().BroadcastAllWaiting());
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{9}));
    EXPECT_EQ(Broadcaster().GetQueueCount(), 1u);

    // A handler that pauses mid-flush leaves the rest queued.
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, nullptr, nullptr);
    Broadcaster().m_bPauseBroadcast = false;
    listener.m_Reaction = [&](const SBroadcastMessage& m) {
        if (m.m_Message == kMsgFramerateChanged)
            Broadcaster().m_bPauseBroadcast = true;
        return true;
    };
    // The result is true because 13 was delivered, even though the handler's pause left 14 in the
    // queue. The earlier call returned false because the flush was paused from the start.
    EXPECT_TRUE(Broadcaster().BroadcastAllWaiting());
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{9, 13}));
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{14}));
}

TEST_F(BroadcastTest, CurrentIdPostsNeedAnActiveDocument)
{
    RecordingListener listener;
    Broadcaster().BroadcastWithCurId(kMsgRefVideoChanged, nullptr, nullptr);
    // The same number is delivered at once further down, so an empty record means that the post
    // was dropped, not that it is waiting or was sent with a null id.
    EXPECT_TRUE(listener.m_Seen.empty());

    SMessageId document;
    Broadcaster().SetCurrentId(&document);
    Broadcaster().BroadcastWithCurId(kMsgRefVideoChanged, Param(3), nullptr);
    ASSERT_EQ(listener.m_Seen.size(), 1u);
    EXPECT_EQ(listener.m_Seen[0], (SBroadcastMessage{kMsgRefVideoChanged, &document, Param(3), nullptr}));
}

TEST_F(BroadcastTest, MessagesPostedByHandlersJoinTheRunningFlush)
{
    RecordingListener listener;
    listener.m_Reaction = [&](const SBroadcastMessage& m) {
        if (m.m_Message == kMsgFramerateChanged)
        {
            Broadcaster().BroadcastGlobal(kMsgFileImported, Param(1), nullptr);   // queued: later in this flush
            Broadcaster().BroadcastGlobal(kMsgFileClosed, Param(2), nullptr);     // at once: nested delivery
        }
        return true;
    };
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgStorePrefsChanged, nullptr, nullptr);
    EXPECT_TRUE(Broadcaster().BroadcastAllWaiting());
    // The flush starts with 13, whose reaction queues 8 and posts 9. The 9 is delivered inside
    // that reaction and so comes next; the 8 is then taken from the queue ahead of 36, because a
    // new message is sorted in among those still waiting. The listener has to record 13 before it
    // runs the reaction, or 9 would be listed first.
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{13, 9, 8, 36}));
    EXPECT_EQ(Broadcaster().GetQueueCount(), 0u);
}

TEST_F(BroadcastTest, TaskMessageRunsTheTaskInsteadOfDelivering)
{
    RecordingListener listener;
    CountingTask task;
    // The message carries a plain pointer to a local object, so the task has to live until the
    // flush below. The two equal posts merge into one message, hence a single run.
    Broadcaster().BroadcastGlobal(kMsgPerformTask, &task, nullptr);
    Broadcaster().BroadcastGlobal(kMsgPerformTask, &task, nullptr);
    Broadcaster().BroadcastGlobal(kMsgPerformTask, nullptr, nullptr);
    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(task.m_nRuns, 1);
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{7})) << "a task message without a task reaches the listeners";
}

TEST_F(BroadcastTest, ChangeAnnouncementsWithoutRecordDeliverNothing)
{
    RecordingListener listener;
    // The second parameter is set on purpose: it does not make up for the missing record in the
    // first one.
    for (eBroadcastMessage msg : {kMsgTrackChanged, kMsgDocumentChanged, kMsgLibrariesChanged})
        Broadcaster().BroadcastGlobal(msg, false, nullptr, Param(4));
    EXPECT_TRUE(listener.m_Seen.empty());
    Broadcaster().BroadcastGlobal(kMsgSChanges, false, nullptr, nullptr);
    EXPECT_EQ(listener.Numbers(), (std::vector<int>{1})) << "a change message without a record reaches the listeners";
}
} // namespace

namespace
{
/** A record whose change event holds the flush after it, so a test can deliver one message at a time. */
class PausingRecord : public SChanges
{
public:
    // Replaces the whole word, so a record's flags can become smaller as well as larger while
    // messages about it are queued.
    void SetFlags(std::uint32_t flags) { m_Flags.m_Flags = flags; }
    // Runs when a change message about this record is delivered, and so makes BroadcastAllWaiting
    // stop after that message.
    void HandleChange() override { SBroadcast::Get()->m_bPauseBroadcast = true; }
};

/** The queue as the broadcaster's rules describe it: a list walked from the head on every post. */
struct ReferenceQueue
{
    struct Entry
    {
        SBroadcastMessage m;
        // The sort key as it was when the message was posted. Records get new flags while their
        // messages wait, and a queued message must not move because of that.
        std::uint32_t flags;
    };
    std::vector<Entry> entries;

    bool Exists(const SBroadcastMessage& m) const
    {
        return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.m == m; });
    }
    // Inserts in front of the first entry with a greater key, so an equal key lands behind those
    // already there. The flags are compared only when both messages are change messages; otherwise
    // the numbers decide. With change entries of flags 0x80000001 and 0x80000004 queued, a new one
    // with 0x80000001 goes between them. The caller has to test Exists first, as duplicates are
    // not refused here.
    void Add(const SBroadcastMessage& m)
    {
        const bool change = m.m_Message == kMsgSChanges;
        // A change message without a record gets key 0 and so sorts ahead of those with flags set.
        const std::uint32_t flags = change && m.m_pParam1 != nullptr ? static_cast<SChanges*>(m.m_pParam1)->GetChangeFlags() : 0u;
        auto it = entries.begin();
        for (; it != entries.end(); ++it)
            if (change && it->m.m_Message == kMsgSChanges ? flags < it->flags : m.m_Message < it->m.m_Message)
                break;
        entries.insert(it, {m, flags});
    }
    template <typename Pred>
    void RemoveIf(Pred pred)
    {
        // std::remove_if keeps the entries that stay in their relative order, so the list remains
        // sorted without another pass.
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return pred(e.m); }),
                      entries.end());
    }
    std::vector<SBroadcastMessage> Messages() const
    {
        std::vector<SBroadcastMessage> out;
        for (const Entry& e : entries)
            out.push_back(e.m);
        return out;
    }
};

std::string Describe(const std::vector<SBroadcastMessage>& queue)
{
    std::ostringstream out;
    for (const SBroadcastMessage& m : queue)
        out << m.m_Message << "/" << m.m_pId << "/" << m.m_pParam1 << "/" << m.m_pParam2 << " ";
    return out.str();
}
} // namespace

// The queue's indexes (equal messages, messages by first parameter) must agree with the queue
// itself through every kind of post, delete and delivery: a long random run is compared step by
// step with the plain list the rules describe.
TEST_F(BroadcastTest, TheQueueAgreesWithThePlainListThroughEveryOperation)
{
    SMessageId documents[2];
    PausingRecord records[4];
    RecordingListener listener;
    // Pauses after whichever message this listener hears, so a flush delivers one message and the
    // queue can be compared before the next.
    listener.m_Reaction = [](const SBroadcastMessage&) {
        SBroadcast::Get()->m_bPauseBroadcast = true;
        return true;
    };
    ReferenceQueue reference;
    // The fixed seed gives the same sequence in every run, so a failure reported at some step can
    // be reproduced.
    std::mt19937 random(20261217);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The order matters: the DeleteSChanges branch picks among the first four entries only.
    const eBroadcastMessage numbers[] = {kMsgSChanges, kMsgDocumentOpened, kMsgTrackChanged, kMsgDocumentChanged,
                                         kMsgFramerateChanged, kMsgWaveDataLoaded};
    const auto anyId = [&]() -> SMessageId* { const int i = pick(3); return i == 2 ? nullptr : &documents[i]; };
    const auto anyParam = [&]() -> void* {
        const int i = pick(6);
        // The pointer is converted to SChanges* before it becomes void*, because it is later cast
        // back from void* to SChanges*, which is valid only for the address of that base. Picks 4
        // and 5 give plain values that belong to no record and must not be dereferenced.
        return i < 4 ? static_cast<void*>(static_cast<SChanges*>(&records[i])) : Param(static_cast<std::uintptr_t>(i));
    };
    const auto anyMessage = [&]() {
        const eBroadcastMessage number = numbers[pick(6)];
        // These three numbers announce a change and are given a real record, since code such as
        // ReferenceQueue::Add casts a change message's first parameter to SChanges*.
        void* const p1 = number == kMsgSChanges || number == kMsgTrackChanged || number == kMsgDocumentChanged
                             ? static_cast<void*>(static_cast<SChanges*>(&records[pick(4)]))
                             : anyParam();
        // The parts of a braced list are evaluated from left to right, so the random picks are
        // drawn in a fixed order.
        return SBroadcastMessage{number, anyId(), p1, pick(2) == 0 ? nullptr : Param(9)};
    };

    for (int step = 0; step < 20000; ++step)
    {
        // Out of 100 values, 45 queue a post, 7 post at once, 10 delete one exact message, 10
        // delete by number and record, 4 by first parameter, 2 by id, and the last 22 deliver the
        // head.
        const int op = pick(100);
        if (op < 45)
        {
            records[pick(4)].SetFlags(0x80000000u | (1u << pick(4)));   // flags change while queued
            const SBroadcastMessage m = anyMessage();
            Broadcaster().Broadcast(m.m_Message, true, m.m_pId, m.m_pParam1, m.m_pParam2);
            // A post equal to a queued message changes nothing: the old entry keeps its place and
            // its old key, even if the record's flags have changed since.
            if (!reference.Exists(m))
                reference.Add(m);
        }
        else if (op < 52)
        {
            const SBroadcastMessage m{kMsgFramerateChanged, anyId(), anyParam(), nullptr};
            // The listener's reaction runs inside this call and leaves the pause flag set. Posts
            // are still queued in that state, and the delivery branch clears the flag before it
            // flushes.
            Broadcaster().Broadcast(m.m_Message, false, m.m_pId, m.m_pParam1, m.m_pParam2);
            reference.RemoveIf([&](const SBroadcastMessage& q) { return q == m; });
        }
        else if (op < 62)
        {
            const SBroadcastMessage m = anyMessage();
            Broadcaster().Delete(m.m_Message, m.m_pId, m.m_pParam1, m.m_pParam2);
            reference.RemoveIf([&](const SBroadcastMessage& q) { return q == m; });
        }
        else if (op < 72)
        {
            const eBroadcastMessage number = numbers[pick(4)];
            SChanges* const record = &records[pick(4)];
            Broadcaster().DeleteSChanges(number, nullptr, record);
            // The null id given above is not a filter: messages with any id go, as long as number
            // and record match.
            reference.RemoveIf([&](const SBroadcastMessage& q) { return q.m_Message == number && q.m_pParam1 == record; });
        }
        else if (op < 76)
        {
            void* const p = anyParam();
            Broadcaster().DeleteMsgsHavingParam1(p);
            reference.RemoveIf([&](const SBroadcastMessage& q) { return q.m_pParam1 == p; });
        }
        else if (op < 78)
        {
            SMessageId* const id = &documents[pick(2)];
            Broadcaster().DeleteMsgsHavingId(id);
            reference.RemoveIf([&](const SBroadcastMessage& q) { return q.m_pId == id; });
        }
        else if (!reference.entries.empty())
        {
            // Deliver the head alone; its handler pauses the flush again.
            const SBroadcastMessage head = reference.entries.front().m;
            reference.entries.erase(reference.entries.begin());
            Broadcaster().m_bPauseBroadcast = false;
            ASSERT_TRUE(Broadcaster().BroadcastAllWaiting());
            // The handler has set the pause flag again, so it is cleared to let the next steps
            // start unpaused.
            Broadcaster().m_bPauseBroadcast = false;
            if (head.m_Message == kMsgSChanges)
            {
                // The record's change event posts no announcement of its own (it has none).
                ASSERT_EQ(static_cast<SChanges*>(head.m_pParam1)->GetChangeFlags(), 0u);
            }
        }

        const std::vector<SBroadcastMessage> expected = reference.Messages();
        ASSERT_EQ(Broadcaster().GetQueuedMessages(), expected)
            << "step " << step << "\n got " << Describe(Broadcaster().GetQueuedMessages()) << "\nwant " << Describe(expected);
        ASSERT_EQ(Broadcaster().GetQueueCount(), expected.size());
        // A random message may or may not be queued, so over the run the lookup is tested for hits
        // as well as misses.
        const SBroadcastMessage probe = anyMessage();
        ASSERT_EQ(Broadcaster().MessageExists(probe), reference.Exists(probe)) << "step " << step;
    }
}
