#pragma once

#include "JuceHeader.h"

/** A text field that tells its delegate of every change while the user types. */
class MTextFieldKeyUp : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    /** Receives the field after each change of its text. */
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void ValueInEdit(MTextFieldKeyUp& field) = 0;
    };

    explicit MTextFieldKeyUp(const juce::String& name = {});
    ~MTextFieldKeyUp() override;

    /** The delegate, not owned; null for none. */
    void SetDelegate(Delegate* delegate) { m_Delegate = delegate; }

private:
    void textEditorTextChanged(juce::TextEditor&) override;

    Delegate* m_Delegate = nullptr;
};
