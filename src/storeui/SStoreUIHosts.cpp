/*
 * Connects the store client, the updater and the shell to the store's windows. InstallStoreWindows
 * registers a browser factory, the collaborators and an update host that wraps the host already in
 * place. During an update the host either opens an SUpdateDlg or passes the call to the wrapped
 * host, depending on whether a modal window may be shown. Progress and background work go to the
 * SDownloadMonitor and SBackgroundUpdater singletons, which SetAppTerminated destroys at the end
 * of the run.
 */
#include "storeui/SStoreUIHosts.h"

#include "store/account/SAccountMgr.h"
#include "store/update/SUpdateMgr.h"
#include "storeui/login/SLoginDialog.h"
#include "storeui/login/SStoreConnect.h"
#include "storeui/updates/SBackgroundUpdater.h"
#include "storeui/updates/SDownloadMonitor.h"
#include "storeui/updates/SHTMLDlg.h"
#include "storeui/updates/SUpdateDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "storeui/web/SStoreWebBrowser.h"

bool SStoreUICollaborators::ShowLoginDialog(const SString& user, const SString& password, bool remember,
                                            bool closeOnSuccess, bool fetchLicensesAndDownloads)
{
    SLoginDialog dialog(user, password, remember, nullptr);
    return dialog.Show(closeOnSuccess, fetchLicensesAndDownloads);
}

// Asked of the base class without building a dialog, so the question opens no window.
bool SStoreUICollaborators::ShouldShowStoreConnect()
{
    return SStoreConnectBase::ShouldShow();
}

void SStoreUICollaborators::ShowStoreConnect(juce::Component* parent)
{
    SStoreConnect dialog(parent);
    dialog.Show();
}

// A null inner host is replaced by a plain SUpdateHost, so the forwarding methods can use m_Inner
// without a null check.
SStoreUIUpdateHost::SStoreUIUpdateHost(std::shared_ptr<SUpdateHost> inner)
    : m_Inner(inner ? std::move(inner) : std::make_shared<SUpdateHost>())
{
}

bool SStoreUIUpdateHost::RunPasses(SUpdatePassRunner& runner, juce::Component* window)
{
    // Where no window may open (no display, silent run mode) the passes run without one, and
    // a run that would ask installs nothing.
    if (!SModalBox::CanShow())
        return m_Inner->RunPasses(runner, window);
    SUpdateDlg dialog(window);
    return dialog.Show(runner);
}

// The window is used when downloads are pending and a modal window may open; in the other cases
// the inner host answers. With pendingDownloads false, for example, the call goes to m_Inner even
// on a machine with a display.
SUpdateHost::EChoice SStoreUIUpdateHost::AskToInstall(const std::vector<SUpdateInfo>& entries, bool pendingDownloads)
{
    if (!pendingDownloads || !SModalBox::CanShow())
        return m_Inner->AskToInstall(entries, pendingDownloads);
    SUpdateDlg dialog(nullptr);
    dialog.SetPendingDownloads(true);
    return dialog.ShowPending(entries);
}

// Unlike AskToInstall, this also hands the manager to ShowPending and takes the window's title and
// text from it, so both must be set in the manager before the call.
SUpdateHost::EChoice SStoreUIUpdateHost::OfferPendingDownloads(SUpdateMgr& manager, const std::vector<SUpdateInfo>& entries)
{
    if (!SModalBox::CanShow())
        return m_Inner->OfferPendingDownloads(manager, entries);
    SUpdateDlg dialog(nullptr);
    dialog.SetTitleAndText(manager.GetWindowTitle(), manager.GetWindowText());
    dialog.SetPendingDownloads(true);
    return dialog.ShowPending(entries, &manager);
}

// A plain hand-over, but the override is needed: without it the SUpdateHost base of this object
// would answer and the wrapped host would not hear of the call. The same goes for the other
// methods that just forward to m_Inner.
void SStoreUIUpdateHost::WillInstall(const SUpdateInfo& entry, long index, long count)
{
    m_Inner->WillInstall(entry, index, count);
}

void SStoreUIUpdateHost::DidInstall(const SUpdateInfo& entry, long result)
{
    m_Inner->DidInstall(entry, result);
}

int16_t SStoreUIUpdateHost::DecodeOgg(int quality, const SFileSpec& source, const SFileSpec& destination,
                                      SProgressBoxBase* box)
{
    return m_Inner->DecodeOgg(quality, source, destination, box);
}

void SStoreUIUpdateHost::LoadHitFileInfo()
{
    m_Inner->LoadHitFileInfo();
}

