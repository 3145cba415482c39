/*
 * Exercises a back and forward history that owns its items and keeps a current position among
 * them. After an item is added no item is current; MovePrevious and MoveNext then shift the
 * position and return the item they land on. Items note their destruction in a set held by the
 * fixture, which lets a test tell an item the history deleted from one it handed to the caller.
 */
#include <gtest/gtest.h>

#include "foundation/messaging/SHistoryMgr.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
/** A named item that notes its deletion in a shared set. */
class NamedItem : public SHistoryItem
{
public:
    NamedItem(std::string name, std::set<std::string>& deleted)
        : m_Name(std::move(name)), m_Deleted(deleted)
    {
    }
    ~NamedItem() override { m_Deleted.insert(m_Name); }
    std::string m_Name;
    std::set<std::string>& m_Deleted;
};

class SHistoryMgrTest : public ::testing::Test
{
protected:
    unsigned long Add(const std::string& name) { return m_History.AddItem(std::make_unique<NamedItem>(name, m_Deleted)); }

    static std::string Name(const SHistoryItem* item)
    {
        // The cast needs no check, as the items these tests store all come from Add, which makes
        // NamedItem objects.
        return item != nullptr ? static_cast<const NamedItem*>(item)->m_Name : "null";
    }

    std::set<std::string> m_Deleted;   // outlives the history, which deletes into it
    SHistoryMgr m_History;
};

TEST_F(SHistoryMgrTest, SteppingBackThenAddingDropsTheNewerItems)
{
    for (const char* name : {"A", "B", "C"})
        Add(name);
    EXPECT_TRUE(m_History.IsPreviousAvailable());
    EXPECT_FALSE(m_History.IsNextAvailable()) << "at the live state";
    EXPECT_EQ(Name(m_History.MovePrevious()), "C");
    EXPECT_EQ(Name(m_History.MovePrevious()), "B");
    EXPECT_TRUE(m_History.IsNextAvailable());

    // B is current here, and it goes together with the newer C: A, B, C becomes A, D, which
    // matches the returned 2.
    EXPECT_EQ(Add("D"), 2u);
    EXPECT_EQ(m_Deleted, (std::set<std::string>{"B", "C"}));
    EXPECT_EQ(m_History.GetCurrentItem(), nullptr);
    EXPECT_EQ(Name(m_History.MovePrevious()), "D");
    EXPECT_EQ(Name(m_History.MovePrevious()), "A");
    EXPECT_FALSE(m_History.IsPreviousAvailable());
    // Null means that there was no step to take; the position stays on A.
    EXPECT_EQ(m_History.MovePrevious(), nullptr) << "the oldest is current";
    EXPECT_EQ(Name(m_History.GetCurrentItem()), "A");
}

TEST_F(SHistoryMgrTest, SteppingForwardOntoTheNewestAndPoppingIt)
{
    Add("A");
    Add("B");
    EXPECT_EQ(m_History.MoveNext(), nullptr) << "no current item";
    // The first step makes B current and the second A, so there is one item to step forward onto.
    m_History.MovePrevious();
    m_History.MovePrevious();
    EXPECT_EQ(Name(m_History.MoveNext()), "B");
    EXPECT_FALSE(m_History.IsNextAvailable());
    EXPECT_EQ(m_History.MoveNext(), nullptr);

    std::unique_ptr<SHistoryItem> popped = m_History.PopLastItem();
    EXPECT_EQ(Name(popped.get()), "B");
    EXPECT_TRUE(m_Deleted.empty()) << "the popped item belongs to the caller";
    EXPECT_EQ(m_History.GetItemCount(), 1u);
    // B was current when it was popped, so the position is cleared and the next step back starts
    // from the newest item left.
    EXPECT_EQ(m_History.GetCurrentItem(), nullptr);
    EXPECT_EQ(Name(m_History.MovePrevious()), "A");
}

TEST_F(SHistoryMgrTest, EmptyHistoryGivesNothing)
{
    EXPECT_FALSE(m_History.IsPreviousAvailable());
    EXPECT_FALSE(m_History.IsNextAvailable());
    EXPECT_EQ(m_History.MovePrevious(), nullptr);
    EXPECT_EQ(m_History.MoveNext(), nullptr);
    EXPECT_EQ(m_History.PopLastItem(), nullptr);
    EXPECT_EQ(m_History.AddItem(nullptr), 0u);
}

TEST_F(SHistoryMgrTest, MaximumAndClearing)
{
    // 21 items go in and only "1" is deleted, so the limit is 20 and the oldest item makes room.
    for (int i = 1; i <= 21; ++i)
        Add(std::to_string(i));
    EXPECT_EQ(m_History.GetItemCount(), SHistoryMgr::kulDefaultMaximumNumberItems);
    EXPECT_EQ(m_Deleted, (std::set<std::string>{"1"}));
    // Makes an item current, so that the check below shows ClearHistory resetting the position as
    // well.
    m_History.MovePrevious();
    m_History.ClearHistory();
    EXPECT_EQ(m_History.GetItemCount(), 0u);
    EXPECT_EQ(m_History.GetCurrentItem(), nullptr);
    // One name from the overflow and 20 from the clearing.
    EXPECT_EQ(m_Deleted.size(), 21u);
}
} // namespace
