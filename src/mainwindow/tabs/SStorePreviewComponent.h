#pragma once

#include "JuceHeader.h"
#include "timeline/preview/SJuceStorePreviewView.h"
#include "ui/focus/SFocusable.h"

class STransportInterface;

/**
    The "Clip Preview" tab: the store preview timeline of the cue the search panel previews,
    in a viewport without scroll bars. Focusing it hands the transport to the search panel and
    leaves no document active. Main thread.
*/
class SStorePreviewComponent final : public juce::Component, public SFocusable
{
public:
    /** The search panel's transport, which the tab's focus hands the control bar. */
    explicit SStorePreviewComponent(STransportInterface* searchTransport);
    ~SStorePreviewComponent() override;

    /** The window's start-up call: nothing to do. */
    void Initialize() {}

    void paint(juce::Graphics&) override {}
    void resized() override;

    // SFocusable
    void GotFocused() override;
    void GotUnfocused() override {}

    SJuceStorePreviewView& GetPreviewView() { return m_PreviewView; }

private:
    juce::Viewport m_Viewport;
    SJuceStorePreviewView m_PreviewView;
    STransportInterface* m_pSearchTransport;
};
