/*
 * Checks how a change record gathers flags and turns them into one announcement. Changed sets flag
 * bits and queues message 1 for the record; delivering that message runs the owner's HandleChange,
 * and the owner's own message then goes out with the flag word as its second parameter. The tests
 * share the fixture's broadcaster as well as a static counter and a static flag in SChanges, so a
 * test that alters either static has to put it back before the next one runs.
 */
#include "support/BroadcastFixture.h"

#include "foundation/time/SRangeTime.h"

#include <memory>

namespace
{
using ChangesTest = BroadcastFixture;

/** A model object that announces its changes with a message of its own, as a track does with 5. */
class Owner : public SChanges
{
public:
    // With notTracked set, the record ignores its changes, as the IgnoredChanges test shows. The
    // default message is the number 5 in the expected lists.
    explicit Owner(eBroadcastMessage message = kMsgTrackChanged, bool notTracked = false)
        : SChanges(notTracked), m_Message(message)
    {
    }
    // The number returned here decides what listeners hear after the change event; with kMsgNone
    // the flags are still cleared but nothing is announced.
    eBroadcastMessage ChangeMessage() const override { return m_Message; }
    void HandleChange() override
    {
        ++m_nHandled;
        if (m_OnHandle)
            m_OnHandle();
    }

    eBroadcastMessage m_Message;
    int m_nHandled = 0;
    // Empty unless a test sets it. It runs inside the change event, which lets a test call back
    // into the record at that moment.
    std::function<void()> m_OnHandle;
};

/** The owner messages a listener received, with the flag word each one carried. */
std::vector<std::pair<int, std::uintptr_t>> Announcements(const RecordingListener& listener)
{
    std::vector<std::pair<int, std::uintptr_t>> seen;
    // The second parameter is a pointer-sized slot that carries the flag word by value, so it is
    // cast back to an integer and must not be dereferenced.
    for (const SBroadcastMessage& m : listener.m_Seen)
        seen.emplace_back(m.m_Message, reinterpret_cast<std::uintptr_t>(m.m_pParam2));
    return seen;
}

TEST_F(ChangesTest, ChangesBeforeAFlushMakeOneAnnouncement)
{
    RecordingListener listener;
    SMessageId document;
    Owner track;
    track.SetMessageID(&document);
    // The flags add up bit by bit: 0x1 | 0x2 gives 0x3, and with the top bit that the record also
    // sets the word reads 0x80000003.
    track.Changed(0x1, true);
    track.Changed(0x2, true);
    // The queued message names the record but carries no flags, so the second change needs no
    // message of its own.
    ASSERT_EQ(Broadcaster().GetQueuedMessages(),
              (std::vector<SBroadcastMessage>{{kMsgSChanges, &document, &track, nullptr}}));
    EXPECT_EQ(track.GetChangeFlags(), 0x80000003u);

    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(track.m_nHandled, 1);
    EXPECT_EQ(Announcements(listener), (std::vector<std::pair<int, std::uintptr_t>>{{5, 0x80000003u}}));
    EXPECT_EQ(listener.m_Seen[0].m_pId, &document);
    EXPECT_EQ(listener.m_Seen[0].m_pParam1, &track);
    // The announcement puts the record back to its starting state, so the next change begins a new
    // batch.
    EXPECT_EQ(track.GetChangeFlags(), 0u);
    EXPECT_TRUE(track.IsDeferred());
}

TEST_F(ChangesTest, ChangesAfterTheChangeEventRideTheSameAnnouncement)
{
    RecordingListener listener;
    Owner document(kMsgDocumentChanged);
    document.Changed(0x1, true);
    document.HandleChangeNow();   // message 1 purged, message 6 queued
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{6}));
    document.Changed(0x8, true);   // before message 6 is delivered
    // Message 1 comes out ahead of message 6 although it was posted later. The second change event
    // therefore runs before the announcement leaves, and the single message 6 carries 0x1 | 0x8
    // plus the top bit, 0x80000009.
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{1, 6}));

    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(document.m_nHandled, 2);
    EXPECT_EQ(Announcements(listener), (std::vector<std::pair<int, std::uintptr_t>>{{6, 0x80000009u}}));
}

