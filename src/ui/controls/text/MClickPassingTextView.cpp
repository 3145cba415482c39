/*
 * Forwards presses to the parent in place of the editor's own handling; with no parent the press
 * is dropped.
 */
#include "ui/controls/text/MClickPassingTextView.h"

MClickPassingTextView::MClickPassingTextView(const juce::String& componentName) : juce::TextEditor(componentName)
{
    setMouseClickGrabsKeyboardFocus(false);
}

void MClickPassingTextView::mouseDown(const juce::MouseEvent& e)
{
    if (juce::Component* parent = getParentComponent())
        parent->mouseDown(e.getEventRelativeTo(parent));
}
