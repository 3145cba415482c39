#include "mainwindow/tabs/STabCloseButton.h"

#include "mainwindow/tabs/STabsHost.h"

STabCloseButton::STabCloseButton(SJuceTimelineView* view, STabsHost& host) : m_pView(view), m_Host(host)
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
    // Closing deletes the tab's button and this one with it: nothing of this is used after.
    m_Host.CloseDocumentTab(m_pView);
}
