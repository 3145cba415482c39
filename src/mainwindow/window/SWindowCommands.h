#pragma once

class SFileSpec;
class SMasterWindow;
class SStoreComponent;

/**
    The rules and actions of the main window's own commands: export and the sends to host
    editors, the report, the imports and project settings. The window's command table
    (commands/SMasterCommandTable) describes each command once and calls these; the window owns
    this object and stays the command target that ends the chain (the bin and the video panel
    answer their own commands before it). The rules read the window's focus and documents and
    the search panel's Curator; the actions go through the document's command controller, the
    host link's manager or the Curator. Main thread.
*/
class SWindowCommands final
{
public:
    /** Over the window that owns it. */
    explicit SWindowCommands(SMasterWindow& window) : m_Window(window) {}
    SWindowCommands(const SWindowCommands&) = delete;
    SWindowCommands& operator=(const SWindowCommands&) = delete;

    // ----- rules -----
    bool IsEnabledExport();
    bool IsEnabledExportCutVideo();
    bool IsEnabledSendToPremiere();
    bool IsEnabledSendToAfterEffects();
    bool IsEnabledSendToAppleFCPX();
    bool IsEnabledSendToAvidStudio();
    bool IsEnabledSendToSonyVegas();
    bool IsEnabledReport();
    bool IsEnabledProjectSettings();

    // ----- actions -----
    void ExportSoundtrack();
    void SendToPremiere();
    void SendToAfterEffects();
    void SendToFinalCutTen();
    void Report();
    void ImportAudio();
    void ImportFromFCPX();
    /** Opens a Final Cut Pro X XML file in the Curator (search panel focused) or a new document. */
    bool OpenFCPXXMLFile(const SFileSpec& file);
    void ImportFromAvidMediaComposer();
    /** Project Settings of the front document; the video panel follows a confirmed, changed offset. */
    void ShowProjectSettings();

private:
    /** The search panel, or null while it is not made. */
    SStoreComponent* Search() const;
    /** The search panel's Curator can export its cue (the sends' rule while the panel is focused). */
    bool IsCuratorExportEnabled();

    SMasterWindow& m_Window;
};
