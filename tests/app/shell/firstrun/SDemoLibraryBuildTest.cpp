// The demo library written by its tool into a library location: moved in whole on success,
// and nothing of it, nor anything the location held, lost or left behind otherwise.
#include "app/shell/firstrun/SDemoLibraryBuild.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{
/** Every path under a folder with its content: what the location holds. */
std::set<std::string> DemoBuildContents(const fs::path& folder)
{
    std::set<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file())
        {
            std::ifstream in(entry.path());
            line += "=" + std::string(std::istreambuf_iterator<char>(in), {});
        }
        contents.insert(line);
    }
    return contents;
}

class SDemoLibraryBuildTest : public testing::Test
{
protected:
    void TearDown() override { SDemoLibraryBuild::SetTool({}); }

    /** A tool that writes "Libraries/Demo.twdb" and "Sound Files/a.sds" into its last argument, then exits with `status`. */
    void UseTool(int status)
    {
        const fs::path tool = m_Tree.Root() / "tool.sh";
        std::ofstream(tool) << "#!/bin/sh\nfor last; do :; done\n"
                               "mkdir -p \"$last/Libraries\" \"$last/Sound Files\"\n"
                               "printf demo > \"$last/Libraries/Demo.twdb\"\nprintf sound > \"$last/Sound Files/a.sds\"\n"
                               "echo 'it went wrong' >&2\nexit "
                            << status << "\n";
        ::chmod(tool.c_str(), 0755);
        SDemoLibraryBuild::SetTool({tool.string(), {}});
    }

    TempTree m_Tree;
    const fs::path m_Location = m_Tree.Root() / "common";
};
} // namespace

TEST_F(SDemoLibraryBuildTest, ASuccessfulRunIsMovedInBesideWhatTheLocationHeld)
{
    fs::create_directories(m_Location / "Libraries");
    std::ofstream(m_Location / "Libraries" / "Local.twdb") << "mine";
    UseTool(0);
    std::string error;
    {
        SDemoLibraryBuild build(m_Location);
        EXPECT_TRUE(build.Complete(error)) << error;
    }
    EXPECT_EQ(DemoBuildContents(m_Location),
              (std::set<std::string>{"Libraries", "Libraries/Local.twdb=mine", "Libraries/Demo.twdb=demo", "Sound Files",
                                     "Sound Files/a.sds=sound"}));
}

TEST_F(SDemoLibraryBuildTest, AFailureOrAClashLeavesTheLocationAsItWas)
{
    fs::create_directories(m_Location / "Sound Files");
    std::ofstream(m_Location / "Sound Files" / "a.sds") << "the user's own";
    const std::set<std::string> before = DemoBuildContents(m_Location);
    const struct
    {
        int status;
        const char* said;
    } cases[] = {
        {1, "it went wrong"},         // the tool's own error output
        {0, "already holds"},         // a file of the demo would replace the user's
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.said);
        UseTool(c.status);
        std::string error;
        {
            SDemoLibraryBuild build(m_Location);
            EXPECT_FALSE(build.Complete(error));
        }
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(DemoBuildContents(m_Location), before);
    }
}
