// Programs run to their end: both output streams read and the exit status waited for.
#include "platform/process/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(ProcessTest, RunProgramReportsTheChildsOutputsAndHowItEnded)
{
    const struct
    {
        const char* script;
        std::string output, errorOutput;
        int status;
    } cases[] = {
        {"printf out; printf err >&2", "out", "err", 0},
        {"printf 'no room' >&2; exit 3", "", "no room", 3},
        {"exit 255", "", "", 255},
        {"kill -TERM $$", "", "", 128 + 15},
        // The argument reaches the child as one word: no shell looks at it again.
        {"printf '%s' \"$0\"", "a b;$(true)", "", 0},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args{"-c", c.script};
        if (std::string(c.script).find("$0") != std::string::npos)
            args.push_back("a b;$(true)");
        std::string output, errorOutput;
        int status = -7;
        ASSERT_TRUE(platform::RunProgram("/bin/sh", args, &output, &errorOutput, &status)) << c.script;
        EXPECT_EQ(output, c.output) << c.script;
        EXPECT_EQ(errorOutput, c.errorOutput) << c.script;
        EXPECT_EQ(status, c.status) << c.script;
    }
}

TEST(ProcessTest, AProgramThatCannotStartLeavesTheStatusAlone)
{
    int status = -7;
    std::string output, errorOutput;
    EXPECT_FALSE(platform::RunProgram("/nonexistent/program", {}, &output, &errorOutput, &status));
    EXPECT_FALSE(platform::RunProgram("", {}, nullptr, nullptr, &status));
    EXPECT_EQ(status, -7);
}

TEST(ProcessTest, LargeOutputOnBothStreamsDoesNotBlockTheWait)
{
    // More than a pipe holds on each stream, written in turns.
    std::string output, errorOutput;
    int status = -1;
    ASSERT_TRUE(platform::RunProgram(
        "/bin/sh", {"-c", "i=0; while [ $i -lt 2000 ]; do echo 0123456789abcdefghijklmnopqrstuvwxyz; "
                          "echo 0123456789abcdefghijklmnopqrstuvwxyz >&2; i=$((i+1)); done; exit 4"},
        &output, &errorOutput, &status));
    EXPECT_EQ(output.size(), 2000u * 37);
    EXPECT_EQ(errorOutput.size(), 2000u * 37);
    EXPECT_EQ(status, 4);
}
} // namespace
