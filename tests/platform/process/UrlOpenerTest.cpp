// The desktop's opener answers with the end of "xdg-open", on the message thread: a start that
// then fails is a failure, and a missing opener says so at once.
#include "platform/process/UrlOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "JuceHeader.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace
{
/** Runs the message loop until the condition holds; false when it did not within the patience (a hang guard, not a measure). */
bool UrlOpenerTestTurnUntil(const std::function<bool()>& condition)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    while (!condition() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return condition();
}

TEST(UrlOpenerTest, TheDesktopsOpenerAnswersWithTheOpenersExitOnTheMessageThread)
{
    TempTree bin;
    const char* path = std::getenv("PATH");
    const struct
    {
        const char* script;
        bool opened;
    } cases[] = {
        {"printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"; exit 0", true},
        {"printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"; exit 1", false},
        {"printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"; exit 4", false},
        {"printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"; kill -TERM $$", false},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        const std::string folder = "opener" + std::to_string(++n);
        bin.Write(folder + "/xdg-open", std::string("#!/bin/sh\n") + c.script + "\n");
        std::filesystem::permissions(bin.Path(folder + "/xdg-open"), std::filesystem::perms::owner_all);
        ScopedEnvironment environment;
        environment.Set("PATH", bin.Path(folder) + ":" + (path != nullptr ? path : ""));

        platform::DesktopUrlOpener opener;
        std::optional<bool> answer;
        bool onMessageThread = false;
        opener.OpenThen("file:///tmp/page%20one.html", [&](bool opened) {
            answer = opened;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        ASSERT_TRUE(UrlOpenerTestTurnUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.opened);
        EXPECT_TRUE(onMessageThread);
        EXPECT_EQ(TempTree::Read(bin.Path(folder + "/asked")), "file:///tmp/page%20one.html")
            << "the address is the opener's one argument";
    }

    // No opener on the search path, or no address: told at once.
    bin.Write("empty/.keep", "");
    ScopedEnvironment environment;
    environment.Set("PATH", bin.Path("empty"));
    platform::DesktopUrlOpener opener;
    for (const std::string address : {"file:///tmp/page.html", ""})
    {
        std::optional<bool> answer;
        opener.OpenThen(address, [&](bool opened) { answer = opened; });
        ASSERT_TRUE(answer.has_value()) << address;
        EXPECT_FALSE(*answer) << address;
    }
}
} // namespace
