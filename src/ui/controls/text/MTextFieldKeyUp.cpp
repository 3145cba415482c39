/*
 * Makes the editor its own listener, so that a reported text change is passed on to the delegate,
 * if set.
 */
#include "ui/controls/text/MTextFieldKeyUp.h"

MTextFieldKeyUp::MTextFieldKeyUp(const juce::String& name)
    : juce::TextEditor(name)
{
    addListener(this);
}

MTextFieldKeyUp::~MTextFieldKeyUp()
{
    removeListener(this);
}

void MTextFieldKeyUp::textEditorTextChanged(juce::TextEditor&)
{
    if (m_Delegate != nullptr)
        m_Delegate->ValueInEdit(*this);
}
