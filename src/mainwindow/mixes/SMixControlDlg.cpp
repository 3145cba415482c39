/*
 * Wraps the mix sliders in a modal window that takes its size from them. Slider changes go out
 * while it is open; Escape just ends the run with 0.
 */
#include "mainwindow/mixes/SMixControlDlg.h"

#include "ui/look/SColorMgr.h"

SMixControlDlg::SMixControlDlg(SCuratorController* curator) : m_Control(curator)
{
    addAndMakeVisible(m_Control);
    setSize(m_Control.getWidth(), m_Control.getHeight());
    m_Control.setTopLeftPosition(0, 0);
    setWantsKeyboardFocus(true);
}

int SMixControlDlg::Run(juce::Component* centreAround)
{
    return SCrossPlatformDlg::RunModal(*this, "Mix Control", centreAround);
}

bool SMixControlDlg::keyPressed(const juce::KeyPress& key)
{
    // Returning false lets parent components handle the other keys.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    EndWith(0);
    return true;
}

void SMixControlDlg::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
}
