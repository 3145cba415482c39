/*
 * Checks the container that keeps a tree of typed, numbered atoms and reads and writes it as
 * big-endian bytes. The Put helpers write such bytes by hand, independently of the class, so
 * parsing and Flatten are measured against a known layout. One hand-written container serves the
 * tests of reading, of cut or falsified input and of removal; other tests build a deep nesting or
 * insert atoms into an empty container. Atoms are addressed by handles that the container gives
 * out, and these stop being valid once the atom or its parent is removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/movie/SAtomContainer.h"

namespace
{
using Bytes = std::vector<unsigned char>;

// Writes the low 16 bits, high byte first, and drops anything above them.
void AtomContainerPut16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Writes the high half first: 0x10000 becomes the bytes 00 01 00 00.
void AtomContainerPut32(Bytes& out, uint32_t v)
{
    AtomContainerPut16(out, v >> 16);
    AtomContainerPut16(out, v & 0xFFFF);
}

// Neither a length nor a final zero is written, so the size in the atom's header has to count the
// text.
void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// An atom header: size, type, ID, 2 reserved bytes, child count, 4 reserved bytes.
void PutAtom(Bytes& out, uint32_t size, const std::string& type, uint32_t id, uint32_t children)
{
    // The header takes 4 + 4 + 4 + 2 + 2 + 4 = 20 bytes. The size must cover the header and
    // everything nested in the atom, and the type must have exactly four characters, or the fields
    // after it would shift.
    AtomContainerPut32(out, size);
    PutText(out, type);
    AtomContainerPut32(out, id);
    AtomContainerPut16(out, 0);
    AtomContainerPut16(out, children);
    AtomContainerPut32(out, 0);
}

// Packs four characters with the first in the highest byte, as PutText lays them out: "list" gives
// 0x6C697374. The array of five takes just literals of four characters and their final zero. The
// casts to uint8_t keep a character above 0x7F from spreading its sign into the other bytes.
constexpr uint32_t AtomContainerCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

/**
    A container written by hand: the root holds two 'list' atoms (IDs 1 and 2), the first with
    an 'Enam' leaf "Kick" and an 'Etyp' leaf 'eFIL', the second with an empty 'Enam' leaf;
    then a 'VrsC' leaf of 4 bytes.
*/
Bytes HandWrittenContainer()
{
    // These ten bytes and the lock count make a prefix of 12, which puts the root atom at offset
    // 12.
    Bytes out(10, 0);
    AtomContainerPut16(out, 0); // lock count
    // Sizes are worked out beforehand because a parent's header comes before its children. Here 20
    // + 24 + 24 = 68; the second list takes 40 and the version leaf 24. The root is then 20 + 68 +
    // 40 + 24 = 152 bytes, and the container 164 with its prefix.
    const uint32_t first = 20 + (20 + 4) + (20 + 4);
    const uint32_t second = 20 + 20;
    const uint32_t version = 20 + 4;
    PutAtom(out, 20 + first + second + version, "sean", 1, 3);
    PutAtom(out, first, "list", 1, 2);
    // This leaf and the next share ID 1 below one parent, which is allowed because their types
    // differ.
    PutAtom(out, 24, "Enam", 1, 0);
    PutText(out, "Kick");
    PutAtom(out, 24, "Etyp", 1, 0);
    PutText(out, "eFIL");
    PutAtom(out, second, "list", 2, 1);
    PutAtom(out, 20, "Enam", 1, 0);
    PutAtom(out, version, "VrsC", 1, 0);
    AtomContainerPut32(out, 0x10000);
    return out;
}

std::shared_ptr<SAtomContainer> ParseOrFail(const Bytes& bytes)
{
    std::shared_ptr<SAtomContainer> container;
    // A failed parse is only recorded here and the pointer may be null, so callers check it before
    // they go on.
    EXPECT_EQ(SAtomContainer::kNoErr, SAtomContainer::Parse(bytes.data(), bytes.size(), container));
    return container;
}

