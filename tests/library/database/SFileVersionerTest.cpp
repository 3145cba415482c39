/*
 * Checks how SFileVersioner ranks two files by age. Small files are written into a temporary
 * folder and passed in pairs to CompareVersions, which answers 1 when the first is newer, -1 when
 * the second is, and 0 when they tie or are not comparable. XML files are ranked by a number
 * inside them, library databases by their catalogue date, and the plain files of the last test by
 * whether they exist.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "library/LibraryFixture.h"
#include "library/database/SFileVersioner.h"

// This file's tests and helpers, in a namespace of their own: the test program compiles
// its files together in batches, and what this file uses stays out of the others.
namespace file_versioner_test
{
using namespace fixture;

namespace {

class FileVersionerTest : public testing::Test
{
protected:
    SFileSpec Write(const std::string& name, const std::string& content)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can read the file. Binary mode keeps the bytes as given on every
        // platform.
        std::ofstream(m_Folder.Path() / name, std::ios::binary) << content;
        return m_Folder.File(name);
    }

    TempFolder m_Folder;
};

TEST_F(FileVersionerTest, XMLFilesCompareByVersion)
{
    const SFileSpec v12 = Write("a.blx", "<Libraries><Library><Version>12</Version></Library><Version>3</Version>"
                                         "</Libraries>");
    // A file without a version element counts as 10, which is why its neighbours hold 12 and 9:
    // one above that default and one below it.
    const SFileSpec unversioned = Write("b.BLX", "<Libraries><Library/></Libraries>");
    const SFileSpec v9 = Write("c.blx", "<Libraries><Version>9</Version></Libraries>");
    // The mismatched end tag makes this malformed XML, so the 99 must not count. It reads as 0 and
    // loses even to the unversioned file's 10.
    const SFileSpec broken = Write("d.blx", "<Libraries><Version>99</Libraries>");
    const SFileSpec enabler = Write("e.sdx", "<Enabler><Version>1</Version></Enabler>");
    const SFileSpec enabler2 = Write("f.SDX", "<Enabler><Version>2</Version></Enabler>");
    const SFileSpec missing = m_Folder.File("missing.blx");

    EXPECT_EQ(SFileVersioner::GetXMLVersion(v12), 12); // the first in document order
    EXPECT_EQ(SFileVersioner::GetXMLVersion(unversioned), 10);
    EXPECT_EQ(SFileVersioner::GetXMLVersion(broken), 0);
    EXPECT_EQ(SFileVersioner::GetXMLVersion(missing), 0);

    // The pair of 12 against the enabler's 1 expects 0, not 1: numbers of different file kinds are
    // not compared at all.
    const struct
    {
        const SFileSpec* a;
        const SFileSpec* b;
        int expected;
    } cases[] = {
        {&v12, &unversioned, 1}, // extensions compare without case; 12 against 10
        {&unversioned, &v12, -1},
        {&v9, &unversioned, -1},
        {&v9, &v9, 0},
        {&broken, &unversioned, -1},
        {&v12, &enabler, 0}, // different kinds of file
        {&enabler2, &enabler, 1},
        {&missing, &v9, -1},
        {&v9, &missing, 1},
        {&missing, &missing, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SFileVersioner::CompareVersions(*c.a, *c.b), c.expected)
            << Utf8(c.a->GetFileName()) << " / " << Utf8(c.b->GetFileName());
}

TEST_F(FileVersionerTest, LibraryDatabasesCompareByCatalogueDate)
{
    MakeLibrary(m_Folder.Path() / "old.twdb", "OLD", "2020-01-01", {});
    MakeLibrary(m_Folder.Path() / "new.TWDB", "NEW", "2021-06-30", {});
    MakeLibrary(m_Folder.Path() / "same.twdb", "SAME", "2020-01-01", {});
    MakeLibrary(m_Folder.Path() / "undated.twdb", "UNDATED", "", {});
    MakeLibrary(m_Folder.Path() / "undated2.twdb", "UNDATED2", "", {});
    MakeLibrary(m_Folder.Path() / "ancient.twdb", "ANCIENT", "1999-03-01", {});
    // The text file has a database's extension but no readable date, so below it ties with an
    // undated library instead of causing an error.
    const SFileSpec oldDb = m_Folder.File("old.twdb"), newDb = m_Folder.File("new.TWDB"),
                    same = m_Folder.File("same.twdb"), undated = m_Folder.File("undated.twdb"),
                    undated2 = m_Folder.File("undated2.twdb"), ancient = m_Folder.File("ancient.twdb"),
                    notADatabase = Write("text.twdb", "not a database");

    EXPECT_EQ(Utf8(SFileVersioner::GetTWDBFileDate(newDb).GetDBDate()), "2021-06-30");
    EXPECT_FALSE(SFileVersioner::GetTWDBFileDate(undated).IsValid());
    EXPECT_FALSE(SFileVersioner::GetTWDBFileDate(notADatabase).IsValid());
    EXPECT_FALSE(SFileVersioner::GetTWDBFileDate(m_Folder.File("missing.twdb")).IsValid());
    EXPECT_FALSE(m_Folder.File("missing.twdb").Exists()); // looking did not make one

    const struct
    {
        SFileSpec a, b;
        int expected;
    } cases[] = {
        {oldDb, newDb, -1},
        {newDb, oldDb, 1},
        {oldDb, same, 0},
        {undated, oldDb, -1},
        {oldDb, undated, 1},
        {ancient, undated, 1}, // any date is newer than none
        {undated, undated2, 0},
        {notADatabase, undated, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SFileVersioner::CompareVersions(c.a, c.b), c.expected)
            << Utf8(c.a.GetFileName()) << " / " << Utf8(c.b.GetFileName());
}

TEST_F(FileVersionerTest, OtherFilesCarryNoVersion)
{
    // The two files differ in content and length, yet tie; the comparison with a file that does
    // not exist is the one that finds a difference.
    const SFileSpec a = Write("a.sds", "1"), b = Write("b.sds", "22");
    EXPECT_EQ(SFileVersioner::CompareVersions(a, b), 0);
    EXPECT_EQ(SFileVersioner::CompareVersions(a, m_Folder.File("c.sds")), 1);
    EXPECT_EQ(SFileVersioner::GetBinaryFileVersion(a), 0);
}

} // namespace

} // namespace file_versioner_test
