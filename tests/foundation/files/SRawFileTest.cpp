/*
 * Checks how SRawFile opens files and moves blocks, strings, lines and whole texts, using real
 * files in a TempTree. The permission decides whether a missing file is created and which
 * transfers work. The flag given to Open selects the mode: in binary mode strings are UTF-16
 * little-endian, in text mode Mac Roman, and block reads work only in binary mode. Written content
 * is compared through TempTree::Read after Close.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/TempTree.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/files/SRawFile.h"

namespace
{
// Runs a block with the process umask set, restoring it afterwards.
template <typename F>
void WithUmask(mode_t mask, F&& body)
{
    const mode_t old = umask(mask);
    body();
    umask(old);
}
} // namespace

TEST(SRawFile, OpeningMissingFilesCreatesThemOnlyForWriting)
{
    TempTree tree;
    for (eFilePermission permission : {kFilePermRead, kFilePermWrite, kFilePermReadWrite})
    {
        SCOPED_TRACE(permission);
        // One name per permission, so no case finds a file that an earlier one created.
        const std::string path = tree.Path("new-" + std::to_string(permission));
        SRawFile file(permission);
        bool opened = false;
        // A mask of 0 removes no permission bits, so the mode seen below is the one Open itself
        // asked for.
        WithUmask(0, [&] { opened = file.Open(true, SFileSpec(U8(path))); });
        EXPECT_EQ(permission != kFilePermRead, opened);
        EXPECT_EQ(permission != kFilePermRead, TempTree::Exists(path));
        struct stat st {};
        if (opened && stat(path.c_str(), &st) == 0)
        {
            EXPECT_EQ(0, st.st_size);
            EXPECT_EQ(0u, st.st_mode & S_IWOTH) << "never writable by others, whatever the umask";
        }
    }
    // With no permission given, a missing file is neither opened nor created.
    SRawFile none(SFileSpec(U8(tree.Path("none"))));
    EXPECT_FALSE(none.Open(true));
    EXPECT_FALSE(TempTree::Exists(tree.Path("none")));

    tree.Folder("dir");
    // POSIX lets a directory be opened for reading, so a successful system call is not enough to
    // accept the path.
    SRawFile folder(kFilePermRead);
    EXPECT_FALSE(folder.Open(true, SFileSpec(U8(tree.Path("dir")))));
    // Writing creates the file but not the folders above it.
    SRawFile inMissingFolder(kFilePermWrite);
    EXPECT_FALSE(inMissingFolder.Open(true, SFileSpec(U8(tree.Path("nowhere/x")))));
}

TEST(SRawFile, OpenWithoutPermissionKeepsTheOpenFile)
{
    TempTree tree;
    const std::string path = tree.Write("f.bin", "0123456789");
    SRawFile file(SFileSpec(U8(path)), kFilePermRead);
    ASSERT_TRUE(file.Open(true));
    // The refusal must come before the current file is closed: the 10-byte file is still open and
    // measurable afterwards.
    EXPECT_FALSE(file.Open(kFilePermNone, true, SFileSpec(U8(path))));
    EXPECT_TRUE(file.HasFileRef());
    EXPECT_EQ(10, file.GetFileSize());
}

TEST(SRawFile, BlockReadsAndWrites)
{
    TempTree tree;
    const std::string path = tree.Write("sixty.bin", std::string(60, 'x'));
    SRawFile file(SFileSpec(U8(path)), kFilePermReadWrite);

    // Before Open, sizes and positions read as 0 and seeking fails.
    EXPECT_EQ(0, file.GetFileSize());
    EXPECT_EQ(0, file.GetPos());
    EXPECT_FALSE(file.SetPos(3));
    EXPECT_FALSE(file.Rewind());

    ASSERT_TRUE(file.Open(false));
    SDataBlock block;
    EXPECT_EQ(0, file.Read(block, 10)) << "blocks are read in binary mode only";

    // Opening again without Close switches the mode, and reading starts from the beginning.
    ASSERT_TRUE(file.Open(true));
    // A request past the end is cut to what is there, and the block takes that size: 100 asked, 60
    // delivered.
    EXPECT_EQ(60, file.Read(block, 100));
    EXPECT_EQ(60u, block.GetSize());
    EXPECT_EQ(60, file.GetPos());
    EXPECT_EQ(0, file.Read(block, 100)) << "at the end";

    const SDataBlock data("ABCD", 4, 0);
    // The read left the position at 60. Going back to 58 makes the four bytes replace two and add
    // two, so the size becomes 62, not 64.
    EXPECT_TRUE(file.SetPos(58));
    EXPECT_EQ(4, file.Write(data));
    EXPECT_EQ(62, file.GetFileSize());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(std::string(58, 'x') + "ABCD", TempTree::Read(path));

    SRawFile readOnly(SFileSpec(U8(path)), kFilePermRead);
    ASSERT_TRUE(readOnly.Open(true));
    EXPECT_EQ(0, readOnly.Write(data));
}

TEST(SRawFile, WriteStringInBothModes)
{
    TempTree tree;
    struct Case
    {
        bool binary;
        const char* text;
        // Counts characters including the newline that WriteString adds, not bytes: "abc" gives 4
        // in both modes, though binary mode writes 8 bytes.
        long result;
        std::string bytes;
    };
    const Case cases[] = {
        {false, "abc", 4, "abc\n"},
        {true, "abc", 4, std::string("a\0b\0c\0\n\0", 8)},
        {false, "caf\xC3\xA9", 5, "caf\x8E\n"},                  // Mac Roman e-acute
        {false, "a\xE4\xB8\xAD" "b", 4, "a?b\n"},                // no Mac Roman form: one "?"
        {true, "\xE4\xB8\xAD", 2, std::string("\x2D\x4E\n\0", 4)}, // UTF-16 little-endian
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::string path = tree.Path("s" + std::to_string(n++));
        SRawFile file(SFileSpec(U8(path)), kFilePermWrite);
        ASSERT_TRUE(file.Open(c.binary));
        EXPECT_EQ(c.result, file.WriteString(U8(c.text)));
        // Closed before the comparison so that nothing written is still held in a buffer.
        file.Close();
        EXPECT_EQ(c.bytes, TempTree::Read(path));
    }
}

TEST(SRawFile, LineReadsInBothModes)
{
    TempTree tree;
    // Covers CR LF, LF and CR endings, leading blanks, and a last line with no ending.
    const std::string text = "  one\r\ntwo\nthree\rfour";
    // Adding a zero byte after each character makes UTF-16 little-endian, which holds only because
    // the text is plain ASCII.
    std::string utf16;
    for (char c : text)
        utf16 += std::string{c, '\0'};
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        const std::string path = tree.Write(binary ? "u16.txt" : "roman.txt", binary ? utf16 : text);
        SRawFile file(SFileSpec(U8(path)), kFilePermRead);
        ASSERT_TRUE(file.Open(binary));
        SString line;
        for (const char* expected : {"one", "two", "three", "four"})
        {
            // CR LF must count as one ending, or an empty line would appear between "one" and
            // "two". The leading blanks of the first line are dropped.
            file.Read(line, false);
            EXPECT_EQ(expected, Str(line));
        }
        // At the end the string is emptied too, so the caller is not left holding "four".
        EXPECT_EQ(0, file.Read(line, false));
        EXPECT_EQ("", Str(line));
    }
}

TEST(SRawFile, WholeFileReadingKeepsTextAcrossBlocks)
{
    TempTree tree;
    // A blank falls on the first block boundary and the second block holds only blanks: both
    // stay in the text; only the ends of the whole text are trimmed.
    std::string text = std::string(8191, 'a') + " " + std::string(8192, ' ') + "c";
    // The text so far has 8192 + 8192 + 1 = 16385 characters, so 3614 letters and a newline bring
    // it to 20000, ending inside a third block.
    text += std::string(20000 - text.size() - 1, 'd') + "\n";
    ASSERT_EQ(20000u, text.size());
    const std::string path = tree.Write("big.txt", text);
    SRawFile file(SFileSpec(U8(path)), kFilePermRead);
    ASSERT_TRUE(file.Open(false));
    SString whole;
    EXPECT_EQ(19999, file.ReadWholeFile(whole));
    EXPECT_EQ(text.substr(0, 19999), Str(whole));

    const std::string small = tree.Write("small.txt", "\tline1\nline2\n");
    SRawFile smallFile(SFileSpec(U8(small)), kFilePermRead);
    ASSERT_TRUE(smallFile.Open(false));
    // Of 13 characters the leading tab and the last newline go; the newline between the lines
    // stays.
    EXPECT_EQ(11, smallFile.ReadWholeFile(whole));
    EXPECT_EQ("line1\nline2", Str(whole));

    SRawFile writeOnly(SFileSpec(U8(small)), kFilePermWrite);
    ASSERT_TRUE(writeOnly.Open(false));
    EXPECT_EQ(0, writeOnly.ReadWholeFile(whole));
}
