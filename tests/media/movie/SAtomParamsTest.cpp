/*
 * Checks typed values stored under an atom, and lists whose elements are atoms of one type. A test
 * fills a container through the Add calls, or lets Wrap parse fixture bytes into one, then reads
 * values back by type code and by occurrence, counted from 1. An array reads from the root of its
 * container; SetCurrent selects an element and returns a params object that borrows the same
 * container. Adding returns a status, 0 for success, while the typed getters give zero or empty
 * for a value that is missing or has the wrong size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/LegacyMovieFixture.h"
#include "foundation/types/SDataBlock.h"
#include "media/movie/SAtomArray.h"
#include "media/movie/SAtomBase.h"
#include "support/TempTree.h"

using legacymovie::Code;
using legacymovie::Param;

namespace
{
// An array over the container of the bytes, as a reader wraps a user-data item.
void Wrap(SAtomArray& array, const legacymovie::Bytes& bytes)
{
    std::shared_ptr<SAtomContainer> container;
    // A failed ASSERT leaves just this helper, not the calling test, which would go on with the
    // empty container the array was created with.
    ASSERT_EQ(0, SAtomContainer::Parse(bytes.data(), bytes.size(), container));
    array.SetContainer(container, true);
}

legacymovie::Bytes ThreeMarkers()
{
    // Mlen is in the first marker alone, so a test can read it where it is present and where it is
    // absent. The last argument comes back as the root's VrsC value.
    return legacymovie::ArrayContainer({
        {Param::Text(Code("Mnam"), "Intro"), Param::Long(Code("Msta"), 0), Param::Long(Code("Mlen"), 44100)},
        {Param::Text(Code("Mnam"), "Verse"), Param::Long(Code("Msta"), 88200)},
        {Param::Text(Code("Mnam"), "Coda"), Param::Long(Code("Msta"), 176400)},
    }, Code("list"), 0x10000);
}
} // namespace

TEST(SAtomParams, ReadsEachKindOfValueAndTreatsAbsentOrMisSizedValuesAsEmpty)
{
    SAtomParams atom;
    ASSERT_EQ(0, atom.NewContainer());
    ASSERT_EQ(0, atom.AddLongParam(Code("Eflg"), -5));
    ASSERT_EQ(0, atom.AddRangeParam(Code("Erng"), SRangeTime(1.0, 2.0)));
    ASSERT_EQ(0, atom.AddStringParam(Code("Enam"), U8("Café au lait")));
    // A type already in use gets a further occurrence: index 1 stays the text and index 2 is this
    // empty value. The version tags tested below replace instead.
    ASSERT_EQ(0, atom.AddParamData(Code("Enam"), nullptr, 0)); // a second, empty name
    const unsigned char raw[] = {1, 2, 3};
    ASSERT_EQ(0, atom.AddParamData(Code("File"), raw, sizeof raw));
    // 0x0000AC44 is 44100, a complete long but half of the 8 bytes a range takes, so reading it as
    // a range gives 0 to 0.
    const unsigned char four[] = {0, 0, 0xAC, 0x44};
    ASSERT_EQ(0, atom.AddParamData(Code("Esrn"), four, sizeof four)); // a range of 4 bytes

    EXPECT_EQ(-5, atom.GetLongParam(Code("Eflg"), 1));
    // An absent occurrence reads as 0, which a caller cannot tell from a stored 0.
    EXPECT_EQ(0, atom.GetLongParam(Code("Eflg"), 2));
    EXPECT_EQ(0, atom.GetLongParam(Code("File"), 1)) << "3 bytes are no long";

    const SRangeTime range = atom.GetRangeParam(Code("Erng"), 1);
    EXPECT_DOUBLE_EQ(1.0, range.GetStart().GetSeconds());
    EXPECT_DOUBLE_EQ(2.0, range.GetEnd().GetSeconds());
    long size = 0;
    const unsigned char* stored = atom.GetParamData(Code("Erng"), 1, &size);
    ASSERT_EQ(8, size);
    // The explicit length is needed because the literal starts with a zero byte. 2.0 s is stored
    // as 0x00015888, which is 88200, so the second number is the end of the range; its length
    // would be 44100 again.
    EXPECT_EQ(std::string("\0\0\xAC\x44\0\1\x58\x88", 8), std::string(reinterpret_cast<const char*>(stored), 8))
        << "44100 and 88200, big-endian";
    const SRangeTime wrong = atom.GetRangeParam(Code("Esrn"), 1);
    EXPECT_DOUBLE_EQ(0.0, wrong.GetStart().GetSeconds());
    EXPECT_DOUBLE_EQ(0.0, wrong.GetEnd().GetSeconds());

    // The old text shows that the getter overwrites its output. It is set again before the absent
    // type is read, where the result must be empty and not the old value.
    SString text(u"old");
    atom.GetStringParam(Code("Enam"), 1, text);
    EXPECT_EQ("Café au lait", Str(text));
    stored = atom.GetParamData(Code("Enam"), 1, &size);
    EXPECT_EQ(12, size) << "Mac Roman, one byte a character, no terminator";
    EXPECT_EQ(0x8E, stored[3]) << "é in Mac Roman";
    atom.GetStringParam(Code("Enam"), 2, text);
    EXPECT_TRUE(text.IsEmpty());
    text = SString(u"old");
    atom.GetStringParam(Code("Xnam"), 1, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(-50, atom.AddStringParam(Code("Enam"), U8("日本"))) << "no Mac Roman form";

    const auto handle = atom.GetHandleParam(Code("File"), 1);
    ASSERT_NE(nullptr, handle);
    ASSERT_EQ(3u, handle->GetSize());
    EXPECT_EQ(3, static_cast<const unsigned char*>(handle->GetPtr())[2]);
    EXPECT_EQ(nullptr, atom.GetHandleParam(Code("Enam"), 2)) << "empty";
    EXPECT_EQ(nullptr, atom.GetHandleParam(Code("File"), 2)) << "absent";
    // size still holds 12 from the name read above, so the 0 proves that a failed lookup resets
    // it.
    EXPECT_EQ(nullptr, atom.GetParamData(Code("File"), 2, &size));
    EXPECT_EQ(0, size);
}

TEST(SAtomParams, VersionTagsReplaceTheirEarlierValue)
{
    SAtomParams atom;
    atom.NewContainer();
    ASSERT_EQ(0, atom.AddContainerVersionTag(1));
    ASSERT_EQ(0, atom.AddContainerVersionTag(0x10000));
    ASSERT_EQ(0, atom.AddAppVersionTag());
    ASSERT_EQ(0, atom.AddAppVersionTag());
    const auto container = atom.GetContainer();
    // The count is what proves replacement for VrsA: both calls write the same value, so reading
    // it back would look the same with two children.
    EXPECT_EQ(1, container->CountChildrenOfType(SAtomContainer::kRoot, Code("VrsC")));
    EXPECT_EQ(1, container->CountChildrenOfType(SAtomContainer::kRoot, Code("VrsA")));
    EXPECT_EQ(0x10000, atom.GetLongParam(Code("VrsC"), 1));
    EXPECT_EQ(512, atom.GetLongParam(Code("VrsA"), 1));
}

TEST(SAtomParams, ASharedContainerIsGoneOnceItsOwnerDisposesOfIt)
{
    // Held by pointer so that the owner can be destroyed while the sharer lives on.
    auto owner = std::make_unique<SAtomParams>();
    owner->NewContainer();
    owner->AddLongParam(Code("xxx1"), 150);
    SAtomParams sharer;
    sharer.Set(*owner);
    EXPECT_FALSE(sharer.OwnsContainer());
    EXPECT_EQ(150, sharer.GetLongParam(Code("xxx1"), 1));
    owner.reset();
    EXPECT_EQ(nullptr, sharer.GetContainer());
    EXPECT_EQ(0, sharer.GetLongParam(Code("xxx1"), 1));
    EXPECT_EQ(-2107, sharer.AddLongParam(Code("xxx1"), 1)) << "no container to add to";

    // Taking another container goes back to its root; the same one keeps the atom.
    SAtomParams atom;
    atom.NewContainer();
    const auto first = atom.GetContainer();
    SAtomContainer::Atom child = 0;
    first->InsertChild(SAtomContainer::kRoot, Code("list"), 0, 0, nullptr, 0, &child);
    atom.SetAtom(child);
    atom.SetContainer(first, true);
    EXPECT_EQ(child, atom.GetAtom());
    // The child atom was made in the first container and has no meaning in another one, hence the
    // return to the root.
    atom.SetContainer(std::make_shared<SAtomContainer>(), true);
    EXPECT_EQ(SAtomContainer::kRoot, atom.GetAtom());
    atom.DisposeContainer();
    EXPECT_EQ(nullptr, atom.GetContainer());
    EXPECT_FALSE(atom.OwnsContainer());
}

TEST(SAtomParams, SaysWhetherItHoldsDataOrParameters)
{
    SAtomParams atom;
    atom.NewContainer();
    EXPECT_EQ("", Str(atom.LogObject()));
    atom.AddLongParam(Code("Msta"), 1);
    EXPECT_EQ("HasParams ", Str(atom.LogObject()));
    // The description follows the current atom: the root has children, while the Msta atom below
    // it has data of its own.
    atom.SetAtom(atom.GetContainer()->FindChildByIndex(SAtomContainer::kRoot, Code("Msta"), 1));
    SString say;
    atom.GetSayString(say);
    EXPECT_EQ("HasData ", Str(say));
}

TEST(SAtomArray, WalksTheElementsOfALegacyContainer)
{
    SAtomArray markers(Code("list"));
    EXPECT_TRUE(markers.OwnsContainer()) << "a new array owns a new container";
    EXPECT_EQ(0, markers.GetCount());
    Wrap(markers, ThreeMarkers());
    // Three elements, although the root also holds VrsC: children of other types are not counted.
    ASSERT_EQ(3, markers.GetCount());
    EXPECT_EQ(0x10000, markers.GetLongParam(Code("VrsC"), 1));

    const char* names[] = {"Intro", "Verse", "Coda"};
    const long starts[] = {0, 88200, 176400};
    for (long i = 1; i <= markers.GetCount(); ++i)
    {
        SAtomParams& marker = markers.SetCurrent(i);
        SString name;
        marker.GetStringParam(Code("Mnam"), 1, name);
        EXPECT_EQ(names[i - 1], Str(name));
        EXPECT_EQ(starts[i - 1], marker.GetLongParam(Code("Msta"), 1));
        EXPECT_EQ(i, markers.GetCurrentIndex());
        EXPECT_FALSE(marker.OwnsContainer());
    }
    EXPECT_EQ(44100, markers.SetCurrent(1).GetLongParam(Code("Mlen"), 1));
    EXPECT_EQ(0, markers.SetCurrent(2).GetLongParam(Code("Mlen"), 1));

    // Zero, one past the count and a negative index are kept as given, not clamped, so the current
    // index alone does not prove that an element is selected.
    for (long invalid : {0L, 4L, -1L})
    {
        SAtomParams& none = markers.SetCurrent(invalid);
        EXPECT_FALSE(markers.ValidIndex(invalid));
        EXPECT_EQ(invalid, markers.GetCurrentIndex());
        EXPECT_EQ(SAtomContainer::kNoAtom, markers.GetAtomByIndex(invalid));
        EXPECT_EQ(0, none.GetLongParam(Code("Msta"), 1));
        EXPECT_EQ(0, none.GetLongParam(Code("VrsC"), 1)) << "not even the root's values";
    }
}

TEST(SAtomArray, RemovesElements)
{
    SAtomArray markers(Code("list"));
    Wrap(markers, ThreeMarkers());
    markers.SetCurrent(2);
    markers.RemoveCurrent();
    // Indexes start at 1, so 0 means that no element is current after the removal.
    EXPECT_EQ(0, markers.GetCurrentIndex());
    ASSERT_EQ(2, markers.GetCount());
    SString name;
    // The elements behind a removed one move up: Coda was the third and is now the second.
    markers.SetCurrent(2).GetStringParam(Code("Mnam"), 1, name);
    EXPECT_EQ("Coda", Str(name));
    markers.Remove(5);
    EXPECT_EQ(2, markers.GetCount());
    markers.Remove(1);
    EXPECT_EQ(1, markers.GetCount());
    markers.RemoveAll();
    EXPECT_EQ(0, markers.GetCount());
    EXPECT_EQ(0, markers.GetLongParam(Code("VrsC"), 1)) << "children of every type go";
}

TEST(SAtomArray, ComparesAnElementsDataBytewise)
{
    SAtomArray array(Code("list"));
    const auto container = array.GetContainer();
    const auto add = [&](const std::string& data) {
        SAtomContainer::Atom atom = 0;
        container->InsertChild(SAtomContainer::kRoot, Code("list"), 0, 0, data.data(), data.size(), &atom);
        return atom;
    };
    add("abc");
    add("");
    SAtomContainer::Atom parent = 0;
    // This element has a child whose data is the same "x" the last case passes in, so a match
    // there would mean the child's data was compared.
    container->InsertChild(SAtomContainer::kRoot, Code("list"), 0, 0, nullptr, 0, &parent);
    container->InsertChild(parent, Code("Msta"), 0, 0, "x", 1);

    struct Case
    {
        long element;
        const char* given;
        long length;
        int expected;
    };
    // The result is stored minus given at the first byte that differs, else the difference in
    // length: "abc" against "abcde" is 3 - 5 = -2. Bytes count as unsigned, so 'a' against 0xff is
    // 97 - 255 = -158; signed bytes would give a positive result. A null pointer gives -1 even at
    // length 0, where the lengths alone would give 3.
    const Case cases[] = {
        {1, "abd", 3, 'c' - 'd'},
        {1, "ab", 2, 1},
        {1, "abcde", 5, -2},
        {1, "abc", 3, 0},
        {1, "\xff", 1, 'a' - 0xff},
        {2, "a", 1, -1},
        {1, nullptr, 0, -1},
        {3, "x", 1, -1}, // an element with children holds no data
    };
    for (const Case& c : cases)
    {
        SAtomParams& element = array.SetCurrent(c.element);
        EXPECT_EQ(c.expected, array.Compare(element, c.given, c.length)) << c.element << " " << (c.given ? c.given : "null");
        EXPECT_EQ(c.expected == 0, array.IsEqualTo(element, c.given, c.length));
    }
    EXPECT_LT(array.Compare(array.SetCurrent(1), "abd", 3), 0);
}

TEST(SAtomArray, DescribesItselfAndItsElements)
{
    SAtomArray markers(Code("list"));
    Wrap(markers, ThreeMarkers());
    EXPECT_EQ("SAtomArray - 3\nHasParams \nHasParams \nHasParams ", Str(markers.LogObject()));
    // Describing the array moves its selection and leaves the last element current, so a caller
    // has to select its own element again afterwards.
    EXPECT_EQ(3, markers.GetCurrentIndex());
    markers.SetKeepSorted(true);
    EXPECT_TRUE(markers.GetKeepSorted());
    EXPECT_EQ(Code("list"), markers.GetElementType());
    EXPECT_EQ(0u, markers.GetSortKeyType());
}
