#include "ui/dialogs/SModalBox.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "foundation/system/SAppInfo.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SDialogWindow.h"

namespace
{
std::atomic<bool> s_bSilent{false};
} // namespace

namespace
{
std::function<void()>& BeforeShowHook()
{
    static std::function<void()> hook;
    return hook;
}

/** The boxes that run, innermost last. */
std::vector<SModalBox::Running*>& RunningBoxes()
{
    static std::vector<SModalBox::Running*> boxes;
    return boxes;
}

/** What waits for every box to have returned. */
std::vector<std::function<void()>>& WaitingActions()
{
    static std::vector<std::function<void()>> actions;
    return actions;
}
} // namespace

SModalBox::Running::Running(std::function<void()> end) : m_End(std::move(end))
{
    RunningBoxes().push_back(this);
}

SModalBox::Running::~Running()
{
    auto& boxes = RunningBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
    // Once the code that opened the last box has gone on from it: posted.
    if (boxes.empty() && !WaitingActions().empty())
        juce::MessageManager::callAsync(&SModalBox::EndOrRunWaiting);
}

bool SModalBox::IsAnyRunning()
{
    return !RunningBoxes().empty();
}

void SModalBox::EndAllThen(std::function<void()> action)
{
    WaitingActions().push_back(std::move(action));
    if (IsAnyRunning())
        EndOrRunWaiting();
    else
        juce::MessageManager::callAsync(&SModalBox::EndOrRunWaiting);
}

void SModalBox::EndOrRunWaiting()
{
    if (IsAnyRunning())
    {
        // Copies: ending a box may end or open others.
        std::vector<std::function<void()>> ends;
        for (const Running* box : RunningBoxes())
            ends.push_back(box->m_End);
        for (auto it = ends.rbegin(); it != ends.rend(); ++it)
            if (*it)
                (*it)();
        return;
    }
    std::vector<std::function<void()>> actions;
    actions.swap(WaitingActions());
    for (const std::function<void()>& action : actions)
        action();
}

void SModalBox::SetBeforeShow(std::function<void()> hook)
{
    BeforeShowHook() = std::move(hook);
}

void SModalBox::SetSilent(bool silent)
{
    s_bSilent = silent;
}

bool SModalBox::IsSilenced()
{
    return s_bSilent || SAppInfo::Get()->GetRunModeInfo().m_bSilent;
}

bool SModalBox::CanShow()
{
    if (IsSilenced())
        return false;
    if (!juce::MessageManager::existsAndIsCurrentThread())
        return false;
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::Component* SModalBox::FrontWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    const int count = desktop.getNumComponents();
    return count > 0 ? desktop.getComponent(count - 1) : nullptr;
}

juce::Image SModalBox::ProgramIcon()
{
    const juce::File file = SImage::GetImageFile(kImageIcon64, false);
    return file.existsAsFile() ? juce::ImageCache::getFromFile(file) : juce::Image();
}

juce::DialogWindow* SModalBox::WindowOf(juce::Component& content)
{
    return content.findParentComponentOfClass<juce::DialogWindow>();
}

void SModalBox::AnswerWhenInFront(juce::Component::SafePointer<juce::DialogWindow> window,
                                  std::shared_ptr<std::function<int()>> answer)
{
    // The answer may outlive this run (a run the user ended early): it holds its own copy. A
    // box opened over this one (a tick may open one) is answered first; this one waits its turn.
    juce::Timer::callAfterDelay(150, [window, answer] {
        if (window == nullptr || !window->isCurrentlyModal(false))
            return;
        if (!window->isCurrentlyModal())
        {
            AnswerWhenInFront(window, answer);
            return;
        }
        const int result = (*answer)();
        if (result >= 0 && window != nullptr && window->isCurrentlyModal())
            window->exitModalState(result);
    });
}

int SModalBox::Run(juce::Component& content, const juce::String& title, juce::Component* centreAround,
                   std::function<int()> answer)
{
    // A copy: the hook may replace itself while it runs.
    if (const std::function<void()> before = BeforeShowHook())
        before();
    // Exactly the content's size, with the desktop's own title bar.
    auto window = std::make_unique<SDialogWindow>(title, content, centreAround);
    juce::Component::SafePointer<juce::DialogWindow> safeWindow(window.get());
    juce::Timer::callAfterDelay(100, [safeWindow] {
        if (safeWindow != nullptr)
            safeWindow->setIcon(ProgramIcon());
    });
    if (answer)
        AnswerWhenInFront(safeWindow, std::make_shared<std::function<int()>>(std::move(answer)));
    // A quit ends the run as the window's close button does.
    const Running running([safeWindow] {
        if (safeWindow != nullptr && safeWindow->isCurrentlyModal(false))
            safeWindow->exitModalState(0);
    });
    // The window gives the content back when it goes: its owner keeps it.
    return window->runModalLoop();
}
