#pragma once
// Zip archives written with minizip, for the tests of unpacking and of downloads that unpack.

#include <string>
#include <vector>

/** One entry of a test archive. */
struct ZipEntry
{
    std::string name;
    std::string content;
    bool utf8Name = false; ///< marks the name as UTF-8 (general-purpose bit 11)
    bool symlink = false;  ///< marks the entry as a symbolic link whose target is the content
};

/** Writes a zip archive of the entries, deflated; a failure is a test failure. */
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);