std::string DataText(const SAtomContainer& container, SAtomContainer::Atom atom)
{
    // A null pointer means no data at all, as for a parent, while an empty leaf gives an empty
    // vector. The marker text keeps the two apart.
    const std::vector<unsigned char>* data = container.GetAtomData(atom);
    return data == nullptr ? std::string("<none>") : std::string(data->begin(), data->end());
}
} // namespace

TEST(SAtomContainer, ReadsTheTreeOfAHandWrittenContainerAndWritesTheSameBytes)
{
    const Bytes bytes = HandWrittenContainer();
    const auto container = ParseOrFail(bytes);
    ASSERT_NE(nullptr, container);
    const auto root = SAtomContainer::kRoot;
    EXPECT_EQ(SAtomContainer::kRootType, container->GetType(root));
    EXPECT_EQ(3, container->CountChildren(root));
    EXPECT_EQ(2, container->CountChildrenOfType(root, AtomContainerCode("list")));

    uint32_t id = 0;
    // Indexes count from 1 among the children of the given type, and the ID of the atom found is
    // returned through the last argument.
    const auto first = container->FindChildByIndex(root, AtomContainerCode("list"), 1, &id);
    EXPECT_EQ(1u, id);
    EXPECT_EQ("Kick", DataText(*container, container->FindChildByIndex(first, AtomContainerCode("Enam"), 1)));
    EXPECT_EQ("eFIL", DataText(*container, container->FindChildByIndex(first, AtomContainerCode("Etyp"), 1)));
    EXPECT_EQ("<none>", DataText(*container, first)) << "a parent holds no data";
    EXPECT_EQ(root, container->GetParent(first));

    const auto second = container->FindChildByID(root, AtomContainerCode("list"), 2);
    EXPECT_EQ(second, container->FindChildByIndex(root, AtomContainerCode("list"), 2));
    EXPECT_EQ("", DataText(*container, container->FindChildByIndex(second, AtomContainerCode("Enam"), 1))) << "an empty leaf";
    // The root has two lists, so index 3 is past the end; index 0 is before the first. Both give
    // kNoAtom.
    EXPECT_EQ(SAtomContainer::kNoAtom, container->FindChildByIndex(root, AtomContainerCode("list"), 3));
    EXPECT_EQ(SAtomContainer::kNoAtom, container->FindChildByIndex(root, AtomContainerCode("list"), 0));

    // Comparing whole containers also covers what the calls above do not read, such as reserved
    // bytes, the order of atoms and the version data.
    EXPECT_EQ(bytes, container->Flatten());
}

TEST(SAtomContainer, NoBytesAreAnEmptyContainer)
{
    std::shared_ptr<SAtomContainer> container;
    ASSERT_EQ(SAtomContainer::kNoErr, SAtomContainer::Parse(nullptr, 0, container));
    ASSERT_NE(nullptr, container);
    EXPECT_EQ(0, container->CountChildren(SAtomContainer::kRoot));
    const Bytes flat = container->Flatten();
    // An empty container still writes its prefix of 12 bytes and the root header of 20.
    ASSERT_EQ(32u, flat.size());
    EXPECT_EQ(flat, ParseOrFail(flat)->Flatten());
}

TEST(SAtomContainer, EveryTruncationOfAContainerIsRefused)
{
    const Bytes bytes = HandWrittenContainer();
    // The loop starts at 1 because no bytes at all are a valid empty container. The longest cut is
    // 163 of the 164 bytes.
    for (std::size_t size = 1; size < bytes.size(); ++size)
    {
        std::shared_ptr<SAtomContainer> container;
        EXPECT_EQ(SAtomContainer::kInvalidAtomContainerErr, SAtomContainer::Parse(bytes.data(), size, container))
            << "cut to " << size << " bytes";
        EXPECT_EQ(nullptr, container);
    }
}

