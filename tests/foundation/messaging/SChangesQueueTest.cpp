/*
 * Checks which queued messages disappear when a change record is destroyed. The same five messages
 * are posted about two records under one document id, then one record is deleted. What remains is
 * split by first parameter, so that each record's messages are judged separately.
 */
#include "support/BroadcastFixture.h"

#include <algorithm>
#include <memory>

namespace
{
using ChangesQueueTest = BroadcastFixture;

/** A plain change record, announcing itself with message 5. */
class Record : public SChanges
{
public:
    eBroadcastMessage ChangeMessage() const override { return kMsgTrackChanged; }
};

// A destroyed record takes exactly its change, track, document and library messages out of
// the queue: the same numbers about another record, and other numbers about it, stay.
TEST_F(ChangesQueueTest, DestroyedRecordTakesOnlyItsChangeMessages)
{
    struct Case
    {
        eBroadcastMessage message;
        bool goesWithRecord;
    };
    const Case cases[] = {
        {kMsgSChanges, true},       {kMsgTrackChanged, true},   {kMsgDocumentChanged, true},
        {kMsgLibrariesChanged, true}, {kMsgDocumentOpened, false},
    };
    SMessageId document;
    auto record = std::make_unique<Record>();
    Record other;
    for (const Case& c : cases)
    {
        Broadcaster().Broadcast(c.message, &document, record.get(), nullptr);
        Broadcaster().Broadcast(c.message, &document, &other, nullptr);
    }
    // Five numbers for two records make ten entries; no two are equal, so none was merged.
    ASSERT_EQ(Broadcaster().GetQueueCount(), 2 * std::size(cases));
    // The record's destructor takes its change messages out of the queue, so none is later
    // delivered with a dangling pointer.
    record.reset();

    std::vector<SBroadcastMessage> expected;
    for (const Case& c : cases)
        expected.push_back({c.message, &document, &other, nullptr});
    std::vector<SBroadcastMessage> left;
    for (const SBroadcastMessage& m : Broadcaster().GetQueuedMessages())
        if (m.m_pParam1 == &other)
            left.push_back(m);
    // Each number occurs once per list, so comparing numbers alone gives a definite order.
    const auto byNumber = [](const SBroadcastMessage& a, const SBroadcastMessage& b) { return a.m_Message < b.m_Message; };
    std::sort(left.begin(), left.end(), byNumber);
    std::sort(expected.begin(), expected.end(), byNumber);
    EXPECT_EQ(left, expected) << "the other record's messages all stay";
    std::vector<int> aboutDestroyed;
    // The destroyed record's address is only compared here, not followed.
    for (const SBroadcastMessage& m : Broadcaster().GetQueuedMessages())
        if (m.m_pParam1 != &other)
            aboutDestroyed.push_back(m.m_Message);
    EXPECT_EQ(aboutDestroyed, (std::vector<int>{kMsgDocumentOpened}));
}
} // namespace
