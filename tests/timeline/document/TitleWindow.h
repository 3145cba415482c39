#pragma once
// A main window for document tabs under test: it keeps the tab texts it is handed (the titles
// the user would see, in order) and the recent files.

#include <string>
#include <vector>

#include "JuceHeader.h"
#include "app/shell/windows/SMainWindowBase.h"

/** A main window that keeps the tab texts it is handed and the recent files. */
struct TitleWindow : SMainWindowBase
{
    juce::Component component;
    juce::ApplicationCommandManager commands;
    juce::RecentlyOpenedFilesList recent;
    std::vector<std::string> titles;

    juce::Component& GetWindowComponent() override { return component; }
    void Initialize() override {}
    void OnPeriodicalAction() override {}
    bool AddDocument(SProjectData*) override { return false; }
    bool OpenDocument(const SFileSpec&) override { return false; }
    bool OpenDocumentInTimelineOrCurator(const SFileSpec&) override { return false; }
    SJuceTimelineView* GetCurrentDocument() override { return nullptr; }
    void SetDocumentTitle(SJuceTimelineView*, const juce::String& title) override
    {
        titles.push_back(title.toStdString());
    }
    void PanelBecameActive(int) override {}
    bool RequestQuit() override { return true; }
    void Shutdown() override {}
    juce::ApplicationCommandManager& GetCommandManager() override { return commands; }
    juce::RecentlyOpenedFilesList& GetRecentFiles() override { return recent; }
    juce::ApplicationCommandTarget* GetCommandTarget() override { return nullptr; }
    bool IsStoreFocused() override { return false; }
    void ShowStore(bool) override {}
    void SetStoreLength(const STime&) override {}
    STime GetStoreLength() override { return 0.0; }
    void StoreAppModeChange() override {}
    void HideFCPX() override {}
};
