/*
 * Two ways of editing an STime as time code, both reading typed text through STimeParser with the
 * held time as the base. STimeEdit checks the text at each change and commits on Return or loss of
 * focus, keeping the last acceptable text to fall back on. STimeLabel checks only when its edit
 * ends, and limits the result to its maximum. Both update their time and text before calling the
 * listener, so the listener can read the new state back.
 */
#include "ui/controls/text/STimeEdit.h"

#include "foundation/time/STimeParser.h"
#include "ui/look/SColorMgr.h"

namespace
{
juce::String TimeCode(const STime& time, bool withHours)
{
    return STimeParser::GetString(time, eTimeParserConvActualFrameRate, withHours, false).GetJuceString();
}
} // namespace

// ----- STimeEdit -----

STimeEdit::STimeEdit() : juce::TextEditor(juce::String(), 0)
{
    setMultiLine(false);
    setInputRestrictions(kMaxLength, "0123456789:+-.");
    addListener(this);
}

STimeEdit::~STimeEdit()
{
    removeListener(this);
}

void STimeEdit::SetTime(const STime& time, bool /*notify*/)
{
    m_Time = time;
    // The fallback text and the as-shown text start out equal. Typing moves only the first, which
    // is how CommitEdit can tell an untouched field from an edited one.
    m_LastAccepted = TimeCode(time, true);
    m_ShownForTime = m_LastAccepted;
    setText(m_LastAccepted, false);
}

bool STimeEdit::CommitEdit(bool returnPressed)
{
    // A text left as it was shown keeps the time it stands for exactly: time code counts whole
    // frames, and reading it back would move a time between two frames to the one before it.
    if (getText() == m_ShownForTime)
    {
        if (m_pListener != nullptr)
            m_pListener->TimeChanged(this, m_Time, returnPressed);
        return true;
    }
    SString proper;
    STime parsed = m_Time;
    // On failure the typed text, the held time and the listener are all left alone.
    if (!STimeParser::GetProperTimeString(SString(getText()), m_Time, &proper, &parsed, eFieldFormatWithHours))
        return false;
    m_LastAccepted = proper.GetJuceString();
    m_ShownForTime = m_LastAccepted;
    setText(m_LastAccepted, false);
    m_Time = parsed;
    if (m_pListener != nullptr)
        m_pListener->TimeChanged(this, m_Time, returnPressed);
    return true;
}

void STimeEdit::textEditorTextChanged(juce::TextEditor&)
{
    const juce::String text = getText();
    if (STimeParser::IsValidTimeString(SString(text)))
        m_LastAccepted = text;
    else
        setText(m_LastAccepted, false);
}

void STimeEdit::textEditorReturnKeyPressed(juce::TextEditor&)
{
    CommitEdit(true);
}

void STimeEdit::textEditorFocusLost(juce::TextEditor&)
{
    CommitEdit(false);
}

// ----- STimeLabel -----

STimeLabel::STimeLabel() : juce::Label(juce::String(), juce::String())
{
    SetTime(STime(0.0));
    SetEditable(kReadOnly);
}

juce::String STimeLabel::TextOf(const STime& time) const
{
    return TimeCode(time, m_bUseHours);
}

void STimeLabel::SetTime(const STime& time)
{
    m_Time = time;
    setText(TextOf(time), juce::dontSendNotification);
}

void STimeLabel::SetEditable(EEditableState state)
{
    setEditable(state == kEditOnSingleClick, state == kEditOnDoubleClick, false);
    setColour(juce::Label::textColourId, state == kReadOnly ? kTextColor : kHyperlinkColor);
    repaint();
}

void STimeLabel::SetUseHours(bool useHours)
{
    // An unchanged switch returns early, leaving the text alone; otherwise the held time is
    // written out again in the new form.
    if (useHours == m_bUseHours)
        return;
    m_bUseHours = useHours;
    SetTime(m_Time);
}

// Only reports the press. The base label starts its editor on the release or the double click, so
// editing does not depend on this handler.
void STimeLabel::mouseDown(const juce::MouseEvent& event)
{
    if (m_pListener != nullptr)
        m_pListener->MouseDown(event);
}

void STimeLabel::textWasEdited()
{
    SString proper;
    STime parsed = m_Time;
    // The format follows the use-hours switch, so an edited time looks like one given to SetTime.
    if (!STimeParser::GetProperTimeString(SString(getText()), m_Time, &proper, &parsed,
                                          m_bUseHours ? eFieldFormatWithHours : eFieldFormatAsNeeded))
    {
        setText(TextOf(m_Time), juce::dontSendNotification);
        return;
    }
    m_Time = parsed;
    // With a maximum of 10 seconds, a typed 12 seconds is held and shown as 10, and the listener
    // is told 10. A maximum of 0 skips the limit.
    if (m_Maximum > STime(0.0) && m_Time > m_Maximum)
        SetTime(m_Maximum);
    else
        setText(proper.GetJuceString(), juce::dontSendNotification);
    if (m_pListener != nullptr)
        m_pListener->TimeChanged(this, m_Time);
}
