// A file replaced whole: the temporary made exclusively and held, the temporaries of dead
// writers removed and no others, and a write cut short (a full disk) never taking the place
// of the older file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include "JuceHeader.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/files/SReplacementFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempTree.h"

namespace
{
/** Takes a lock of a new open file description of the file, as writers and cleaners do; -1 when held by another. */
int LockedDescriptor(const std::string& path, short type)
{
    const int fd = ::open(path.c_str(), (type == F_WRLCK ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

/** Whether a cleaner would find the file held by a live writer. */
bool IsLockedByAnother(const std::string& path)
{
    const int fd = LockedDescriptor(path, F_RDLCK);
    if (fd >= 0)
        ::close(fd);
    return fd < 0;
}

/** The name is the prefix followed by exactly `digits` digits. */
bool IsPrefixAndDigits(const std::string& name, const std::string& prefix, size_t digits)
{
    if (name.size() != prefix.size() + digits || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

std::string NameOf(const SFileSpec& file)
{
    const std::string path = file.GetNativePath();
    return path.substr(path.rfind('/') + 1);
}
} // namespace

TEST(SReplacementFile, TheTemporaryIsANewFileOfItsOwnUnforeseeableNameHeldLockedUntilItEnds)
{
    TempTree tree;
    tree.Write("take.wav", "old");
    std::string firstPath;
    {
        SReplacementFile first(tree.Spec("take.wav"));
        SReplacementFile second(tree.Spec("take.wav"));
        ASSERT_TRUE(first.GetTemporary().IsValid());
        ASSERT_GE(first.GetDescriptor(), 0);
        firstPath = first.GetTemporary().GetNativePath();
        EXPECT_NE(firstPath, second.GetTemporary().GetNativePath());
        EXPECT_TRUE(IsPrefixAndDigits(NameOf(first.GetTemporary()), ".take.wav.twpart", 9))
            << NameOf(first.GetTemporary());

        // Created here, before anybody writes: nobody else's file or link under that name.
        struct stat st{};
        ASSERT_EQ(::lstat(firstPath.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & S_IWOTH, 0u);
        EXPECT_TRUE(IsLockedByAnother(firstPath)) << "a live writer's temporary is never taken for stale";
        EXPECT_FALSE(first.GetTemporary().IsExclusiveUse()) << "its lock is not the lock of a file in use";

        EXPECT_TRUE(first.Write("new", 3));
        EXPECT_EQ(TempTree::Read(tree.Path("take.wav")), "old") << "nothing replaced before the commit";
        EXPECT_EQ(first.Commit(), 0);
        EXPECT_EQ(TempTree::Read(tree.Path("take.wav")), "new");
    }
    EXPECT_EQ(TempTree::Entries(tree.Path()), std::vector<std::string>{"take.wav"}) << "the uncommitted one is gone";

    // A documents' save keeps its visible form, which earlier saves have left behind.
    SReplacementFile beside(tree.Spec("p.seq"), SReplacementFile::eNaming::eBeside);
    EXPECT_TRUE(IsPrefixAndDigits(NameOf(beside.GetTemporary()), "p.seq.tmp", 9)) << NameOf(beside.GetTemporary());

    // A name too long to take a suffix still gets a temporary, cut at a character's boundary.
    std::string longName;
    while (longName.size() < 250)
        longName += "\xC3\xA9"; // "é"
    SReplacementFile cut(tree.Spec(longName));
    ASSERT_TRUE(cut.GetTemporary().IsValid());
    EXPECT_LE(NameOf(cut.GetTemporary()).size(), 255u);
    EXPECT_TRUE(juce::String::fromUTF8(NameOf(cut.GetTemporary()).c_str()).toStdString() == NameOf(cut.GetTemporary()));
}

TEST(SReplacementFile, OnlyTheUnheldRegularTemporariesOfItsOwnDestinationAreRemovedAsStale)
{
    TempTree tree;
    tree.Write("outside/secret", "keep");
    const std::string stale = tree.Write(".take.wav.twpart123456789", "half a file");
    const std::string staleShort = tree.Write(".take.wav.twpart7", "an older writer's");
    const std::string otherDestination = tree.Write(".take2.wav.twpart123456789", "another file's");
    const std::string notDigits = tree.Write(".take.wav.twpart12a", "not the pattern");
    const std::string visible = tree.Write("take.wav.tmp123", "another pattern");
    const std::string folder = tree.Folder(".take.wav.twpart555");
    const std::string link = tree.Path(".take.wav.twpart666");
    ASSERT_EQ(::symlink(tree.Path("outside/secret").c_str(), link.c_str()), 0);
    const std::string fifo = tree.Path(".take.wav.twpart777");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // A writer that is alive: its temporary is held.
    const std::string live = tree.Write(".take.wav.twpart888", "being written");
    const int held = LockedDescriptor(live, F_WRLCK);
    ASSERT_GE(held, 0);

    {
        SReplacementFile next(tree.Spec("take.wav"));
        ASSERT_TRUE(next.GetTemporary().IsValid());
        EXPECT_FALSE(TempTree::Exists(stale));
        EXPECT_FALSE(TempTree::Exists(staleShort));
        for (const std::string& kept : {otherDestination, notDigits, visible, folder, link, fifo, live})
            EXPECT_TRUE(TempTree::Exists(kept)) << kept;
        EXPECT_EQ(TempTree::Read(tree.Path("outside/secret")), "keep");
    }
    ::close(held);
    EXPECT_EQ(SReplacementFile::RemoveStaleTemporaries(tree.Spec("take.wav"), SReplacementFile::eNaming::eHidden), 1)
        << "a writer gone, its temporary goes";
    EXPECT_FALSE(TempTree::Exists(live));
    EXPECT_EQ(SReplacementFile::RemoveStaleTemporaries(tree.Spec("take.wav"), SReplacementFile::eNaming::eBeside), 1);
    EXPECT_FALSE(TempTree::Exists(visible));
}

TEST(SReplacementFile, AWriteTheDiskHasNoRoomForFailsTheCommitAndKeepsTheOlderFile)
{
    TempTree tree;
    const std::string old(1000, 'o');
    tree.Write("take.wav", old);
    const std::string bytes(200000, 'n');
    struct Case
    {
        const char* how;
        bool stream;
    };
    for (const Case& c : {Case{"descriptor", false}, Case{"stream", true}})
    {
        SCOPED_TRACE(c.how);
        SReplacementFile replacement(tree.Spec("take.wav"));
        ASSERT_GE(replacement.GetDescriptor(), 0);
        int committed = 0;
        {
            FileSizeLimit limit(65536);
            ASSERT_TRUE(limit.IsSet());
            if (c.stream)
            {
                std::unique_ptr<juce::OutputStream> stream = replacement.CreateOutputStream(32768);
                ASSERT_NE(stream, nullptr);
                // Each write fits the buffer; only the buffer's flushes meet the limit, the last at the end.
                for (size_t at = 0; at < bytes.size(); at += 1000)
                    stream->write(bytes.data() + at, 1000);
            }
            else
                EXPECT_FALSE(replacement.Write(bytes.data(), bytes.size()));
            committed = replacement.Commit();
        }
        EXPECT_EQ(committed, SFileError::kDiskFull);
        EXPECT_EQ(replacement.GetWriteError(), SFileError::kDiskFull);
        EXPECT_EQ(TempTree::Read(tree.Path("take.wav")), old);
    }
    EXPECT_EQ(TempTree::Entries(tree.Path()), std::vector<std::string>{"take.wav"});
}

TEST(SReplacementFile, AFileAnotherWriterRenamedOverTheTemporaryIsTakenOverWhole)
{
    TempTree tree;
    tree.Write("take.wav", "old");
    SReplacementFile staging(tree.Spec("take.wav"));
    ASSERT_TRUE(staging.GetTemporary().IsValid());
    {
        SReplacementFile inner(staging.GetTemporary());
        ASSERT_TRUE(inner.Write("rendered", 8));
        ASSERT_EQ(inner.Commit(), 0);
    }
    EXPECT_FALSE(IsLockedByAnother(staging.GetTemporary().GetNativePath())) << "a new file, nobody holds it yet";
    ASSERT_EQ(staging.Reopen(), 0);
    EXPECT_TRUE(IsLockedByAnother(staging.GetTemporary().GetNativePath()));
    ASSERT_EQ(::lseek(staging.GetDescriptor(), 0, SEEK_END), 8);
    ASSERT_TRUE(staging.Write(" + chunk", 8));
    ASSERT_EQ(staging.Commit(), 0);
    EXPECT_EQ(TempTree::Read(tree.Path("take.wav")), "rendered + chunk");
    EXPECT_EQ(TempTree::Entries(tree.Path()), std::vector<std::string>{"take.wav"});
}
