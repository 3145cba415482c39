// The loops of the program's own that run the message loop inside a call, as a quit meets them
// (the quit a SIGTERM's timer asks for from within whatever loop runs then): each kind ends
// through its own way out, the quit's action runs only once every loop has returned, and a loop
// that starts while a quit waits is ended too.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/system/SNestedLoop.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
bool NestedLoopsHaveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** Runs the message loop until the condition holds, for at most ten seconds. */
bool NestedLoopsPumpUntil(const std::function<bool()>& done)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (!done() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    return done();
}

/** A plain window, shown, for a modal loop of its own. */
struct NestedLoopsWindow
{
    NestedLoopsWindow()
    {
        window.setSize(200, 100);
        window.setVisible(true);
        window.enterModalState(true, nullptr, false);
    }
    juce::DocumentWindow window{"Nested", juce::Colours::grey, juce::DocumentWindow::closeButton, true};
};

TEST(NestedLoops, AQuitEndsEachKindOfLoopAndRunsOnlyOnceAllHaveReturned)
{
    struct Case
    {
        const char* name;
        bool needsDisplay;
        /** Runs the loop with the quit coming from inside it; what the loop answered. */
        std::function<std::string(const std::function<void()>& quit)> run;
    };
    const std::vector<Case> cases = {
        {"a window's modal loop, as the audio device dialog's", true,
         [](const std::function<void()>& quit) {
             NestedLoopsWindow shown;
             juce::MessageManager::callAsync(quit);
             return std::to_string(SModalBox::RunModalLoop(shown.window));
         }},
        {"a pause, as the file copy's last one", false,
         [](const std::function<void()>& quit) {
             juce::MessageManager::callAsync(quit);
             const double start = juce::Time::getMillisecondCounterHiRes();
             const bool whole = SNestedLoop().Pause(60000);
             return std::string(whole ? "whole" : "ended") +
                    (juce::Time::getMillisecondCounterHiRes() - start < 30000.0 ? "" : " late");
         }},
        {"a wait for the user, as the update window's", false,
         [](const std::function<void()>& quit) {
             bool later = false;
             SNestedLoop loop([&later] { later = true; });
             juce::MessageManager::callAsync(quit);
             while (!later)
                 if (!loop.Turn(20))
                     break;
             return std::string(later ? "later" : "ran on");
         }},
        {"a loop inside a loop, the inner one started while the quit waits", false,
         [](const std::function<void()>& quit) {
             SNestedLoop outer;
             juce::MessageManager::callAsync(quit);
             while (outer.Turn(5))
             {
             }
             // The outer loop's caller opens another loop on its way out.
             SNestedLoop inner;
             const double start = juce::Time::getMillisecondCounterHiRes();
             while (inner.Turn(5) && juce::Time::getMillisecondCounterHiRes() - start < 30000.0)
             {
             }
             return std::string(inner.IsEnded() ? "ended" : "ran on");
         }},
    };
    const std::vector<std::string> expected = {"0", "ended", "later", "ended"};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.needsDisplay && !NestedLoopsHaveDisplay())
            continue;
        bool quitRan = false;
        bool loopRunningAtQuit = true;
        const auto quit = [&] {
            SModalBox::EndAllThen([&] {
                quitRan = true;
                loopRunningAtQuit = SNestedLoop::IsAnyRunning();
            });
        };
        EXPECT_EQ(c.run(quit), expected[i]);
        EXPECT_FALSE(quitRan) << "the quit went on while the loop's caller still ran";
        ASSERT_TRUE(NestedLoopsPumpUntil([&] { return quitRan; }));
        EXPECT_FALSE(loopRunningAtQuit);
        EXPECT_FALSE(SNestedLoop::IsAnyRunning());
    }
}
} // namespace