TEST_F(ChangesTest, ImmediateChangeAnnouncesAtOnce)
{
    RecordingListener listener;
    Owner track;
    track.Changed(0x4, true);
    track.Changed(0x10, false);   // replaces the waiting message 1 and runs the change event now
    EXPECT_EQ(track.m_nHandled, 1);
    // The flag from the waiting change is not lost: 0x4 | 0x10 is 0x14, and with the top bit
    // 0x80000014. The empty queue below shows that no second announcement will follow.
    EXPECT_EQ(Announcements(listener), (std::vector<std::pair<int, std::uintptr_t>>{{5, 0x80000014u}}));
    EXPECT_EQ(Broadcaster().GetQueueCount(), 0u);
    EXPECT_EQ(track.GetChangeFlags(), 0u);
    EXPECT_TRUE(track.IsDeferred());
}

TEST_F(ChangesTest, OwnerWithoutMessageOnlyClearsItsFlags)
{
    RecordingListener listener;
    Owner element(kMsgNone);
    element.Changed(0x2, true);
    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(element.m_nHandled, 1);
    EXPECT_TRUE(listener.m_Seen.empty());
    EXPECT_EQ(element.GetChangeFlags(), 0u);
}

TEST_F(ChangesTest, IgnoredChanges)
{
    struct Case
    {
        const char* name;
        bool notTracked;
        unsigned long suspend;
    };
    // Each case sets only one of the two reasons for ignoring a change, so neither can hide a
    // failure of the other.
    for (const Case& c : {Case{"suspended", false, 1}, Case{"not tracked", true, 0}})
    {
        SCOPED_TRACE(c.name);
        Owner track(kMsgTrackChanged, c.notTracked);
        // The counter is static and holds for all records, so it goes back to 0 at the end of each
        // pass. The EXPECT checks in between do not leave the loop when they fail, so that line is
        // reached.
        SChanges::m_ulSuspendChanges = c.suspend;
        track.Changed(0x1, true);
        track.Changed(0x2, false);
        EXPECT_EQ(Broadcaster().GetQueueCount(), 0u);
        EXPECT_EQ(track.GetChangeFlags(), 0u);
        // Being ignored covers the range too: nothing is cached yet, and the call still answers
        // false.
        EXPECT_FALSE(track.CacheOriginalRangeOnce(SRangeTime(1, 2)));
        track.CacheRange(SRangeTime(1, 2));
        EXPECT_EQ(track.GetOriginalRange(), nullptr);
        EXPECT_EQ(track.m_nHandled, 0);
        SChanges::m_ulSuspendChanges = 0;
    }

    // Once the counter is back at 0 the next change posts message 1.
    Owner track;
    // A change made while suspended is dropped, not postponed: 0x1 is missing from the final word,
    // which holds only 0x2 and the top bit.
    SChanges::m_ulSuspendChanges = 1;
    track.Changed(0x1, true);
    SChanges::m_ulSuspendChanges = 0;
    track.Changed(0x2, true);
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{1}));
    EXPECT_EQ(track.GetChangeFlags(), 0x80000002u);
}

TEST_F(ChangesTest, ChangesMadeByTheOwnersHandlerAreIgnored)
{
    RecordingListener listener;
    Owner track;
    // The nested change must neither reach the flags, which would then read 0x80000101, nor queue
    // another message 1, which would run the change event again.
    track.m_OnHandle = [&] {
        EXPECT_TRUE(track.IsHandling());
        track.Changed(0x100, true);
    };
    track.Changed(0x1, true);
    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(Announcements(listener), (std::vector<std::pair<int, std::uintptr_t>>{{5, 0x80000001u}}));
    EXPECT_FALSE(track.IsHandling());
    EXPECT_EQ(Broadcaster().GetQueueCount(), 0u);
}

