#pragma once

#include <functional>

#include "mainwindow/layout/EPanelID.h"

namespace juce
{
class Component;
}
class SDocumentTabs;
class SFileSpec;
class SJuceTimelineView;
class SQVRCommandController;
class SQVRCuratorController;
class STransportInterface;
class SWindowCurator;

/**
    The rules and actions of the main window's own commands: the documents' file commands,
    export and the sends to host editors, the report, the imports, project settings, the
    transport on the focused player, preferences and quit. The window's command table
    (commands/SMasterCommandTable) describes each command once, as a row over this object; the
    window owns it and stays the command target that ends the chain (the bin and the video
    panel answer their own commands before it). The rules read the documents, the Curator and
    which panel has the focus; the actions go through the document's command controller, the
    host link's manager or the Curator, and the few that only the window can do through its
    hooks. Main thread.
*/
class SWindowCommands final
{
public:
    /** Whether the panel of the id has the application focus. */
    using FocusQuery = std::function<bool(EPanel_ID)>;

    /** What only the window does for its commands; a hook left empty does nothing. */
    struct WindowHooks
    {
        /** The parent of the file panels the commands open (not owned). */
        juce::Component* window = nullptr;
        /** The player that holds the control bar's transport focus, or null. */
        std::function<STransportInterface*()> focusedPlayer;
        /** The Bin tab comes to the front. */
        std::function<void()> showBin;
        /** The search panel refreshes its purchase buttons for the host link's state. */
        std::function<void()> storeModeChanged;
        std::function<void()> showPreferences;
        /** The quit that asks every document first. */
        std::function<void()> requestQuit;
    };

    /** Over the window's documents and Curator (not owned; both outlive this object). */
    SWindowCommands(SDocumentTabs& documents, SWindowCurator& curator, FocusQuery focused, WindowHooks hooks);
    SWindowCommands(const SWindowCommands&) = delete;
    SWindowCommands& operator=(const SWindowCommands&) = delete;

    // ----- rules -----
    bool HasDocuments() const;
    bool IsEnabledRevert() const;
    bool IsEnabledExport();
    bool IsEnabledExportCutVideo();
    bool IsEnabledSendToPremiere();
    bool IsEnabledSendToAfterEffects();
    bool IsEnabledSendToAppleFCPX();
    bool IsEnabledSendToAvidStudio();
    bool IsEnabledSendToSonyVegas();
    bool IsEnabledCancelPlugin() const;
    bool IsEnabledReport();
    bool IsEnabledProjectSettings();

    // ----- actions -----
    void NewDocument();
    /** Asks for a project file and opens it; false without a choice or when it did not open. */
    bool OpenDocument();
    /** Closes the front document, asking about unsaved changes. */
    void CloseDocument();
    /** Saves the front document (the first while the Clip Preview tab is in front), as asked. */
    void SaveDocument(bool asNew);
    void RevertDocument();
    void ExportSoundtrack();
    void ExportCutVideo();
    void SendToPremiere();
    void SendToAfterEffects();
    void SendToFinalCutTen();
    void CancelPluginOperation();
    void Report();
    void ImportAudio();
    void ImportFromFCPX();
    /** Opens a Final Cut Pro X XML file in the Curator (search panel focused) or a new document. */
    bool OpenFCPXXMLFile(const SFileSpec& file);
    void ImportFromAvidMediaComposer();
    /** Project Settings of the front document; the video panel follows a confirmed, changed offset. */
    void ShowProjectSettings();
    /** Select All in the front document. */
    void SelectAll();
    /** The player that holds the transport focus, or null. */
    STransportInterface* FocusedPlayer() const;
    void ShowPreferences();
    void RequestQuit();

private:
    /** The front document's command controller, or null. */
    SQVRCommandController* FrontCommands() const;
    /** The document a save names: the front tab's, or the first one behind the Clip Preview tab. */
    SJuceTimelineView* SavedDocument() const;
    SQVRCuratorController& Curator() const;
    bool IsStoreFocused() const;
    bool IsStoreOrFCPXFocused() const;
    /** The Curator can export its cue (the sends' rule while the search panel is focused). */
    bool IsCuratorExportEnabled() const;

    SDocumentTabs& m_Documents;
    SWindowCurator& m_Curator;
    FocusQuery m_Focused;
    WindowHooks m_Hooks;
};
