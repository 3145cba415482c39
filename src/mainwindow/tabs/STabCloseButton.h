#pragma once

#include "JuceHeader.h"

class SJuceTimelineView;
class STabsHost;

/**
    The small "X" on a document's tab: it closes that document through the tabs' host (the main
    window), which asks about unsaved changes. A button whose document is no longer listed closes nothing.
*/
class STabCloseButton final : public juce::Component, public juce::Button::Listener
{
public:
    STabCloseButton(SJuceTimelineView* view, STabsHost& host);
    ~STabCloseButton() override;

    void buttonClicked(juce::Button* button) override;
    juce::TextButton& GetButton() { return m_Button; }
    SJuceTimelineView* GetView() const { return m_pView; }

private:
    juce::TextButton m_Button{"X"};
    SJuceTimelineView* m_pView;
    STabsHost& m_Host;
};
