/*
 * Runs the SFileOps calls on real files in a temporary tree and checks both the returned code and
 * what is left on disk. An SFileOps is built from one spec or a list of them, and each call then
 * works through that list. Most tests follow a success with the refusals of the same call, so
 * later lines depend on files that earlier lines created. Failures come back as negative numbers,
 * and a call may fail and still have done part of its work.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "support/TempTree.h"
#include "foundation/files/SFileOps.h"
#include "foundation/files/SFolder.h"

namespace
{
using Names = std::vector<std::string>;
} // namespace

TEST(SFileOps, AFolderListsItsVisibleFiles)
{
    TempTree tree;
    tree.Write("a.wav");
    tree.Write("b.wav");
    tree.Write(".hidden");
    tree.Folder("sub");
    // Only a.wav and b.wav count: the hidden file and the subfolder are left out. A spec of a file
    // lists that file alone, and an invalid spec lists nothing.
    EXPECT_EQ(2u, SFileOps(tree.Spec("", true)).GetList().size());
    EXPECT_EQ(1u, SFileOps(tree.Spec("a.wav")).GetList().size());
    EXPECT_TRUE(SFileOps(SFileSpec()).GetList().empty());
}

TEST(SFileOps, CopyNoUIReplacesFilesAndLeavesNoPartialCopies)
{
    TempTree tree;
    const std::string a = tree.Write("src/a.wav", "new");
    const std::string hidden = tree.Write("src/.hidden", "h");
    tree.Write("src/Cue \xC3\xA9/take.wav", "take");
    // The link target is relative, so comparing it after the copy shows that the link itself was
    // copied and not the file behind it.
    ASSERT_EQ(0, symlink("a.wav", tree.Path("src/alias").c_str()));
    tree.Write("dest/a.wav", "old");

    SFileOps ops(std::vector<SFileSpec>{tree.Spec("src/a.wav"), tree.Spec("src/.hidden"),
                                        tree.Spec("src/Cue \xC3\xA9", true), tree.Spec("src/alias")});
    EXPECT_EQ(0, ops.CopyNoUI(tree.Spec("dest", true)));
    EXPECT_EQ("new", TempTree::Read(tree.Path("dest/a.wav")));
    EXPECT_EQ("take", TempTree::Read(tree.Path("dest/Cue \xC3\xA9/take.wav")));
    EXPECT_EQ("a.wav", std::filesystem::read_symlink(tree.Path("dest/alias")).string()) << "a link stays a link";
    EXPECT_EQ((Names{"Cue \xC3\xA9", "a.wav", "alias"}), TempTree::Entries(tree.Path("dest")))
        << "hidden items are skipped and no temporary copy is left";

    // A destination file names its folder; copying a folder onto an existing one fails.
    EXPECT_EQ(0, SFileOps(tree.Spec("src/a.wav")).CopyNoUI(tree.Spec("dest/whatever.wav")));
    // The first copy already put this folder into dest. Files of the same name are replaced, but a
    // folder is refused with -48 and not merged.
    EXPECT_EQ(-48, SFileOps(std::vector<SFileSpec>{tree.Spec("src/Cue \xC3\xA9", true)}).CopyNoUI(tree.Spec("dest", true)));

    // A destination that is not a folder stands for the folder around it, and here that folder
    // does not exist.
    EXPECT_EQ(-1, ops.CopyNoUI(tree.Spec("missing/x.wav")));
    EXPECT_EQ(-43, SFileOps(std::vector<SFileSpec>{tree.Spec("src/gone.wav")}).CopyNoUI(tree.Spec("dest", true)));

    // Source and destination are the same file here. Opening the destination for writing first
    // would empty the source before it was read.
    EXPECT_EQ(0, SFileOps(tree.Spec("src/a.wav")).CopyNoUI(tree.Spec("src", true)));
    EXPECT_EQ("new", TempTree::Read(a)) << "a file copied onto itself keeps its content";
}

TEST(SFileOps, CopyRenameAndDuplicate)
{
    TempTree tree;
    tree.Write("a.wav", "A");
    SFileOps ops(tree.Spec("a.wav"));
    EXPECT_EQ(-1, ops.CopyRenameNoUI(tree.Spec("", true))) << "a folder gives no name";
    EXPECT_EQ(0, ops.CopyRenameNoUI(tree.Spec("renamed.wav")));
    EXPECT_EQ("A", TempTree::Read(tree.Path("renamed.wav")));
    // renamed.wav exists since the call above. CopyNoUI replaces a file of the same name, while
    // this call refuses with -48.
    EXPECT_EQ(-48, ops.CopyRenameNoUI(tree.Spec("renamed.wav")));

    EXPECT_EQ(-1, ops.DuplicateInPlace(SString()));
    EXPECT_EQ(0, ops.DuplicateInPlace(U8("a copy.wav")));
    EXPECT_EQ("A", TempTree::Read(tree.Path("a copy.wav")));
    // The new name must stay within the source's folder, so a name with a path separator is
    // refused with -37.
    EXPECT_EQ(-37, ops.DuplicateInPlace(U8("../escape.wav")));
    // An empty list counts as success here, since there is nothing to do; SmartMove answers the
    // same list with -50.
    EXPECT_EQ(0, SFileOps(std::vector<SFileSpec>{}).DuplicateInPlace(U8("x")));
}

TEST(SFileOps, ACopyReportsItsBytesAndStopsWhenTheHookSaysSo)
{
    TempTree tree;
    tree.Write("big.wav", std::string(300000, 'x'));
    tree.Write("old/big.wav", "old");
    SFileOps ops(tree.Spec("big.wav"));
    std::vector<std::uint64_t> seen;
    std::uint64_t size = 0;
    // The hook receives the bytes done and the total, and its return value decides whether the
    // copy goes on.
    ops.SetCopyProgress([&](std::uint64_t done, std::uint64_t total) {
        seen.push_back(done);
        size = total;
        return true;
    });
    EXPECT_EQ(0, ops.CopyRenameNoUI(tree.Spec("copy.wav")));
    EXPECT_EQ(300000u, size);
    // At least one report must fall between the first at 0 and the last at 300000. The stop below
    // relies on this, because it refuses at the third report.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(0u, seen.front());
    EXPECT_EQ(300000u, seen.back());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // Stopped half-way: -128, the file it would have replaced keeps its content, no part is left.
    int calls = 0;
    // The first two calls return true and the third returns false, which is after the start but
    // not necessarily after the last byte.
    ops.SetCopyProgress([&](std::uint64_t, std::uint64_t) { return ++calls < 3; });
    EXPECT_EQ(-128, ops.CopyNoUI(tree.Spec("old", true)));
    EXPECT_EQ("old", TempTree::Read(tree.Path("old/big.wav")));
    EXPECT_EQ((Names{"big.wav"}), TempTree::Entries(tree.Path("old")));
}

TEST(SFileOps, MoveIntoFoldersAndToNames)
{
    TempTree tree;
    tree.Write("a.wav", "A");
    tree.Write("b.wav", "B");
    tree.Write("dest/a.wav", "old");
    tree.Write("sub/c.wav", "C");

    EXPECT_EQ(0, SFileOps(std::vector<SFileSpec>{tree.Spec("a.wav"), tree.Spec("sub", true)}).Move(tree.Spec("dest", true), SString()));
    EXPECT_EQ("A", TempTree::Read(tree.Path("dest/a.wav"))) << "a file of the same name is replaced";
    EXPECT_EQ("C", TempTree::Read(tree.Path("dest/sub/c.wav"))) << "a folder keeps its name";

    // No dest/renamed.wav exists, so the destination gives both the folder and the new name.
    EXPECT_EQ(0, SFileOps(tree.Spec("b.wav")).Move(tree.Spec("dest/renamed.wav"), SString()));
    EXPECT_EQ("B", TempTree::Read(tree.Path("dest/renamed.wav")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("b.wav")));

    EXPECT_EQ(0, SFileOps(tree.Spec("dest/a.wav")).Move(tree.Spec("dest", true), SString()));
    EXPECT_EQ("A", TempTree::Read(tree.Path("dest/a.wav"))) << "a file moved onto itself stays";
    EXPECT_EQ(-43, SFileOps(std::vector<SFileSpec>{tree.Spec("gone.wav")}).Move(tree.Spec("dest", true), SString()));
}

TEST(SFileOps, DeleteSkipsFoldersAndReportsTheFirstFailure)
{
    TempTree tree;
    tree.Write("d/x.wav");
    tree.Write("f.wav");
    tree.Write("g.wav");
    // On Linux, removing a file needs write permission on its folder and not on the file, so mode
    // 0444 does not prevent the delete.
    chmod(tree.Path("g.wav").c_str(), 0444);

    // Delete passes over the folder d without reporting it: the result is 0 although d and its
    // content stay.
    EXPECT_EQ(0, SFileOps(std::vector<SFileSpec>{tree.Spec("d", true), tree.Spec("f.wav"), tree.Spec("g.wav")}).Delete());
    EXPECT_TRUE(TempTree::Exists(tree.Path("d/x.wav")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("f.wav")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("g.wav"))) << "a read-only file is deleted";

    tree.Write("h.wav");
    // The missing file comes first in the list, so this shows that the error is kept while the
    // loop goes on to h.wav.
    EXPECT_EQ(-43, SFileOps(std::vector<SFileSpec>{tree.Spec("missing.wav"), tree.Spec("h.wav")}).Delete());
    EXPECT_FALSE(TempTree::Exists(tree.Path("h.wav"))) << "the rest is still deleted";

    // d/x.wav lies inside d, so it may be gone already when its own turn comes; the result must
    // still be 0.
    EXPECT_EQ(0, SFileOps(std::vector<SFileSpec>{tree.Spec("d", true), tree.Spec("d/x.wav")}).DeleteIncludeDirectories());
    EXPECT_FALSE(TempTree::Exists(tree.Path("d")));
    EXPECT_EQ(0, SFileOps(std::vector<SFileSpec>{}).DeleteIncludeDirectories());
}

TEST(SFileOps, ABusyFileIsRetriedThenUnlinked)
{
    using Clock = std::chrono::steady_clock;
    TempTree tree;
    for (bool includeDirectories : {false, true})
    {
        SCOPED_TRACE(includeDirectories ? "DeleteIncludeDirectories" : "Delete");
        const std::string path = tree.Write("busy.twp");
        SFileSpec holder(U8(path));
        // The lock belongs to a spec separate from the one in ops and is held until the end of the
        // loop body, so waiting cannot make the file free.
        ASSERT_TRUE(holder.SetExclusiveUse());
        SFileOps ops(tree.Spec("busy.twp"));
        const auto start = Clock::now();
        const int result = includeDirectories ? ops.DeleteIncludeDirectories() : ops.Delete();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // Both calls remove the file in the end, but DeleteIncludeDirectories still reports -47
        // while Delete reports success.
        EXPECT_EQ(includeDirectories ? -47 : 0, result);
        // The lower bound is 295 ms, which a delete without waiting would not reach; the upper
        // bound shows that the waiting ends although the lock is still held.
        EXPECT_GE(elapsed, 10 * 30 - 5);
        EXPECT_LT(elapsed, 2000);
        EXPECT_FALSE(TempTree::Exists(path));
    }
}

TEST(SFileOps, SmartMoveWithinAVolumeMoves)
{
    TempTree tree;
    tree.Write("a.wav", "A");
    tree.Folder("dest");
    EXPECT_EQ(0, SFileOps(tree.Spec("a.wav")).SmartMove(tree.Spec("dest/a.wav"), SString()));
    EXPECT_EQ("A", TempTree::Read(tree.Path("dest/a.wav")));
    EXPECT_FALSE(TempTree::Exists(tree.Path("a.wav")));
    EXPECT_EQ(-50, SFileOps(std::vector<SFileSpec>{}).SmartMove(tree.Spec("dest", true), SString()));
}

TEST(SFileOps, SmartMoveAcrossVolumesCopiesThenDeletesAndReportsAFailedDelete)
{
    // A folder in memory is on a file system of its own: another volume than the temporary folder.
    TempTree tree;
    TempTree memory(TempTree::Backing::memory);
    struct stat here {}, there {};
    // Equal device numbers mean one file system, where a move needs no copy, so the test would not
    // reach the path it is about.
    if (stat(tree.Path().c_str(), &here) != 0 || stat(memory.Path().c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second volume to move to";
    const std::string dest = memory.Path();

    tree.Write("a.wav", "A");
    EXPECT_EQ(0, SFileOps(tree.Spec("a.wav")).SmartMove(SFileSpec::FromNativePath(dest, true), SString()));
    EXPECT_EQ("A", TempTree::Read(dest + "/a.wav"));
    EXPECT_FALSE(TempTree::Exists(tree.Path("a.wav")));

    // Sources that cannot be deleted (from a writable volume) make the move fail.
    tree.Write("stuck/b.wav", "B");
    {
        ImmutableGuard stuck(tree.Path("stuck"));
        if (stuck.set)
        {
            // The copy is made before the delete fails, and it is not taken back: afterwards b.wav
            // exists on both volumes.
            EXPECT_NE(0, SFileOps(tree.Spec("stuck/b.wav")).SmartMove(SFileSpec::FromNativePath(dest, true), SString()));
            EXPECT_EQ("B", TempTree::Read(dest + "/b.wav"));
            EXPECT_TRUE(TempTree::Exists(tree.Path("stuck/b.wav")));
        }
    }
}
