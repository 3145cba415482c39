/*
 * Runs a property-list preference store against real files in a temporary folder: typed reads and
 * writes, values of the wrong kind, two stores on one file, failed writes, files that do not parse
 * and leftover temporaries. Most tests act through one store and then open another on the same
 * path, so that what they check comes from disk and not from the first object. Content that a
 * store should find at its start is put in place before the store is constructed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "support/TempTree.h"
#include "foundation/prefs/SPrefs.h"

namespace fs = std::filesystem;

namespace
{
class SPrefsTest : public testing::Test
{
protected:
    // Replaces the file with a plist dictionary around the given entries, which go in unescaped
    // and so must be well-formed key and value pairs. The stream is a temporary, so the file is
    // closed when the statement ends and a store built next reads it complete.
    void WriteRaw(const std::string& entries)
    {
        std::ofstream(m_File) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" << entries << "</dict></plist>";
    }

    TempTree m_Tree;
    // Built from m_Tree in its initialiser, so m_Tree has to stay declared before it: members are
    // initialised in declaration order.
    const fs::path m_File = m_Tree.Root() / "store.plist";
};
} // namespace

// No file exists here, so every get gives the value that stands for missing. For integers that is
// the largest signed 32-bit value and for doubles the largest finite one. Booleans come back as a
// number, which leaves room for -1 beside a stored 0 or 1.
TEST_F(SPrefsTest, MissingKeysReadAsSentinels)
{
    SPrefs prefs(ePrefDomainUser, m_File);
    const SString key = U8("absent");
    EXPECT_EQ(2147483647, prefs.GetIntegerValue(key));
    EXPECT_EQ(1.7976931348623157e308, prefs.GetDoubleValue(key));
    EXPECT_EQ(-1, prefs.GetBooleanValue(key));
    EXPECT_TRUE(prefs.GetStringValue(key).IsEmpty());
    EXPECT_EQ(0u, prefs.GetBinaryValue(key).GetSize());
    // A missing rectangle is all zeros, the same as a stored empty one; only CopyValue can tell
    // the two apart.
    const SRect rect = prefs.GetRectValue(key);
    EXPECT_EQ(0, rect.Left());
    EXPECT_EQ(0, rect.Width());
    const SColor white = prefs.GetSColorValue(key);
    EXPECT_EQ(1.0f, white.red);
    EXPECT_EQ(1.0f, white.green);
    EXPECT_EQ(1.0f, white.blue);
    EXPECT_EQ(1.0f, white.alpha);
}

// Getters do not convert between kinds: the string "12" is not the integer 12 and the integer 5 is
// not a true boolean. An integer read as a double is the exception, giving 5.0.
TEST_F(SPrefsTest, ValuesOfAnotherKindReadAsMissing)
{
    // The array is one element short of the four that a rectangle is stored as.
    WriteRaw("<key>text</key><string>12</string>"
             "<key>int</key><integer>5</integer>"
             "<key>big</key><integer>4294967296</integer>"
             "<key>short</key><array><integer>1</integer><integer>2</integer><integer>3</integer></array>");
    SPrefs prefs(ePrefDomainUser, m_File);
    EXPECT_EQ(2147483647, prefs.GetIntegerValue(U8("text")));
    EXPECT_EQ(-1, prefs.GetBooleanValue(U8("int")));
    EXPECT_TRUE(prefs.GetStringValue(U8("int")).IsEmpty());
    // 4294967296 is 2 to the power 32. Cut to its low 32 bits it would read as 0, which looks like
    // a real setting, so it has to read as missing instead.
    EXPECT_EQ(2147483647, prefs.GetIntegerValue(U8("big"))) << "does not fit 32 bits";
    EXPECT_EQ(5.0, prefs.GetDoubleValue(U8("int")));
    EXPECT_EQ(0, prefs.GetRectValue(U8("short")).Right());
    EXPECT_EQ(1.0f, prefs.GetSColorValue(U8("short")).red);
}

// The first store lives in an inner scope and is gone before the second opens, so the values
// compared have been through the file.
TEST_F(SPrefsTest, RectanglesColoursAndBytesRoundTrip)
{
    {
        SPrefs prefs(ePrefDomainUser, m_File);
        SRect rect;
        // The arguments are left, top, right, bottom: the width is 220 - 20 = 200 and the height
        // 110 - 10 = 100.
        rect.Set(20, 10, 220, 110);
        EXPECT_TRUE(prefs.SetRectValue(U8("rect"), rect));
        EXPECT_TRUE(prefs.SetSColorValue(U8("colour"), SColor(0.25f, 0.5f, 0.75f, 0.1f)));
        const unsigned char bytes[] = {0, 1, 254, 255};
        EXPECT_TRUE(prefs.SetBinaryValue(U8("bytes"), SDataBlock(bytes, 4, 0)));
        // A stored false must come back as 0 and not as -1, the missing value.
        EXPECT_TRUE(prefs.SetBooleanValue(U8("flag"), false));
    }
    SPrefs prefs(ePrefDomainUser, m_File);
    const SRect rect = prefs.GetRectValue(U8("rect"));
    EXPECT_EQ(20, rect.Left());
    EXPECT_EQ(10, rect.Top());
    EXPECT_EQ(200, rect.Width());
    EXPECT_EQ(100, rect.Height());
    const SColor colour = prefs.GetSColorValue(U8("colour"));
    EXPECT_EQ(0.25f, colour.red);
    EXPECT_EQ(0.75f, colour.blue);
    // 0.25 and 0.75 are exact in binary but 0.1 is not, so this equality also needs the file to
    // keep enough digits to restore the same float.
    EXPECT_EQ(0.1f, colour.alpha);
    const SDataBlock block = prefs.GetBinaryValue(U8("bytes"));
    ASSERT_EQ(4u, block.GetSize());
    // Read as unsigned on purpose: a signed char would hold -2 here and could not equal 254.
    EXPECT_EQ(254, static_cast<const unsigned char*>(block.GetPtr())[2]);
    EXPECT_EQ(0, prefs.GetBooleanValue(U8("flag")));

    // The stored rectangle is top, left, bottom, right.
    const auto stored = prefs.CopyValue(U8("rect"));
    // Ends the test on failure, because the lines below dereference the array.
    ASSERT_TRUE(stored && stored->AsArray());
    // Top (10) comes first although Set takes left (20) first; files already written depend on
    // this order.
    EXPECT_EQ(10, (*stored->AsArray())[0].AsInteger().value_or(0));
    EXPECT_EQ(220, (*stored->AsArray())[3].AsInteger().value_or(0));
}

// Each failed set returns false but keeps its value in memory, where gets still find it. Once the
// path is free, Flush creates the folder and writes what is pending, and a store opened afterwards
// reads the 1 from disk.
TEST_F(SPrefsTest, AWriteThatCannotReachTheDiskIsReportedAndRetriedByFlush)
{
    // A plain file where the folder should be: the folder cannot be made, whoever runs the test.
    const fs::path blocker = m_Tree.Root() / "blocker";
    std::ofstream(blocker) << "x";
    SPrefs prefs(ePrefDomainUser, blocker / "store.plist");
    EXPECT_FALSE(prefs.SetBinaryValue(U8("bytes"), SDataBlock()));
    EXPECT_FALSE(prefs.SetIntegerValue(U8("n"), 1));
    EXPECT_EQ(1, prefs.GetIntegerValue(U8("n"))) << "the value is kept and written at the next chance";
    fs::remove(blocker);
    prefs.Flush();
    EXPECT_EQ(1, SPrefs(ePrefDomainUser, blocker / "store.plist").GetIntegerValue(U8("n")));
}

TEST_F(SPrefsTest, AChangeMadeByAnotherProcessIsSeenAndKept)
{
    // Two stores on one file stand for two running programs of the same user.
    SPrefs mine(ePrefDomainUser, m_File);
    SPrefs theirs(ePrefDomainUser, m_File);
    ASSERT_TRUE(mine.SetIntegerValue(U8("frame_rate"), 25));
    // This store was constructed before the file existed, so 25 cannot come from anything it read
    // at its start.
    EXPECT_EQ(25, theirs.GetIntegerValue(U8("frame_rate")));

    ASSERT_TRUE(theirs.SetBooleanValue(U8("auto_scroll"), false));
    EXPECT_EQ(0, mine.GetBooleanValue(U8("auto_scroll"))) << "every get goes to the store";

    // A set writes its own key and leaves the other program's keys as they are on disk.
    ASSERT_TRUE(mine.SetStringValue(U8("export_template_string"), U8("Cue")));
    ASSERT_TRUE(theirs.SetIntegerValue(U8("frame_rate"), 30));
    // When this store last set frame_rate it was 25, and the other has since written 30. Writing
    // back a whole dictionary remembered from then would restore 25.
    ASSERT_TRUE(mine.SetDoubleValue(U8("QF_default_length2"), 45.0));
    SPrefs reader(ePrefDomainUser, m_File);
    EXPECT_EQ(30, reader.GetIntegerValue(U8("frame_rate"))) << "the other program's later change is not undone";
    EXPECT_EQ(0, reader.GetBooleanValue(U8("auto_scroll")));
    EXPECT_EQ("Cue", std::string(reader.GetStringValue(U8("export_template_string")).GetMultiByteString()));
    EXPECT_DOUBLE_EQ(45.0, reader.GetDoubleValue(U8("QF_default_length2")));

    // A key the other program removed reads as missing here too.
    ASSERT_TRUE(theirs.RemoveValue(U8("export_template_string")));
    EXPECT_TRUE(mine.GetStringValue(U8("export_template_string")).IsEmpty());
}

TEST_F(SPrefsTest, TheAllUsersFileIsRewrittenOnlyWhenASetChangesIt)
{
    // The file is written whole through a temporary renamed over it: a rewrite gives it a new inode.
    const auto inode = [this] {
        struct stat st {};
        // The temporary exists while the old file is still there, so the two cannot share an inode
        // number and a rewrite always shows. A file that is missing gives 0.
        return ::stat(m_File.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    SPrefs shared(ePrefDomainAllUsers, m_File);
    ASSERT_TRUE(shared.SetBooleanValue(U8("first_run"), false));
    ASSERT_TRUE(shared.SetIntegerValue(U8("frame_rate"), 25));
    struct Case
    {
        const char* what;
        std::function<bool()> set;
        bool rewritten;
    };
    // The rows run in order on one store and build on each other: the third leaves first_run true,
    // and the last replaces that with the integer 1. A change of kind therefore counts as a change
    // even where the values look alike.
    const Case cases[] = {
        {"the same boolean", [&] { return shared.SetBooleanValue(U8("first_run"), false); }, false},
        {"the same integer", [&] { return shared.SetIntegerValue(U8("frame_rate"), 25); }, false},
        {"another boolean", [&] { return shared.SetBooleanValue(U8("first_run"), true); }, true},
        {"a new key", [&] { return shared.SetIntegerValue(U8("blacklisted"), 1); }, true},
        {"an integer where a boolean was", [&] { return shared.SetIntegerValue(U8("first_run"), 1); }, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const auto before = inode();
        // Without this, a file missing before the set would pass as a rewrite.
        ASSERT_NE(0u, before);
        EXPECT_TRUE(test.set());
        EXPECT_EQ(test.rewritten, inode() != before);
    }
    SPrefs reader(ePrefDomainAllUsers, m_File);
    EXPECT_EQ(1, reader.GetIntegerValue(U8("first_run")));
    EXPECT_EQ(25, reader.GetIntegerValue(U8("frame_rate")));
    EXPECT_EQ(1, reader.GetIntegerValue(U8("blacklisted")));
}

namespace
{
// Reads in binary mode so that bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string PrefsFileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST_F(SPrefsTest, AFileThatDoesNotParseIsKeptAsBadBeforeTheFirstWriteReplacesIt)
{
    // The length 8 of the second content takes in the literal's closing zero: two control bytes,
    // four letters, 0xff and 0. The third content is well-formed XML, but its root is an array, so
    // parsing alone does not make a file usable.
    const struct
    {
        const char* what;
        std::string content;
    } cases[] = {
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frame_rate</key><integer>2"},
        {"not XML", std::string("\x01\x02junk\xff", 8)},
        {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
    };
    for (const ePrefDomain domain : {ePrefDomainUser, ePrefDomainAllUsers})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (domain == ePrefDomainUser ? " (user)" : " (all users)"));
            // All six runs share one path. A ".bad" left by the run before would send this run's
            // copy to ".bad2".
            fs::remove(m_File);
            fs::remove(m_File.string() + ".bad");
            std::ofstream(m_File, std::ios::binary) << c.content;

            SPrefs prefs(domain, m_File);
            EXPECT_EQ(prefs.GetIntegerValue(u"frame_rate"), SPrefsMissing::kInteger);
            ASSERT_TRUE(prefs.SetIntegerValue(u"frame_rate", 25));

            EXPECT_EQ(PrefsFileBytes(m_File.string() + ".bad"), c.content);
            SPrefs reread(domain, m_File);
            EXPECT_EQ(reread.GetIntegerValue(u"frame_rate"), 25);
            // The good file written now is not kept again.
            ASSERT_TRUE(reread.SetIntegerValue(u"frame_rate", 24));
            // ".bad" is taken by now, so a second copy would have appeared under this name.
            EXPECT_FALSE(fs::exists(m_File.string() + ".bad2"));
        }
}

// With ".bad" already taken, the unreadable content goes to ".bad2" and the older copy keeps its
// bytes.
TEST_F(SPrefsTest, AnEarlierBadFileIsNeverReplaced)
{
    std::ofstream(m_File.string() + ".bad") << "from last week";
    std::ofstream(m_File) << "<plist><dict><key>a</key>";
    SPrefs prefs(ePrefDomainUser, m_File);
    ASSERT_TRUE(prefs.SetStringValue(u"a", u"b"));
    EXPECT_EQ(PrefsFileBytes(m_File.string() + ".bad"), "from last week");
    EXPECT_EQ(PrefsFileBytes(m_File.string() + ".bad2"), "<plist><dict><key>a</key>");
}

// What writes killed part way left beside the file (their temporaries, which no write holds
// locked any more) goes when a store of the file starts; the temporary of a write in progress
// (locked), other files' temporaries, names that only look alike, folders and links stay.
TEST_F(SPrefsTest, AStartRemovesWhatKilledWritesLeftAndNothingElse)
{
    WriteRaw("<key>kept</key><integer>7</integer>");
    // The numbers run from 0 to 4294967295, the largest unsigned 32-bit value; both ends have to
    // be recognised.
    for (const char* stale : {".store.plist.123.tmp", ".store.plist.4294967295.tmp", ".store.plist.0.tmp"})
        m_Tree.Write(stale, "<?xml version=\"1.0\"?><plist version=\"1.0\"><di");
    const std::string writing = m_Tree.Write(".store.plist.77.tmp", "<?xml");
    const int held = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // flock locks belong to the open file description, so this one also blocks an attempt made
    // through another open in the same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // a running program's write
    // Each name misses the pattern in one way: another file's name, a letter before the digits, no
    // digits, no leading dot, text after the suffix, and a suffix in capitals.
    const std::set<std::string> others = {".other.plist.5.tmp", ".store.plist.x5.tmp", ".store.plist..tmp",
                                          "store.plist.5.tmp", ".store.plist.5.tmp.keep", ".store.plist.5.TMP"};
    for (const std::string& name : others)
        m_Tree.Write(name, "not ours");
    m_Tree.Folder(".store.plist.6.tmp/inside");
    const std::string target = m_Tree.Write("elsewhere/target.txt", "the link's file");
    // The name matches but the entry is a link. The link must stay, and its target is read later
    // to show that it was not touched either.
    fs::create_symlink(target, m_Tree.Root() / ".store.plist.8.tmp");

    std::set<std::string> expected = others;
    expected.insert({"store.plist", ".store.plist.77.tmp", ".store.plist.6.tmp", ".store.plist.8.tmp", "elsewhere"});
    const auto entries = [this] {
        const std::vector<std::string> names = TempTree::Entries(m_Tree.Path());
        return std::set<std::string>(names.begin(), names.end());
    };
    {
        SPrefs prefs(ePrefDomainUser, m_File);
        // Compared before any get or set, so the removal has to happen in the constructor.
        EXPECT_EQ(entries(), expected);
        EXPECT_EQ(prefs.GetIntegerValue(U8("kept")), 7);
    }
    EXPECT_EQ(TempTree::Read(target), "the link's file");

    // Once that write has ended without its rename (killed), the next start takes it too; a
    // write of the store's own leaves nothing beside the file.
    ::close(held);
    // Closing the only descriptor released the lock, so the file now counts as abandoned. It takes
    // a new store to remove it, since the cleaning is done at a start.
    SPrefs prefs(ePrefDomainUser, m_File);
    expected.erase(".store.plist.77.tmp");
    EXPECT_EQ(entries(), expected);
    prefs.SetIntegerValue(U8("more"), 8);
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(prefs.GetIntegerValue(U8("more")), 8);
}
