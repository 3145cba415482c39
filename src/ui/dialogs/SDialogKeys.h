#pragma once
// The keys every box and dialog answers as the desktop's own boxes do.

#include <vector>

#include "JuceHeader.h"

/**
    Return presses a box's default button, Escape its cancel button, and Space the button that
    has the keyboard focus (the default one while no button of the box has it). The keys come
    from wherever the focus is in the box's window, once the focused component has let them
    pass (a text field keeps its own Return, a list its Space); Escape in a text field of the
    box cancels too. Return on a focused button or pop-up menu of the box presses the default
    button all the same, as the desktop's boxes do; only fields that take Return themselves
    (text fields, lists) keep it.

    A box that opens for a field (Go To for its time) names it: the field has the keyboard
    focus whenever the box's window takes it, so typing goes there at once.

    It listens to the window that holds the content while the content is in one, so it follows
    the content into each new dialog window; a button only answers while it shows and is
    enabled, and nothing answers while another modal box is in front of this one.
*/
class SDialogKeys final : private juce::KeyListener,
                          private juce::ComponentListener,
                          private juce::TextEditor::Listener,
                          private juce::FocusChangeListener
{
public:
    /** The keys of the content's box; no buttons yet. */
    explicit SDialogKeys(juce::Component& content);
    ~SDialogKeys() override;
    SDialogKeys(const SDialogKeys&) = delete;
    SDialogKeys& operator=(const SDialogKeys&) = delete;

    /**
        The buttons Return and Escape press (null: the key does nothing, as where a box must
        not end by Escape); both may be the same button (a box with one button).
    */
    void SetButtons(juce::Button* defaultButton, juce::Button* cancelButton);

    /** The field that takes the keyboard focus whenever the box's window does; null: none. */
    void SetFocusField(juce::Component* field);

    /** What a key does in the box: true when it pressed a button. For the listener and tests. */
    bool Press(const juce::KeyPress& key);

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void componentParentHierarchyChanged(juce::Component& component) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void globalFocusChanged(juce::Component* focused) override;
    /** Listens to the content's window now, and to no other. */
    void Attach();
    /** Return on one of the box's buttons or pop-up menus: the default button's, when the box has one. */
    bool ReturnOnControl(const juce::KeyPress& key);

    juce::Component& m_Content;
    juce::Component::SafePointer<juce::Component> m_pWindow;
    std::vector<juce::Component::SafePointer<juce::TextEditor>> m_Editors;
    /** The buttons and pop-up menus of the box, whose own Return this takes first. */
    std::vector<juce::Component::SafePointer<juce::Component>> m_Controls;
    juce::Component::SafePointer<juce::Component> m_pFocusField;
    bool m_bListensToFocus = false;
    juce::Component::SafePointer<juce::Button> m_pDefault;
    juce::Component::SafePointer<juce::Button> m_pCancel;
};
