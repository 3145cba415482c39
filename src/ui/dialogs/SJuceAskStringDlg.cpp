/*
 * Runs a modal prompt for one line of text and keeps the answer within a maximum length. Show sets
 * the limit, clears the old refusal and runs the box; while the user types, the editor passes each
 * insertion through AnswerFormatter, which cuts it and explains why. Done and Return end the run
 * with 1 and Cancel with 0, and the text stays in the editor for the caller to read.
 */
#include "ui/dialogs/SJuceAskStringDlg.h"

#include "foundation/log/SLog.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
// One answerer serves all prompts; while it is empty, the user answers.
SJuceAskStringDlg::Answerer s_JuceAskStringDlgAnswerer;
} // namespace

/**
    The answer's width formatter. An insertion that would make the answer too long is refused
    with the formatter's text, shown under the answer; what still fits of it is kept, so a
    pasted text is cut to the maximum. An accepted insertion clears the refusal.
*/
class SJuceAskStringDlg::AnswerFormatter final : public MWidthFormatter
{
public:
    AnswerFormatter(juce::Label& refusal, unsigned maximum) : MWidthFormatter(maximum), m_Refusal(refusal) {}

    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override
    {
        // The base filter runs first because it sets the error text that the next lines show and
        // test.
        const juce::String accepted = MWidthFormatter::filterNewText(editor, newInput);
        m_Refusal.setText(GetLastError(), juce::dontSendNotification);
        if (GetLastError().isEmpty())
            return accepted;
        // The insertion replaces the selection, so selected characters do not count as kept. With
        // a maximum of 10, 8 characters in the field and 3 of them selected, 5 are kept and a
        // pasted text of 7 is cut to its first 5. A full field takes nothing.
        const int kept = editor.getTotalNumChars() - editor.getHighlightedRegion().getLength();
        const int room = static_cast<int>(GetMaxFieldWidth()) - kept;
        return room > 0 ? newInput.substring(0, room) : juce::String();
    }

private:
    juce::Label& m_Refusal;
};

void SJuceAskStringDlg::SetAnswerer(Answerer answerer)
{
    s_JuceAskStringDlgAnswerer = std::move(answerer);
}

SJuceAskStringDlg::SJuceAskStringDlg() : m_StringPak(SText::Get()->GetStringPak("Common Strings"))
{
    m_Message.setText("message", juce::dontSendNotification);
    m_Message.setJustificationType(juce::Justification::topLeft);
    m_Message.setBounds(20, 15, 460, 50);
    addAndMakeVisible(m_Message);

    m_Formatter = std::make_unique<AnswerFormatter>(m_Refusal, static_cast<unsigned>(kEditorLimit));
    // False leaves the formatter with m_Formatter; the editor only points to it.
    m_Answer.setInputFilter(m_Formatter.get(), false);
    m_Answer.setBounds(20, 80, 460, 20);
    m_Answer.addListener(this);
    addAndMakeVisible(m_Answer);

    m_Refusal.setJustificationType(juce::Justification::centredLeft);
    m_Refusal.setBounds(20, 120, 235, 25);
    addAndMakeVisible(m_Refusal);

    m_Cancel.setButtonText(m_StringPak->GetJuceString("BUTTON_CANCEL"));
    m_Cancel.setBounds(265, 120, 100, 25);
    m_Cancel.addListener(this);
    addAndMakeVisible(m_Cancel);

    m_Done.setButtonText(m_StringPak->GetJuceString("BUTTON_DONE"));
    m_Done.setBounds(380, 120, 100, 25);
    m_Done.addListener(this);
    addAndMakeVisible(m_Done);
    m_Keys.SetButtons(&m_Done, nullptr);

    setSize(500, 160);
}

SJuceAskStringDlg::~SJuceAskStringDlg()
{
    // m_Formatter is declared after m_Answer and so is destroyed before it; the editor must not
    // keep the pointer.
    m_Answer.setInputFilter(nullptr, false);
}

void SJuceAskStringDlg::SetMessage(const juce::String& message)
{
    m_Message.setText(message, juce::dontSendNotification);
}

void SJuceAskStringDlg::SetAskValue(const juce::String& value)
{
    m_Answer.setText(value, false);
}

bool SJuceAskStringDlg::Show(juce::Component* parent)
{
    if (!SModalBox::CanShow())
    {
        SLog::Get()->Log(SString(u"Prompt not shown: ") + SString(m_Message.getText()), eLogInformation);
        return false;
    }
    // A maximum of 32 is used as it is; 0 or a negative number gives 100, which also keeps a
    // negative value from turning into a huge unsigned one.
    m_Formatter->SetMaxFieldWidth(static_cast<unsigned>(m_nMaxAnswerLength > 0 ? m_nMaxAnswerLength : kEditorLimit));
    m_Refusal.setText({}, juce::dontSendNotification);
    std::function<int()> answer;
    if (s_JuceAskStringDlgAnswerer)
    {
        juce::Component::SafePointer<SJuceAskStringDlg> self(this);
        // The answerer is tested again at the call, as it may have been taken away since; -1
        // leaves the prompt open.
        answer = [self] { return self != nullptr && s_JuceAskStringDlgAnswerer ? s_JuceAskStringDlgAnswerer(*self) : -1; };
    }
    juce::Component::SafePointer<juce::TextEditor> editor(&m_Answer);
    // The editor cannot take the focus before its window is up, so the request is posted and runs
    // once the modal loop handles messages. The safe pointer covers a prompt that is gone by then.
    juce::MessageManager::callAsync([editor] {
        if (editor != nullptr && editor->isShowing())
            editor->grabKeyboardFocus();
    });
    return SModalBox::Run(*this, m_Title, parent, std::move(answer)) > 0;
}

void SJuceAskStringDlg::EndWith(int result)
{
    // Outside a window there is no run to end, and the call does nothing.
    if (juce::DialogWindow* window = SModalBox::WindowOf(*this))
        window->exitModalState(result);
}

void SJuceAskStringDlg::buttonClicked(juce::Button* button)
{
    if (button == &m_Done)
        EndWith(1);
    else if (button == &m_Cancel)
        EndWith(0);
}

void SJuceAskStringDlg::textEditorReturnKeyPressed(juce::TextEditor&)
{
    EndWith(1);
}
