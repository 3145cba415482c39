#pragma once
// The modal prompt for one line of text: a title, a message, the answer and Cancel and Done.

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "ui/dialogs/SDialogKeys.h"
#include "foundation/text/SText.h"
#include "ui/controls/formatters/MWidthFormatter.h"

/**
    Asks the user for one line of text. The caller owns the dialog for one question: construct,
    set the title, message and answer, Show, read the answer when Show returned true.
    When boxes may not be shown (silent run mode, no display) Show answers false at once.
*/
class SJuceAskStringDlg : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    /** Answers an open prompt instead of the user: the result to end it with, or -1 to leave it
        to what the function did itself (typing, pressing keys); for tests. */
    using Answerer = std::function<int(SJuceAskStringDlg&)>;
    static void SetAnswerer(Answerer answerer);

    /** The longest answer the prompt takes when no maximum is set. */
    static constexpr int kEditorLimit = 100;

    SJuceAskStringDlg();
    ~SJuceAskStringDlg() override;

    /** The window title. */
    void SetTitle(const juce::String& title) { m_Title = title; }
    const juce::String& GetTitle() const { return m_Title; }
    void SetMessage(const juce::String& message);
    juce::String GetMessage() const { return m_Message.getText(); }
    void SetAskValue(const juce::String& value);
    /** The editor's text, also after the dialog closed. */
    juce::String GetAskValue() const { return m_Answer.getText(); }
    /** The most characters the answer may have; 0 leaves the prompt's own limit. Typing past it
        is refused with the width formatter's text, shown under the answer. */
    void SetMaxAnswerLength(int length) { m_nMaxAnswerLength = length; }

    /** Runs the prompt modally, centred around parent; true when the user accepted. */
    bool Show(juce::Component* parent);

    juce::TextEditor& GetEditor() { return m_Answer; }
    juce::TextButton& GetDoneButton() { return m_Done; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }
    /** The line under the answer that shows why typed text was refused; empty otherwise. */
    juce::Label& GetRefusal() { return m_Refusal; }

    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

private:
    class AnswerFormatter;

    void EndWith(int result);

    std::unique_ptr<SStringPak> m_StringPak;
    juce::String m_Title;
    int m_nMaxAnswerLength = 0;
    juce::Label m_Message;
    juce::TextEditor m_Answer;
    std::unique_ptr<AnswerFormatter> m_Formatter;
    juce::Label m_Refusal;
    juce::TextButton m_Done;
    juce::TextButton m_Cancel;
    /** Return is Done; Escape does nothing. */
    SDialogKeys m_Keys{*this};
};
