/*
 * Turns path text of several kinds into one URL and answers questions about the object behind it,
 * either by string work on that URL or by system calls on its local path. URLFromText picks a
 * converter from the colons, slashes and backslashes it finds, and falls back to reading the text
 * as a URL. Disk work starts from LocalPathOf, which gives an empty path for remote URLs and other
 * hosts, so those queries end early. Setters build the new URL first and then pass it to
 * AssignURL, which releases the lock before the URL changes. A failed check therefore leaves the
 * old URL and lock in place, and the lock descriptor does not outlive the URL it was taken for.
 */
#include "foundation/files/SFileSpec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "JuceHeader.h"
#include "foundation/text/FileText.h"
#include "foundation/files/FileURL.h"
#include "foundation/time/SDateTime.h"
#include "foundation/files/SFileDescriptors.h"
#include "foundation/files/SFileErrors.h"
#include "foundation/files/SFileSpecLocks.h"
#include "platform/files/FolderTypes.h"
#include "platform/files/MountTable.h"
#include "platform/process/UrlOpener.h"

using FileText::FromUTF8;
using FileText::ToUTF8;

namespace
{
// Seconds between the Unix epoch and the reference date of SDateTime (1 January 2001 GMT).
constexpr double kSecondsFrom1970To2001 = 978307200.0;

// Names longer than this many UTF-16 units are refused, as file systems refuse them.
constexpr size_t kMaxNameUnits = 255;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Removes repeated slashes; keeps one trailing slash when there was one.
std::string CollapseSlashes(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    // A slash is dropped when the output already ends in one, so "/a//b///" becomes "/a/b/".
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/')
            out += c;
    return out;
}

std::string AbsolutePath(const std::string& path)
{
    // A relative path is put below the working folder as it stands, with "." and ".." left in. An
    // empty path yields the working folder with a trailing slash; the result is empty when getcwd
    // fails.
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return {};
    return std::string(cwd) + "/" + path;
}

std::string URLFromPOSIX(const std::string& text, bool isFolder)
{
    const std::string path = AbsolutePath(CollapseSlashes(text));
    if (path.empty())
        return {};
    // A trailing slash marks a folder even when the flag is false: "Music/" read in "/home"
    // becomes the folder "/home/Music/".
    return FileURL::FromPath(path, isFolder || path.back() == '/');
}

// "Disk:Folder:file": the disk is a mounted volume; a "/" inside a name is a ":" on disk.
std::string URLFromHFS(const std::string& text, bool isFolder)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at each colon and keeps empty parts, so "Disk:A::b" gives "Disk", "A", "" and "b".
    // The loop ends after the part that has no colon behind it.
    while (true)
    {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    // Text that starts with a colon has no disk name to look up, so it yields no HFS path and
    // URLFromText goes on to try it as a URL.
    if (parts.empty() || parts.front().empty())
        return {};
    std::string path = platform::MountPointForVolumeName(parts.front());
    for (size_t i = 1; i < parts.size(); ++i)
    {
        // Empty parts come from a doubled or trailing colon and add nothing: "Disk:A::b" names b
        // inside A, not a sibling of A.
        if (parts[i].empty())
            continue;
        std::string name = parts[i];
        for (char& c : name)
            if (c == '/')
                c = ':';
        // As path components these two would move through the folder tree instead of naming an
        // object, so the whole text is refused.
        if (name == "." || name == "..")
            return {};
        path += "/" + name;
    }
    // A trailing colon, as in "Disk:A:", or a disk name alone means a folder whatever the flag
    // says.
    const bool folder = isFolder || text.back() == ':' || parts.size() == 1;
    return FileURL::FromPath(path, folder);
}

// "C:\Music\b.wav" becomes the path "/C:/Music/b.wav"; "\\server\share\x" a file URL on that host.
std::string URLFromWindows(const std::string& text, bool isFolder)
{
    std::string path = text;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const bool folder = isFolder || path.back() == '/';
    // Two leading slashes introduce a host. For "\\server\share\x" the path is now
    // "//server/share/x", hostEnd is 8, the host is "server" and the rest is "/share/x".
    // LocalPathOf rejects the resulting URL, so such a reference is valid but has no local path to
    // test on disk.
    if (path.rfind("//", 0) == 0)
    {
        const size_t hostEnd = path.find('/', 2);
        // A third slash directly after the first two leaves the host empty, so no URL is made.
        if (hostEnd == 2)
            return {};
        const std::string host = path.substr(2, hostEnd == std::string::npos ? std::string::npos : hostEnd - 2);
        const std::string rest = hostEnd == std::string::npos ? "/" : CollapseSlashes(path.substr(hostEnd));
        std::string url = "file://" + FileURL::EncodePath(host) + FileURL::EncodePath(rest);
        // The slash at the end of the URL is what marks a folder when the disk cannot be asked.
        if (folder && url.back() != '/')
            url += '/';
        return url;
    }
    // The added slash makes "C:/Music/b.wav" absolute; collapsing removes it again when the text
    // already began with one.
    return FileURL::FromPath(CollapseSlashes("/" + path), folder);
}

std::string URLFromURLText(const std::string& text, bool isFolder)
{
    // Text without a scheme that starts with "/" is a POSIX path with doubled slashes.
    if (text[0] == '/')
        return URLFromPOSIX(text, isFolder);
    std::string url = FileURL::FromURLText(text);
    // With a suffix present, a slash added at the end would land in the suffix and not in the
    // path, so the URL is left as it is.
    if (!url.empty() && isFolder && !FileURL::HasDirectoryPath(url) && FileURL::Split(url).suffix.empty())
        url += '/';
    return url;
}

// Tells the kinds of path text apart; "" when no URL can be made.
std::string URLFromText(const std::string& text, bool isFolder, bool detectWindows)
{
    if (text.empty())
        return {};
    std::string url;
    if (detectWindows && (Contains(text, ":\\") || Contains(text, "\\\\")))
        url = URLFromWindows(text, isFolder);
    else if (Contains(text, ":") && !Contains(text, "//"))
        url = URLFromHFS(text, isFolder);
    else if (!Contains(text, ":") && !Contains(text, "//"))
        url = URLFromPOSIX(text, isFolder);
    // Text that is no path, or a path the platform cannot make a URL of, is tried as a URL.
    if (url.empty())
        url = URLFromURLText(text, isFolder);
    return url;
}

// The POSIX path of a local URL ("" for remote URLs and file URLs of another host).
std::string LocalPathOf(const std::string& url)
{
    if (!FileURL::IsFileURL(url))
        return {};
    const std::string prefix = FileURL::UpperASCII(FileURL::Split(url).prefix);
    // These prefixes stand for a file URL with no host or with localhost, in any letter case.
    // Another host is refused so that its path is not looked up on this machine's disk.
    if (prefix != "FILE://" && prefix != "FILE://LOCALHOST" && prefix != "FILE:")
        return {};
    return FileURL::PathOf(url);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// SFileSpec: construction and identity

SFileSpec::SFileSpec(const SString& text, bool isFolder)
    : m_url(URLFromText(ToUTF8(text), isFolder, true))
{
}

// The lock descriptor keeps its default of -1. Two objects with the same descriptor would both
// close it, and the first to go would end the other's lock.
SFileSpec::SFileSpec(const SFileSpec& other) : m_url(other.m_url)
{
}

// Exchanging the descriptor for -1 leaves one owner, so the destructor of the moved-from object
// does not close the lock now held here.
SFileSpec::SFileSpec(SFileSpec&& other) noexcept
    : m_url(std::move(other.m_url)), m_lockFd(std::exchange(other.m_lockFd, -1))
{
    // A moved-from string has unspecified content; clearing it makes the source reliably invalid.
    other.m_url.clear();
}

SFileSpec::~SFileSpec()
{
    ReleaseExclusiveUse();
}

SFileSpec& SFileSpec::operator=(const SFileSpec& other)
{
    // Reset empties the URL, so assigning an object to itself must skip it or the reference would
    // be lost.
    if (this != &other)
    {
        Reset();
        m_url = other.m_url;
    }
    return *this;
}

SFileSpec& SFileSpec::operator=(SFileSpec&& other) noexcept
{
    if (this != &other)
    {
        // The old lock has to go before the new descriptor is stored, or the old one would be
        // overwritten and left open.
        Reset();
        m_url = std::move(other.m_url);
        other.m_url.clear();
        m_lockFd = std::exchange(other.m_lockFd, -1);
    }
    return *this;
}

bool SFileSpec::operator==(const SFileSpec& other) const
{
    if (m_url.size() != other.m_url.size())
        return false;
    // Folds ASCII letters alone, byte by byte, so "a.wav" equals "A.wav" while accented letters
    // must match exactly. A trailing slash counts: the URLs of "/A" and "/A/" differ in length.
    // Two empty URLs skip the loop and are equal.
    for (size_t i = 0; i < m_url.size(); ++i)
    {
        char a = m_url[i], b = other.m_url[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

SFileSpec SFileSpec::FromNativePath(const std::string& path, bool isFolder)
{
    SFileSpec spec;
    // The path does not pass through URLFromText, so a colon or backslash in a file name stays
    // part of the name and is not taken for HFS or Windows text.
    const std::string absolute = AbsolutePath(path);
    if (!absolute.empty())
        spec.m_url = FileURL::FromPath(absolute, isFolder);
    return spec;
}

std::string SFileSpec::GetNativePath() const
{
    // The scheme and host checks of LocalPathOf are not made here; a caller that needs a local
    // object must test for that itself.
    return IsValid() ? FileURL::PathOf(m_url) : std::string();
}

juce::File SFileSpec::GetJuceFile() const
{
    const std::string path = LocalPathOf(m_url);
    return path.empty() ? juce::File() : juce::File(juce::String::fromUTF8(path.c_str()));
}

int SFileSpec::SetJuceFile(const juce::File& file)
{
    const std::string path = file.getFullPathName().toStdString();
    if (path.empty() || path[0] != '/')
        return SFileError::kBadName;
    // isDirectory asks the disk, so a folder that does not exist yet gets a file's URL.
    AssignURL(FileURL::FromPath(path, file.isDirectory()));
    return SFileError::kNoErr;
}

void SFileSpec::AssignURL(std::string url)
{
    // The lock belongs to the file of the old URL, so it is released first, even when the new URL
    // turns out to be the same.
    ReleaseExclusiveUse();
    m_url = std::move(url);
}

void SFileSpec::Reset()
{
    AssignURL(std::string());
}

// ---------------------------------------------------------------------------------------------
// Text forms, names and parents

SString SFileSpec::GetPath() const
{
    return FromUTF8(GetNativePath());
}

int SFileSpec::SetPath(const SString& text, bool isFolder)
{
    // Windows detection is off here, unlike in the constructor: "C:\Music" is read as HFS text on
    // a disk named "C".
    std::string url = URLFromText(ToUTF8(text), isFolder, false);
    if (url.empty())
        return SFileError::kBadName;
    AssignURL(std::move(url));
    return SFileError::kNoErr;
}

SString SFileSpec::GetURL() const
{
    return FromUTF8(m_url);
}

bool SFileSpec::NamesFile() const
{
    // IsFile looks at the disk first, so the name methods can change their answer when the object
    // is created or removed. "/Music" without a trailing slash counts as a file until a folder of
    // that name exists.
    return IsFile() || IsPackage();
}

SString SFileSpec::GetFileName() const
{
    return NamesFile() ? FromUTF8(FileURL::LastComponent(m_url)) : SString();
}

SString SFileSpec::GetFileNameExtension() const
{
    if (!NamesFile())
        return SString();
    const std::string ext = FileURL::ExtensionOf(FileURL::LastComponent(m_url));
    // The length is counted in UTF-16 units, not bytes: "song.aiff" gives "aiff", while
    // "mix.backup" has 6 units and gives nothing.
    const size_t units = FileText::UTF16Length(ext);
    return units >= 1 && units <= 4 ? FromUTF8(ext) : SString();
}

SString SFileSpec::GetFileNameNoExtension() const
{
    if (!NamesFile())
        return SString();
    const std::string name = FileURL::LastComponent(m_url);
    const std::string ext = FileURL::ExtensionOf(name);
    const size_t units = FileText::UTF16Length(ext);
    // The extra 1 removes the dot: "song.wav" keeps 8 - 3 - 1 = 4 bytes, "song". A longer
    // extension counts as part of the name and stays.
    if (units >= 1 && units <= 4)
        return FromUTF8(name.substr(0, name.size() - ext.size() - 1));
    return FromUTF8(name);
}

std::string SFileSpec::BaseURL() const
{
    // A folder is its own base, so the methods built on this answer for the folder itself and not
    // for its parent.
    return NamesFile() ? FileURL::DeletingLastComponent(m_url) : m_url;
}

SString SFileSpec::GetPathNoFileName() const
{
    return IsValid() ? FromUTF8(FileURL::PathOf(BaseURL())) : SString();
}

SFileSpec SFileSpec::GetSpecNoFileName() const
{
    SFileSpec spec;
    if (IsValid())
        spec.m_url = BaseURL();
    return spec;
}

SString SFileSpec::GetParentName() const
{
    // Gives "Set" both for the file "/Music/Set/b.wav" and for the folder "/Music/Set/".
    return IsValid() ? FromUTF8(FileURL::LastComponent(BaseURL())) : SString();
}

SString SFileSpec::GetGrandparentPath() const
{
    return IsValid() ? FromUTF8(FileURL::PathOf(FileURL::DeletingLastComponent(BaseURL()))) : SString();
}

// ---------------------------------------------------------------------------------------------
// Setters

int SFileSpec::SetFileName(const SString& name)
{
    const std::string text = ToUTF8(name);
    if (!IsValid() || !FileText::IsUsableName(text))
        return SFileError::kBadName;
    // From the file "/Music/a.wav" or the folder "/Music/", the name "b.wav" leads to
    // "/Music/b.wav". Just the reference changes; Rename is the method that touches the disk.
    const std::string folder = NamesFile() ? FileURL::DeletingLastComponent(m_url) : m_url;
    AssignURL(FileURL::AppendingComponent(folder, text, false));
    return SFileError::kNoErr;
}

int SFileSpec::SetFileNameExtension(const SString& extension)
{
    const std::string ext = ToUTF8(extension);
    if (!IsValid() || !NamesFile() || !FileText::IsUsableName(ext))
        return SFileError::kBadName;
    std::string name = FileURL::LastComponent(m_url);
    const std::string current = FileURL::ExtensionOf(name);
    const size_t length = FileText::UTF16Length(current);
    const size_t newLength = FileText::UTF16Length(ext);
    // An old extension is replaced when it is no longer than 4 units or than the new one,
    // whichever is greater; otherwise the new one is appended. "mix.backup" with "wav" becomes
    // "mix.backup.wav" because 6 > 4, but with "session" the limit is 7 and it becomes
    // "mix.session".
    const size_t longest = newLength < 5 ? 4 : newLength;
    if (length >= 1 && length <= longest)
        name.resize(name.size() - current.size() - 1);
    name += "." + ext;
    AssignURL(FileURL::AppendingComponent(FileURL::DeletingLastComponent(m_url), name, false));
    return SFileError::kNoErr;
}

int SFileSpec::SetPathAndFileName(const SString& folder, const SString& name)
{
    if (const int err = SetPath(folder, true); err != SFileError::kNoErr)
        return err;
    // When the name is refused, the reference already points at the folder and the earlier URL is
    // gone.
    return SetFileName(name);
}

int SFileSpec::AppendToPath(const SString& component, bool isFolder)
{
    const std::string text = ToUTF8(component);
    if (!IsValid() || text.empty())
        return SFileError::kBadName;
    // This test precedes the name check, so a file reports -50 even for an unusable name. To
    // append several levels that do not exist yet, pass isFolder as true for the upper ones;
    // otherwise the next call finds a file here.
    if (NamesFile())
        return SFileError::kBadParam;
    if (!FileText::IsUsableName(text))
        return SFileError::kBadName;
    AssignURL(FileURL::AppendingComponent(m_url, text, isFolder));
    return SFileError::kNoErr;
}

int SFileSpec::SetToApplicationPath()
{
    const juce::File exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    return SetJuceFile(exe.getParentDirectory());
}

int SFileSpec::SetToApplicationLocation()
{
    return SetJuceFile(juce::File::getSpecialLocation(juce::File::currentExecutableFile));
}

int SFileSpec::SetToTempFile(const SString& name)
{
    return SetFolderAndFileName(platform::FourCC("flnt"), name);
}

int SFileSpec::SetFolderAndFileName(unsigned long folderType, const SString& name)
{
    // The name is checked before the folder is requested, so a bad name does not cause a folder to
    // be created.
    const std::string text = ToUTF8(name);
    if (!FileText::IsUsableName(text))
        return SFileError::kBadName;
    std::string folder;
    if (const int err = platform::FolderForType(static_cast<uint32_t>(folderType), folder); err != 0)
        return err;
    AssignURL(FileURL::AppendingComponent(FileURL::FromPath(folder, true), text, false));
    return SFileError::kNoErr;
}

int SFileSpec::SetToPluginsDirectory()
{
    const juce::File exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const juce::File plugins = exe.getParentDirectory().getChildFile("PlugIns");
    return plugins.isDirectory() ? SetJuceFile(plugins) : SFileError::kBadParam;
}

int SFileSpec::SetToResourcesDirectory()
{
    // A copied program keeps its resources beside it; an installed one in ../share/tunewright
    // from its bin folder, which the build tree mirrors for the programs it builds. The source
    // tree is the last resort; $TW_NO_SOURCE_RESOURCES turns it off, so the tests of an
    // installed tree see only what was installed.
    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    // For a program in "/opt/app/bin" the candidates are "/opt/app/bin/resources" and then
    // "/opt/app/share/tunewright"; the first that exists is taken.
    for (const juce::File& candidate :
         {folder.getChildFile("resources"), folder.getSiblingFile("share").getChildFile("tunewright")})
    {
        if (candidate.isDirectory())
            return SetJuceFile(candidate);
    }
#ifdef TW_RESOURCE_DIR
    const char* noSource = std::getenv("TW_NO_SOURCE_RESOURCES");
    const juce::File source(juce::String::fromUTF8(TW_RESOURCE_DIR));
    // A variable that is set but empty counts as unset.
    if ((noSource == nullptr || *noSource == '\0') && source.isDirectory())
        return SetJuceFile(source);
#endif
    return SFileError::kBadParam;
}

// ---------------------------------------------------------------------------------------------
// Tests

bool SFileSpec::Exists() const
{
    if (!IsValid())
        return false;
    // Remote objects are assumed to exist; no request is sent.
    if (IsRemote())
        return true;
    const std::string path = LocalPathOf(m_url);
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone does not exist here, although
    // Rename can still act on it.
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

int64_t SFileSpec::Size() const
{
    const std::string path = LocalPathOf(m_url);
    struct stat st {};
    // Zero is also the size of an empty file, so callers cannot tell the two apart without Exists.
    if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return static_cast<int64_t>(st.st_size);
}

bool SFileSpec::IsRemote() const
{
    const std::string url = FileURL::UpperASCII(m_url);
    return Contains(url, "HTTP://") || Contains(url, "HTTPS://") || Contains(url, "FTP://");
}

bool SFileSpec::IsLocal() const
{
    return Contains(FileURL::UpperASCII(m_url), "FILE://");
}

bool SFileSpec::IsFile() const
{
    if (!IsValid())
        return false;
    const std::string path = LocalPathOf(m_url);
    struct stat st {};
    // The disk outranks the URL's trailing slash. Links are followed, and whatever is not a
    // directory, devices included, counts as a file.
    if (!path.empty() && stat(path.c_str(), &st) == 0)
        return !S_ISDIR(st.st_mode);
    return !FileURL::HasDirectoryPath(m_url);
}

bool SFileSpec::IsFolder() const
{
    // An invalid reference is neither a file nor a folder, so this is not simply the negation of
    // IsFile.
    return IsValid() && !IsFile();
}

bool SFileSpec::IsFolderOrFolderAlias() const
{
    // Aliases are symbolic links here, and IsFolder already follows them to their final target.
    return IsFolder();
}

bool SFileSpec::IsLocked() const
{
    // The locked flag of a file is the immutable attribute; a locked volume is one mounted
    // read-only. The attribute is read without opening the file, since closing a descriptor
    // would drop the record locks that other code of the process holds on it.
    const std::string path = LocalPathOf(m_url);
    struct statx attributes {};
    if (path.empty() || statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &attributes) != 0)
        return false;
    // The mask tells whether the file system reports the attribute at all. Without that bit the
    // flag means nothing, and the volume test below decides.
    if ((attributes.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0 &&
        (attributes.stx_attributes & STATX_ATTR_IMMUTABLE) != 0)
        return true;
    struct statvfs vfs {};
    return statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

// ---------------------------------------------------------------------------------------------
// Exclusive use

bool SFileSpec::SetExclusiveUse()
{
    // A second descriptor for the same file would conflict with the flock already held by the
    // first, so a repeated call must stop here.
    if (m_lockFd >= 0)
        return true;
    const std::string path = LocalPathOf(m_url);
    if (path.empty())
        return false;
    // The lock is the descriptor's own (flock), so no other descriptor's closing drops it.
    const int fd = SFileDescriptors::Open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // The open needs write access and does not ask for the file to be created, so a missing or
    // read-only file cannot be locked.
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the caller.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        SFileDescriptors::Close(fd);
        return false;
    }
    m_lockFd = fd;
    SFileSpecLocks::Add(fd);
    return true;
}

void SFileSpec::ReleaseExclusiveUse()
{
    if (m_lockFd >= 0)
    {
        // The descriptor is unregistered before it is closed, because the system may give the same
        // number to the next file opened. The explicit unlock ends the lock even if a forked
        // process still shares the descriptor, and -1 lets the destructor call this again without
        // effect.
        SFileSpecLocks::Remove(m_lockFd);
        flock(m_lockFd, LOCK_UN);
        SFileDescriptors::Close(m_lockFd);
        m_lockFd = -1;
    }
}

bool SFileSpec::IsExclusiveUse() const
{
    if (m_lockFd >= 0)
        return true;
    // Probe for a lock held elsewhere: a file that is missing or cannot be opened for writing is
    // not in use, so that callers can still save to a new path or open a read-only file.
    const std::string path = LocalPathOf(m_url);
    if (path.empty())
        return false;
    const int fd = SFileDescriptors::Open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // The probe tries to take the lock itself. An flock belongs to one opening of the file, so a
    // lock held by another reference in this same process is noticed too. errno is read before
    // another call can change it, and a failure other than EWOULDBLOCK counts as not in use.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held)
        flock(fd, LOCK_UN);
    SFileDescriptors::Close(fd);
    return held;
}

// ---------------------------------------------------------------------------------------------
// Storage, showing, renaming, time stamps

int SFileSpec::ReadFromString(const SString& text)
{
    // The folder flag is not kept in stored text: a folder that is missing when read back counts
    // as a file unless the text marks it, as a trailing slash does.
    return SetPath(text, false);
}

SString SFileSpec::WriteToString() const
{
    return GetPath();
}

bool SFileSpec::ShowLocation() const
{
    // Exists answers true for remote references, so they need their own test.
    if (!Exists() || IsRemote())
        return false;
    // The folder (a file's own folder) as a file: address for the desktop's opener; no shell.
    const juce::File file = GetJuceFile();
    const juce::File folder = file.isDirectory() ? file : file.getParentDirectory();
    return platform::GetUrlOpener().Open(juce::URL(folder).toString(false).toStdString());
}

void SFileSpec::ShowLocation(std::function<void(bool shown)> done) const
{
    if (!Exists() || IsRemote())
    {
        // On this path the callback runs before the method returns, so the caller must be ready
        // for it by then.
        if (done)
            done(false);
        return;
    }
    const juce::File file = GetJuceFile();
    const juce::File folder = file.isDirectory() ? file : file.getParentDirectory();
    // The lambda captures the callback and not this object, so the reference may be destroyed
    // before the opener finishes.
    platform::GetUrlOpener().OpenThen(juce::URL(folder).toString(false).toStdString(),
                                      [done = std::move(done)](bool opened) {
                                          if (done)
                                              done(opened);
                                      });
}

int SFileSpec::Rename(const SString& newName)
{
    const std::string path = LocalPathOf(m_url);
    struct stat st {};
    // lstat examines a symbolic link itself, so a link can be renamed even when its target is
    // missing.
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return SFileError::kNotFound;
    const std::string name = ToUTF8(newName);
    if (!FileText::IsUsableName(name) || FileText::UTF16Length(name) > kMaxNameUnits)
        return SFileError::kBadName;
    // Keeps the slash: for "/Music/a.wav" the folder is "/Music/", and the new name is simply
    // added to it.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string target = folder + name;
    // The object takes the new name only when no other object has it.
    if (target != path)
    {
        // RENAME_NOREPLACE makes the test for an existing target and the rename a single step in
        // the kernel.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        {
            // EINVAL and ENOSYS here point to a file system or kernel without support for the
            // flag, and lead to the plain rename below. Other errors, an existing target among
            // them, are final.
            if (errno != EINVAL && errno != ENOSYS)
                return SFileError::FromErrno(errno);
            struct stat existing {};
            // Plain rename would replace an existing target, so the name is tested first; lstat
            // also finds a dangling link of that name.
            if (lstat(target.c_str(), &existing) == 0)
                return SFileError::kDuplicateName;
            if (rename(path.c_str(), target.c_str()) != 0)
                return SFileError::FromErrno(errno);
        }
    }
    // Reached after success or when the name is unchanged. The trailing slash of a folder URL is
    // kept. AssignURL also releases an exclusive lock, so a caller that still needs it must take
    // it again.
    AssignURL(FileURL::AppendingComponent(FileURL::DeletingLastComponent(m_url), name,
                                          FileURL::HasDirectoryPath(m_url)));
    return SFileError::kNoErr;
}

SDateTime SFileSpec::GetTimeStamp() const
{
    const std::string path = LocalPathOf(m_url);
    struct statx stx {};
    // statx can succeed on a file system that records no creation time; the bit in stx_mask then
    // stays clear and the result is the default date.
    if (path.empty() || statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &stx) != 0 ||
        (stx.stx_mask & STATX_BTIME) == 0)
        return SDateTime();
    // The nanoseconds become a fraction of a second: 978307260 s and 500000000 ns give 60.5 after
    // the shift. Times before 2001 come out negative.
    const double unixTime = static_cast<double>(stx.stx_btime.tv_sec) + stx.stx_btime.tv_nsec / 1e9;
    return SDateTime(unixTime - kSecondsFrom1970To2001);
}
