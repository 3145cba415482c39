/*
 * Answers questions about mounts, volume names and paths from a replaceable mount table. The
 * lookups fetch the current table, a process-wide pointer under a mutex, and ask it for its mounts
 * and volume bases each time. The Linux table reads and parses the kernel's list anew on each
 * call, while the in-memory one returns the lists it was given. Bases are tried in order, so both
 * tables put a nested base such as "/media/ann" before "/media".
 */
#include "platform/files/MountTable.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform
{
namespace
{
// mountinfo escapes blanks, tabs, newlines and backslashes as three octal digits.
std::string DecodeOctalEscapes(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] == '\\' && i + 3 < field.size())
        {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // The first digit stops at 3 so that the value fits a byte (\377 is 255). "\040" gives
            // 0 * 64 + 4 * 8 + 0 = 32, a blank; anything else after a backslash is copied as it
            // stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7')
            {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string UserName()
{
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    if (const char* user = getenv("USER"); user != nullptr)
        return user;
    return {};
}

// Matches whole components only: "/media" is a prefix of "/media" and "/media/x" but not of
// "/mediax". The root is handled apart because it already ends in the slash that the general test
// looks for after the prefix.
bool IsPathPrefix(const std::string& prefix, const std::string& path)
{
    if (prefix == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, prefix.size(), prefix) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == '/');
}

std::mutex s_tableMutex;
std::shared_ptr<const MountTable> s_table;
} // namespace

std::vector<MountPoint> LinuxMountTable::ParseMountInfo(const std::string& text)
{
    // Each line: id parent major:minor root mount-point options [optional fields] - type source super-options
    std::vector<MountPoint> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string part;
        while (fields >> part)
            parts.push_back(part);
        // The number of optional fields varies, so type and source are found from the lone "-" and
        // not by a fixed index. Lines without it, or with fewer than two fields after it, are
        // skipped.
        const auto dash = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 6 || dash == parts.end() || parts.end() - dash < 3)
            continue;
        MountPoint mount;
        mount.root = DecodeOctalEscapes(parts[3]);
        mount.path = DecodeOctalEscapes(parts[4]);
        mount.fsType = DecodeOctalEscapes(*(dash + 1));
        mount.device = DecodeOctalEscapes(*(dash + 2));
        const std::string& options = parts[5];
        mount.readOnly = options == "ro" || options.rfind("ro,", 0) == 0;
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<MountPoint> LinuxMountTable::Mounts() const
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return ParseMountInfo(text.str());
}

std::vector<std::string> LinuxMountTable::VolumeBases() const
{
    const std::string user = UserName();
    std::vector<std::string> bases;
    if (!user.empty())
    {
        bases.push_back("/run/media/" + user);
        bases.push_back("/media/" + user);
    }
    bases.push_back("/media");
    bases.push_back("/mnt");
    return bases;
}

MemoryMountTable::MemoryMountTable(std::vector<MountPoint> mounts, std::vector<std::string> bases)
    : m_mounts(std::move(mounts)), m_bases(std::move(bases))
{
    // Longest first, so that a nested base is matched before the one that contains it; equal
    // lengths keep the caller's order.
    std::stable_sort(m_bases.begin(), m_bases.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::vector<MountPoint> MemoryMountTable::Mounts() const
{
    return m_mounts;
}

std::vector<std::string> MemoryMountTable::VolumeBases() const
{
    return m_bases;
}

std::shared_ptr<const MountTable> CurrentMountTable()
{
    std::lock_guard<std::mutex> lock(s_tableMutex);
    // The Linux table is made on first use, and again after SetMountTable was given null. Callers
    // share ownership, so a table replaced meanwhile lives until they are done with it.
    if (!s_table)
        s_table = std::make_shared<LinuxMountTable>();
    return s_table;
}

void SetMountTable(std::shared_ptr<const MountTable> table)
{
    std::lock_guard<std::mutex> lock(s_tableMutex);
    s_table = std::move(table);
}

std::string VolumeNameOfMountPoint(const std::string& mountPath)
{
    std::string path = mountPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string MountPointForVolumeName(const std::string& name)
{
    const auto table = CurrentMountTable();
    const auto bases = table->VolumeBases();
    // Prefer a volume mounted below a volume base; any other mount of that name comes next.
    std::string other;
    for (const MountPoint& mount : table->Mounts())
    {
        // The root mount has an empty volume name and is never a volume here.
        if (mount.path == "/" || VolumeNameOfMountPoint(mount.path) != name)
            continue;
        for (const std::string& base : bases)
            if (IsPathPrefix(base, mount.path))
                return mount.path;
        if (other.empty())
            other = mount.path;
    }
    if (!other.empty())
        return other;
    // Nothing of that name is mounted: the answer is where it would appear under the first base, a
    // path that need not exist.
    return (bases.empty() ? std::string("/media") : bases.front()) + "/" + name;
}

std::string VolumeFolderOfPath(const std::string& path)
{
    for (const std::string& base : CurrentMountTable()->VolumeBases())
    {
        // The base itself, with or without a trailing slash, names no volume.
        if (!IsPathPrefix(base, path) || path.size() <= base.size() + 1)
            continue;
        const size_t start = base == "/" ? 1 : base.size() + 1;
        const size_t end = path.find('/', start);
        // For "/run/media/ann/USB/a.txt" and base "/run/media/ann", start is 15 and end 18, giving
        // "/run/media/ann/USB". Without a further slash the whole path is returned.
        return path.substr(0, end);
    }
    return {};
}

bool IsNetworkFileSystemType(const std::string& fsType)
{
    static const char* const kNetworkTypes[] = {"nfs",  "nfs4", "cifs",   "smb3",      "smbfs", "9p",
                                                "afs",  "ceph", "davfs",  "glusterfs", "lustre", "ncpfs",
                                                "fuse", "sshfs", "gvfsd-fuse"};
    for (const char* type : kNetworkTypes)
        if (fsType == type)
            return true;
    // FUSE file systems name themselves "fuse.<driver>".
    return fsType.rfind("fuse.", 0) == 0;
}

MountPoint MountOfPath(const std::string& path)
{
    MountPoint best;
    for (const MountPoint& mount : CurrentMountTable()->Mounts())
        if (IsPathPrefix(mount.path, path) && mount.path.size() >= best.path.size())
            best = mount;
    return best;
}
} // namespace platform
