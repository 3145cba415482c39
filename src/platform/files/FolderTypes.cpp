#include "platform/files/FolderTypes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "JuceHeader.h"

namespace platform
{
namespace
{
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string Home()
{
    return EnvOr("HOME", juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().toStdString());
}

// Creates the folder and its parents (mode 0700 for new levels); 0 or -errno-style error.
int MakeFolders(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : -1302; // not a folder
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        if (const int err = MakeFolders(path.substr(0, slash)); err != 0)
            return err;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -5000;
    return 0;
}

// The per-user temporary folder lives in a folder every user may write to, so it must be a real
// folder (not a link) owned by this user and closed to everyone else before it is used.
int PrivateTempFolder(std::string& path)
{
    std::string base = EnvOr("TMPDIR", "/tmp");
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = base + "/tunewright-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -5000;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return -5000;
    path = folder;
    return 0;
}

/**
    The user's folder of the XDG key ("DESKTOP", "DOCUMENTS", "MUSIC") as xdg-user-dir finds
    it: the XDG_<key>_DIR line of user-dirs.dirs in the configuration folder, "$HOME/" expanded;
    the home folder when the line is missing or its folder is not there. Nothing is created.
*/
std::string XdgUserFolder(const std::string& key)
{
    const std::string home = Home();
    const juce::File dirs(juce::String(EnvOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs"));
    juce::StringArray lines;
    if (dirs.existsAsFile())
        dirs.readLines(lines);
    const juce::String name = juce::String("XDG_") + key + "_DIR=";
    for (const juce::String& raw : lines)
    {
        const juce::String line = raw.trim();
        if (!line.startsWith(name))
            continue;
        juce::String value = line.fromFirstOccurrenceOf("=", false, false).trim().unquoted();
        if (value.startsWith("$HOME/"))
            value = juce::String(home) + value.substring(5);
        else if (value == "$HOME")
            value = juce::String(home);
        struct stat st {};
        const std::string folder = value.toStdString();
        if (!folder.empty() && folder[0] == '/' && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return folder;
        break;
    }
    return home;
}
} // namespace

int FolderForType(uint32_t type, std::string& path)
{
    if (type == FourCC("temp") || type == FourCC("flnt"))
        return PrivateTempFolder(path);

    // The user's own folders are looked up, never made: only the program's folders are created.
    const uint32_t music = (uint32_t(0xB5) << 24) | (uint32_t('d') << 16) | (uint32_t('o') << 8) | uint32_t('c');
    if (type == FourCC("docs") || type == FourCC("desk") || type == music)
    {
        const std::string found = XdgUserFolder(type == FourCC("docs") ? "DOCUMENTS" : type == music ? "MUSIC" : "DESKTOP");
        if (found.empty() || found[0] != '/')
            return -43;
        path = found;
        return 0;
    }

    std::string folder;
    if (type == FourCC("pref"))
        folder = EnvOr("XDG_CONFIG_HOME", Home() + "/.config");
    else if (type == FourCC("asup"))
        folder = EnvOr("XDG_DATA_HOME", Home() + "/.local/share");
    else if (type == FourCC("cach"))
        folder = EnvOr("XDG_CACHE_HOME", Home() + "/.cache");
    else if (type == FourCC("cusr"))
        folder = Home();
    else
        return -43;

    if (folder.empty() || folder[0] != '/')
        return -43;
    if (const int err = MakeFolders(folder); err != 0)
        return err;
    path = folder;
    return 0;
}
} // namespace platform
