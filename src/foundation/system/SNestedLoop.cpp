#include "foundation/system/SNestedLoop.h"

#include <algorithm>
#include <vector>

#include "JuceHeader.h"

namespace
{
/** The loops that run, innermost last. */
std::vector<SNestedLoop*>& SNestedLoopRunning()
{
    static std::vector<SNestedLoop*> loops;
    return loops;
}

/** What waits for every loop to have returned. */
std::vector<std::function<void()>>& SNestedLoopWaiting()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}
} // namespace

SNestedLoop::SNestedLoop(std::function<void()> end) : m_End(std::move(end))
{
    SNestedLoopRunning().push_back(this);
    // A quit waits already: this loop is ended as soon as it turns the message loop.
    if (!SNestedLoopWaiting().empty())
        juce::MessageManager::callAsync(&SNestedLoop::EndOrRunWaiting);
}

SNestedLoop::~SNestedLoop()
{
    auto& loops = SNestedLoopRunning();
    loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
    // Once the code that started the last loop has gone on from it: posted.
    if (loops.empty() && !SNestedLoopWaiting().empty())
        juce::MessageManager::callAsync(&SNestedLoop::EndOrRunWaiting);
}

bool SNestedLoop::IsEnded() const
{
    return m_bEnded || MessageLoopEnding();
}

void SNestedLoop::End()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_End)
        m_End();
}

bool SNestedLoop::IsAnyRunning()
{
    return !SNestedLoopRunning().empty();
}

bool SNestedLoop::MessageLoopEnding()
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->hasStopMessageBeenSent();
}

bool SNestedLoop::RunMessageLoopFor(int milliseconds)
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return false;
    return manager->runDispatchLoopUntil(milliseconds) && !manager->hasStopMessageBeenSent();
}

bool SNestedLoop::Turn(int milliseconds)
{
    return RunMessageLoopFor(milliseconds) && !IsEnded();
}

bool SNestedLoop::Pause(int milliseconds)
{
    constexpr int kPauseTurnMillis = 10;
    const double end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    for (double now = juce::Time::getMillisecondCounterHiRes(); now < end; now = juce::Time::getMillisecondCounterHiRes())
        if (!Turn(std::min(kPauseTurnMillis, static_cast<int>(end - now) + 1)))
            return false;
    return true;
}

void SNestedLoop::EndAllThen(std::function<void()> action)
{
    SNestedLoopWaiting().push_back(std::move(action));
    if (IsAnyRunning())
        EndOrRunWaiting();
    else
        juce::MessageManager::callAsync(&SNestedLoop::EndOrRunWaiting);
}

bool SNestedLoop::IsActionWaiting()
{
    return !SNestedLoopWaiting().empty();
}

void SNestedLoop::EndOrRunWaiting()
{
    if (IsAnyRunning())
    {
        // Innermost first; ending a loop may end or start others, so each is looked up again.
        std::vector<SNestedLoop*> loops = SNestedLoopRunning();
        for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        {
            const auto& now = SNestedLoopRunning();
            if (std::find(now.begin(), now.end(), *it) != now.end())
                (*it)->End();
        }
        return;
    }
    std::vector<std::function<void()>> actions;
    actions.swap(SNestedLoopWaiting());
    for (const std::function<void()>& action : actions)
        action();
}
