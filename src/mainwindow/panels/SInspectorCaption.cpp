/*
 * Places a caption and the name after it on one row, measuring the caption's text so that a long
 * one pushes the name right.
 */
#include "mainwindow/panels/SInspectorCaption.h"

#include <algorithm>
#include <cmath>

void PlaceInspectorCaptionAndName(juce::Label& caption, juce::Label& name, int pageWidth)
{
    const juce::Font font = caption.getLookAndFeel().getLabelFont(caption);
    const float text = font.getStringWidthFloat(caption.getText());
    const int captionWidth =
        std::max(90, caption.getBorderSize().getLeftAndRight() + static_cast<int>(std::ceil(text)));
    caption.setBounds(10, 5, captionWidth, 18);
    const float textEnd = static_cast<float>(10 + caption.getBorderSize().getLeft()) + text;
    // The name's left border is subtracted so that its text, not its box, follows the space: text
    // end 120, space 4 and border 5 give 119.
    const int nameX =
        std::max(95, static_cast<int>(std::ceil(textEnd + font.getStringWidthFloat(" "))) - name.getBorderSize().getLeft());
    name.setBounds(nameX, 5, pageWidth - nameX - 10, 18);
}
