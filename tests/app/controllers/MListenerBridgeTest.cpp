/*
 * Checks how a bridge forwards broadcast messages to an object that is no listener itself. Each
 * test fills a handler table, connects a bridge, which takes the table at that moment, and then
 * broadcasts. The handler's answer travels back through the bridge: true lets the message go on to
 * listeners registered later, false stops it there. A recording listener created after the bridge
 * makes that visible, so the order of construction matters. The document messages need the project
 * bridge; the plain one forwards only the general messages.
 */
#include "support/BroadcastFixture.h"

#include "app/controllers/MListenerBridge.h"
#include "foundation/types/SBitFlags.h"
#include "library/manager/SLibraryMgr.h"
#include "sequence/tracks/STrackChange.h"

#include <memory>

namespace
{
using ListenerBridgeTest = BroadcastFixture;

/** An object that is no listener; it hands a bridge whatever handlers the test gives it. */
class Component : public MBridgedObject
{
public:
    // Hands out a copy of the table, so a handler assigned to m_Handlers afterwards does not reach
    // a bridge that is already connected.
    MBridgeHandlers GetBridgeHandlers() override
    {
        ++m_nAsked;
        return m_Handlers;
    }
    MBridgeHandlers m_Handlers;
    int m_nAsked = 0;
};

/** Every message number that has a handler somewhere, posted at once to the global listeners. */
void PostEveryMessage(SMessageId* id)
{
    // Numbers 1 to 47 without kMsgPerformTask make 46 messages. Code that counts deliveries relies
    // on this total, so a change of the range has to be carried over there.
    for (int number = 1; number <= 47; ++number)
        if (number != kMsgPerformTask)
            SBroadcast::Get()->Broadcast(eBroadcastMessage(number), false, id, nullptr, nullptr);
}

TEST_F(ListenerBridgeTest, OnlyImplementedHandlersAreForwarded)
{
    Component component;
    std::vector<SProjectController*> opened;
    component.m_Handlers.OnDocumentOpened = [&](SProjectController* c) {
        opened.push_back(c);
        return true;
    };
    MProjectListenerBridge bridge(&component);
    // Has to be created after the bridge: it then comes later in the delivery order and sees only
    // what the bridge lets through. With 46 messages posted and 3 not delivered, it should record
    // 43, including those for which the component has no handler.
    RecordingListener after;

    SProjectController controller;
    PostEveryMessage(&controller);
    EXPECT_EQ(opened, (std::vector<SProjectController*>{&controller}));
    // Every message passed the bridge with true (5, 6 and 12 without a record deliver nothing).
    EXPECT_EQ(after.m_Seen.size(), 46u - 3u);
}

TEST_F(ListenerBridgeTest, PlainBridgeForwardsNoDocumentMessages)
{
    Component component;
    int calls = 0;
    // The comma expression counts the call and then yields true, so counting does not stop the
    // message.
    component.m_Handlers.OnDocumentOpened = [&](SProjectController*) { return ++calls, true; };
    component.m_Handlers.OnCDMounted = [&] { return ++calls, true; };
    MListenerBridge bridge(&component);
    SProjectController controller;
    PostEveryMessage(&controller);
    EXPECT_EQ(calls, 1) << "only the general message is forwarded";
}

TEST_F(ListenerBridgeTest, HandlerAnswerDecidesWhetherLaterListenersSeeTheMessage)
{
    Component component;
    // False ends the delivery at the bridge, so message 13 is missing from the later listener's
    // record, while 14, answered with true, is there.
    component.m_Handlers.OnFramerateChanged = [] { return false; };
    component.m_Handlers.OnCDMounted = [] { return true; };
    MListenerBridge bridge(&component);
    RecordingListener after;
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, nullptr, nullptr);
    Broadcaster().BroadcastGlobal(kMsgCDMounted, nullptr, nullptr);
    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(after.Numbers(), (std::vector<int>{14}));
}

