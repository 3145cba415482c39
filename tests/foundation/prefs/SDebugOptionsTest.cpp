// The developer options file: its line rules and what each option switches.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/prefs/SDebugOptions.h"
#include "foundation/log/SLogFile.h"

namespace
{
SString Text(const std::string& utf8)
{
    SString text;
    text.AssignMultiByteString(utf8.c_str());
    return text;
}
} // namespace

TEST(SDebugOptionsTest, LinesSetLoggingAndServer)
{
    const struct
    {
        std::string text;
        bool logging;
        int server;
    } cases[] = {
        {"", false, 0},
        {"LOGGING = On", true, 0},
        {"logging=TRUE\r\nserver=testing", true, 2},
        {"logging\nserver", false, 0},                  // keys without values
        {"logging=yes", false, 0},
        {"\n\n\rserver = staging \t\n", false, 1},
        {"server=Staging", false, 0},                   // the value is case-sensitive
        {"server=production", false, 0},
        {"server=testing\nserver=bogus", false, 2},     // an unknown value leaves the setting
        {"#logging=on", false, 0},                      // a comment
        {"  #logging=on", false, 0},                    // a key that starts with "#"
        {"=on\nlogging=on=off", false, 0},              // the value is "on=off"
        {"logging=" + std::string(1015, ' ') + "on", false, 0}, // cut at 1023 characters
        {"logging=" + std::string(1013, ' ') + "on", true, 0},
    };
    for (const auto& c : cases)
    {
        SDebugOptions options;
        options.Parse(Text(c.text));
        EXPECT_EQ(options.GetLogging(), c.logging) << c.text.substr(0, 40);
        EXPECT_EQ(options.GetServer(), c.server) << c.text.substr(0, 40);
    }

    // The logging option switches the log file at once.
    SDebugOptions options;
    options.Parse(u"logging=on");
    EXPECT_TRUE(SLogFile::Get()->IsEnabled());
    options.Parse(u"logging=off");
    EXPECT_FALSE(SLogFile::Get()->IsEnabled());
}

// Threads that ask for the options at once share one instance (a race under ThreadSanitizer
// when the first ones each made their own).
TEST(SDebugOptionsTest, ThreadsAskingFirstShareOneInstance)
{
    SDebugOptions::Destroy();
    constexpr int kThreads = 8;
    std::vector<SDebugOptions*> got(kThreads, nullptr);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&got, t] { got[static_cast<size_t>(t)] = SDebugOptions::Get(); });
        for (std::thread& thread : threads)
            thread.join();
    }
    for (SDebugOptions* options : got)
        EXPECT_EQ(options, SDebugOptions::Get());
}
