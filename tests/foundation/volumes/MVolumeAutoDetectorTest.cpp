/*
 * Drives the volume watcher with a made-up mount table and records which calls reach its listener,
 * and in what order. A test changes the list of mounts, publishes it as a new table and asks the
 * watcher to poll, so nothing waits for real devices or time. The watcher, its listener and the
 * mount table are reached through static or free functions, so the fixture sets them up and takes
 * them down around a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/TempTree.h"
#include "foundation/volumes/MVolumeAutoDetector.h"
#include "platform/files/MountTable.h"

namespace
{
// Records the calls of the watcher and can mount more volumes while it handles one.
class RecordingListener final : public MVolumeMountListener
{
public:
    void AcquireLibraryLock() override { calls.push_back("lock"); }
    void ReleaseLibraryLock() override { calls.push_back("unlock"); }
    bool DetectAndAddLibrary(const SVolume& volume) override
    {
        calls.push_back("detect " + std::string(volume.GetName().GetMultiByteString()));
        // Samples the state from inside the call, as the watcher has switched back on by the time
        // a test can look.
        detecting = MVolumeAutoDetector::IsDetecting();
        if (whileHandling)
            whileHandling();
        // Thrown after the call is recorded, so the list still shows that detection was reached.
        if (fail)
            throw std::runtime_error("detection failed");
        return addsLibrary;
    }
    void GetMusicLicenses() override { calls.push_back("licences"); }

    std::vector<std::string> calls;
    std::function<void()> whileHandling;
    // Decides whether the watcher goes on to fetch the licences.
    bool addsLibrary = true;
    bool fail = false;
    // Starts as true so that false afterwards can only come from a call that ran.
    bool detecting = true;
};

class WatcherFixture : public ::testing::Test
{
protected:
    // The table and the listener are in place before watching starts, so the watcher never sees
    // the mounts of the machine that runs the test.
    void SetUp() override
    {
        base = tree.Folder("media/ann");
        mounts = {{"/", "ext4", "/dev/vda1", false}};
        Publish();
        listener = std::make_shared<RecordingListener>();
        MVolumeAutoDetector::SetMountListener(listener);
        MVolumeAutoDetector::StartDetecting();
    }

    // The watcher stops before its listener and table are taken away. One test has already stopped
    // it by then, so stopping twice has to be allowed.
    void TearDown() override
    {
        MVolumeAutoDetector::StopDetecting();
        MVolumeAutoDetector::SetMountListener(nullptr);
        platform::SetMountTable(nullptr);
    }

    // Changing the list alone tells the watcher nothing; this call has to follow. The table names
    // one folder, base, as the place where volumes appear.
    void Publish()
    {
        platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(mounts, std::vector<std::string>{base}));
    }

    // Mounts a file system at a path (a folder of the tree is made for it) and lets the watcher poll.
    void Mount(const std::string& path, const std::string& device, bool poll = true)
    {
        // Cuts off the tree's own path and the slash after it, since Folder takes a relative path.
        // The path given must therefore lie inside the tree.
        tree.Folder(path.substr(tree.Path().size() + 1));
        mounts.push_back({path, "vfat", device, false});
        Publish();
        // Without a poll, several mounts can pile up and be found together.
        if (poll)
            MVolumeAutoDetector::CheckNow();
    }

    TempTree tree;
    std::string base;
    std::vector<platform::MountPoint> mounts;
    std::shared_ptr<RecordingListener> listener;
};
} // namespace

TEST_F(WatcherFixture, HandsVolumesUnderTheVolumeFolderToTheLibrary)
{
    Mount(base + "/Music", "/dev/sdb1");
    // The licences are fetched while the library lock is still held. The volume is named after the
    // last part of its path.
    EXPECT_EQ((std::vector<std::string>{"lock", "detect Music", "licences", "unlock"}), listener->calls);
    EXPECT_FALSE(listener->detecting) << "watching is off while a volume is handled";
    EXPECT_TRUE(MVolumeAutoDetector::IsDetecting()) << "and on again afterwards";

    listener->calls.clear();
    Mount(tree.Path("srv/Music"), "/dev/sdc1");
    MVolumeAutoDetector::CheckNow();
    EXPECT_TRUE(listener->calls.empty()) << "a mount outside the volume folders is ignored, and each mount is told once";

    // A volume that adds no library still takes and releases the lock, but the licences are left
    // out.
    listener->addsLibrary = false;
    Mount(base + "/Empty", "/dev/sdd1");
    EXPECT_EQ((std::vector<std::string>{"lock", "detect Empty", "unlock"}), listener->calls);
}

TEST_F(WatcherFixture, MountsDuringHandlingAreNotTakenUp)
{
    // Mounts a second volume and polls from inside the handling of the first, while watching is
    // off. The poll finds nothing to do, and the later one does not hand the volume on either: it
    // counts as known once watching resumes.
    listener->whileHandling = [this]
    {
        listener->whileHandling = nullptr;
        Mount(base + "/Second", "/dev/sdc1");
    };
    Mount(base + "/First", "/dev/sdb1");
    MVolumeAutoDetector::CheckNow();
    EXPECT_EQ((std::vector<std::string>{"lock", "detect First", "licences", "unlock"}), listener->calls);

    listener->calls.clear();
    // A mount made after handling has ended is reported again, so only the one made during it is
    // passed over.
    Mount(base + "/Third", "/dev/sdd1");
    EXPECT_EQ((std::vector<std::string>{"lock", "detect Third", "licences", "unlock"}), listener->calls);
}

TEST_F(WatcherFixture, EveryVolumeOfOnePollIsHandled)
{
    // Two volumes appear between two polls, and one outside the volume folders.
    Mount(base + "/First", "/dev/sdb1", false);
    Mount(tree.Path("srv/Elsewhere"), "/dev/sdc1", false);
    Mount(base + "/Second", "/dev/sdd1", false);
    MVolumeAutoDetector::CheckNow();
    // The lock is taken and released for one volume at a time, in the order of the table, and the
    // mount between the two is skipped.
    EXPECT_EQ((std::vector<std::string>{"lock", "detect First", "licences", "unlock", "lock", "detect Second",
                                        "licences", "unlock"}),
              listener->calls);
    EXPECT_TRUE(MVolumeAutoDetector::IsDetecting());

    listener->calls.clear();
    MVolumeAutoDetector::CheckNow();
    EXPECT_TRUE(listener->calls.empty()) << "each volume is handed on once";
}

TEST_F(WatcherFixture, ReleasesAndResumesWhenDetectionFails)
{
    listener->fail = true;
    // The poll runs in the calling thread, so the exception comes out through Mount.
    EXPECT_THROW(Mount(base + "/Broken", "/dev/sdb1"), std::runtime_error);
    // The lock must be given back even then, or the library would stay locked. Watching also has
    // to resume, otherwise one bad volume would end detection for good.
    EXPECT_EQ((std::vector<std::string>{"lock", "detect Broken", "unlock"}), listener->calls);
    EXPECT_TRUE(MVolumeAutoDetector::IsDetecting());
}

TEST_F(WatcherFixture, RemembersTheDiskOfTheLastUnmount)
{
    Mount(base + "/Music", "/dev/sdb1");
    // Takes away the volume just mounted, which is the last entry. The identifier kept is the
    // device name without its folder: /dev/sdb1 becomes sdb1.
    mounts.pop_back();
    Publish();
    MVolumeAutoDetector::CheckNow();
    EXPECT_EQ("sdb1", std::string(MVolumeAutoDetector::GetCurrentUnmountId().GetMultiByteString()));

    MVolumeAutoDetector::StopDetecting();
    listener->calls.clear();
    // Mount polls here as well, so this shows that a poll neither handles volumes nor switches
    // watching on again after a stop.
    Mount(base + "/Late", "/dev/sdc1");
    EXPECT_TRUE(listener->calls.empty()) << "nothing is handled while watching is off";
    EXPECT_FALSE(MVolumeAutoDetector::IsDetecting());
}
