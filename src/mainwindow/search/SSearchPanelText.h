#pragma once

#include "JuceHeader.h"

/**
    The search panel's own texts: the panel and its parts read them from the panel's module
    pack of the string database ("SStoreComponent.cpp"), each with the text to show while the
    database has none for its id. Main thread.
*/
class SSearchPanelText final
{
public:
    SSearchPanelText() = delete;

    /** The text of the id, or the fallback while the pack has none. */
    static juce::String Get(const char* id, const char* fallback);
};
