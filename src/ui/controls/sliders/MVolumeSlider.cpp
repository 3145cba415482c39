/*
 * The note exists from startedDragging to stoppedDragging, and valueChanged takes its presence as
 * the sign of a drag. During one, a change is first snapped to unity, then passed to the note with
 * the knob's screen position; the note appears at the first change, not when the drag starts.
 */
#include "ui/controls/sliders/MVolumeSlider.h"

namespace
{
/** How far the note sits above the knob for the regular control size. */
constexpr int kNoteRaise = 7;
} // namespace

MVolumeSlider::MVolumeSlider(double maximum)
    : MMultiActionSlider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setRange(0.0, maximum);
    setValue(1.0, juce::dontSendNotification);
    textFromValueFunction = [](double value) { return MDecibelFormatter::DecibelText(value); };
}

MVolumeSlider::~MVolumeSlider() = default;

juce::Point<int> MVolumeSlider::KeyNotePoint() const
{
    const int x = juce::roundToInt(const_cast<MVolumeSlider*>(this)->getPositionOfValue(getValue()));
    // The position runs along the slider's axis, so it serves as x when horizontal and as y
    // otherwise.
    const juce::Point<int> local = isHorizontal() ? juce::Point<int>(x, 0) : juce::Point<int>(getWidth() / 2, x);
    return localPointToGlobal(local).translated(0, -kNoteRaise);
}

void MVolumeSlider::startedDragging()
{
    m_pKeyNote = std::make_unique<MKeyNoteWindow>();
    // The formatter is lent to the note; declared before m_pKeyNote, it is destroyed after it.
    m_pKeyNote->SetFormatter(&m_Formatter);
}

void MVolumeSlider::valueChanged()
{
    if (!m_pKeyNote)
        return;   // only a drag snaps and shows the note
    const double snapped = MDecibelFormatter::SnapToUnity(getValue());
    // Compares gains, the position squared. The second test lets the nested call, already at 1.0,
    // go on and update the note.
    if (snapped * snapped == 1.0 && getValue() != 1.0)
    {
        setValue(1.0, juce::sendNotificationSync);   // comes back here once, at unity
        return;
    }
    m_pKeyNote->SetKeyNote(getValue(), KeyNotePoint());
    // Without a display the note still gets its text but no window.
    if (!m_pKeyNote->isVisible() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        m_pKeyNote->OrderFront();
}

void MVolumeSlider::stoppedDragging()
{
    if (m_pKeyNote)
        m_pKeyNote->OrderOut();
    m_pKeyNote.reset();
}
