#include "ui/dialogs/SModalAnswer.h"

SModalAnswer::Answer SModalAnswer::Later(Answer answer)
{
    return [answer = std::move(answer)](int result) {
        if (answer)
            AfterRound([answer, result] { answer(result); });
    };
}

void SModalAnswer::AfterRound(std::function<void()> work)
{
    // A posted message runs from the loop itself, never from inside a pass of the modal manager.
    juce::MessageManager::callAsync(std::move(work));
}

void SModalAnswer::ShowMenu(juce::PopupMenu menu, const juce::PopupMenu::Options& options, Answer answer)
{
    menu.showMenuAsync(options, Later(std::move(answer)));
}
