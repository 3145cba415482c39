#include "mainwindow/tabs/STabCloseButton.h"

#include "mainwindow/window/SMasterWindow.h"

STabCloseButton::STabCloseButton(SJuceTimelineView* view) : m_pView(view)
{
    setSize(17, 25);
    m_Button.setBounds(0, 8, 15, 15);
    m_Button.addListener(this);
    m_Button.setMouseClickGrabsKeyboardFocus(false);
    m_Button.setWantsKeyboardFocus(false);
    m_Button.setTooltip("Close");
    addAndMakeVisible(m_Button);
}

STabCloseButton::~STabCloseButton()
{
    m_Button.removeListener(this);
}

void STabCloseButton::buttonClicked(juce::Button* button)
{
    if (button != &m_Button)
        return;
    SMasterWindow* window = SMasterWindow::Get();
    if (window == nullptr)
        return;
    // Closing deletes the tab's button and this one with it: nothing of this is used after.
    window->CloseDocument(window->IndexOfDocument(m_pView), false);
}
