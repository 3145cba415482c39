#pragma once
// The Go To dialog: asks for a time, up to a permitted maximum.

#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "ui/controls/text/STimeEdit.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/** The question's inputs and output: the texts, whether Cancel shows, the time and its maximum. */
class SGoToDlgBase : public SCrossPlatformDlg
{
public:
    explicit SGoToDlgBase(juce::Component* owner) : SCrossPlatformDlg(owner) {}

    /** Asks the user; true when the dialog was closed with OK. */
    virtual bool Show(juce::Component* parent, juce::Component** sheet) = 0;

    void SetTitle(const SString& title) { m_Title = title; }
    const SString& GetTitle() const { return m_Title; }
    /** The text above the field. */
    void SetMessage(const SString& message) { m_Message = message; }
    const SString& GetMessage() const { return m_Message; }
    /** The label in front of the field. */
    void SetPrefix(const SString& prefix) { m_Prefix = prefix; }
    const SString& GetPrefix() const { return m_Prefix; }
    void SetShowCancel(bool show) { m_bShowCancel = show; }
    /** The time shown when the dialog opens, and the time entered afterwards. */
    void SetTime(const STime& time) { m_Time = time; }
    const STime& GetTime() const { return m_Time; }
    /** The latest time accepted; 0 or less means no limit. */
    void SetMaxTime(const STime& maximum) { m_MaxTime = maximum; }
    const STime& GetMaxTime() const { return m_MaxTime; }

protected:
    SString m_Title;
    SString m_Message;
    SString m_Prefix;
    bool m_bShowCancel = true;
    STime m_Time{0.0};
    STime m_MaxTime{0.0};
};

/**
    The dialog and its content: the message, the prefix and the time field, Cancel and OK.
    Return in the field confirms as OK does; a time beyond the maximum is refused with a
    message and the dialog stays open. Every finished edit of the field stores its time.
*/
class SGoToDlg : public SGoToDlgBase, public SQueryDlgBase, private STimeEdit::Listener
{
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 130;

    explicit SGoToDlg(juce::Component* owner);
    ~SGoToDlg() override;

    /** Configures the children, runs the dialog modally; true for OK. Both arguments are ignored. */
    bool Show(juce::Component* parent, juce::Component** sheet) override;
    /** The children from the fields: the two texts, the time (with hours), Cancel's visibility. */
    void ConfigureDialog();

    STimeEdit& GetTimeEdit() { return m_TimeEdit; }
    juce::Label& GetMessageLabel() { return m_MessageLabel; }
    juce::Label& GetPrefixLabel() { return m_PrefixLabel; }
    juce::TextButton& GetOkButton() { return m_Ok; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    /** OK takes the field's text first, then confirms; Cancel ends with 0. */
    void buttonClicked(juce::Button* button) override;

private:
    void TimeChanged(STimeEdit* field, const STime& time, bool returnPressed) override;
    /** Ends the run with 1 unless the time is beyond the maximum, which is refused with a message. */
    void OnOkay();

    juce::Label m_MessageLabel;
    juce::Label m_PrefixLabel;
    STimeEdit m_TimeEdit;
    juce::TextButton m_Cancel;
    juce::TextButton m_Ok;
};
