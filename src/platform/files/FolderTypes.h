#pragma once

#include <cstdint>
#include <string>

namespace platform
{
/** Makes a four-character folder type code, e.g. FourCC("temp"). */
constexpr uint32_t FourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

/**
    The folder that stands for a four-character folder type of the desktop the program was
    designed for, the program's own folders created when missing:
    - "temp" and "flnt" (temporary and chewable items): a private folder of this user inside the
      system's temporary folder ($TMPDIR or /tmp), mode 0700;
    - "pref": $XDG_CONFIG_HOME; "asup": $XDG_DATA_HOME; "cach": $XDG_CACHE_HOME;
    - "cusr": the home folder; "docs", "desk", "µdoc" (music): the user's XDG documents,
      desktop and music folders as xdg-user-dir names them (user-dirs.dirs), else the home
      folder; these are never created.
    Returns 0 and sets the path, or a negative error: -43 for an unknown type, -5000 when the
    private temporary folder exists but is not this user's own private folder, or the error of
    creating the folder.
*/
int FolderForType(uint32_t type, std::string& path);
} // namespace platform
