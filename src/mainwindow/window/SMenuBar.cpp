#include "mainwindow/window/SMenuBar.h"

namespace
{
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
    m_DroppedPress.reset();
    juce::MenuBarComponent::mouseDown(e);
    if (idle && ShownModalWindows() == 0)
        m_DroppedPress = DroppedPress{e.source, e.position};
}

void SMenuBar::handleCommandMessage(int commandId)
{
    // The toolkit's bar ends a closed menu's clean-up here, and takes presses again from now on.
    juce::MenuBarComponent::handleCommandMessage(commandId);
    if (!m_DroppedPress.has_value() || ShownModalWindows() != 0)
        return;
    const DroppedPress press = *m_DroppedPress;
    m_DroppedPress.reset();
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent again(press.source, press.position, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, this, this, now,
                                 press.position, now, 1, false);
    juce::MenuBarComponent::mouseDown(again);
}
