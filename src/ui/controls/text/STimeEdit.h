#pragma once
// The one-line time entry field and the time label: both show a time as time code at the
// process-wide frame rate and take typed time code, absolute or relative to the time shown.

#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

/**
    A time entry field. It takes at most 11 characters of "0123456789:+-." and refuses a change
    that makes the text no possible time (the text falls back to the last acceptable one). On
    Return or when it loses the focus the text is read as a time, absolute or, after a leading
    "+" or "-", relative to the time held; the field then shows it normalised (hours always
    shown) and reports it to its listener, also when the time did not change.

    The program's own dialogs (Go To, Project Settings) take times in this field; it plays there
    the part of the time-code field MTimeCodeTextField, whose double-valued form with its
    formatter stays for fields that keep seconds rather than an STime.
*/
class STimeEdit : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    /** The longest text: a full time code with hours. */
    static constexpr int kMaxLength = 11;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A finished edit: the field, its time and whether Return ended it (not the focus loss). */
        virtual void TimeChanged(STimeEdit* field, const STime& time, bool returnPressed) = 0;
    };

    STimeEdit();
    ~STimeEdit() override;

    /** Shows the time with hours and holds it; no listener call. The flag has no effect. */
    void SetTime(const STime& time, bool notify = false);
    STime GetTime() const { return m_Time; }

    /** The listener that receives parsed times; not owned. */
    void SetListener(Listener* listener) { m_pListener = listener; }

    /**
        Ends an edit as Return (returnPressed) or a focus loss would: reads the text and, when it
        is a time, shows it normalised and reports it. False when the text is no time.
    */
    bool CommitEdit(bool returnPressed);

    /** The text the field falls back to when a change makes it no time. */
    const juce::String& GetLastAcceptedText() const { return m_LastAccepted; }

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    STime m_Time{0.0};
    juce::String m_LastAccepted;
    /** The text the time was last shown as (set or committed), not what was typed since. */
    juce::String m_ShownForTime;
    Listener* m_pListener = nullptr;
};

/**
    A label that shows a time and, when editable, takes a typed one on a single or a double
    click, up to an optional maximum. With use hours off the hours show only for an hour or more.
*/
class STimeLabel : public juce::Label
{
public:
    enum EEditableState
    {
        kReadOnly = 0,
        kEditOnSingleClick = 1,
        kEditOnDoubleClick = 2
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void MouseDown(const juce::MouseEvent&) {}
        virtual void TimeChanged(STimeLabel* label, const STime& time) = 0;
    };

    STimeLabel();

    /** Shows the time (hours per the use-hours switch) without a change message, and holds it. */
    void SetTime(const STime& time);
    STime GetTime() const { return m_Time; }
    /** Read-only in the text colour; editable in the link colour. Losing the focus keeps the text. */
    void SetEditable(EEditableState state);
    void SetUseHours(bool useHours);
    bool GetUseHours() const { return m_bUseHours; }
    /** The latest time an edit may enter; 0 or less means none. The time shown is not checked. */
    void SetMaximum(const STime& maximum) { m_Maximum = maximum; }
    void SetListener(Listener* listener) { m_pListener = listener; }

    void mouseDown(const juce::MouseEvent& event) override;

protected:
    void textWasEdited() override;

private:
    juce::String TextOf(const STime& time) const;

    Listener* m_pListener = nullptr;
    STime m_Time{0.0};
    STime m_Maximum{0.0};
    bool m_bUseHours = true;
};
