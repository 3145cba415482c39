/*
 * Describes mounted file systems through a small negative number that stands for a mount path.
 * Building a volume from a file, or listing volumes, registers the path in a process-wide table
 * guarded by a mutex. Queries such as GetName and Capacity turn the number back into a path and
 * look it up in the current mount table, so their answers follow what is mounted at that moment.
 * When the path is no longer mounted, they return an empty, zero or false value.
 */
#include "foundation/volumes/SVolume.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include "JuceHeader.h"
#include "platform/files/BlockDevice.h"
#include "platform/files/MountTable.h"

namespace
{
// Reference numbers: the mount points seen so far, numbered -1, -2, ... in the order they
// were first seen, so that a value keeps naming the same mount point while the process runs.
std::mutex s_numberMutex;
std::vector<std::string> s_mountPaths;

int16_t NumberOfMountPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_numberMutex);
    const auto found = std::find(s_mountPaths.begin(), s_mountPaths.end(), path);
    // Index 0 gives -1 and index 2 gives -3, the same number the path got when it was appended.
    if (found != s_mountPaths.end())
        return static_cast<int16_t>(-(found - s_mountPaths.begin()) - 1);
    // int16_t ends at -32768, so 32768 paths can be numbered. Any further path gets 0, which
    // FindMount treats as no volume.
    if (s_mountPaths.size() >= static_cast<size_t>(-INT16_MIN))
        return 0;
    // Entries are only appended; removing or reordering them would make numbers already handed out
    // name other paths.
    s_mountPaths.push_back(path);
    return static_cast<int16_t>(-static_cast<int>(s_mountPaths.size()));
}

std::string MountPathOfNumber(int16_t number)
{
    std::lock_guard<std::mutex> lock(s_numberMutex);
    // Widening to int first keeps the negation of -32768 in range. Number -1 gives index 0, while
    // 0 and positive numbers give a negative index and so an empty path.
    const int index = -static_cast<int>(number) - 1;
    return index >= 0 && index < static_cast<int>(s_mountPaths.size()) ? s_mountPaths[index] : std::string();
}

// The mount a number names, when it is still mounted; a later mount on the same point hides
// an earlier one, so the last entry wins.
bool FindMount(int16_t number, platform::MountPoint& mount)
{
    if (number == 0)
        return false;
    const std::string path = MountPathOfNumber(number);
    if (path.empty())
        return false;
    bool found = false;
    for (const platform::MountPoint& candidate : platform::CurrentMountTable()->Mounts())
        if (candidate.path == path)
        {
            mount = candidate;
            found = true;
        }
    return found;
}

bool IsNetworkFileSystem(const std::string& type)
{
    static const char* const kTypes[] = {"nfs",  "nfs4",      "cifs",      "smb3",       "smbfs",     "ncpfs",
                                         "afs",  "9p",        "ceph",      "glusterfs",  "davfs",     "fuse.sshfs",
                                         "fuse.davfs2", "fuse.rclone", "fuse.s3fs", "fuse.smbnetfs"};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool IsAudioCDFileSystem(const std::string& type)
{
    return type == "cdfs" || type == "cddafs" || type == "fuse.cddfs" || type == "fuse.cddafs";
}

bool IsDiscMount(const platform::MountPoint& mount)
{
    // The file system type is checked first, so the block device is queried only when the type
    // does not settle it.
    return mount.fsType == "iso9660" || mount.fsType == "udf" || IsAudioCDFileSystem(mount.fsType) ||
           platform::QueryBlockDevice(mount.device).optical;
}

// The mounts that are volumes to the user: the root, mounted block devices and network
// shares, each taken whole (bind mounts of a sub-folder or a single file are left out).
bool IsVolumeMount(const platform::MountPoint& mount)
{
    // Accepted before the other tests, so the root counts whatever its device is, for instance an
    // overlay in a container.
    if (mount.path == "/")
        return true;
    if (mount.root != "/")
        return false;
    // rfind with position 0 is a prefix test. It leaves out kernel and memory file systems such as
    // proc and tmpfs, whose source is not a path under /dev/.
    return mount.device.rfind("/dev/", 0) == 0 || IsNetworkFileSystem(mount.fsType) ||
           IsAudioCDFileSystem(mount.fsType);
}

SString TextOf(const std::string& utf8)
{
    return SString(juce::String::fromUTF8(utf8.c_str()));
}

bool DeviceNodeMissing(const platform::MountPoint& mount)
{
    // A source outside /dev/, such as server:/share, has no node to check and never counts as
    // missing.
    struct stat st {};
    return mount.device.rfind("/dev/", 0) == 0 && stat(mount.device.c_str(), &st) != 0;
}

bool Ejectable(const platform::MountPoint& mount)
{
    const platform::BlockDeviceInfo device = platform::QueryBlockDevice(mount.device);
    // IsDiscMount adds discs known by file system type alone, so a mounted iso9660 image is
    // ejectable too.
    return device.removable || device.optical || IsDiscMount(mount);
}
} // namespace

SVolume::SVolume(const SFileSpec& item)
{
    const std::string path = item.IsLocal() ? item.GetNativePath() : std::string();
    char resolved[PATH_MAX];
    // Resolving symbolic links assigns the item to the mount where it really lies. realpath fails
    // for a path that does not exist, and the number then keeps its initial value.
    if (path.empty() || realpath(path.c_str(), resolved) == nullptr)
        return;
    const platform::MountPoint mount = platform::MountOfPath(resolved);
    if (!mount.path.empty())
        m_vRefNum = NumberOfMountPath(mount.path);
}

