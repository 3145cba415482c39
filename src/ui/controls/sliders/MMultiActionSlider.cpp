/*
 * Runs the stored action after the slider's own release handling, so the action finds the drag
 * already ended.
 */
#include "ui/controls/sliders/MMultiActionSlider.h"

void MMultiActionSlider::mouseUp(const juce::MouseEvent& e)
{
    juce::Slider::mouseUp(e);
    if (isEnabled() && m_MouseUpAction)
        m_MouseUpAction(*this);
}
