// Probes, lock tests and copies of a file that a SQLite connection of this process holds
// locked must leave its locks in place: on Linux, closing any descriptor of a file drops every
// record lock the process holds on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "foundation/files/SFileDescriptors.h"
#include "foundation/files/SFileOps.h"
#include "foundation/sql/SSQLDatabase.h"
#include "support/TempTree.h"

namespace
{
/** Whether this process holds a record lock on the file, asked through a parked-safe descriptor. */
bool Locked(const std::string& path)
{
    const int fd = SFileDescriptors::Open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = SFileDescriptors::ProcessHoldsRecordLocks(fd);
    SFileDescriptors::Close(fd);
    return locked;
}

SFileSpec FileDescriptorsSpec(const std::string& path)
{
    return SFileSpec::FromNativePath(path);
}
} // namespace

TEST(SFileDescriptors, ProbesAndCopiesKeepTheLocksOfAnOpenDatabase)
{
    TempTree tree;
    const std::string path = tree.Path("Local.twdb");
    SSQLDatabase database;
    ASSERT_EQ(0, database.Create(FileDescriptorsSpec(path), true));
    ASSERT_EQ(0, database.ExecuteCallback("CREATE TABLE t(a)"));

    struct Probe
    {
        const char* what;
        std::function<void()> run;
    };
    const Probe probes[] = {
        {"the locked-file test", [&] { (void)FileDescriptorsSpec(path).IsLocked(); }},
        {"the exclusive-use probe", [&] { (void)FileDescriptorsSpec(path).IsExclusiveUse(); }},
        {"taking and giving back exclusive use",
         [&] {
             SFileSpec spec = FileDescriptorsSpec(path);
             spec.SetExclusiveUse();
             spec.ReleaseExclusiveUse();
         }},
        {"a copy", [&] { EXPECT_EQ(0, SFileOps(FileDescriptorsSpec(path)).DuplicateInPlace(SString(u"Copy.twdb"))); }},
        // The busy test of a delete opens the file it deletes: here a second name of the database.
        {"the busy test of a delete",
         [&] {
             ASSERT_EQ(0, ::link(path.c_str(), tree.Path("Second.twdb").c_str()));
             EXPECT_EQ(0, SFileOps(FileDescriptorsSpec(tree.Path("Second.twdb"))).Delete());
         }},
    };
    for (const Probe& probe : probes)
    {
        ASSERT_EQ(0, database.BeginTransaction()) << probe.what;
        ASSERT_EQ(0, database.ExecuteCallback("INSERT INTO t VALUES(1)")) << probe.what;
        ASSERT_TRUE(Locked(path)) << "the connection's write lock is held before " << probe.what;
        probe.run();
        EXPECT_TRUE(Locked(path)) << probe.what << " dropped the connection's lock";
        ASSERT_EQ(0, database.EndTransaction()) << probe.what;
        ::unlink(tree.Path("Copy.twdb").c_str());
    }
    database.Close();
    EXPECT_EQ(0u, SFileDescriptors::Sweep()) << "descriptors kept for a locked file close once it is unlocked";
}

TEST(SFileDescriptors, AProbeOfALockedFileReusesItsKeptDescriptor)
{
    TempTree tree;
    const std::string path = tree.Path("Local.twdb");
    SSQLDatabase database;
    ASSERT_EQ(0, database.Create(FileDescriptorsSpec(path), true));
    ASSERT_EQ(0, database.ExecuteCallback("CREATE TABLE t(a); BEGIN; INSERT INTO t VALUES(1);"));
    for (int i = 0; i < 50; ++i)
        (void)FileDescriptorsSpec(path).IsExclusiveUse();
    EXPECT_LE(SFileDescriptors::Sweep(), 1u) << "repeated probes of a locked file keep one descriptor";
    EXPECT_TRUE(Locked(path));
    ASSERT_EQ(0, database.ExecuteCallback("COMMIT"));
    database.Close();
    EXPECT_EQ(0u, SFileDescriptors::Sweep());
}

TEST(SFileDescriptors, ExclusiveUseHeldElsewhereIsStillSeen)
{
    TempTree tree;
    const std::string path = tree.Write("project.twp", "x");
    SFileSpec holder = FileDescriptorsSpec(path);
    ASSERT_TRUE(holder.SetExclusiveUse());
    EXPECT_TRUE(FileDescriptorsSpec(path).IsExclusiveUse());
    SFileSpec other = FileDescriptorsSpec(path);
    EXPECT_FALSE(other.SetExclusiveUse());
    holder.ReleaseExclusiveUse();
    EXPECT_FALSE(FileDescriptorsSpec(path).IsExclusiveUse());
    EXPECT_TRUE(other.SetExclusiveUse());
}