TEST_F(ListenerBridgeTest, HandlersGetTheMessagesArguments)
{
    Component component;
    std::vector<std::string> calls;
    // Returns true so that each handler can log its text and pass the message on in one statement.
    auto note = [&](std::string text) {
        calls.push_back(std::move(text));
        return true;
    };
    SProjectController controller;
    // A reference to the component's own table, not a copy. It must be filled before the bridge is
    // built below, because the bridge records the handlers when it connects.
    MBridgeHandlers& h = component.m_Handlers;
    h.OnLibrariesChanged = [&](const SBitFlags* f) { return note("libraries " + std::to_string(f->m_Flags)); };
    h.OnWaveLoadStatusChange = [&](unsigned long s) { return note("status " + std::to_string(s)); };
    // The pointers are small numbers dressed up as addresses, such as 8 and 9. Num turns them back
    // into numbers; reading through them would crash.
    h.OnCuratorStartWithLength = [&](const STime* s, const STime* l) {
        return note("curator " + std::to_string(Num(s)) + " " + std::to_string(Num(l)));
    };
    h.OnTrackChanged = [&](SProjectController* c, SSeqTrackBase*, SBitFlags* f) {
        EXPECT_EQ(c, &controller);
        return note("track " + std::to_string(f->m_Flags));
    };
    h.OnSequencePlaybackAction = [&](SProjectController* c, int action, const STime* t) {
        EXPECT_EQ(c, &controller);
        return note("action " + std::to_string(action) + " " + std::to_string(Num(t)));
    };
    // Answers through the pointer instead of the log: the sender's counter goes from 0 to 1 if the
    // handler is reached once.
    h.OnIsSoundFileUsed = [&](SProjectController*, SSoundFile*, unsigned long* count) {
        ++*count;
        return true;
    };
    MProjectListenerBridge bridge(&component);

    SChanges libraryRecord, trackRecord;
    libraryRecord.Changed(SLibraryMgr::kLibChangeReloadAll, true);
    trackRecord.Changed(STrackChange::kElementTiming, true);
    Broadcaster().BroadcastAllWaiting();   // records without an owner message announce nothing
    EXPECT_TRUE(calls.empty());
    // From here on the records are sent explicitly under a message. The sender passes the record
    // itself and null as second parameter, yet the handlers are expected to receive its flags.
    libraryRecord.Changed(SLibraryMgr::kLibChangeReloadAll, true);
    Broadcaster().Broadcast(kMsgLibrariesChanged, false, nullptr, &libraryRecord, nullptr);
    trackRecord.Changed(STrackChange::kElementTiming, true);
    Broadcaster().Broadcast(kMsgTrackChanged, false, &controller, &trackRecord, nullptr);
    Broadcaster().BroadcastGlobal(kMsgWaveLoadStatusChange, false, Param(2), nullptr);
    Broadcaster().BroadcastGlobal(kMsgCuratorStartAndLength, Param(8), Param(9));
    Broadcaster().Broadcast(kMsgSequencePlaybackAction, &controller, Param(1), Param(10));
    unsigned long users = 0;
    Broadcaster().Broadcast(kMsgIsSoundFileUsed, &controller, Param(11), &users);
    // The texts stand in sending order. 2164260864 is 2^31 + 2^24 and 2147483652 is 2^31 + 4, so
    // both flag words carry the top bit. The sound file query writes no text and shows only in the
    // user count.
    EXPECT_EQ(calls, (std::vector<std::string>{"libraries 2164260864", "track 2147483652", "status 2", "curator 8 9",
                                               "action 1 10"}));
    EXPECT_EQ(users, 1u);
}

TEST_F(ListenerBridgeTest, ConnectingForgetsTheOldObjectsHandlers)
{
    Component first, second;
    int firstCalls = 0, secondCalls = 0;
    first.m_Handlers.OnCDMounted = [&] { return ++firstCalls, true; };
    first.m_Handlers.OnDocumentOpened = [&](SProjectController*) { return ++firstCalls, true; };
    // The second object handles a different message from the first, so one round of all messages
    // tells the tables apart: a leftover handler would raise firstCalls, and the new one raises
    // secondCalls exactly once.
    second.m_Handlers.OnCDDismounted = [&] { return ++secondCalls, true; };
    MProjectListenerBridge bridge(&first);
    SProjectController controller;

    bridge.ConnectObject(&second);
    EXPECT_EQ(bridge.GetConnectedObject(), &second);
    PostEveryMessage(&controller);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);

    bridge.ConnectObject(nullptr);
    PostEveryMessage(&controller);
    EXPECT_EQ(secondCalls, 1) << "nothing is recorded for no object";

    // Handlers are recorded at connection: later changes to the object's handlers are not seen.
    MListenerBridge late(&first);
    // Assigned after the bridge connected. The dismount message is the one sent next, so
    // firstCalls would become 1 if the bridge looked the handler up at delivery.
    first.m_Handlers.OnCDDismounted = [&] { return ++firstCalls, true; };
    Broadcaster().BroadcastGlobal(kMsgCDDismounted, false, nullptr, nullptr);
    EXPECT_EQ(firstCalls, 0);

    MProjectListenerBridge empty(nullptr);
    EXPECT_EQ(empty.GetConnectedObject(), nullptr);
}

TEST_F(ListenerBridgeTest, HandlerMayDisconnectItsBridge)
{
    Component component;
    // Declared ahead of the handler, which captures it by reference and reaches through it the
    // bridge that is only created further down.
    std::unique_ptr<MListenerBridge> bridge;
    std::string capture = "kept alive by the call";
    // The string is captured by value and so lives inside the handler object. Reading it after the
    // disconnect touches that object's memory, which is valid only if the bridge keeps the running
    // handler alive until it returns.
    component.m_Handlers.OnFramerateChanged = [&, capture] {
        bridge->ConnectObject(nullptr);   // destroys the recorded handler while it runs
        return capture.size() > 0;
    };
    bridge = std::make_unique<MListenerBridge>(&component);
    RecordingListener after;
    Broadcaster().BroadcastGlobal(kMsgFramerateChanged, false, nullptr, nullptr);
    // The answer given after the disconnect still counts: it is true, so message 13 reaches the
    // later listener.
    EXPECT_EQ(after.Numbers(), (std::vector<int>{13}));
    EXPECT_EQ(bridge->GetConnectedObject(), nullptr);
}
} // namespace
