#include "ui/dialogs/SDialogKeys.h"

namespace
{
bool SDialogKeysCanPress(const juce::Button* button)
{
    return button != nullptr && button->isShowing() && button->isEnabled();
}
} // namespace

SDialogKeys::SDialogKeys(juce::Component& content) : m_Content(content)
{
    m_Content.addComponentListener(this);
    Attach();
}

SDialogKeys::~SDialogKeys()
{
    m_Content.removeComponentListener(this);
    // The field may have gone before this (it is often a member of the content's subclass).
    if (m_bListensToFocus)
        juce::Desktop::getInstance().removeFocusChangeListener(this);
    if (m_pWindow != nullptr)
        m_pWindow->removeKeyListener(this);
    for (const auto& editor : m_Editors)
        if (editor != nullptr)
            editor->removeListener(this);
    for (const auto& control : m_Controls)
        if (control != nullptr)
            control->removeKeyListener(this);
}

void SDialogKeys::SetFocusField(juce::Component* field)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    desktop.removeFocusChangeListener(this);
    m_pFocusField = field;
    m_bListensToFocus = field != nullptr;
    if (m_bListensToFocus)
        desktop.addFocusChangeListener(this);
}

void SDialogKeys::SetButtons(juce::Button* defaultButton, juce::Button* cancelButton)
{
    m_pDefault = defaultButton;
    m_pCancel = cancelButton;
}

bool SDialogKeys::Press(const juce::KeyPress& key)
{
    if (m_Content.isCurrentlyBlockedByAnotherModalComponent() || key.getModifiers().isAnyModifierKeyDown())
        return false;
    juce::Button* button = nullptr;
    if (key.isKeyCode(juce::KeyPress::returnKey))
        button = m_pDefault;
    else if (key.isKeyCode(juce::KeyPress::escapeKey))
        button = m_pCancel;
    else if (key.isKeyCode(juce::KeyPress::spaceKey))
    {
        // The focused button of the box, as the desktop's boxes press it; else the default one.
        auto* focused = dynamic_cast<juce::Button*>(juce::Component::getCurrentlyFocusedComponent());
        button = focused != nullptr && m_Content.isParentOf(focused) ? focused : m_pDefault.getComponent();
    }
    if (!SDialogKeysCanPress(button))
        return false;
    button->triggerClick();
    return true;
}

bool SDialogKeys::ReturnOnControl(const juce::KeyPress& key)
{
    if (!key.isKeyCode(juce::KeyPress::returnKey) || key.getModifiers().isAnyModifierKeyDown() || m_pDefault == nullptr ||
        m_Content.isCurrentlyBlockedByAnotherModalComponent())
        return false;
    // The default button's key, also while it cannot be pressed: the focused control does not
    // take it instead.
    if (SDialogKeysCanPress(m_pDefault))
        m_pDefault->triggerClick();
    return true;
}

bool SDialogKeys::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    // A button or pop-up menu of the box hears its keys before the window does.
    if (origin != m_pWindow.getComponent())
        return ReturnOnControl(key);
    return Press(key);
}

void SDialogKeys::globalFocusChanged(juce::Component* focused)
{
    // The window took the focus for itself (it opened, or was activated again): it goes on to
    // the field the box is for.
    if (focused == nullptr || focused != m_pWindow.getComponent() || m_pFocusField == nullptr ||
        !m_pFocusField->isShowing() || !m_pFocusField->getWantsKeyboardFocus() ||
        m_Content.isCurrentlyBlockedByAnotherModalComponent())
        return;
    m_pFocusField->grabKeyboardFocus();
}

void SDialogKeys::componentParentHierarchyChanged(juce::Component&)
{
    Attach();
}

void SDialogKeys::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    Press(juce::KeyPress(juce::KeyPress::escapeKey));
}

void SDialogKeys::Attach()
{
    juce::Component* window = m_Content.getTopLevelComponent();
    // The box's text fields keep Escape to themselves: they tell it here. The content has its
    // fields by the time it goes into a window.
    for (const auto& editor : m_Editors)
        if (editor != nullptr)
            editor->removeListener(this);
    m_Editors.clear();
    for (const auto& control : m_Controls)
        if (control != nullptr)
            control->removeKeyListener(this);
    m_Controls.clear();
    std::vector<juce::Component*> pending{&m_Content};
    while (!pending.empty())
    {
        juce::Component* c = pending.back();
        pending.pop_back();
        if (auto* editor = dynamic_cast<juce::TextEditor*>(c); editor != nullptr && c != &m_Content)
        {
            editor->addListener(this);
            m_Editors.emplace_back(editor);
            continue;
        }
        if (c != &m_Content && (dynamic_cast<juce::Button*>(c) != nullptr || dynamic_cast<juce::ComboBox*>(c) != nullptr))
        {
            c->addKeyListener(this);
            m_Controls.emplace_back(c);
        }
        for (juce::Component* child : c->getChildren())
            pending.push_back(child);
    }
    if (window == m_pWindow.getComponent())
        return;
    if (m_pWindow != nullptr)
        m_pWindow->removeKeyListener(this);
    m_pWindow = window;
    if (m_pWindow != nullptr)
        m_pWindow->addKeyListener(this);
}
