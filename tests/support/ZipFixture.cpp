/*
 * Builds a zip file through minizip one entry at a time, opening, filling and closing each entry
 * before the next, and closes the archive last.
 */
#include "support/ZipFixture.h"

#include <gtest/gtest.h>
#include <zip.h>

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zip);
    for (const ZipEntry& entry : entries)
    {
        zip_fileinfo info{};
        // The upper 16 bits carry the Unix mode, octal 0120000 for a symbolic link plus 0777
        // permissions; 3 << 8 below names Unix as the host, so that readers take them as a mode.
        if (entry.symlink)
            info.external_fa = 0120777ul << 16;
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                  Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                                  nullptr, 0, entry.symlink ? (3 << 8) : 0, entry.utf8Name ? (1 << 11) : 0, 0));
        if (!entry.content.empty())
        {
            ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())));
        }
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zip));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zip, nullptr));
}
