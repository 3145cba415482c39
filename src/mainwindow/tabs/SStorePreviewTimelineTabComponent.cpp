/*
 * Holds the clip preview at tab 0 and the tabs added behind it, with a button floating over the
 * right end of the tab bar. Tab changes and button clicks both go out through STabsHost; the
 * holder creates no document itself.
 */
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"

#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/STabsHost.h"
#include "ui/look/SColorMgr.h"

SStorePreviewTimelineTabs::SStorePreviewTimelineTabs(STabsHost& host)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), m_Host(host)
{
}

void SStorePreviewTimelineTabs::currentTabChanged(int index, const juce::String&)
{
    const auto* frame = findParentComponentOfClass<SWindowPanel>();
    if (frame == nullptr || !frame->IsActivePanel() || index < 0)
        return;
    // Tab 0 is the clip preview and each later index a document, so moving from tab 1 to tab 2
    // reports kPanelDocument again.
    m_Host.PanelBecameActive(index == 0 ? kPanelClipPreview : kPanelDocument);
}

SStorePreviewTimelineTabComponent::SStorePreviewTimelineTabComponent(juce::Component* clipPreview, STabsHost& host)
    : m_pTabs(std::make_unique<SStorePreviewTimelineTabs>(host)), m_Host(host)
{
    setSize(900, 350);
    m_pTabs->addTab("Clip Preview", kBackgroundColor, clipPreview, false);
    addAndMakeVisible(*m_pTabs);
    m_NewButton.addListener(this);
    m_NewButton.setWantsKeyboardFocus(false);
    m_NewButton.setTooltip("New document");
    addAndMakeVisible(m_NewButton);
}

SStorePreviewTimelineTabComponent::~SStorePreviewTimelineTabComponent()
{
    m_NewButton.removeListener(this);
    m_pTabs->clearTabs();
}

EPanel_ID SStorePreviewTimelineTabComponent::GetFrontPanel() const
{
    const int front = m_pTabs->getCurrentTabIndex();
    if (front < 0 || m_pTabs->getNumTabs() == 0)
        return kPanelNone;
    return front == 0 ? kPanelClipPreview : kPanelDocument;
}

void SStorePreviewTimelineTabComponent::resized()
{
    m_pTabs->setBounds(getLocalBounds());
    // At the initial width of 900 the button covers x 870 to 890, over the tabs that fill the
    // whole component; hence the toFront below.
    m_NewButton.setBounds(getWidth() - 30, 7, 20, 20);
    m_NewButton.toFront(false);
}

void SStorePreviewTimelineTabComponent::buttonClicked(juce::Button* button)
{
    if (button != &m_NewButton)
        return;
    m_Host.NewDocumentTab();
}
