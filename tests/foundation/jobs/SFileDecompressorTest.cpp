#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeProgressBox.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"
#include "foundation/jobs/SFileDecompressor.h"

namespace
{
std::string Noise(size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& c : bytes)
    {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

bool Expand(const TempTree& tree, const std::string& zip, SProgressBoxBase* progress = nullptr)
{
    SFileDecompressor expander(SFileSpec(U8(tree.Path(zip))), SFileSpec(U8(tree.Path("out")), true));
    expander.SetProgressBox(progress, U8("Unpacking"));
    return expander.Open() && expander.Process();
}
} // namespace

TEST(SFileDecompressor, ExpandsEveryEntryIntoTheFolder)
{
    TempTree tree;
    tree.Folder("out");
    tree.Write("out/a.txt", "old");
    const std::string big = Noise(5000000); // more than one piece and one progress step
    WriteZip(tree.Path("lib.zip"), {{"a.txt", "alpha"}, {"big.bin", big}, {"caf\x8E.txt", "roman"},
                                    {"Cue \xC3\xBC.txt", "utf8", true}, {"empty", ""}});
    FakeProgressBox progress;
    ASSERT_TRUE(Expand(tree, "lib.zip", &progress));
    EXPECT_EQ("alpha", TempTree::Read(tree.Path("out/a.txt")));
    EXPECT_EQ(big, TempTree::Read(tree.Path("out/big.bin")));
    EXPECT_EQ("roman", TempTree::Read(tree.Path("out/caf\xC3\xA9.txt"))) << "names are Mac Roman by default";
    EXPECT_EQ("utf8", TempTree::Read(tree.Path("out/Cue \xC3\xBC.txt")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("out/empty")));
    EXPECT_EQ(5u, std::distance(std::filesystem::directory_iterator(tree.Path("out")), {}));

    EXPECT_EQ(1, progress.begun);
    EXPECT_EQ(1, progress.finished);
    EXPECT_EQ("Unpacking", Str(progress.progressLine));
    ASSERT_FALSE(progress.values.empty());
    for (size_t i = 1; i < progress.values.size(); ++i)
        EXPECT_LE(progress.values[i - 1], progress.values[i]);
    EXPECT_LE(progress.values.back(), 100);
}

TEST(SFileDecompressor, StopsAtTheFirstEntryThatFails)
{
    TempTree tree;
    tree.Folder("out");
    WriteZip(tree.Path("lib.zip"), {{"first.txt", "1"}, {"missing/second.txt", "2"}, {"third.txt", "3"}});
    EXPECT_FALSE(Expand(tree, "lib.zip"));
    EXPECT_TRUE(TempTree::Exists(tree.Path("out/first.txt")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("out/third.txt")));

    tree.Folder("out/sub");
    WriteZip(tree.Path("nested.zip"), {{"sub/x.txt", "x"}});
    EXPECT_TRUE(Expand(tree, "nested.zip")) << "an existing folder takes its entries";
    EXPECT_EQ("x", TempTree::Read(tree.Path("out/sub/x.txt")));
}

TEST(SFileDecompressor, RefusesNamesThatLeaveTheFolder)
{
    TempTree tree;
    tree.Folder("out");
    for (const char* name : {"../escape.txt", "/abs.txt", "sub/../../escape.txt", "a\\..\\b"})
    {
        SCOPED_TRACE(name);
        WriteZip(tree.Path("evil.zip"), {{name, "gotcha"}});
        EXPECT_FALSE(Expand(tree, "evil.zip"));
    }
    EXPECT_FALSE(TempTree::Exists(tree.Path("escape.txt")));
    EXPECT_TRUE(std::filesystem::is_empty(tree.Path("out")));
}

TEST(SFileDecompressor, EmptyEntriesCancelsAndBadArchives)
{
    TempTree tree;
    tree.Folder("out");
    WriteZip(tree.Path("empties.zip"), {{"e1", ""}, {"e2", ""}});
    FakeProgressBox quiet;
    ASSERT_TRUE(Expand(tree, "empties.zip", &quiet));
    EXPECT_TRUE(TempTree::Exists(tree.Path("out/e1")));
    EXPECT_TRUE(TempTree::Exists(tree.Path("out/e2")));
    EXPECT_TRUE(quiet.values.empty()) << "no percentage of a total of 0";

    WriteZip(tree.Path("three.zip"), {{"c1", "1"}, {"c2", "2"}, {"c3", "3"}});
    FakeProgressBox cancelling(1);
    EXPECT_FALSE(Expand(tree, "three.zip", &cancelling)) << "a cancel between entries is no success";
    EXPECT_TRUE(TempTree::Exists(tree.Path("out/c1")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("out/c3")));
    EXPECT_EQ(1, cancelling.finished);

    tree.Write("not.zip", "plain text");
    SFileDecompressor bad(SFileSpec(U8(tree.Path("not.zip"))), SFileSpec(U8(tree.Path("out")), true));
    EXPECT_FALSE(bad.Open());
    EXPECT_FALSE(bad.Process());
    EXPECT_FALSE(bad.ExpandCurrentFile());

    SFileDecompressor names(SFileSpec(U8(tree.Path("three.zip"))), SFileSpec(U8(tree.Path("out")), true));
    ASSERT_TRUE(names.Open());
    SFileSpec name;
    ASSERT_TRUE(names.FirstFileInArchive(&name));
    EXPECT_EQ(tree.Path("out/c1"), Str(name.GetPath()));
    EXPECT_TRUE(names.NextFileInArchive(&name));
    EXPECT_TRUE(names.NextFileInArchive(&name));
    EXPECT_EQ("c3", Str(name.GetFileName()));
    EXPECT_FALSE(names.NextFileInArchive(&name));
    EXPECT_TRUE(names.Close());
}

TEST(SFileDecompressor, CheckingFirstWritesNothingFromAnArchiveWithOneBadEntry)
{
    struct Case
    {
        const char* why;
        std::vector<ZipEntry> entries;
        uint64_t maxEntries;
        int64_t maxBytes;
    };
    const std::vector<Case> cases = {
        {"a name leading out", {{"first.txt", "1"}, {"../escape.txt", "2"}}, 10, 1000},
        {"a symbolic link", {{"first.txt", "1"}, {"link", "/etc/passwd", false, true}}, 10, 1000},
        {"a link in the folder", {{"first.txt", "1"}, {"linked/x.txt", "2"}}, 10, 1000},
        {"too many entries", {{"first.txt", "1"}, {"b", "2"}, {"c", "3"}}, 2, 1000},
        {"too large in all", {{"first.txt", std::string(600, 'a')}, {"b", std::string(600, 'b')}}, 10, 1000},
        {"one entry too large", {{"first.txt", std::string(1001, 'a')}}, 10, 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        TempTree tree;
        tree.Folder("out");
        tree.Folder("elsewhere");
        std::filesystem::create_directory_symlink(tree.Path("elsewhere"), tree.Path("out/linked"));
        WriteZip(tree.Path("a.zip"), c.entries);
        SFileDecompressor expander(SFileSpec(U8(tree.Path("a.zip"))), SFileSpec(U8(tree.Path("out")), true));
        expander.SetCheckFirst(true);
        expander.SetLimits(c.maxEntries, c.maxBytes);
        ASSERT_TRUE(expander.Open());
        SString reason;
        EXPECT_FALSE(expander.CheckArchive(&reason));
        EXPECT_FALSE(reason.IsEmpty());
        EXPECT_FALSE(expander.Process());
        EXPECT_EQ(std::vector<std::string>{"linked"}, TempTree::Entries(tree.Path("out"))) << "nothing was written";
        EXPECT_TRUE(std::filesystem::is_empty(tree.Path("elsewhere")));
    }

    TempTree tree;
    tree.Folder("out");
    WriteZip(tree.Path("good.zip"), {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    SFileDecompressor expander(SFileSpec(U8(tree.Path("good.zip"))), SFileSpec(U8(tree.Path("out")), true));
    expander.SetCheckFirst(true);
    expander.SetLimits(2, 9);
    ASSERT_TRUE(expander.Open());
    EXPECT_TRUE(expander.CheckArchive());
    EXPECT_TRUE(expander.Process()) << "an archive within its caps expands";
    EXPECT_EQ("beta", TempTree::Read(tree.Path("out/b.txt")));
}

TEST(SFileDecompressor, MakesTheArchivesFoldersInsideTheDestinationOnlyWhenAsked)
{
    struct Case
    {
        const char* why;
        std::vector<ZipEntry> entries;
        bool expanded;
        std::vector<std::string> names; // what GetEntryNames reads
    };
    const std::vector<Case> cases = {
        {"folders and nested files", {{"doc/", ""}, {"doc/img/a.png", "a"}, {"b/c/d.txt", "d"}, {"top.txt", "t"}}, true,
         {"doc/", "doc/img/a.png", "b/c/d.txt", "top.txt"}},
        {"a folder that leads out", {{"ok.txt", "o"}, {"../up/", ""}}, false, {"ok.txt", "../up/"}},
        {"a file inside a folder that leads out", {{"a/../../x.txt", "x"}}, false, {"a/../../x.txt"}},
    };
    for (const Case& c : cases)
        for (const bool make : {false, true})
        {
            SCOPED_TRACE(std::string(c.why) + (make ? ", folders made" : ", no folders made"));
            TempTree tree;
            tree.Folder("out");
            WriteZip(tree.Path("a.zip"), c.entries);
            SFileDecompressor expander(SFileSpec(U8(tree.Path("a.zip"))), SFileSpec(U8(tree.Path("out")), true));
            expander.SetCheckFirst(true);
            expander.SetMakeFolders(make);
            ASSERT_TRUE(expander.Open());
            std::vector<std::string> names;
            EXPECT_TRUE(expander.GetEntryNames(names));
            EXPECT_EQ(c.names, names);
            const bool expanded = expander.Process();
            expander.Close();
            EXPECT_EQ(make && c.expanded, expanded);
            if (make && c.expanded)
            {
                EXPECT_TRUE(std::filesystem::is_directory(tree.Path("out/doc")));
                EXPECT_EQ("a", TempTree::Read(tree.Path("out/doc/img/a.png")));
                EXPECT_EQ("d", TempTree::Read(tree.Path("out/b/c/d.txt")));
                EXPECT_EQ("t", TempTree::Read(tree.Path("out/top.txt")));
            }
            else
                EXPECT_TRUE(std::filesystem::is_empty(tree.Path("out"))) << "checked first: nothing is written";
            EXPECT_FALSE(TempTree::Exists(tree.Path("up")));
            EXPECT_FALSE(TempTree::Exists(tree.Path("x.txt")));
        }
}
