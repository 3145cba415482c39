// The launcher of other programs: configured programs only, started without a shell.
#include "platform/process/AppLauncher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace
{
TEST(AppLauncherTest, OnlyAbsoluteExecutableProgramsOfTheIdentifierAreUsed)
{
    TempTree tree;
    ScopedEnvironment environment;
    // The launcher reads its list from Tunewright/applications.txt under this folder, so the
    // test's own file is used instead of the user's.
    environment.Set("XDG_CONFIG_HOME", tree.Folder("config"));
    const std::filesystem::path program = tree.Root() / "bin" / "editor";
    std::filesystem::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    ::chmod(program.c_str(), 0755);
    // A newly written file has no execute permission, so this one exists at an absolute path and
    // fails on that point alone.
    const std::filesystem::path plain = tree.Root() / "bin" / "not-executable";
    std::ofstream(plain) << "text";
    std::filesystem::create_directories(tree.Root() / "config" / "Tunewright");
    std::ofstream(tree.Root() / "config" / "Tunewright" / "applications.txt")
        << "# programs for application identifiers\n"
        << "com.apple.FinalCut = " << program.string() << "\n"
        << "org.example.relative=editor\n"
        << "org.example.plain=" << plain.string() << "\n"
        << "org.example.shell=/bin/sh -c 'touch pwned'\n";

    // An empty program means the identifier can't be launched. The shell entry gives none because
    // its whole value is taken as one path, arguments included, and no such file exists.
    const struct
    {
        const char* id;
        std::string program;
    } cases[] = {{"com.apple.FinalCut", program.string()}, {"org.example.relative", ""}, {"org.example.plain", ""},
                 {"org.example.shell", ""}, {"org.example.unknown", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::ConfiguredAppLauncher::ProgramFor(c.id), c.program) << c.id;

    platform::ConfiguredAppLauncher launcher;
    // The spaces and semicolon in the file name must not stop the launch. The script ignores its
    // arguments and just exits.
    EXPECT_TRUE(launcher.Open("com.apple.FinalCut", "/tmp/some file; rm -rf x.fcpxml"));
    EXPECT_FALSE(launcher.Open("org.example.shell", "/tmp/a"));
}
} // namespace
