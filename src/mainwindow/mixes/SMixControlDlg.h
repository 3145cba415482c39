#pragma once

#include "JuceHeader.h"
#include "mainwindow/mixes/SMixControl.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

class SCuratorController;

/**
    The "Mix Control" window around an SMixControl over the Curator's previewed cue: modal,
    not resizable, on the panel background, and closed by Escape (or its close button). The
    control lives as long as this object, so its changed flag and mix can be read after the
    window closed. Tests answer it through SCrossPlatformDlg::SetAnswerer. Main thread.
*/
class SMixControlDlg final : public SQueryDlgBase
{
public:
    explicit SMixControlDlg(SCuratorController* curator);

    /** Runs the window modally, centred around the component (may be null); the run's result. */
    int Run(juce::Component* centreAround);

    SMixControl& GetControl() { return m_Control; }

    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button*) override {}
    void paint(juce::Graphics& g) override;

private:
    SMixControl m_Control;
};
