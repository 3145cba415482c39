#pragma once

#include "JuceHeader.h"

/**
    The place of a selection inspector page that is not built yet: it shows the kind of the
    selected item as its title and edits nothing. Main thread.
*/
class SInspectorPageSlot : public juce::Component
{
public:
    explicit SInspectorPageSlot(const juce::String& title);

    const juce::String& GetTitle() const { return m_sTitle; }
    void paint(juce::Graphics& g) override;

private:
    const juce::String m_sTitle;
};
