#include "ui/dialogs/SModalBox.h"

#include <atomic>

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

} // namespace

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

int SModalBox::RunModalLoop(juce::Component& window)
{
    juce::Component::SafePointer<juce::Component> safeWindow(&window);
    const Running running([safeWindow] {
        if (safeWindow != nullptr && safeWindow->isCurrentlyModal(false))
            safeWindow->exitModalState(0);
    });
    return window.runModalLoop();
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
    // A quit ends the run as the window's close button does. The window gives the content back
    // when it goes: its owner keeps it.
    return RunModalLoop(*window);
}
