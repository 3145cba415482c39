// The device manager's settings dialog.

#include "engine/device/CDeviceManager.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SWindowStacking.h"

namespace
{
std::function<void(juce::Component&)> s_answerer;

/** When the answerer stands in for the user, it acts once the dialog is open, then closes it. */
constexpr int kAnswerDelayMs = 150;
} // namespace

void CDeviceManager::SetConfigureAnswerer(std::function<void(juce::Component&)> answerer)
{
    s_answerer = std::move(answerer);
}

void CDeviceManager::ShowConfigureDialog()
{
    if (!hasAudioDeviceManager() || !SModalBox::CanShow())
        return;

    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(audioDeviceManager(), 0, 256, 0, 256,
                                                                         true, true, true, false);
    selector->setSize(500, 450);
    juce::Component& content = *selector;

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned(selector.release());
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = juce::Colours::black;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    // The transient of the window it belongs to.
    std::unique_ptr<juce::DialogWindow> window = SWindowStacking::Create(options);

    if (s_answerer)
    {
        juce::Component::SafePointer<juce::DialogWindow> safeWindow(window.get());
        juce::Timer::callAfterDelay(kAnswerDelayMs, [safeWindow, &content, answer = s_answerer] {
            if (safeWindow == nullptr || !safeWindow->isCurrentlyModal())
                return;
            answer(content);
            if (safeWindow != nullptr && safeWindow->isCurrentlyModal())
                safeWindow->exitModalState(0);
        });
    }
    // A quit ends the dialog as its close button does.
    SModalBox::RunModalLoop(*window);
    window.reset();
    saveDeviceState();
}
