/*
 * Checks how a numbered broadcast message reaches the matching typed handler of a listener.
 * OnMessage takes the number and two pointer-sized parameters, turns these into the arguments the
 * handler wants and returns the handler's answer. A listener that logs its calls as text is
 * compared with a table of expected lines, and numbers without a handler must leave the log empty.
 * The last test broadcasts past a plain listener to show that its default answers do not stop the
 * message before the next one.
 */
#include "support/BroadcastFixture.h"

#include "foundation/types/SBitFlags.h"

#include <string>

namespace
{
using MessageListenerTest = BroadcastFixture;

/** Writes each handler call as "Name(args)", pointers and flag words as numbers. */
class HandlerLog : public SMessageListener, public HandlerCallNote
{
public:
// Supplies the whole body of an override, which is why the lines below end without a semicolon.
// #name turns the handler's name into text, and the remaining arguments go to Note as a braced
// list; with none the list is empty and the line reads like "OnCDMounted()". A new handler needs
// an override here and a row in the table of the first test.
#define TW_NOTE(name, ...)                                                                                             \
    {                                                                                                                  \
        Note(#name, {__VA_ARGS__});                                                                                    \
        return m_bAnswer;                                                                                              \
    }
    bool OnFileImported(SSoundFile* f) override TW_NOTE(OnFileImported, Num(f))
    bool OnFileClosed(SSoundFile* f) override TW_NOTE(OnFileClosed, Num(f))
    bool OnLibrariesChanged(const SBitFlags& flags) override TW_NOTE(OnLibrariesChanged, flags.m_Flags)
    bool OnFramerateChanged() override TW_NOTE(OnFramerateChanged)
    bool OnCDMounted() override TW_NOTE(OnCDMounted)
    bool OnCDDismounted() override TW_NOTE(OnCDDismounted)
    bool OnStatusMessage(SString* s) override TW_NOTE(OnStatusMessage, Num(s))
    bool OnSChanges(SChanges* r) override TW_NOTE(OnSChanges, Num(r))
    bool OnWaveDataLoaded(SSoundFile* f) override TW_NOTE(OnWaveDataLoaded, Num(f))
    bool OnWaveLoadStatusChange(unsigned long s) override TW_NOTE(OnWaveLoadStatusChange, s)
    bool OnInsertCue(SCueInfo* c, const SRangeTime* r) override TW_NOTE(OnInsertCue, Num(c), Num(r))
    bool OnInsertTrack(SSeqTrack* t, const STime* time) override TW_NOTE(OnInsertTrack, Num(t), Num(time))
    bool OnPlayerFocused(STransportInterface* p) override TW_NOTE(OnPlayerFocused, Num(p))
    bool OnPlayStateChanged() override TW_NOTE(OnPlayStateChanged)
    bool OnCuratorStartAndLength(const STime* s, const STime* l) override TW_NOTE(OnCuratorStartAndLength, Num(s), Num(l))
    bool OnShowInCurator(const SCuratorShowStruct* r) override TW_NOTE(OnShowInCurator, Num(r))
    bool OnAppModeChange() override TW_NOTE(OnAppModeChange)
    bool OnCartChanged() override TW_NOTE(OnCartChanged)
    bool OnLoginChanged() override TW_NOTE(OnLoginChanged)
    bool OnStorePrefsChanged() override TW_NOTE(OnStorePrefsChanged)
    bool OnAsyncBrowserCompleted(SPurchaseBrowser* b) override TW_NOTE(OnAsyncBrowserCompleted, Num(b))
    bool OnDisplayingModelessBox(unsigned long v) override TW_NOTE(OnDisplayingModelessBox, v)
    bool OnSendProjectToAvidStudio(unsigned long v) override TW_NOTE(OnSendProjectToAvidStudio, v)
    bool OnCancelToAvidStudio() override TW_NOTE(OnCancelToAvidStudio)
    bool OnSendToAdobe() override TW_NOTE(OnSendToAdobe)
    bool OnSendCancelToAdobe() override TW_NOTE(OnSendCancelToAdobe)
    bool OnSendToVegas() override TW_NOTE(OnSendToVegas)
    bool OnSendCancelToVegas() override TW_NOTE(OnSendCancelToVegas)
#undef TW_NOTE

    bool m_bAnswer = false;   // false shows that OnMessage returns the handler's result
};

TEST_F(MessageListenerTest, OnMessageCallsTheNumbersHandler)
{
    struct Case
    {
        eBroadcastMessage msg;
        // Small numbers passed as if they were pointers. The log prints them and does not follow
        // them, so they need not point at anything. Where a handler takes two arguments the
        // numbers differ, which would expose a swapped pair.
        std::uintptr_t p1, p2;
        const char* expected;
    };
    // One row for each override in HandlerLog, 28 in all. The libraries row passes 18 as the first
    // parameter, and it must not show up in the text. Its flag word 0x81800000 lies above the
    // signed 32-bit range, so it has to be printed as unsigned: 0x81 * 16777216 + 0x80 * 65536 =
    // 2172649472.
    const Case cases[] = {
        {kMsgSChanges, 11, 0, "OnSChanges(11)"},
        {kMsgFileImported, 12, 0, "OnFileImported(12)"},
        {kMsgFileClosed, 13, 0, "OnFileClosed(13)"},
        {kMsgInsertCue, 14, 15, "OnInsertCue(14,15)"},
        {kMsgInsertTrack, 16, 17, "OnInsertTrack(16,17)"},
        {kMsgLibrariesChanged, 18, 0x81800000u, "OnLibrariesChanged(2172649472)"},   // the flag word from p2
        {kMsgFramerateChanged, 0, 0, "OnFramerateChanged()"},
        {kMsgCDMounted, 0, 0, "OnCDMounted()"},
        {kMsgCDDismounted, 0, 0, "OnCDDismounted()"},
        {kMsgStatusMessage, 19, 0, "OnStatusMessage(19)"},
        {kMsgPlayerFocused, 20, 0, "OnPlayerFocused(20)"},
        {kMsgPlayStateChanged, 0, 0, "OnPlayStateChanged()"},
        {kMsgCuratorStartAndLength, 21, 22, "OnCuratorStartAndLength(21,22)"},
        {kMsgShowInCurator, 23, 0, "OnShowInCurator(23)"},
        {kMsgWaveDataLoaded, 24, 0, "OnWaveDataLoaded(24)"},
        {kMsgWaveLoadStatusChange, 3, 0, "OnWaveLoadStatusChange(3)"},
        {kMsgAppModeChange, 0, 0, "OnAppModeChange()"},
        {kMsgCartChanged, 0, 0, "OnCartChanged()"},
        {kMsgLoginChanged, 0, 0, "OnLoginChanged()"},
        {kMsgStorePrefsChanged, 0, 0, "OnStorePrefsChanged()"},
        {kMsgAsyncBrowserCompleted, 25, 0, "OnAsyncBrowserCompleted(25)"},
        {kMsgDisplayingModelessBox, 1, 0, "OnDisplayingModelessBox(1)"},
        {kMsgSendProjectToAvidStudio, 7, 0, "OnSendProjectToAvidStudio(7)"},
        {kMsgCancelToAvidStudio, 0, 0, "OnCancelToAvidStudio()"},
        {kMsgSendToAdobe, 0, 0, "OnSendToAdobe()"},
        {kMsgSendCancelToAdobe, 0, 0, "OnSendCancelToAdobe()"},
        {kMsgSendToVegas, 0, 0, "OnSendToVegas()"},
        {kMsgSendCancelToVegas, 0, 0, "OnSendCancelToVegas()"},
    };
    HandlerLog log;
    for (const Case& c : cases)
    {
        // Without this, a message that reached no handler would still show the text of the row
        // before it.
        log.m_Last.clear();
        // The log answers false, so an OnMessage that ignored the handler's result and returned
        // true would fail here.
        EXPECT_FALSE(log.OnMessage(c.msg, nullptr, Param(c.p1), Param(c.p2))) << "message " << int(c.msg);
        EXPECT_EQ(log.m_Last, c.expected) << "message " << int(c.msg);
    }

    // Document messages, messages without a handler and unknown numbers pass with true.
    for (int number : {2, 3, 4, 5, 6, 7, 19, 20, 23, 24, 25, 26, 28, 29, 31, 32, 45, 46, 47, 48, -1})
    {
        // An empty log is the proof that no handler ran. As the handlers of this log would answer
        // false, the expected true can only come from OnMessage itself. The numbers 48 and -1 lie
        // outside the range of 1 to 47 that the next test walks.
        log.m_Last.clear();
        EXPECT_TRUE(log.OnMessage(eBroadcastMessage(number), nullptr, Param(1), Param(2))) << "message " << number;
        EXPECT_EQ(log.m_Last, "") << "message " << number;
    }
}

TEST_F(MessageListenerTest, DefaultHandlersLetTheWalkGoOn)
{
    // This listener overrides nothing and is created before the recording one. If one of its
    // default handlers answered false, the walk would end there and the recording listener would
    // miss that number.
    SMessageListener plain;
    RecordingListener after;
    for (int number = 1; number <= 47; ++number)
        if (number != kMsgSChanges && number != kMsgPerformTask && number != kMsgTrackChanged &&
            number != kMsgDocumentChanged && number != kMsgLibrariesChanged)
            Broadcaster().BroadcastGlobal(eBroadcastMessage(number), false, nullptr, nullptr);
    // 47 numbers less the five skipped in the loop leaves 42, one record for each broadcast.
    EXPECT_EQ(after.m_Seen.size(), 42u);
}
} // namespace
