/*
 * Checks how mount lines are parsed and how volumes are found by name or by path. The lookups use
 * a process-wide table, which the second test replaces with a fixed one and puts back at its end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/files/MountTable.h"

TEST(MountTable, ParsesMountInfoWithEscapedNames)
{
    const std::string text =
        "22 1 252:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
        "98 22 11:0 / /media/ann/Library\\040Disk ro,nosuid shared:50 - iso9660 /dev/sr0 ro\n"
        "broken line\n";
    // Mountinfo writes a space in a path as the octal escape \040, which must be decoded. The
    // malformed third line is skipped without losing the two before it.
    const auto mounts = platform::LinuxMountTable::ParseMountInfo(text);
    ASSERT_EQ(2u, mounts.size());
    EXPECT_EQ("/", mounts[0].path);
    EXPECT_FALSE(mounts[0].readOnly);
    EXPECT_EQ("/media/ann/Library Disk", mounts[1].path);
    EXPECT_EQ("iso9660", mounts[1].fsType);
    EXPECT_EQ("/dev/sr0", mounts[1].device);
    EXPECT_TRUE(mounts[1].readOnly);
    EXPECT_EQ("Library Disk", platform::VolumeNameOfMountPoint(mounts[1].path));
}

TEST(MountTable, VolumesByNameAndByPath)
{
    platform::SetMountTable(std::make_shared<platform::MemoryMountTable>(
        std::vector<platform::MountPoint>{{"/", "ext4", "/dev/vda1", false},
                                          {"/srv/Music", "ext4", "/dev/vdb1", false},
                                          {"/media/ann/Music", "vfat", "/dev/sdb1", false}},
        std::vector<std::string>{"/mnt", "/media/ann"}));

    EXPECT_EQ("/media/ann/Music", platform::MountPointForVolumeName("Music")) << "volume bases first";
    // A name that isn't mounted still gets a path, under /media/ann rather than /mnt.
    EXPECT_EQ("/media/ann/Absent", platform::MountPointForVolumeName("Absent"));
    EXPECT_EQ("/media/ann/Music", platform::VolumeFolderOfPath("/media/ann/Music/a/b"));
    EXPECT_EQ("/mnt/x", platform::VolumeFolderOfPath("/mnt/x"));
    EXPECT_EQ("", platform::VolumeFolderOfPath("/media/ann"));
    EXPECT_EQ("", platform::VolumeFolderOfPath("/home/ann/a"));
    EXPECT_EQ("/dev/sdb1", platform::MountOfPath("/media/ann/Music/a").device);
    // "Musical" merely begins with "Music", so matching must respect whole path components; the
    // root mount is the answer.
    EXPECT_EQ("/dev/vda1", platform::MountOfPath("/media/ann/Musical").device);

    // Without this, later tests in the same process would see the made-up mounts.
    platform::SetMountTable(nullptr);
    EXPECT_FALSE(platform::CurrentMountTable()->Mounts().empty()) << "the Linux table reads the system's mounts";
}
