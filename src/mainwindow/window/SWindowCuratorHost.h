#pragma once

#include <functional>

#include "curator/controller/SCuratorHost.h"
#include "mainwindow/layout/EPanelID.h"

class SControlBar;
class SDocumentTabs;
class SStatusBarComponent;

namespace juce
{
class Component;
}

/**
    The main window's side of the Curator: what the search panel and the Curator ask of the
    window, answered over the panels the window's lookups find (the search panel, the markers,
    the inspector), the control bar, the status bar and the documents. A call whose panel has
    gone does nothing and answers as "none". Main thread.
*/
class SWindowCuratorHost final : public SCuratorHost
{
public:
    /** What of the window it reaches; the lookups may answer null. */
    struct Window
    {
        std::function<juce::Component*(EPanel_ID)> panel;
        std::function<SControlBar*()> controlBar;
        std::function<SStatusBarComponent*()> statusBar;
        SDocumentTabs& documents;
        std::function<void(bool focus)> showStore;
        std::function<void()> showBin;
        std::function<void()> showFCPX;
    };

    explicit SWindowCuratorHost(Window window);

    void ShowStore(bool focus) override;
    STime GetStoreLength() const override;
    void SetStoreLength(const STime& length) override;
    void SetVolumeDisplay(float volume) override;
    void ShowFCPXPanel() override;
    void UpdateTransport() override;
    void UpdateAddUpgradeButton(const SCueInfo& cue) override;
    bool MarkersAutoShow() const override;
    bool GetMarkersTempoSearchParams(float& tempo, STime& start, STime& length) const override;
    /** The project controller of the front document (the first while Clip Preview is in front); null without documents. */
    SProjectController* GetCurrentDocument() const override;
    /** The document GetCurrentDocument answers comes forward; nothing without documents. */
    void ShowCurrentDocument(bool focus) override;
    void ShowBin() override;
    /** The plug-in manager's cancel: closes an active host link, then always tells the host "ExportCancelled". */
    void CancelPluginOperation() override;
    void ShowInspectorStore() override;
    SCuratorInspectorStore* GetInspectorStore() override;

private:
    template <class Panel>
    Panel* PanelOf(EPanel_ID id) const;

    Window m_Window;
};
