#pragma once

#include <memory>

#include "JuceHeader.h"
#include "mainwindow/strips/SPanelContent.h"
#include "mainwindow/layout/EPanelID.h"

class STabsHost;

/**
    Tab 0 "Clip Preview", then one tab per document of the main window, in the same order; a
    change of the front tab while their frame is active moves the focus.
*/
class SStorePreviewTimelineTabs final : public juce::TabbedComponent
{
public:
    explicit SStorePreviewTimelineTabs(STabsHost& host);
    void currentTabChanged(int index, const juce::String& name) override;

private:
    STabsHost& m_Host;
};

/**
    The lower-left tab holder of the "Store Preview & Timeline" frame: the clip preview and the
    documents as tabs, each document's tab with its close button, and a "+" button at the top
    right that opens a new document. It owns none of the tabs' contents. Main thread.
*/
class SStorePreviewTimelineTabComponent final : public juce::Component,
                                                public juce::Button::Listener,
                                                public SPanelContent
{
public:
    SStorePreviewTimelineTabComponent(juce::Component* clipPreview, STabsHost& host);
    ~SStorePreviewTimelineTabComponent() override;

    /** 8 with the Clip Preview tab in front, 7 with a document tab, 10 without tabs. */
    EPanel_ID GetFrontPanel() const;
    EPanel_ID GetPanelID() const override { return GetFrontPanel(); }
    SStorePreviewTimelineTabs& GetTabs() { return *m_pTabs; }
    juce::TextButton& GetNewDocumentButton() { return m_NewButton; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    std::unique_ptr<SStorePreviewTimelineTabs> m_pTabs;
    juce::TextButton m_NewButton{"+"};
    STabsHost& m_Host;
};
