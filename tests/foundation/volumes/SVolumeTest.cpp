/*
 * Checks how volumes are listed, named, classified and lost again, against an in-memory mount
 * table and a sysfs tree of plain files. The fixture builds both under one temporary folder and
 * installs them through the platform setters before each test, and TearDown withdraws them. The
 * tests then make volume values from names, numbers or paths and compare the answers with the
 * mounts and attributes planted there. A volume value holds on to its mount point rather than to
 * the mount, so one test swaps the table under a living value to see what remains of it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/TempTree.h"
#include "foundation/volumes/SVolume.h"
#include "platform/files/BlockDevice.h"
#include "platform/files/MountTable.h"

namespace
{
/**
    A volume folder with a mount table of its own: the root, a USB stick, a data disc, an audio
    CD, a network share, a read-only disk image on a writable device, one on a write-protected
    device, a stick whose device node is gone, and pseudo and bind mounts that are no volumes.
    A small sysfs tree tells the kernel's view of the devices.
*/
class VolumeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AddDevice writes below this same "sys" folder, so its name and the prefix used there
        // have to stay equal.
        const std::string sys = tree.Folder("sys");
        // The removable flag is 0, yet the kind test expects the stick to be ejectable, so that
        // flag alone cannot decide the answer.
        AddDevice("devices/pci0/usb1/host0/block/sdb", "sdb1", "0", "0", "0");
        // Two mounts share this device, "Disc" and "Audio CD". Only the file system type of the
        // mount, iso9660 or cdfs, tells them apart.
        AddDevice("devices/pci0/ata2/host1/block/sr0", "", "1", "5", "0");
        // The loop devices differ only in their "ro" attribute, 0 for loop7 and 1 for loop8, while
        // both of their mounts are read-only. ReadOnlyAnswers needs that pair to tell a read-only
        // mount from a write-protected device.
        AddDevice("devices/virtual/block/loop7", "", "0", "", "0");
        AddDevice("devices/virtual/block/loop8", "", "0", "", "1");
        platform::SetSysfsRoot(sys);

        const std::string base = tree.Folder("media/ann");
        // The mounts are invented but the folders have to exist: the kind test expects a capacity
        // above zero from the share and from the stick whose device is gone as well.
        for (const char* name : {"Stick", "Disc", "Audio CD", "Share", "Image", "Locked", "Gone", "Bound"})
            tree.Folder(std::string("media/ann/") + name);
        const std::string gone = "/dev/tw-device-that-is-gone";
        // The device is the one mounted at "/". The root set on the next line, a folder inside
        // that file system, is what marks this entry as a bind mount.
        platform::MountPoint bind{base + "/Bound", "ext4", "/dev/vda1", false};
        bind.root = "/home/ann/Music";
        // Entry order matters: the tests expect the list of volumes in this order and take the
        // stick at index 1.
        platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
            std::vector<platform::MountPoint>{{"/", "ext4", "/dev/vda1", false},
                                              {"/proc", "proc", "proc", false},
                                              {base + "/Stick", "vfat", "/dev/sdb1", false},
                                              {base + "/Disc", "iso9660", "/dev/sr0", true},
                                              {base + "/Audio CD", "cdfs", "/dev/sr0", true},
                                              {base + "/Share", "cifs", "//server/music", false},
                                              {base + "/Image", "ext4", "/dev/loop7", true},
                                              {base + "/Locked", "ext4", "/dev/loop8", true},
                                              {base + "/Gone", "vfat", gone, false},
                                              bind},
            std::vector<std::string>{base}));
    }

    // Runs before the tree member is destroyed, so the platform layer is not left pointing at a
    // deleted sysfs folder or at these mounts when the next test starts.
    void TearDown() override
    {
        platform::SetMountTable(nullptr);
        platform::SetSysfsRoot("");
    }

    // A disk folder under sys/devices with its attributes, linked from sys/class/block; an
    // optional partition folder inside it is linked too.
    void AddDevice(const std::string& diskFolder, const std::string& partition, const std::string& removable,
                   const std::string& type, const std::string& readOnly)
    {
        const std::string disk = "sys/" + diskFolder;
        tree.Write(disk + "/removable", removable + "\n");
        tree.Write(disk + "/ro", readOnly + "\n");
        // With an empty type no device/type file exists at all, which is how the loop devices are
        // set up.
        if (!type.empty())
            tree.Write(disk + "/device/type", type + "\n");
        // create_symlink makes no parent folders, so the link folder has to be there first. Later
        // devices simply ask for it again.
        tree.Folder("sys/class/block");
        const std::string diskName = std::filesystem::path(diskFolder).filename();
        // Resolving the link sys/class/block/sdb leads to the full device path with usb1 in it,
        // which the bare name does not show.
        std::filesystem::create_symlink(tree.Path(disk), tree.Path("sys/class/block/" + diskName));
        if (!partition.empty())
        {
            // The partition gets no "removable" or "device/type" of its own. Those are found one
            // folder up, at the disk that holds it.
            tree.Write(disk + "/" + partition + "/partition", "1\n");
            tree.Write(disk + "/" + partition + "/ro", "0\n");
            std::filesystem::create_symlink(tree.Path(disk + "/" + partition),
                                            tree.Path("sys/class/block/" + partition));
        }
    }

    SVolume Volume(const std::string& name) const
    {
        return SVolume(SFileSpec::FromNativePath(tree.Path("media/ann/" + name), true));
    }

    TempTree tree;
};

} // namespace

