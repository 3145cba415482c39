/*
 * Checks small value and container types: a flag set, result and run mode defaults, a vector of
 * pointers that may own its items, and a block of bytes. Ownership is tested with an item type
 * that counts its live instances. The vector tests keep their containers in an inner block and
 * read the counter after it, when all destructors have run. The byte block test goes through one
 * chain of resizes and copies, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/types/SBitFlags.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/types/SResult.h"
#include "foundation/types/pvector.h"

namespace
{
// SetFlag tells whether a bit changed, not whether it is now set. Clearing 0x3 while only bit 0 is
// set still returns true, and a mask of 0 changes nothing and returns false.
TEST(SBitFlags, SetFlagReportsChange)
{
    SBitFlags f(4);
    EXPECT_FALSE(f.SetFlag(4, true));
    EXPECT_TRUE(f.SetFlag(4, false));
    EXPECT_EQ(f.m_Flags, 0u);
    EXPECT_TRUE(f.SetFlag(0x80000001UL, true));
    EXPECT_EQ(f.m_Flags, 0x80000001u);
    EXPECT_TRUE(f.SetFlag(0x3, false)); // one of the two bits was set
    EXPECT_EQ(f.m_Flags, 0x80000000u);
    EXPECT_FALSE(f.SetFlag(0, true));
}

TEST(SResult, Defaults)
{
    SResult r;
    EXPECT_EQ(r.m_lErrorCode, 0);
    EXPECT_FALSE(r.IsError());
    EXPECT_TRUE(SResult(-43).IsError());
    SRunModeInfo silent;
    silent.m_bSilent = true;
    EXPECT_FALSE(SRunModeInfo::AllowsMessages(&silent));
    // No run mode information at all means that messages are allowed; only an explicit silent flag
    // stops them.
    EXPECT_TRUE(SRunModeInfo::AllowsMessages(nullptr));
    const SRunModeInfo plain;
    EXPECT_TRUE(SRunModeInfo::AllowsMessages(&plain));
}

/** Counts live instances, so ownership mistakes show as leaks or double deletes. */
struct Item
{
    static inline int s_Live = 0;
    int key;
    int tag;
    Item(int k, int t = 0) : key(k), tag(t) { ++s_Live; }
    // Written out so that copies are counted; the implicit copy constructor would not, while the
    // destructor would still count down.
    Item(const Item& o) : key(o.key), tag(o.tag) { ++s_Live; }
    ~Item() { --s_Live; }
    // Both comparisons look at the key alone, so the tag can tell two equal items apart.
    bool operator<(const Item& o) const { return key < o.key; }
    bool operator==(const Item& o) const { return key == o.key; }
};

std::vector<int> Keys(const pvector<Item>& v)
{
    std::vector<int> keys;
    for (const Item* p : v)
        keys.push_back(p->key);
    return keys;
}

TEST(pvector, SortedInsertionAndUniqueness)
{
    {
        // The first argument makes the vector own its items, the second keeps them sorted.
        pvector<Item> v(true, true);
        for (int k : {5, 1, 3})
            EXPECT_TRUE(v.insert(new Item(k)));
        EXPECT_TRUE(v.push_back(new Item(2))); // lands in sorted position
        EXPECT_EQ(Keys(v), (std::vector<int>{1, 2, 3, 5}));
        // With the unique flag a refused item stays with the caller, so it is held by a
        // unique_ptr. If the vector took it, it would be deleted twice.
        auto dup = std::make_unique<Item>(3);
        EXPECT_FALSE(v.insert(dup.get(), true));
        EXPECT_FALSE(v.push_back(dup.get(), true));
        EXPECT_TRUE(v.insert(new Item(3, 7))); // equal values go before those present
        EXPECT_EQ(v.at(2)->tag, 7);
        // An index past the end gives null and does not throw, so callers must test the pointer.
        EXPECT_EQ(v.at(v.size()), nullptr);
        Item probe(5);
        EXPECT_TRUE(v.exists(&probe));
        EXPECT_EQ((*v.find(&probe))->key, 5);
        Item missing(4);
        EXPECT_FALSE(v.exists(&missing));
        EXPECT_EQ(v.find(&missing), v.end());
        // Erasing from an owning vector also deletes the item; otherwise the counter below would
        // stay at 1.
        v.erase(v.begin());
        EXPECT_EQ(Keys(v), (std::vector<int>{2, 3, 3, 5}));
    }
    EXPECT_EQ(Item::s_Live, 0);
}

