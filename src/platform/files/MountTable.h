#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform
{
/** One mounted file system. */
struct MountPoint
{
    std::string path;   ///< where it is mounted, e.g. "/media/ann/Library Disk"
    std::string fsType; ///< the file-system type, e.g. "ext4", "iso9660"
    std::string device; ///< the mounted source, e.g. "/dev/sr0"
    bool readOnly = false;
    std::string root = "/"; ///< the folder of the file system that is mounted ("/" unless a bind mount)
};

/**
    The mounted file systems, standing in for the "/Volumes" folder of the desktop the program
    was designed for. A volume's name is the last component of its mount point; removable
    volumes are mounted below one of the volume bases (typically /media/$USER, /run/media/$USER,
    /mnt). Tests install an in-memory table so that they can mount volumes inside a temporary
    folder.
*/
class MountTable
{
public:
    virtual ~MountTable() = default;

    /** Every mounted file system, read afresh. */
    virtual std::vector<MountPoint> Mounts() const = 0;

    /** The folders under which volumes are mounted, longest first. */
    virtual std::vector<std::string> VolumeBases() const = 0;
};

/** Reads /proc/self/mountinfo. */
class LinuxMountTable final : public MountTable
{
public:
    std::vector<MountPoint> Mounts() const override;
    std::vector<std::string> VolumeBases() const override;

    /** Parses the text of a mountinfo file (octal escapes such as "\040" decoded). */
    static std::vector<MountPoint> ParseMountInfo(const std::string& text);
};

/** A table whose mounts and volume bases are set by its owner. */
class MemoryMountTable final : public MountTable
{
public:
    MemoryMountTable(std::vector<MountPoint> mounts, std::vector<std::string> bases);

    std::vector<MountPoint> Mounts() const override;
    std::vector<std::string> VolumeBases() const override;

private:
    std::vector<MountPoint> m_mounts;
    std::vector<std::string> m_bases;
};

/** The table the program uses; a LinuxMountTable unless one was installed. */
std::shared_ptr<const MountTable> CurrentMountTable();

/** Installs a table for the whole process; null restores the Linux table. */
void SetMountTable(std::shared_ptr<const MountTable> table);

/** The name of a volume mounted at the path: its last path component ("" for "/"). */
std::string VolumeNameOfMountPoint(const std::string& mountPath);

/**
    Where the volume of the given name is, for path text of the form "Disk:Folder:file": the
    mount point whose last component is the name; when no such volume is mounted, the place it
    would be mounted, below the first volume base.
*/
std::string MountPointForVolumeName(const std::string& name);

/**
    When the path lies below a volume base (a path inside a removable volume, mounted or not),
    the folder of that volume (base and the next component); otherwise "".
*/
std::string VolumeFolderOfPath(const std::string& path);

/** The mount that holds the path: the mount point that is the longest prefix of it. */
MountPoint MountOfPath(const std::string& path);

/**
    Whether a file-system type names a file system reached over a network or through a user-space
    driver (NFS, SMB/CIFS, FUSE, 9P, …), whose files may vanish or fail under a reader at any time.
*/
bool IsNetworkFileSystemType(const std::string& fsType);
} // namespace platform
