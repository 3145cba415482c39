#include "ui/dialogs/SModalBox.h"

#include <atomic>

#include "foundation/system/SAppInfo.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
std::atomic<bool> s_bSilent{false};
} // namespace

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

int SModalBox::Run(juce::Component& content, const juce::String& title, juce::Component* centreAround,
                   std::function<int()> answer)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = kBackgroundColor;
    options.content.setNonOwned(&content);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = false;
    options.useNativeTitleBar = true;
    options.resizable = false;
    std::unique_ptr<juce::DialogWindow> window(options.create());
    juce::Component::SafePointer<juce::DialogWindow> safeWindow(window.get());
    juce::Timer::callAfterDelay(100, [safeWindow] {
        if (safeWindow != nullptr)
            safeWindow->setIcon(ProgramIcon());
    });
    if (answer)
    {
        // The answer may outlive this run (a run the user ended early): it holds its own copy.
        juce::Timer::callAfterDelay(150, [safeWindow, answer = std::move(answer)] {
            if (safeWindow == nullptr || !safeWindow->isCurrentlyModal())
                return;
            const int result = answer();
            if (result >= 0 && safeWindow != nullptr && safeWindow->isCurrentlyModal())
                safeWindow->exitModalState(result);
        });
    }
    const int result = window->runModalLoop();
    // The window must not take the content, which its owner keeps, with it.
    window->setContentNonOwned(nullptr, false);
    return result;
}
