// The user's documents, desktop and music folders as xdg-user-dir names them, looked up in an
// empty home without anything being made there; the program's own folders are made.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/FolderTypes.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace
{
/** The names in the folder, sorted, ".config" style entries included. */
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(FolderTypes, TheUsersFoldersAreTheXdgOnesOrTheHomeAndAreNeverMade)
{
    TempTree tree;
    ScopedEnvironment environment;
    const std::string home = tree.Folder("home");
    environment.Set("HOME", home);
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("XDG_DATA_HOME");
    environment.Unset("XDG_CACHE_HOME");
    const uint32_t music = (uint32_t(0xB5) << 24) | (uint32_t('d') << 16) | (uint32_t('o') << 8) | uint32_t('c');

    // An empty home: every one is the home itself, and the home stays empty.
    for (const uint32_t type : {platform::FourCC("docs"), platform::FourCC("desk"), music})
    {
        std::string path;
        ASSERT_EQ(platform::FolderForType(type, path), 0);
        EXPECT_EQ(path, home);
    }
    EXPECT_TRUE(Entries(home).empty()) << "nothing is made in the home";

    // user-dirs.dirs names them; a line whose folder is not there gives the home.
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(home + "/Schreibtisch");
    std::filesystem::create_directories(tree.Path("elsewhere/Docs"));
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                     << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                     << "XDG_DOCUMENTS_DIR=\"" << tree.Path("elsewhere/Docs") << "\"\n"
                                                     << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    struct Case
    {
        uint32_t type;
        std::string folder;
    };
    for (const Case& c : {Case{platform::FourCC("desk"), home + "/Schreibtisch"},
                          Case{platform::FourCC("docs"), tree.Path("elsewhere/Docs")}, Case{music, home}})
    {
        std::string path;
        ASSERT_EQ(platform::FolderForType(c.type, path), 0);
        EXPECT_EQ(path, c.folder);
    }
    EXPECT_EQ(Entries(home), (std::vector<std::string>{".config", "Schreibtisch"})) << "Musik is not made";

    // The program's own folders are made when missing.
    std::string data;
    ASSERT_EQ(platform::FolderForType(platform::FourCC("asup"), data), 0);
    EXPECT_EQ(data, home + "/.local/share");
    EXPECT_TRUE(std::filesystem::is_directory(data));
}