TEST(SAtomContainer, LyingSizesAndCountsAreRefused)
{
    struct Damage
    {
        const char* what;
        std::size_t at;  // offset of the 32-bit or 16-bit field
        uint32_t value;
        // True for a size or a type of 4 bytes, false for a child count of 2 bytes, which lies 14
        // bytes into the header.
        bool wide;
    };
    // Offsets in the hand-written container: the root header at 12, the first 'list' at 32,
    // its 'Enam' at 52, the second 'list' at 100.
    const Damage damages[] = {
        {"root size beyond the bytes", 12, 1000, true},
        {"root size below a header", 12, 19, true},
        {"root of another type", 16, AtomContainerCode("list"), true},
        {"child size beyond its parent", 32, 200, true},
        {"child size below a header", 52, 8, true},
        {"child count more than fit", 12 + 14, 4, false},
        {"nested child count more than fit", 32 + 14, 3, false},
        {"leaf size running into its sibling's header by one", 52, 25 + 24 + 1, true},
    };
    for (const Damage& damage : damages)
    {
        Bytes bytes = HandWrittenContainer();
        // The value is written high byte first, like the fields it replaces: 1000 becomes 00 00 03
        // E8. Writing four bytes over a child count would also change the reserved bytes after it.
        if (damage.wide)
            for (int i = 0; i < 4; ++i)
                bytes[damage.at + i] = static_cast<unsigned char>(damage.value >> (24 - 8 * i));
        else
        {
            bytes[damage.at] = static_cast<unsigned char>(damage.value >> 8);
            bytes[damage.at + 1] = static_cast<unsigned char>(damage.value);
        }
        std::shared_ptr<SAtomContainer> container;
        EXPECT_EQ(SAtomContainer::kInvalidAtomContainerErr, SAtomContainer::Parse(bytes.data(), bytes.size(), container))
            << damage.what;
    }
}

TEST(SAtomContainer, NestingDeeperThanTheLimitIsRefused)
{
    // Builds a chain of depth + 1 atoms, each the only child of the one before. For a depth of 2
    // the sizes are 60, 40 and 20 and the child counts 1, 1 and 0. The sizes and counts agree, so
    // nothing but the depth can cause a refusal.
    const auto nested = [](int depth) {
        Bytes out(12, 0);
        for (int level = 0; level <= depth; ++level)
            PutAtom(out, static_cast<uint32_t>(20 * (depth + 1 - level)), level == 0 ? "sean" : "deep", 1, level < depth ? 1 : 0);
        return out;
    };
    std::shared_ptr<SAtomContainer> container;
    // The limit counts levels below the root, so a chain of kMaxDepth + 1 atoms is still accepted.
    const Bytes deepest = nested(SAtomContainer::kMaxDepth);
    EXPECT_EQ(SAtomContainer::kNoErr, SAtomContainer::Parse(deepest.data(), deepest.size(), container));
    const Bytes tooDeep = nested(SAtomContainer::kMaxDepth + 1);
    EXPECT_EQ(SAtomContainer::kInvalidAtomContainerErr, SAtomContainer::Parse(tooDeep.data(), tooDeep.size(), container));
}

