#pragma once
// The store's windows behind the store client, the updater and the shell.

#include <memory>

#include "app/shell/store/SProgramStoreCollaborators.h"
#include "app/shell/store/SShellStoreClient.h"
#include "store/services/SStoreCollaborators.h"
#include "store/update/SUpdateHost.h"

/**
    The program's store collaborators with the store's windows: the login and store-connect
    dialogs. The host plug-in's state and the purchases handed to the updater are the program's.
*/
class SStoreUICollaborators : public SProgramStoreCollaborators
{
public:
    bool ShowLoginDialog(const SString& user, const SString& password, bool remember, bool closeOnSuccess,
                         bool fetchLicensesAndDownloads) override;
    bool ShouldShowStoreConnect() override;
    void ShowStoreConnect(juce::Component* parent) override;
};

/**
    The updater's host with the store's windows: the update window, the note viewer, the
    download monitor and the background updater. What it does not answer (the Ogg decoder, the hit-file list) goes to the
    host installed before it.
*/
class SStoreUIUpdateHost : public SUpdateHost
{
public:
    explicit SStoreUIUpdateHost(std::shared_ptr<SUpdateHost> inner);

    /** The passes in the update window. */
    bool RunPasses(SUpdatePassRunner& runner, juce::Component* window) override;
    /** The pending downloads are offered in the update window. */
    EChoice AskToInstall(const std::vector<SUpdateInfo>& entries, bool pendingDownloads) override;
    /** In the update window with the manager's title and text, the manager's progress box while
        it hears the choice. */
    EChoice OfferPendingDownloads(SUpdateMgr& manager, const std::vector<SUpdateInfo>& entries) override;
    void WillInstall(const SUpdateInfo& entry, long index, long count) override;
    void DidInstall(const SUpdateInfo& entry, long result) override;
    int16_t DecodeOgg(int quality, const SFileSpec& source, const SFileSpec& destination, SProgressBoxBase* box) override;
    void LoadHitFileInfo() override;
    bool ShowHTMLFile(const SFileSpec& file) override;
    bool OpenProject(const SFileSpec& file) override;
    void ShowMessage(const char* key, const SString& text) override;
    void ShowError(const char* key, long code, const SString& text) override;

    bool IsInterruptRequested() const override;
    bool BackgroundProcessUpdates(const SString& packName) override;
    SLibraryMgr* GetBackgroundLibraryMgr() override;
    SProgressBoxBase* GetMonitor() override;
    void InitializeMonitor(bool canCancel, bool canResume) override;
    void SetMonitorPhase(int phase) override;
    void SetMonitorPackName(const SString& name) override;
    void SetMonitorCounts(long current, long total) override;
    void SetMonitorCanCancel(bool canCancel) override;
    /** The background updater's guard before the program quits. */
    bool ExitUpdatesBlocking(bool ask) override;

private:
    std::shared_ptr<SUpdateHost> m_Inner;
};

/** The shell's store with the download window on the application's tick. */
class SStoreUIShellStore : public SShellStoreClient
{
public:
    void ShowDownloadsIfRunning() override;
    void OnDownloadMonitorPeriodicalAction() override;
    /** The run ends: the store window kept between requests, the download window and the
        background updater go while the toolkit still runs. */
    void SetAppTerminated() override;
};

/** Installs the store's windows behind the store client and the updater (after the program's update host). */
void InstallStoreWindows();