TEST(pvector, UnsortedOwnershipAndCopies)
{
    {
        pvector<Item> v;
        Item* a = new Item(9);
        v.push_back(a);
        v.push_back(new Item(4));
        Item same(9);
        EXPECT_TRUE(v.exists(&same));              // by value
        EXPECT_EQ(v.find(&same), v.end());         // by pointer when unsorted
        EXPECT_EQ(v.find(a), v.begin());
        auto four = std::make_unique<Item>(4);
        EXPECT_FALSE(v.push_back(four.get(), true)); // unique refused ...
        EXPECT_EQ(v.size(), 2u);                     // ... and nothing added
        // From here three owners hold two items apiece. The counter reaches 0 at the end only if
        // copying, assigning and clearing treat them as separate objects.
        pvector<Item> copy(v);
        EXPECT_EQ(Keys(copy), Keys(v));
        EXPECT_NE(copy.at(0), v.at(0)); // deep copy
        pvector<Item> assigned;
        assigned = copy;
        EXPECT_EQ(Keys(assigned), (std::vector<int>{9, 4}));
        assigned.clear();
        EXPECT_TRUE(assigned.empty());
        // Holds a pointer into the first vector without owning it. It is declared later and so
        // destroyed earlier, before the item goes.
        pvector<Item> view(false);
        view.push_back(v.at(0));
    } // the view deletes nothing; the owners delete their own
    EXPECT_EQ(Item::s_Live, 0);
}

TEST(SDataBlock, SizesAndFill)
{
    SDataBlock b(10, 0xAB);
    EXPECT_EQ(b.GetSize(), 10u);
    std::memset(b.GetPtr(), 1, 10);
    // Shrinking and growing again does not bring the old bytes back: bytes 4 to 9 held 1 and come
    // back as the fill value 0xAB.
    b.SetValidDataSize(4);
    b.SetValidDataSize(10);
    const auto* bytes = static_cast<const unsigned char*>(b.GetPtr());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], i < 4 ? 1 : 0xAB) << i;

    const char src[] = "wxyz";
    // The second argument is the offset: 8 + 4 makes the block 12 bytes long. The copy at 14
    // extends it to 16 and leaves bytes 12 and 13 to the fill value.
    b.CopyData(src, 8, 4);
    EXPECT_EQ(b.GetSize(), 12u);
    EXPECT_EQ(std::memcmp(static_cast<const char*>(b.GetPtr()) + 8, "wxyz", 4), 0);
    b.CopyData(src, 14, 2); // a gap after the end is filled, not left undefined
    EXPECT_EQ(b.GetSize(), 16u);
    EXPECT_EQ(static_cast<const unsigned char*>(b.GetPtr())[12], 0xAB);

    SDataBlock copy(b);
    EXPECT_EQ(copy.GetSize(), 16u);
    EXPECT_EQ(copy.GetFill(), 0xAB);
    EXPECT_NE(copy.GetPtr(), b.GetPtr());
    EXPECT_EQ(std::memcmp(copy.GetPtr(), b.GetPtr(), 16), 0);
    // Assigning a block to itself must not release its memory before copying from it.
    copy = copy;
    EXPECT_EQ(copy.GetSize(), 16u);

    SDataBlock loaded(src, 4);
    EXPECT_EQ(std::memcmp(loaded.GetPtr(), "wxyz", 4), 0);
    // Passing a size makes GetPtr change the block: it is now 3 bytes long and its old content is
    // gone, as byte 2 was y and reads 0, the default fill.
    void* fresh = loaded.GetPtr(3);
    EXPECT_EQ(loaded.GetSize(), 3u);
    EXPECT_EQ(static_cast<unsigned char*>(fresh)[2], 0);
    loaded.Clear();
    EXPECT_EQ(loaded.GetPtr(), nullptr);
    EXPECT_EQ(loaded.GetSize(), 0u);
    // A null source is allowed and gives a block of that size holding the fill value.
    SDataBlock nothing(nullptr, 3, 7);
    EXPECT_EQ(static_cast<unsigned char*>(nothing.GetPtr())[1], 7);
}
} // namespace