TEST(SAtomContainer, InsertingPicksIDsKeepsOrderAndRefusesWhatCannotBe)
{
    SAtomContainer container;
    const auto root = SAtomContainer::kRoot;
    SAtomContainer::Atom a = 0, b = 0, c = 0;
    // An ID of 0 lets the container choose, and the first of a type gets 1. An index of 0 appends,
    // while 1 inserts before the first child.
    ASSERT_EQ(0, container.InsertChild(root, AtomContainerCode("list"), 0, 0, "a", 1, &a));
    ASSERT_EQ(0, container.InsertChild(root, AtomContainerCode("list"), 7, 0, "b", 1, &b));
    ASSERT_EQ(0, container.InsertChild(root, AtomContainerCode("list"), 0, 1, "c", 1, &c)); // before the first
    EXPECT_EQ(1u, container.GetID(a));
    EXPECT_EQ(7u, container.GetID(b));
    // The IDs 1 and 7 are taken by then, so the choice is 8; the gap between them is not filled.
    EXPECT_EQ(8u, container.GetID(c)) << "above every ID of the type";
    EXPECT_EQ(c, container.FindChildByIndex(root, AtomContainerCode("list"), 1));
    EXPECT_EQ(a, container.FindChildByIndex(root, AtomContainerCode("list"), 2));
    EXPECT_EQ(b, container.FindChildByIndex(root, AtomContainerCode("list"), 3));

    SAtomContainer::Atom none = 0;
    EXPECT_EQ(SAtomContainer::kDuplicateAtomTypeAndIDErr, container.InsertChild(root, AtomContainerCode("list"), 7, 0, nullptr, 0, &none));
    EXPECT_EQ(SAtomContainer::kNoAtom, none);
    // The atom a holds a byte of data, and an atom has either data or children.
    EXPECT_EQ(SAtomContainer::kCannotBeLeafAtomErr, container.InsertChild(a, AtomContainerCode("Enam"), 0, 0, nullptr, 0));
    EXPECT_EQ(SAtomContainer::kInvalidAtomTypeErr, container.InsertChild(root, 0, 0, 0, nullptr, 0));
    // Only three lists exist, so there is no position 5 to insert at.
    EXPECT_EQ(SAtomContainer::kAtomIndexInvalidErr, container.InsertChild(root, AtomContainerCode("list"), 0, 5, nullptr, 0));
    EXPECT_EQ(SAtomContainer::kInvalidAtomErr, container.InsertChild(12345, AtomContainerCode("list"), 0, 0, nullptr, 0));

    // An empty leaf may take children.
    SAtomContainer::Atom parent = 0;
    ASSERT_EQ(0, container.InsertChild(root, AtomContainerCode("seqL"), 0, 0, nullptr, 0, &parent));
    EXPECT_EQ(0, container.InsertChild(parent, AtomContainerCode("Etyp"), 0, 0, "x", 1));

    // Writing and reading again must keep the order and the IDs, including one that differs from
    // its index: the first list has ID 8.
    const auto reread = ParseOrFail(container.Flatten());
    ASSERT_NE(nullptr, reread);
    EXPECT_EQ("c", DataText(*reread, reread->FindChildByIndex(root, AtomContainerCode("list"), 1)));
    EXPECT_EQ(8u, reread->GetID(reread->FindChildByIndex(root, AtomContainerCode("list"), 1)));
    EXPECT_EQ(1, reread->CountChildren(reread->FindChildByIndex(root, AtomContainerCode("seqL"), 1)));
}

TEST(SAtomContainer, RemovedAtomsAreGoneAndTheirHandlesNameNothing)
{
    const auto container = ParseOrFail(HandWrittenContainer());
    ASSERT_NE(nullptr, container);
    const auto root = SAtomContainer::kRoot;
    const auto first = container->FindChildByIndex(root, AtomContainerCode("list"), 1);
    const auto name = container->FindChildByIndex(first, AtomContainerCode("Enam"), 1);
    // The root cannot be removed, though its children can.
    EXPECT_EQ(SAtomContainer::kInvalidAtomErr, container->RemoveAtom(root));
    ASSERT_EQ(0, container->RemoveAtom(first));
    EXPECT_FALSE(container->IsAtom(first));
    EXPECT_FALSE(container->IsAtom(name)) << "children go with their parent";
    EXPECT_EQ(nullptr, container->GetAtomData(name));
    // Removing the same atom twice is reported as an error, since its handle no longer names an
    // atom.
    EXPECT_EQ(SAtomContainer::kInvalidAtomErr, container->RemoveAtom(first));
    EXPECT_EQ(1, container->CountChildrenOfType(root, AtomContainerCode("list")));

    ASSERT_EQ(0, container->RemoveChildren(root));
    EXPECT_EQ(0, container->CountChildren(root));
    // The size is again that of an empty container, 12 + 20 bytes, so nothing of the removed atoms
    // is written.
    EXPECT_EQ(32u, container->Flatten().size());
}
