#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "JuceHeader.h"
#include "ui/desktop/SDispatchLoopStop.h"

// Each case ends the message loop of its process for good, so each runs in a process of its own
// (a death test's child, started afresh), which ends with its answer.

namespace
{
/** The child's exit code when its message loop returned. */
constexpr int kSDispatchLoopStopTestReturned = 0;
/** The child's exit code when its message loop was still running long after the request: it
    would have waited for ever. */
constexpr int kSDispatchLoopStopTestHung = 3;

/** A box shown modally until a timer answers it, as a click on one of its buttons would. */
class SDispatchLoopStopTestBox final : public juce::Component, private juce::Timer
{
public:
    /** Runs the box's modal loop until it is answered; the answer. */
    int Run()
    {
        enterModalState(false);
        startTimer(20);
        return runModalLoop();
    }

private:
    void timerCallback() override
    {
        stopTimer();
        exitModalState(2);
    }
};

/** Asks for the loop's end from a timer's callback, as the quit signal's timer does. */
class SDispatchLoopStopTestTimer final : public juce::Timer
{
public:
    explicit SDispatchLoopStopTestTimer(std::function<void()> ask) : m_Ask(std::move(ask)) { startTimer(10); }

private:
    void timerCallback() override
    {
        stopTimer();
        m_Ask();
    }

    std::function<void()> m_Ask;
};

/** What runs before the request, on the message thread. */
struct SDispatchLoopStopTestCase
{
    const char* name;
    bool boxFirst;
    bool fromTimer;
};

const SDispatchLoopStopTestCase kSDispatchLoopStopTestCases[] = {
    {"from a message, nothing before", false, false},
    {"from a message, after a modal box was answered", true, false},
    {"from a timer, after a modal box was answered", true, true},
};

/** The child: runs the message loop until the case's request ends it; exits with whether it returned. */
[[noreturn]] void SDispatchLoopStopTestRun(const SDispatchLoopStopTestCase& testCase)
{
    // Not a claim about speed: a loop that has not returned after half a minute never will.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(kSDispatchLoopStopTestHung);
    }).detach();

    const std::function<void()> ask = [boxFirst = testCase.boxFirst] {
        if (boxFirst)
        {
            SDispatchLoopStopTestBox box;
            if (box.Run() != 2)
                std::_Exit(1);
        }
        SDispatchLoopStop::Request();
    };
    std::unique_ptr<SDispatchLoopStopTestTimer> timer;
    if (testCase.fromTimer)
        timer = std::make_unique<SDispatchLoopStopTestTimer>(ask);
    else
        juce::MessageManager::callAsync(ask);
    juce::MessageManager::getInstance()->runDispatchLoop();
    std::_Exit(kSDispatchLoopStopTestReturned);
}
} // namespace

TEST(SDispatchLoopStopTest, TheMessageLoopReturnsOnceAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const SDispatchLoopStopTestCase& testCase : kSDispatchLoopStopTestCases)
    {
        SCOPED_TRACE(testCase.name);
        EXPECT_EXIT(SDispatchLoopStopTestRun(testCase), testing::ExitedWithCode(kSDispatchLoopStopTestReturned), "");
    }
}
