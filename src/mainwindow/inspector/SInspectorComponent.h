#pragma once

#include "JuceHeader.h"
#include "mainwindow/inspector/SInspectorBinComponent.h"
#include "mainwindow/inspector/SInspectorStoreComponent.h"
#include "mainwindow/inspector/SInspectorTimelineComponent.h"
#include "ui/focus/SFocusable.h"

/**
    The inspector panel: a caption band over three inspectors of which exactly one shows, the
    store cue inspector (the search panel's cue), the bin inspector (the bin's files) and the
    selection inspector (the active document's selection). The panel that last took the
    application focus picks which; each inspector is kept up to date by its own source, also
    while hidden. The main window places and shows the panel. Main thread.
*/
class SInspectorComponent : public juce::Component, public SFocusable
{
public:
    enum EInspector
    {
        kInspectorStore,
        kInspectorBin,
        kInspectorTimeline
    };

    SInspectorComponent();
    ~SInspectorComponent() override;

    /** The window's start-up call: nothing to do. */
    void Initialize() {}

    void ShowInspectorStore() { Show(kInspectorStore); }
    void ShowInspectorBin() { Show(kInspectorBin); }
    void ShowInspectorTimeline() { Show(kInspectorTimeline); }
    EInspector GetShown() const { return m_eShown; }

    SInspectorStoreComponent* GetInspectorStore() { return &m_Store; }
    SInspectorBinComponent* GetInspectorBin() { return &m_Bin; }
    /** The selection inspector follows the project messages by itself; tests look at it. */
    SInspectorTimelineComponent& GetInspectorTimeline() { return m_Timeline; }

    // SFocusable
    void GotFocused() override {}
    void GotUnfocused() override {}

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void Show(EInspector which);

    EInspector m_eShown = kInspectorStore;
    juce::Label m_Caption{{}, "Inspector"};
    SInspectorStoreComponent m_Store;
    SInspectorBinComponent m_Bin;
    SInspectorTimelineComponent m_Timeline;
};
