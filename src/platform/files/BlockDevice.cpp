/*
 * Tells what kind of disk lies behind a mount source by reading the kernel's sysfs tree. The
 * source is first reduced to a kernel name, the name is resolved to its real sysfs folder, and
 * attribute files there and in the whole disk's folder set the flags. The tree's root is shared
 * state under a mutex, copied once per query so that one query never mixes two trees.
 */
#include "platform/files/BlockDevice.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace platform
{
namespace
{
std::mutex s_rootMutex;
std::string s_sysfsRoot = "/sys";

std::string SysfsRoot()
{
    std::lock_guard<std::mutex> lock(s_rootMutex);
    return s_sysfsRoot;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The first word of a small sysfs attribute file ("" when it cannot be read).
std::string ReadAttribute(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
}

bool Exists(const std::string& path)
{
    std::ifstream in(path);
    return in.good();
}

std::string LastComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

std::string KernelDeviceName(const std::string& source)
{
    if (source.rfind("/dev/", 0) != 0)
        return {};
    // Follow links such as /dev/disk/by-uuid/...; a device node that is gone keeps its name.
    const std::string resolved = RealPath(source);
    const std::string& path = resolved.rfind("/dev/", 0) == 0 ? resolved : source;
    return LastComponent(path);
}

BlockDeviceInfo QueryBlockDevice(const std::string& source)
{
    BlockDeviceInfo info;
    info.name = KernelDeviceName(source);
    // A name holding ".." is refused, as the joined path could climb out of class/block; known
    // then stays false though name is filled in.
    if (info.name.empty() || info.name.find("..") != std::string::npos)
        return info;
    const std::string root = SysfsRoot();
    const std::string device = RealPath(root + "/class/block/" + info.name);
    if (device.empty())
        return info;
    info.known = true;
    // A partition's folder lies inside the folder of its whole disk.
    const std::string disk = Exists(device + "/partition") ? device.substr(0, device.rfind('/')) : device;
    info.disk = LastComponent(disk);
    // For "sdb1" the disk is "sdb"; write protection of either one counts.
    info.readOnly = ReadAttribute(device + "/ro") == "1" || ReadAttribute(disk + "/ro") == "1";
    info.optical = ReadAttribute(disk + "/device/type") == "5" || info.disk.rfind("sr", 0) == 0;
    // A USB hard disk can report 0 as removable, so "/usb" in its resolved path counts as well.
    info.removable = ReadAttribute(disk + "/removable") == "1" || disk.find("/usb") != std::string::npos;
    return info;
}

void SetSysfsRoot(const std::string& root)
{
    std::lock_guard<std::mutex> lock(s_rootMutex);
    s_sysfsRoot = root.empty() ? std::string("/sys") : root;
}
} // namespace platform
