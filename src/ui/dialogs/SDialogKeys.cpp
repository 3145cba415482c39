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
    if (m_pWindow != nullptr)
        m_pWindow->removeKeyListener(this);
    for (const auto& editor : m_Editors)
        if (editor != nullptr)
            editor->removeListener(this);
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

bool SDialogKeys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    return Press(key);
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
