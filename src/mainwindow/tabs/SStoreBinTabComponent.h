#pragma once

#include <memory>

#include "JuceHeader.h"
#include "mainwindow/strips/SPanelContent.h"
#include "mainwindow/layout/EPanelID.h"

class STabsHost;

/** The "Search" and "Bin" tabs; a change of the front tab while their frame is active moves the focus. */
class SStoreBinTabs final : public juce::TabbedComponent
{
public:
    explicit SStoreBinTabs(STabsHost& host);
    void currentTabChanged(int index, const juce::String& name) override;

private:
    STabsHost& m_Host;
};

/**
    The upper-left tab holder of the "Store & Bin" frame: the search panel and the bin as the
    tabs "Search" and "Bin", with the status bar laid over the tab bar to the right of the two
    tab buttons. It owns none of them. Main thread.
*/
class SStoreBinTabComponent final : public juce::Component, public SPanelContent
{
public:
    /** The x at which the status bar starts, and its height. */
    static constexpr int kStatusBarX = 100;
    static constexpr int kStatusBarHeight = 30;

    SStoreBinTabComponent(juce::Component* search, juce::Component* bin, juce::Component* statusBar, STabsHost& host);
    ~SStoreBinTabComponent() override;

    /** 0 with the Search tab in front, 1 with the Bin tab, 10 otherwise. */
    EPanel_ID GetFrontPanel() const;
    EPanel_ID GetPanelID() const override { return GetFrontPanel(); }
    SStoreBinTabs& GetTabs() { return *m_pTabs; }

    void resized() override;

private:
    std::unique_ptr<SStoreBinTabs> m_pTabs;
    juce::Component* m_pStatusBar;
};