TEST_F(VolumeFixture, ListsVolumesAndDiscs)
{
    // Starts with three made-up entries, so a listing that appended would end with eleven. The
    // int16_t picks the constructor that takes a volume number.
    std::vector<SVolume> volumes(3, SVolume(int16_t{-999}));
    // Ten mounts are in the table; /proc and the bind mount drop out, which leaves eight.
    ASSERT_EQ(8, SVolume::GetVolumes(volumes)) << "the pseudo and bind mounts are left out";
    ASSERT_EQ(8u, volumes.size()) << "the old entries are gone";
    std::vector<std::string> names;
    for (const SVolume& volume : volumes)
        names.push_back(Utf8(volume.GetName()));
    EXPECT_EQ((std::vector<std::string>{"/", "Stick", "Disc", "Audio CD", "Share", "Image", "Locked", "Gone"}),
              names);

    std::vector<SVolume> discs;
    ASSERT_EQ(2, SVolume::GetSpecifiedVolumes(discs, kCDVolumes));
    EXPECT_EQ("Disc", Utf8(discs[0].GetName()));
    EXPECT_EQ("Audio CD", Utf8(discs[1].GetName()));

    EXPECT_TRUE(SVolume(U8("Stick")) == Volume("Stick"));
    EXPECT_FALSE(SVolume(U8("stick")).IsValid()) << "names compare case-sensitively";
    EXPECT_TRUE(SVolume(U8("Audio CD")) == SVolume(SFileSpec::FromNativePath(tree.Write("media/ann/Audio CD/a/x"))))
        << "an object deep inside lies on the volume";
}