SVolume::SVolume(const SString& name)
{
    std::vector<SVolume> volumes;
    GetVolumes(volumes);
    // The first volume in mount table order wins when two share a name; without a match the number
    // keeps its initial value.
    for (const SVolume& volume : volumes)
        if (volume.GetName() == name)
        {
            m_vRefNum = volume.m_vRefNum;
            return;
        }
}

bool SVolume::operator==(const SVolumeBase& other) const
{
    // Equal numbers mean the same mount path, even if another disk has been mounted there since.
    return m_vRefNum == other.GetVRefNum();
}

SVolumeBase& SVolume::operator=(const SVolumeBase& other)
{
    m_vRefNum = other.GetVRefNum();
    return *this;
}

SString SVolume::GetName() const
{
    platform::MountPoint mount;
    if (!FindMount(m_vRefNum, mount))
        return {};
    return TextOf(mount.path == "/" ? std::string("/") : platform::VolumeNameOfMountPoint(mount.path));
}

SString SVolume::GetID() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) ? GetIDOfMount(mount) : SString();
}

// Takes the mount record instead of a number, so the volume watcher can still ask for the
// identifier of a mount that has left the table, which FindMount would not find.
SString SVolume::GetIDOfMount(const platform::MountPoint& mount)
{
    const std::string name = platform::KernelDeviceName(mount.device);
    return TextOf(name.empty() ? mount.device : name);
}

uint64_t SVolume::Capacity() const
{
    platform::MountPoint mount;
    struct statvfs vfs {};
    if (!FindMount(m_vRefNum, mount) || statvfs(mount.path.c_str(), &vfs) != 0)
        return 0;
    // f_blocks counts units of f_frsize, and the cast makes the product 64-bit: 2,000,000 units of
    // 4096 bytes give 8,192,000,000.
    return static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
}

uint64_t SVolume::FreeSpace() const
{
    platform::MountPoint mount;
    struct statvfs vfs {};
    if (!FindMount(m_vRefNum, mount) || statvfs(mount.path.c_str(), &vfs) != 0)
        return 0;
    // f_bavail leaves out blocks reserved for the superuser, so this can be less than the space
    // that is merely unused.
    return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

SDateTime SVolume::CreateDate() const
{
    // The date is the time stamp of the root folder, and GetSignature is built from it.
    const SFileSpec root = GetRootDirectory();
    return root.IsValid() ? root.GetTimeStamp() : SDateTime();
}

SString SVolume::GetSignature() const
{
    const SDateTime created = CreateDate();
    return created.IsValid() ? created.GetDateString() : SString();
}

bool SVolume::IsCDRom() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) && IsDiscMount(mount);
}

bool SVolume::IsAudioCD() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) && IsAudioCDFileSystem(mount.fsType);
}

SFileSpec SVolume::GetRootDirectory() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) ? SFileSpec::FromNativePath(mount.path, true) : SFileSpec();
}

bool SVolume::GetReadOnly(bool* softwareLocked, bool* hardwareLocked) const
{
    // Both outputs are cleared before the lookup, so they are defined even when it fails. The
    // return value tells whether the volume was found, not whether it is read-only.
    if (softwareLocked != nullptr)
        *softwareLocked = false;
    if (hardwareLocked != nullptr)
        *hardwareLocked = false;
    platform::MountPoint mount;
    if (!FindMount(m_vRefNum, mount))
        return false;
    const bool deviceLocked = platform::QueryBlockDevice(mount.device).readOnly;
    // At most one output becomes true: a read-only device counts as a hardware lock even when the
    // mount is read-only as well.
    if (mount.readOnly && !deviceLocked)
    {
        if (softwareLocked != nullptr)
            *softwareLocked = true;
    }
    else if (deviceLocked && hardwareLocked != nullptr)
        *hardwareLocked = true;
    return true;
}

bool SVolume::IsSharable() const
{
    return false;
}

bool SVolume::IsEjectable() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) && Ejectable(mount);
}

bool SVolume::IsEjected() const
{
    platform::MountPoint mount;
    // The mount is still listed but its device node is gone. For an unmounted volume both this and
    // IsOnline return false.
    return FindMount(m_vRefNum, mount) && DeviceNodeMissing(mount);
}

bool SVolume::IsOnline() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) && !DeviceNodeMissing(mount);
}

bool SVolume::IsNetwork() const
{
    platform::MountPoint mount;
    return FindMount(m_vRefNum, mount) && IsNetworkFileSystem(mount.fsType) && !Ejectable(mount);
}

int SVolume::GetVolumes(std::vector<SVolume>& volumes)
{
    return GetSpecifiedVolumes(volumes, kAllVolumes);
}

int SVolume::GetSpecifiedVolumes(std::vector<SVolume>& volumes, VolumeSelectionType selection)
{
    volumes.clear();
    std::vector<std::string> seen;
    for (const platform::MountPoint& mount : platform::CurrentMountTable()->Mounts())
    {
        if (!IsVolumeMount(mount) || (selection == kCDVolumes && !IsDiscMount(mount)))
            continue;
        // A point mounted over twice is one volume: the upper mount.
        if (std::find(seen.begin(), seen.end(), mount.path) != seen.end())
            continue;
        // The first entry only fixes the place in the list; FindMount later resolves the path to
        // the upper mount.
        seen.push_back(mount.path);
        // A path that could not be numbered is left out, so the returned count covers only usable
        // volumes.
        if (const int16_t number = NumberOfMountPath(mount.path); number != 0)
            volumes.emplace_back(number);
    }
    return static_cast<int>(volumes.size());
}
