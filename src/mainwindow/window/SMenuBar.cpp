#include "mainwindow/window/SMenuBar.h"

namespace
{
/** The rounds of waiting messages a dropped click waits at most: the clean-up takes two. */
constexpr int kMenuBarClickRounds = 4;

int ShownModalWindows()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

SMenuBar::SMenuBar(juce::MenuBarModel* model) : juce::MenuBarComponent(model)
{
}

void SMenuBar::mouseDown(const juce::MouseEvent& e)
{
    // A click while a menu (or any modal window) is shown is the toolkit's alone: it closes or
    // switches menus. So is a click elsewhere that the bar hears while its menu is open.
    const bool idle = ShownModalWindows() == 0 && e.eventComponent == this && e.originalComponent == this;
    ++m_uPresses;
    juce::MenuBarComponent::mouseDown(e);
    if (idle && ShownModalWindows() == 0)
        TryAgainLater(e.source, e.position, kMenuBarClickRounds);
}

void SMenuBar::TryAgainLater(juce::MouseInputSource source, juce::Point<float> at, int rounds)
{
    juce::MessageManager::callAsync([bar = juce::Component::SafePointer<SMenuBar>(this), press = m_uPresses, source, at,
                                     rounds] {
        // Gone, pressed again since, or something opened meanwhile: nothing to try.
        if (bar == nullptr || bar->m_uPresses != press || ShownModalWindows() != 0)
            return;
        const juce::Time now = juce::Time::getCurrentTime();
        const juce::MouseEvent again(source, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, bar.getComponent(),
                                     bar.getComponent(), now, at, now, 1, false);
        bar->juce::MenuBarComponent::mouseDown(again);
        if (ShownModalWindows() == 0 && rounds > 1)
            bar->TryAgainLater(source, at, rounds - 1);
    });
}
