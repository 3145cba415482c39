/*
 * Checks how a project message listener turns a raw message, a number with a sender id and two
 * untyped parameters, into a call of the matching document handler. A logging listener overrides
 * the handlers and writes each call as text, which the tests compare with what they expect. Some
 * tests call the dispatch directly, others send through the broadcaster's queue. The sender id is
 * matched against the controllers that are alive, so an unknown or outdated id reaches the handler
 * as null. Handlers that are not overridden let the message pass.
 */
#include "support/BroadcastFixture.h"

#include "app/controllers/SProjectController.h"
#include "app/controllers/SProjectMessageListener.h"
#include "foundation/types/SBitFlags.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"

#include <memory>
#include <string>

namespace
{
using ProjectMessageListenerTest = BroadcastFixture;

/** Writes each document handler call as "Name(args)", the controller first. */
class DocumentLog : public SProjectMessageListener, public HandlerCallNote
{
public:
// Expands to a whole function body, which is why it follows the override without braces or
// semicolon. The handler's name becomes the text and the remaining arguments its numbers; with
// none, the list is empty, as in "OnShowWaveData()". Returning false sets these handlers apart
// from the defaults, which return true.
#define TW_NOTE(name, ...)                                                                                             \
    {                                                                                                                  \
        Note(#name, {__VA_ARGS__});                                                                                    \
        return false;                                                                                                  \
    }
    bool OnDocumentOpened(SProjectController* c) override TW_NOTE(OnDocumentOpened, Num(c))
    bool OnDocumentClosed(SProjectController* c) override TW_NOTE(OnDocumentClosed, Num(c))
    bool OnDocumentChanged(SProjectController* c, const SBitFlags& f) override
        TW_NOTE(OnDocumentChanged, Num(c), f.m_Flags)
    bool OnDocumentSwitchCurrent(SProjectController* c) override TW_NOTE(OnDocumentSwitchCurrent, Num(c))
    bool OnPlayheadLocate(SProjectController* c, const STime* t) override TW_NOTE(OnPlayheadLocate, Num(c), Num(t))
    bool OnPlayheadPosChanged(SProjectController* c, const STime* t) override
        TW_NOTE(OnPlayheadPosChanged, Num(c), Num(t))
    bool OnSequencePlaybackAction(SProjectController* c, eSequencePlaybackAction a, const STime* t) override
        TW_NOTE(OnSequencePlaybackAction, Num(c), std::uintptr_t(a), Num(t))
    bool OnSoundtrackVolumeChanged(SProjectController* c, const float* v) override
        TW_NOTE(OnSoundtrackVolumeChanged, Num(c), Num(v))
    bool OnRefVideoChanged(SProjectController* c) override TW_NOTE(OnRefVideoChanged, Num(c))
    bool OnTrackChanged(SProjectController* c, SSeqTrackBase* t, SBitFlags& f) override
        TW_NOTE(OnTrackChanged, Num(c), Num(t), f.m_Flags)
    bool OnShowWaveData() override TW_NOTE(OnShowWaveData)
    bool OnIsSoundFileUsed(SProjectController* c, SSoundFile* s, unsigned long* n) override
        TW_NOTE(OnIsSoundFileUsed, Num(c), Num(s), Num(n))
    bool OnUndoRedoStatus(SProjectController* c, unsigned long s) override TW_NOTE(OnUndoRedoStatus, Num(c), s)
    bool OnClearDocumentUndos(SProjectController* c) override TW_NOTE(OnClearDocumentUndos, Num(c))
    bool OnClearSoundEngine(SProjectController* c) override TW_NOTE(OnClearSoundEngine, Num(c))
    bool OnReinitSoundEngine(SProjectController* c) override TW_NOTE(OnReinitSoundEngine, Num(c))
    bool OnCDMounted() override TW_NOTE(OnCDMounted)
#undef TW_NOTE
};

TEST_F(ProjectMessageListenerTest, DocumentMessagesReachTheirHandlersWithTheController)
{
    SProjectController controller;
    // Addresses are compared as decimal numbers, the form in which the log writes them.
    const std::string c = std::to_string(Num(&controller));
    // Message 5 carries the change record of the track that announces it.
    SSeqTrackEdit track;
    // The message carries the address of the track's SChanges part, while the handler is expected
    // to get its SSeqTrackBase part. The two bases can lie at different addresses in one object,
    // so each is taken by its own cast and the numbers must not be swapped.
    const std::uintptr_t trackRecord = Num(static_cast<SChanges*>(&track));
    const std::string t = std::to_string(Num(static_cast<SSeqTrackBase*>(&track)));
    const std::uintptr_t trackFlags = STrackChange::kAnyChange | STrackChange::kElementLeft | STrackChange::kElementTiming;
    // A different combination from the track flags, so that the two change messages cannot be
    // confused in the log.
    const std::uintptr_t documentFlags = STrackChange::kAnyChange | STrackChange::kPointAdded;
    struct Case
    {
        eBroadcastMessage msg;
        std::uintptr_t p1, p2;
        std::string expected;
    };
    // Each row gives the message, its two raw parameters and the expected call. The parameters
    // from 41 to 47 are distinct numbers standing in for pointers, so a swapped or dropped one
    // shows in the text; the handlers may print them but must not read through them. For the
    // document change, 41 is expected not to arrive: only the flags in the second parameter do.
    const Case cases[] = {
        {kMsgDocumentOpened, 0, 0, "OnDocumentOpened(" + c + ")"},
        {kMsgDocumentSwitchCurrent, 0, 0, "OnDocumentSwitchCurrent(" + c + ")"},
        {kMsgDocumentClosed, 0, 0, "OnDocumentClosed(" + c + ")"},
        {kMsgTrackChanged, trackRecord, trackFlags, "OnTrackChanged(" + c + "," + t + "," + std::to_string(trackFlags) + ")"},
        {kMsgDocumentChanged, 41, documentFlags, "OnDocumentChanged(" + c + "," + std::to_string(documentFlags) + ")"},
        {kMsgPlayheadPosChanged, 42, 0, "OnPlayheadPosChanged(" + c + ",42)"},
        {kMsgPlayheadLocate, 43, 0, "OnPlayheadLocate(" + c + ",43)"},
        {kMsgSequencePlaybackAction, 1, 44, "OnSequencePlaybackAction(" + c + ",1,44)"},
        {kMsgRefVideoChanged, 0, 0, "OnRefVideoChanged(" + c + ")"},
        {kMsgSoundtrackVolumeChanged, 45, 0, "OnSoundtrackVolumeChanged(" + c + ",45)"},
        {kMsgShowWaveData, 0, 0, "OnShowWaveData()"},
        {kMsgIsSoundFileUsed, 46, 47, "OnIsSoundFileUsed(" + c + ",46,47)"},
        {kMsgUndoRedoStatus, 3, 0, "OnUndoRedoStatus(" + c + ",3)"},
        {kMsgClearDocumentUndos, 0, 0, "OnClearDocumentUndos(" + c + ")"},
        {kMsgClearSoundEngine, 0, 0, "OnClearSoundEngine(" + c + ")"},
        {kMsgReinitSoundEngine, 0, 0, "OnReinitSoundEngine(" + c + ")"},
        {kMsgCDMounted, 0, 0, "OnCDMounted()"},   // the general messages go to the base dispatch
    };
    DocumentLog log;
    for (const Case& k : cases)
    {
        // Without this, a message that reaches no handler would leave the previous row's text
        // behind. Empty text can match no row.
        log.m_Last.clear();
        // False can only come from a logging handler here, so this also proves that the handler's
        // answer is passed back to the caller.
        EXPECT_FALSE(log.OnMessage(k.msg, &controller, Param(k.p1), Param(k.p2))) << "message " << int(k.msg);
        EXPECT_EQ(log.m_Last, k.expected) << "message " << int(k.msg);
    }
}

TEST_F(ProjectMessageListenerTest, SenderThatIsNoControllerArrivesAsNull)
{
    DocumentLog log;
    // A valid id object that is no project controller. The message is still delivered, and the
    // handler gets null, logged as 0.
    SMessageId notAController;
    log.OnMessage(kMsgDocumentOpened, &notAController, nullptr, nullptr);
    EXPECT_EQ(log.m_Last, "OnDocumentOpened(0)");
}

TEST_F(ProjectMessageListenerTest, AQueuedMessageDoesNotOutliveItsController)
{
    DocumentLog log;
    auto controller = std::make_unique<SProjectController>();
    SMessageId other;
    // The true asks for queueing instead of immediate delivery, which leaves time to destroy the
    // sender in between. The second message, from an unrelated sender, shows that only the
    // controller's own entries are removed.
    Broadcaster().Broadcast(kMsgRefVideoChanged, true, controller.get(), nullptr, nullptr);
    Broadcaster().Broadcast(kMsgRefVideoChanged, true, &other, nullptr, nullptr);
    // Makes the controller the current id as well, a second place where its address could outlast
    // it.
    Broadcaster().SetCurrentId(controller.get());
    ASSERT_EQ(2u, Broadcaster().GetQueueCount());

    // The controller goes before the queue is delivered: its messages go with it.
    controller.reset();
    // Checked before the delivery, since the queue must already be purged when the controller is
    // destroyed: 2 entries become 1.
    EXPECT_EQ(1u, Broadcaster().GetQueueCount()) << "only the other sender's message is left";
    EXPECT_EQ(nullptr, Broadcaster().GetCurrentId()) << "the current id is forgotten";
    Broadcaster().BroadcastAllWaiting();
    EXPECT_EQ(log.m_Last, "OnRefVideoChanged(0)") << "an id that is no controller arrives as null";
}

TEST_F(ProjectMessageListenerTest, AnIdIsComparedWithTheLiveControllersAndNeverRead)
{
    DocumentLog log;
    {
        // The counter-check: while the controller lives, its id leads back to it. The block ends
        // its life before the outdated id is tried.
        SProjectController controller;
        EXPECT_EQ(SProjectController::FromId(&controller), &controller);
    }
    // A message still in flight with the id of a controller destroyed since: the id is an
    // address that may be reused or freed, so it must not be read (ASan reports a read). The
    // address is kept as a number, as a queue holds it, out of the compiler's sight.
    auto freed = std::make_unique<SProjectController>();
    // Volatile makes the compiler load the number again, so it cannot connect the pointer built
    // from it with the object just freed.
    volatile std::uintptr_t address = Num(freed.get());
    freed.reset();
    SMessageId* const stale = reinterpret_cast<SMessageId*>(address);
    // Calls the dispatch directly, because the queue drops a destroyed controller's messages and
    // would not deliver this one.
    log.OnMessage(kMsgDocumentOpened, stale, nullptr, nullptr);
    EXPECT_EQ(log.m_Last, "OnDocumentOpened(0)");
    EXPECT_EQ(SProjectController::FromId(stale), nullptr);
    EXPECT_EQ(SProjectController::FromId(nullptr), nullptr);
}

TEST_F(ProjectMessageListenerTest, TrackMessageOfARecordThatIsNoTrackArrivesWithoutATrack)
{
    DocumentLog log;
    SProjectController controller;
    // A bare change record with no track around it. The listener has to find that out from the
    // record itself; the flags still arrive, and only the track is logged as 0.
    SChanges record;
    const std::uint32_t flags = STrackChange::kAnyChange | STrackChange::kElementTiming;
    const std::string expected = "OnTrackChanged(" + std::to_string(Num(&controller)) + ",0," + std::to_string(flags) + ")";
    log.OnMessage(kMsgTrackChanged, &controller, &record, Param(flags));
    EXPECT_EQ(log.m_Last, expected);
    // A missing record is treated like one that is no track: the handler is called with the same
    // flags and a null track.
    log.OnMessage(kMsgTrackChanged, &controller, nullptr, Param(flags));
    EXPECT_EQ(log.m_Last, expected);
}

TEST_F(ProjectMessageListenerTest, DefaultsPassEveryMessage)
{
    SProjectMessageListener plain;
    SProjectController controller;
    // The range goes one past each end of the numbers 1 to 47, so values without a handler are
    // covered too. Both parameters are null, which means the dispatch must cope with a track
    // message without a record and still answer true.
    for (int number = 0; number <= 48; ++number)
        EXPECT_TRUE(plain.OnMessage(eBroadcastMessage(number), &controller, nullptr, nullptr)) << "message " << number;
}
} // namespace
