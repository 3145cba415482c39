#pragma once

#include <string>

namespace platform
{
/** What the kernel's sysfs tells of the block device behind a mount. */
struct BlockDeviceInfo
{
    bool known = false;     ///< the device was found in sysfs
    std::string name;       ///< the kernel's name of the mounted device, e.g. "sdb1", "sr0"
    std::string disk;       ///< the whole disk that holds it, e.g. "sdb"
    bool optical = false;   ///< a CD, DVD or Blu-ray drive (SCSI peripheral type 5)
    bool removable = false; ///< removable media, or a disk attached over USB
    bool readOnly = false;  ///< the device is write-protected
};

/**
    The block device named by a mount source such as "/dev/sdb1" (symbolic links such as
    "/dev/disk/by-label/X" are followed). Sources that are no block device ("server:/share",
    "tmpfs") answer an info whose known flag is false.
*/
BlockDeviceInfo QueryBlockDevice(const std::string& source);

/** The kernel's name of a mount source under /dev ("" when it names no device there). */
std::string KernelDeviceName(const std::string& source);

/** Points the sysfs queries at another folder (tests build a small tree); "" restores "/sys". */
void SetSysfsRoot(const std::string& root);
} // namespace platform
