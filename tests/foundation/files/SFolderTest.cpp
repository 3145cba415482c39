/*
 * Checks folder listing, lookup, creation and recursive deletion on real directory trees, and an
 * extension filter on bare paths. Most tests fill a TempTree, wrap its root in an SFolder and
 * compare what comes back with names relative to that root. Deletion goes through a static method
 * that takes an entry budget by reference, so the tests also read what is left of it. The creation
 * test installs a shared mount table and has to reset it before it ends.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "support/TempTree.h"
#include "foundation/files/SFolder.h"
#include "platform/files/MountTable.h"

namespace
{
// Cuts the tree's root and the following slash off each path. Every spec must lie below the root:
// for the root itself the offset would be one past its length and substr would throw.
std::vector<std::string> FolderNames(const std::vector<SFileSpec>& list, const TempTree& tree)
{
    std::vector<std::string> names;
    for (const SFileSpec& spec : list)
        names.push_back(spec.GetNativePath().substr(tree.Path().size() + 1));
    return names;
}

using Names_t = std::vector<std::string>;
} // namespace

TEST(SFolder, ListingsSkipHiddenNamesUnlessAsked)
{
    TempTree tree;
    tree.Write("a.wav");
    tree.Write(".DS_Store");
    tree.Write("x/b.wav");
    SFolder folder(tree.Spec("", true));

    EXPECT_EQ(1u, folder.CountFiles(false));
    std::vector<SFileSpec> all;
    // GetAllFiles is the listing that includes hidden names. With false it stays in the top
    // folder, so the two are a.wav and .DS_Store, not x/b.wav.
    EXPECT_EQ(2u, folder.GetAllFiles(all, false));
    EXPECT_EQ(2u, folder.CountEntries(false));
    // True descends: a.wav and x/b.wav are counted, .DS_Store still is not.
    EXPECT_EQ(2u, folder.CountFiles(true));
    EXPECT_EQ(1u, folder.CountFolders(true));

    std::vector<SFileSpec> files;
    EXPECT_EQ(2u, folder.GetFiles(files, true));
    // The result is the size of the list after the call, not the number added: 2 already there
    // plus 2 found gives 4.
    EXPECT_EQ(4u, folder.GetFiles(files, true)) << "listings append to the list";
}

TEST(SFolder, RecursiveListingsEnterHiddenFoldersAndNeverFollowLinks)
{
    TempTree tree;
    TempTree outside;
    outside.Write("far.wav");
    tree.Write("Cue One/take \xC3\xBC.wav");
    tree.Write(".cache/inner.wav");
    tree.Write(".cache/.deeper");
    ASSERT_EQ(0, symlink(outside.Path().c_str(), tree.Path("link").c_str()));
    SFolder folder(tree.Spec("", true));

    std::vector<SFileSpec> files;
    folder.GetFiles(files, true);
    // The hidden test applies to a file's own name, not to the folders above it, so
    // .cache/inner.wav is listed and .cache/.deeper is not. The comparison also fixes the order.
    // The link appears as itself, and far.wav behind it is not reached.
    EXPECT_EQ((Names_t{".cache/inner.wav", "Cue One/take \xC3\xBC.wav", "link"}), FolderNames(files, tree));

    std::vector<SFileSpec> entries;
    folder.GetEntries(entries, false);
    EXPECT_EQ((Names_t{"Cue One", "link"}), FolderNames(entries, tree)) << "a link to a folder is listed as a file";

    std::vector<SFileSpec> folders;
    folder.GetFolders(folders, true);
    EXPECT_EQ((Names_t{"Cue One"}), FolderNames(folders, tree));
    EXPECT_TRUE(folders[0].IsFolder());

    EXPECT_EQ(0u, SFolder(tree.Spec("missing", true)).CountEntries(true));
}

TEST(SFolder, LookupsByIndexAndName)
{
    TempTree tree;
    tree.Write("a.wav");
    tree.Write("b.wav");
    tree.Folder("x");
    SFolder folder(tree.Spec("", true));

    SFileSpec item;
    // Indexes start at 0 within each kind. There are two files, one folder and three entries, so
    // file 1 is b.wav, and entry 3 and folder 1 are the first past the end.
    EXPECT_TRUE(folder.GetFile(item, 1));
    EXPECT_EQ("b.wav", Str(item.GetFileName()));
    EXPECT_TRUE(folder.GetFolder(item, 0));
    EXPECT_EQ("x", Str(item.GetParentName()));
    EXPECT_TRUE(folder.GetEntry(item, 2));
    EXPECT_FALSE(folder.GetEntry(item, 3));
    EXPECT_FALSE(folder.GetFolder(item, 1));

    EXPECT_TRUE(folder.Contains(U8("A.WAV"), false) == tree.Spec("a.wav"));
    EXPECT_FALSE(folder.Contains(U8("x"), false).IsValid()) << "folders are not found by name";
    // Only a.wav was written, so this path matches by comparison with the listed items, not by a
    // file of that exact spelling.
    SFileSpec upper(U8(tree.Path("A.WAV")));
    EXPECT_TRUE(folder.Contains(upper, false)) << "references compare ignoring case";
    SFileSpec other(U8(tree.Path("c.wav")));
    EXPECT_FALSE(folder.Contains(other, false));
}

TEST(SFolder, CreatePathToFolder)
{
    TempTree tree;
    tree.Folder("media/Present");
    tree.Write("plain");
    // The table has no mount points, only the media folder in its second list. Directly under that
    // folder nothing new may be made: media/Missing is refused, while media/Present already exists
    // and so gets a and b.
    platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
        std::vector<platform::MountPoint>{}, std::vector<std::string>{tree.Path("media")}));

    struct Case
    {
        std::string path;
        bool created;
        // Names the first level that was missing, so a refusal that had already created part of
        // the path is caught. Empty means no check.
        std::string mustNotExist;
    };
    const Case cases[] = {
        {"media/Missing/a/b", false, "media/Missing"},
        {"media/Present/a/b", true, ""},
        {"home/user/one/two", true, ""},
        {"plain/sub", false, "plain/sub"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // With the usual mask of 022 the write bit for others would be cleared anyway and the
        // check below would prove nothing. The mask belongs to the whole process, so it is put
        // back at once.
        const mode_t old = umask(0);
        const bool created = SFolder(tree.Spec(c.path, true)).CreatePathToFolder();
        umask(old);
        EXPECT_EQ(c.created, created);
        if (!c.mustNotExist.empty())
        {
            EXPECT_FALSE(TempTree::Exists(tree.Path(c.mustNotExist)));
        }
        struct stat st {};
        if (c.created && stat(tree.Path(c.path).c_str(), &st) == 0)
        {
            EXPECT_EQ(0u, st.st_mode & S_IWOTH) << "new folders are never writable by others";
        }
    }
    // Relies on the home/user/one/two case above having created home.
    EXPECT_TRUE(SFolder(tree.Spec("home", true)).CreatePathToFolder()) << "an existing folder";
    platform::SetMountTable(nullptr);
}

TEST(SFolder, ExtensionFilter)
{
    std::vector<SFileSpec> list;
    for (const char* name : {"/x/a.WAV", "/x/b.aif", "/x/c.mp3", "/x/d", "/x/e.backup"})
        list.emplace_back(U8(name));
    std::vector<SFileSpec> copy = list;

    // Case is ignored, so a.WAV passes for wav. A name without an extension is dropped, and the
    // survivors keep their order.
    SFileSpecExtensionFilter({U8("wav"), U8("aif")}).Filter(list);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("a.WAV", Str(list[0].GetFileName()));
    EXPECT_EQ("b.aif", Str(list[1].GetFileName()));

    // An empty set of extensions lets nothing through; it does not mean "no filter".
    SFileSpecExtensionFilter({}).Filter(copy);
    EXPECT_TRUE(copy.empty());
}

TEST(SFolder, DeleteAllRecursiveWithinABudget)
{
    TempTree tree;
    tree.Write("two/a.wav");
    tree.Write("two/b.wav");
    long budget = 1;
    // The folder's two entries are charged before anything is removed: 1 - 2 = -1, so the call
    // stops with both files still there.
    EXPECT_EQ(2, SFolderBase::DeleteAllRecursive(tree.Spec("two", true), budget, false));
    EXPECT_TRUE(TempTree::Exists(tree.Path("two/a.wav")));
    EXPECT_EQ(-1, budget);

    budget = 100;
    // A plain file and a missing folder are both refused before the budget is touched.
    EXPECT_EQ(-50, SFolderBase::DeleteAllRecursive(tree.Spec("two/a.wav"), budget, true));
    EXPECT_EQ(-50, SFolderBase::DeleteAllRecursive(tree.Spec("missing", true), budget, true));
    EXPECT_EQ(100, budget);
}

TEST(SFolder, DeleteAllRecursiveClearsATreeAndNothingOutsideIt)
{
    TempTree tree;
    TempTree outside;
    const std::string kept = outside.Write("keep/me.wav");
    tree.Write("lib/.hidden-file");
    tree.Write("lib/read only.wav");
    // Removing a file needs write permission on its folder, not on the file, so mode 0444 must not
    // stop the deletion.
    chmod(tree.Path("lib/read only.wav").c_str(), 0444);
    tree.Write("lib/Cue \xC3\xA9/b.wav");
    ASSERT_EQ(0, symlink(outside.Path("keep").c_str(), tree.Path("lib/Cue \xC3\xA9/link").c_str()));

    long budget = 100;
    EXPECT_EQ(0, SFolderBase::DeleteAllRecursive(tree.Spec("lib", true), budget, true));
    EXPECT_FALSE(TempTree::Exists(tree.Path("lib")));
    EXPECT_TRUE(TempTree::Exists(kept)) << "a link is removed, never followed";
    // The charge is for entries below lib, not for lib itself: three directly in it and two in the
    // subfolder, so 95 remain.
    EXPECT_EQ(100 - 1 - 2 - 2, budget);

    tree.Write("guarded/.git/config");
    tree.Write("guarded/x.wav");
    budget = 100;
    // The unentered .git keeps guarded from being emptied, hence the error. What was deleted
    // before that, x.wav, is not restored.
    EXPECT_NE(0, SFolderBase::DeleteAllRecursive(tree.Spec("guarded", true), budget, true));
    EXPECT_TRUE(TempTree::Exists(tree.Path("guarded/.git/config"))) << "hidden folders are not entered";
    EXPECT_FALSE(TempTree::Exists(tree.Path("guarded/x.wav")));
}
