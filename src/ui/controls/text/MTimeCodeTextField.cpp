/*
 * Holds a time in seconds and lets the formatter translate both ways: Show turns m_Value into
 * styled text, and CommitEdit turns typed text back into m_Value. Return, loss of focus and
 * EndEditingAndPassKey all end in CommitEdit. The formatter also serves as the editor's input
 * filter, so it must be in place before the first Show and be detached before it is destroyed.
 */
#include "ui/controls/text/MTimeCodeTextField.h"

MTimeCodeTextField::MTimeCodeTextField(const juce::String& name)
    : MTimeCodeTextField(name, std::make_unique<MTimeCodeFormatter>())
{
}

MTimeCodeTextField::MTimeCodeTextField(const juce::String& name, std::unique_ptr<MTimeCodeFormatter> formatter)
    : juce::TextEditor(name), m_Formatter(std::move(formatter))
{
    m_Formatter->SetParentControl(this);
    setInputFilter(m_Formatter.get(), false);
    setMultiLine(false);
    addListener(this);
    Show();
}

MTimeCodeTextField::~MTimeCodeTextField()
{
    removeListener(this);
    // The formatter is a member and goes before the TextEditor base does, so the base must let go
    // of its pointer here.
    setInputFilter(nullptr, false);
}

void MTimeCodeTextField::SetTime(const STime& time)
{
    SetDoubleValue(time.GetSeconds());
}

void MTimeCodeTextField::SetDoubleValue(double seconds)
{
    m_Value = seconds;
    Show();
}

void MTimeCodeTextField::Show()
{
    const juce::AttributedString text =
        m_Formatter->AttributedStringForObjectValue(m_Value, getFont(), findColour(juce::TextEditor::textColourId));
    // Set without a change message, since this is the held value being shown and not an edit.
    setText(text.getText(), false);
    if (text.getNumAttributes() > 0)
    {
        const auto& attribute = text.getAttribute(0);
        applyFontToAllText(attribute.font, false);
        applyColourToAllText(attribute.colour, false);
    }
}

bool MTimeCodeTextField::CommitEdit()
{
    juce::var value;
    const bool taken = m_Formatter->GetObjectValue(value, getText(), nullptr);
    // Both outcomes rewrite the text: a value that was taken appears in the formatter's own form,
    // and a refused one gives way to m_Value.
    SetDoubleValue(taken ? static_cast<double>(value) : m_Value);
    return taken;
}

void MTimeCodeTextField::EndEditingAndPassKey(const juce::KeyPress& key)
{
    // The field may be deleted before the queued call runs; the safe pointer then reads as null.
    juce::Component::SafePointer<MTimeCodeTextField> field(this);
    juce::MessageManager::callAsync([field, key] {
        if (field == nullptr)
            return;
        field->CommitEdit();
        field->giveAwayKeyboardFocus();
        // With the focus gone the key starts at the window, as a key nobody handled would.
        if (auto* peer = field->getPeer())
            peer->handleKeyPress(key);
        else if (auto* window = field->getTopLevelComponent(); window != nullptr && window != field.getComponent())
            window->keyPressed(key);
    });
}

void MTimeCodeTextField::mouseDown(const juce::MouseEvent& event)
{
    juce::TextEditor::mouseDown(event);
    // The base handler places the caret, which would undo a selection made before it.
    selectAll();
}

void MTimeCodeTextField::enablementChanged()
{
    juce::TextEditor::enablementChanged();
    Show();
}

void MTimeCodeTextField::textEditorReturnKeyPressed(juce::TextEditor&)
{
    CommitEdit();
}

void MTimeCodeTextField::textEditorFocusLost(juce::TextEditor&)
{
    CommitEdit();
}

MTimeCodeWithLinkTextField::MTimeCodeWithLinkTextField(const juce::String& name)
    : MTimeCodeTextField(name, std::make_unique<MTimeCodeWithLinkFormatter>())
{
}