TEST_F(ChangesTest, CachedRangeWidensAndIsDroppedByTheAnnouncement)
{
    Owner track;
    EXPECT_TRUE(track.CacheOriginalRangeOnce(SRangeTime(2, 3)));
    // The first cached range wins here: the wider 0 to 9 is refused and 2 to 3 stays.
    EXPECT_FALSE(track.CacheOriginalRangeOnce(SRangeTime(0, 9)));
    // CacheRange extends what is cached to cover both ranges, the gap included: 2 to 3 with 5 to 8
    // becomes 2 to 8.
    track.CacheRange(SRangeTime(5, 8));
    ASSERT_NE(track.GetOriginalRange(), nullptr);
    EXPECT_DOUBLE_EQ(track.GetOriginalRange()->GetStart().GetSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(track.GetOriginalRange()->GetEnd().GetSeconds(), 8.0);

    track.Changed(0x1, true);
    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(track.GetOriginalRange(), nullptr);

    Owner fresh;
    fresh.CacheRange(SRangeTime(4, 6));   // with nothing cached, caches the range itself
    ASSERT_NE(fresh.GetOriginalRange(), nullptr);
    EXPECT_DOUBLE_EQ(fresh.GetOriginalRange()->GetStart().GetSeconds(), 4.0);
}

TEST_F(ChangesTest, DestroyedRecordLeavesNothingInTheQueue)
{
    auto track = std::make_unique<Owner>();
    auto other = std::make_unique<Owner>();
    track->Changed(0x1, true);
    track->HandleChangeNow();   // its message 5 waits in the queue
    track->Changed(0x2, true);
    other->Changed(0x1, true);
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{1, 1, 5}));
    // Two of the three entries name this record, its new message 1 and its waiting message 5. Both
    // have to go, since an entry holds a plain pointer to the record; the entry of the other
    // record must stay.
    track.reset();
    const std::vector<SBroadcastMessage> queue = Broadcaster().GetQueuedMessages();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].m_pParam1, other.get());
}

TEST_F(ChangesTest, OwnerDestroyedByAListenerOfItsAnnouncement)
{
    auto track = std::make_unique<Owner>();
    RecordingListener destroyer, later;
    // The reaction frees the record in the middle of its own announcement and returns true so that
    // the walk goes on. The later listener is then checked by message number only, because the
    // record pointer in the message is dead by that time.
    destroyer.m_Reaction = [&](const SBroadcastMessage& m) {
        if (m.m_Message == kMsgTrackChanged)
            track.reset();
        return true;
    };
    track->Changed(0x1, true);
    Broadcaster().BroadcastAllWaiting();   // must not touch the destroyed record afterwards
    EXPECT_EQ(track, nullptr);
    EXPECT_EQ(later.Numbers(), (std::vector<int>{5}));
}

TEST_F(ChangesTest, PendingChangesCanBePurged)
{
    Owner track;
    track.Changed(0x1, true);
    track.PurgePendingSChanges();
    EXPECT_EQ(Broadcaster().GetQueueCount(), 0u);
    EXPECT_EQ(track.GetChangeFlags(), 0x80000001u) << "purging drops the message, not the flags";
}
} // namespace

namespace
{
/** Sets the quit-time flag for one test and clears it again, as no other test expects it. */
struct DestructionInProgress
{
    // Tying the flag to a scope clears it even when a test returns early.
    DestructionInProgress() { SChanges::s_bDestructionInProgress = true; }
    ~DestructionInProgress() { SChanges::s_bDestructionInProgress = false; }
};

TEST_F(ChangesTest, AtQuitRecordsLeaveTheQueueAloneAndNothingIsDelivered)
{
    RecordingListener listener;
    auto track = std::make_unique<Owner>();
    Owner other;
    track->Changed(0x1, true);
    other.Changed(0x1, true);
    // Both messages are queued before the flag goes up. As the last local, this object is
    // destroyed first, so the flag is down again when the destructor of the other record runs.
    const DestructionInProgress quitting;
    other.PurgePendingSChanges();
    track.reset();
    EXPECT_EQ(QueuedNumbers(), (std::vector<int>{1, 1})) << "neither the purge nor the destructor walks the queue";
    EXPECT_FALSE(Broadcaster().BroadcastAllWaiting()) << "and the queue, which names a destroyed record, is not delivered";
    EXPECT_TRUE(listener.m_Seen.empty());
}
} // namespace