bool SStoreUIUpdateHost::OpenProject(const SFileSpec& file)
{
    return m_Inner->OpenProject(file);
}

bool SStoreUIUpdateHost::ShowHTMLFile(const SFileSpec& file)
{
    SHTMLDlg dialog(file, nullptr);
    if (dialog.Show())
        return true;
    // A viewer that reports failure leads to a message with the file's name, sent through the
    // inner host, and the caller gets false.
    ShowMessage("MSGBOX_NOTE_NOT_SHOWN", file.GetFileName());
    return false;
}

void SStoreUIUpdateHost::ShowMessage(const char* key, const SString& text)
{
    m_Inner->ShowMessage(key, text);
}

void SStoreUIUpdateHost::ShowError(const char* key, long code, const SString& text)
{
    m_Inner->ShowError(key, code, text);
}

// The updater is fetched through Get() on each call and no pointer to it is kept, so this host
// holds nothing that Destroy could leave dangling.
bool SStoreUIUpdateHost::IsInterruptRequested() const
{
    return SBackgroundUpdater::Get()->IsInterruptRequested();
}

bool SStoreUIUpdateHost::BackgroundProcessUpdates(const SString& packName)
{
    return SBackgroundUpdater::Get()->BackgroundProcessUpdates(packName);
}

SLibraryMgr* SStoreUIUpdateHost::GetBackgroundLibraryMgr()
{
    return SBackgroundUpdater::Get()->GetLibraryMgr();
}

SProgressBoxBase* SStoreUIUpdateHost::GetMonitor()
{
    return SDownloadMonitor::Get();
}

void SStoreUIUpdateHost::InitializeMonitor(bool canCancel, bool canResume)
{
    SDownloadMonitor* monitor = SDownloadMonitor::Get();
    // The reset comes before the two flags, so the values passed in are the ones that stand
    // afterwards.
    monitor->InitializeValues();
    monitor->SetCanCancel(canCancel);
    monitor->SetCanResume(canResume);
}

void SStoreUIUpdateHost::SetMonitorPhase(int phase)
{
    // The interface carries the phase as a plain int and the cast does not check it, so callers
    // must pass a value of EInstallPhase.
    SDownloadMonitor::Get()->SetPhase(static_cast<EInstallPhase>(phase));
}

void SStoreUIUpdateHost::SetMonitorPackName(const SString& name)
{
    SDownloadMonitor::Get()->SetPackName(name);
}

void SStoreUIUpdateHost::SetMonitorCounts(long current, long total)
{
    SDownloadMonitor* monitor = SDownloadMonitor::Get();
    // The monitor takes int, so both counts have to fit one; where long is wider, a larger value
    // would be changed by the cast.
    monitor->SetCurrentUpdateValue(static_cast<int>(current));
    monitor->SetTotalUpdateValue(static_cast<int>(total));
}

void SStoreUIUpdateHost::SetMonitorCanCancel(bool canCancel)
{
    SDownloadMonitor::Get()->SetCanCancel(canCancel);
}

bool SStoreUIUpdateHost::ExitUpdatesBlocking(bool ask)
{
    return SBackgroundUpdater::Get()->ExitUpdatesBlocking(ask);
}

void SStoreUIShellStore::ShowDownloadsIfRunning()
{
    SDownloadMonitor::Get()->ShowIfRunning(nullptr);
}

void SStoreUIShellStore::OnDownloadMonitorPeriodicalAction()
{
    // The tick does nothing while the monitor has no dialog.
    if (SDownloadMonitor* monitor = SDownloadMonitor::Get(); monitor->GetDialog() != nullptr)
        monitor->OnPeriodicalAction();
}

void SStoreUIShellStore::SetAppTerminated()
{
    SShellStoreClient::SetAppTerminated();
    // The store window kept hidden for the next request goes without waiting on its page.
    SStoreWebBrowser::ReleaseKeptWindow();
    // SStoreUIUpdateHost reaches both singletons through Get(), so its monitor and updater calls
    // belong before this point.
    SDownloadMonitor::Destroy();
    SBackgroundUpdater::Destroy();
}

void InstallStoreWindows()
{
    SPurchaseBrowserBase::SetFactory([] { return std::make_unique<SStoreWebBrowser>(); });
    SStoreCollaborators::Set(std::make_shared<SStoreUICollaborators>());
    // GetShared() is evaluated before Set() runs, so the host installed until now becomes the
    // inner one. A host set later would replace this wrapper, and a second call here would wrap
    // one SStoreUIUpdateHost in another.
    SUpdateHost::Set(std::make_shared<SStoreUIUpdateHost>(SUpdateHost::GetShared()));
}
