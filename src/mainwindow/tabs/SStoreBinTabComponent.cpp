/*
 * Puts the search panel and the bin on two tabs and lays an optional status bar over the tab bar.
 * A switch of tab ends in currentTabChanged, which passes the new panel's id to the host only
 * while the enclosing SWindowPanel is the active one; GetFrontPanel gives the same id on demand.
 */
#include "mainwindow/tabs/SStoreBinTabComponent.h"

#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/STabsHost.h"
#include "ui/look/SColorMgr.h"

SStoreBinTabs::SStoreBinTabs(STabsHost& host) : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), m_Host(host) {}

void SStoreBinTabs::currentTabChanged(int index, const juce::String&)
{
    // Null while the constructor adds the first tab, which becomes current before a frame encloses
    // it.
    const auto* frame = findParentComponentOfClass<SWindowPanel>();
    if (frame == nullptr || !frame->IsActivePanel() || (index != 0 && index != 1))
        return;
    m_Host.PanelBecameActive(index == 1 ? kPanelBin : kPanelSearch);
}

SStoreBinTabComponent::SStoreBinTabComponent(juce::Component* search, juce::Component* bin,
                                             juce::Component* statusBar, STabsHost& host)
    : m_pTabs(std::make_unique<SStoreBinTabs>(host)), m_pStatusBar(statusBar)
{
    setSize(650, 350);
    m_pTabs->addTab("Search", kBackgroundColor, search, false);
    m_pTabs->addTab("Bin", kBackgroundColor, bin, false);
    addAndMakeVisible(*m_pTabs);
    if (m_pStatusBar != nullptr)
    {
        // At the initial width of 650 the bar spans x 100 to 650.
        m_pStatusBar->setBounds(kStatusBarX, 0, getWidth() - kStatusBarX, kStatusBarHeight);
        addAndMakeVisible(m_pStatusBar);
        m_pStatusBar->toFront(false);
    }
}

SStoreBinTabComponent::~SStoreBinTabComponent()
{
    // The tabs were added with the delete flag false, so this detaches both panels without
    // deleting them.
    m_pTabs->clearTabs();
    if (m_pStatusBar != nullptr)
        removeChildComponent(m_pStatusBar);
}

EPanel_ID SStoreBinTabComponent::GetFrontPanel() const
{
    switch (m_pTabs->getCurrentTabIndex())
    {
    case 0:
        return kPanelSearch;
    case 1:
        return kPanelBin;
    default:
        return kPanelNone;
    }
}

void SStoreBinTabComponent::resized()
{
    m_pTabs->setBounds(getLocalBounds());
    if (m_pStatusBar != nullptr)
        m_pStatusBar->setBounds(kStatusBarX, 0, getWidth() - kStatusBarX, kStatusBarHeight);
}