TEST_F(VolumeFixture, AnswersWhatKindOfVolumeItIs)
{
    // The id is the device name without "/dev/", but the whole source for a share.
    struct Case
    {
        const char* name;
        const char* id;
        bool cdRom, audioCD, network, ejectable, online, ejected;
    };
    // The last two columns are compared for "Share" and "Gone" only; the false values in the other
    // rows state no expectation. An audio CD counts as a CD-ROM too, so the kinds do not exclude
    // each other.
    const Case cases[] = {
        {"Stick", "sdb1", false, false, false, true, false, false},
        {"Disc", "sr0", true, false, false, true, false, false},
        {"Audio CD", "sr0", true, true, false, true, false, false},
        {"Share", "//server/music", false, false, true, false, true, false},
        {"Image", "loop7", false, false, false, false, false, false},
        {"Gone", "tw-device-that-is-gone", false, false, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SVolume volume = Volume(c.name);
        ASSERT_TRUE(volume.IsValid());
        EXPECT_EQ(c.name, Utf8(volume.GetName()));
        EXPECT_EQ(c.id, Utf8(volume.GetID()));
        EXPECT_EQ(c.cdRom, volume.IsCDRom());
        EXPECT_EQ(c.audioCD, volume.IsAudioCD());
        EXPECT_EQ(c.network, volume.IsNetwork());
        EXPECT_EQ(c.ejectable, volume.IsEjectable());
        EXPECT_FALSE(volume.IsSharable());
        // Device nodes of the fixture's disks do not exist here; only the share has none to miss.
        if (std::string(c.name) == "Share" || std::string(c.name) == "Gone")
        {
            EXPECT_EQ(c.online, volume.IsOnline());
            EXPECT_EQ(c.ejected, volume.IsEjected());
        }
        EXPECT_EQ(tree.Path(std::string("media/ann/") + c.name), volume.GetRootDirectory().GetNativePath());
        EXPECT_GT(volume.Capacity(), 0u);
        EXPECT_GE(volume.Capacity(), volume.FreeSpace());
    }
}

TEST_F(VolumeFixture, ReadOnlyAnswers)
{
    struct Case
    {
        const char* name;
        bool software, hardware;
    };
    // "Locked" is mounted read-only as well, yet only the hardware answer is expected: a
    // write-protected device takes precedence over the mount's flag.
    for (const Case& c : {Case{"Stick", false, false}, Case{"Image", true, false}, Case{"Locked", false, true}})
    {
        SCOPED_TRACE(c.name);
        // Both start as true, so an expected false shows that the call really wrote it.
        bool software = true, hardware = true;
        EXPECT_TRUE(Volume(c.name).GetReadOnly(&software, &hardware));
        EXPECT_EQ(c.software, software);
        EXPECT_EQ(c.hardware, hardware);
        EXPECT_TRUE(Volume(c.name).GetReadOnly(nullptr, nullptr)) << "null answers still report the flags were read";
    }
    // A volume that was never set reports failure and still clears both answers.
    bool software = true, hardware = true;
    EXPECT_FALSE(SVolume().GetReadOnly(&software, &hardware));
    EXPECT_FALSE(software || hardware);
}

TEST_F(VolumeFixture, MissingAndUnmountedVolumesAnswerFailures)
{
    // Taken while the stick is mounted, because the rest of the test asks this value after the
    // table has changed.
    const SVolume stick = Volume("Stick");
    // The parent folder lies on the stick, but an object that does not exist gets no volume.
    const SVolume missing(SFileSpec::FromNativePath(tree.Path("media/ann/Stick/absent.wav")));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(missing.GetName().IsEmpty());
    EXPECT_FALSE(missing.IsOnline());

    // Only the root mount remains. The stick's folder is still on disk, yet the value must not
    // fall back to the root volume that now holds that folder.
    platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
        std::vector<platform::MountPoint>{{"/", "ext4", "/dev/vda1", false}}, std::vector<std::string>{}));
    ASSERT_TRUE(stick.IsValid()) << "a value outlives its mount";
    EXPECT_TRUE(stick.GetName().IsEmpty());
    EXPECT_TRUE(stick.GetID().IsEmpty());
    EXPECT_TRUE(stick.GetSignature().IsEmpty());
    EXPECT_FALSE(stick.CreateDate().IsValid());
    EXPECT_FALSE(stick.GetRootDirectory().IsValid());
    EXPECT_EQ(0u, stick.Capacity());
    EXPECT_EQ(0u, stick.FreeSpace());
    EXPECT_FALSE(stick.IsOnline() || stick.IsEjected() || stick.IsCDRom() || stick.IsEjectable());
}

TEST_F(VolumeFixture, NumbersStayWithTheirMountPoint)
{
    const SVolume stick = Volume("Stick");
    SVolume copy;
    copy = stick;
    EXPECT_TRUE(copy == stick);
    EXPECT_FALSE(Volume("Disc") == stick);
    // Assigning through the base reference has to carry the volume across too; otherwise the copy
    // would still be the stick.
    SVolumeBase& base = copy;
    base = Volume("Disc");
    EXPECT_TRUE(copy == Volume("Disc"));
    std::vector<SVolume> volumes;
    SVolume::GetVolumes(volumes);
    // A fresh listing gives the stick the number it had before, so stored numbers stay usable.
    EXPECT_EQ(stick.GetVRefNum(), volumes[1].GetVRefNum());
    // /proc is left out of the listing, but an object on it still gets a valid volume.
    EXPECT_TRUE(SVolume(SFileSpec::FromNativePath("/proc/self")).IsValid()) << "every mounted object lies on one";
}
