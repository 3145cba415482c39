#pragma once
// A volume slider that, while it is dragged, shows its level in decibels in a key-note window
// above the knob and snaps to unity gain near it. Its values are positions whose square is the
// gain; its mouse-up action is the one of every multi-action slider.

#include <memory>

#include "JuceHeader.h"
#include "ui/controls/formatters/MDecibelFormatter.h"
#include "ui/controls/sliders/MKeyNoteWindow.h"
#include "ui/controls/sliders/MMultiActionSlider.h"

class MVolumeSlider : public MMultiActionSlider
{
public:
    /** A horizontal bar from 0 to the maximum position (1.2 is about +1.6 dB), text in decibels. */
    explicit MVolumeSlider(double maximum = 1.2);
    ~MVolumeSlider() override;

    /** The note shown while dragging; null otherwise. */
    const MKeyNoteWindow* GetKeyNoteWindow() const noexcept { return m_pKeyNote.get(); }
    /** Where the note's bottom centre goes: above the knob, in screen coordinates. */
    juce::Point<int> KeyNotePoint() const;

    void startedDragging() override;
    void valueChanged() override;
    void stoppedDragging() override;

private:
    MDecibelFormatter m_Formatter;
    std::unique_ptr<MKeyNoteWindow> m_pKeyNote;
};
