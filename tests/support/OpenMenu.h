#pragma once
// The pop-up menu open on the desktop, read and chosen from as a screen reader does: through
// the accessibility of the menu's window and of its items.

#include <vector>

#include "JuceHeader.h"

/** One item of the open menu: its text and whether it can be chosen. */
struct OpenMenuItem
{
    juce::String text;
    bool enabled = false;
};

/** The front-most pop-up menu window on the desktop, or null when no menu is open. */
inline juce::Component* OpenMenuWindow()
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (juce::Component* window = desktop.getComponent(i))
            if (juce::AccessibilityHandler* handler = window->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::popupMenu)
                    return window;
    return nullptr;
}

/** The accessibility of the open menu's items, in the menu's order. */
inline std::vector<juce::AccessibilityHandler*> OpenMenuItemHandlers()
{
    std::vector<juce::AccessibilityHandler*> items;
    if (juce::Component* window = OpenMenuWindow())
        for (juce::Component* child : window->getChildren())
            if (juce::AccessibilityHandler* handler = child->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.push_back(handler);
    return items;
}

/** The open menu's items, in order; empty when no menu is open. */
inline std::vector<OpenMenuItem> OpenMenuItems()
{
    std::vector<OpenMenuItem> items;
    for (juce::AccessibilityHandler* handler : OpenMenuItemHandlers())
        items.push_back({handler->getTitle(),
                         handler->getActions().contains(juce::AccessibilityActionType::press)});
    return items;
}

/** Chooses the open menu's item with the text; false (and nothing chosen) when none can be chosen. */
inline bool ChooseOpenMenuItem(const juce::String& text)
{
    for (juce::AccessibilityHandler* handler : OpenMenuItemHandlers())
        if (handler->getTitle() == text && handler->getActions().contains(juce::AccessibilityActionType::press))
            return handler->getActions().invoke(juce::AccessibilityActionType::press);
    return false;
}
