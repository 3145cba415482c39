#pragma once
// The caption and the name at the top of an inspector page ("Timeline Cue:" and the cue's name).

#include "JuceHeader.h"

/**
    The caption as wide as its text needs (90 at least) at (10, 5), and the name after it, a
    space's width past the caption's text (95 at the least), to 10 short of the page's right.
*/
void PlaceInspectorCaptionAndName(juce::Label& caption, juce::Label& name, int pageWidth);
