/*
 * Judges an insertion by the whole text it would produce, not by the typed characters alone.
 */
#include "ui/controls/formatters/MFormatter.h"

juce::String MFormatter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    const juce::String text = editor.getText();
    const juce::Range<int> selection = editor.getHighlightedRegion();
    // With "abcd", "bc" selected and "X" typed, this gives "aXd"; without a selection the input
    // goes in at the caret.
    const juce::String proposed = text.substring(0, selection.getStart()) + newInput + text.substring(selection.getEnd());
    m_LastError.clear();
    if (IsPartialStringValid(proposed, &m_LastError))
        return newInput;
    return {};
}
