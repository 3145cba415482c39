#pragma once
// A table whose Space key is an action of its own (play or stop what the selected row names):
// the Space bar, with or without modifiers, runs the action and never reaches the table or its
// parents; every other key is the table's as usual. Key listeners of the table still hear every
// key first.

#include <functional>

#include "JuceHeader.h"

class MTableViewSpaceKey : public juce::TableListBox
{
public:
    /** The Space key's action: it gets the table and the modifiers held. */
    using SpaceKeyAction = std::function<void(MTableViewSpaceKey&, juce::ModifierKeys)>;

    using juce::TableListBox::TableListBox;

    /** The action; an empty one leaves Space swallowed without any. */
    void SetSpaceKeyAction(SpaceKeyAction action) { m_SpaceKeyAction = std::move(action); }
    bool HasSpaceKeyAction() const noexcept { return static_cast<bool>(m_SpaceKeyAction); }

    /** True when the key is the Space bar, whatever modifiers are held. */
    static bool IsSpaceKey(const juce::KeyPress& key);

    bool keyPressed(const juce::KeyPress& key) override;

private:
    SpaceKeyAction m_SpaceKeyAction;
};
