#include "mainwindow/window/SMainMenuModel.h"

#include "foundation/system/SLocation.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/panels/SPanelPlaceholder.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/window/SMasterWindow.h"
#include "platform/UrlOpener.h"
#include "store/SAccountMgr.h"
#include "store/SPurchaseBrowser.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
using MC = SMasterCommandTable;
using TC = STimelineCommandTable;

/** Stops both players before a store window takes over: the search panel's and the front document's. */
void StopPlayersForStore()
{
    SMasterWindow* window = SMasterWindow::Get();
    if (window == nullptr)
        return;
    if (window->GetSearchPanel() != nullptr)
        window->GetSearchPanel()->OnStop();
    if (SJuceTimelineView* front = window->GetCurrentDocument())
        front->OnStop();
}
} // namespace

SMainMenuModel::SMainMenuModel(juce::ApplicationCommandManager& commands, const juce::PopupMenu& extraItems)
    : m_Commands(commands), m_ExtraItems(extraItems)
{
    setApplicationCommandManagerToWatch(&m_Commands);
}

SMainMenuModel::~SMainMenuModel()
{
    setApplicationCommandManagerToWatch(nullptr);
}

juce::StringArray SMainMenuModel::getMenuBarNames()
{
    return {"File", "Edit", "View", "Tracks", "Timeline", "Playback", "Tools", "Store", "Help"};
}

void SMainMenuModel::AddCommands(juce::PopupMenu& menu, std::initializer_list<int> ids) const
{
    for (const int id : ids)
    {
        if (id == 0)
            menu.addSeparator();
        else
            menu.addCommandItem(&m_Commands, id);
    }
}

void SMainMenuModel::AddExtraItem(juce::PopupMenu& menu, int itemId) const
{
    for (juce::PopupMenu::MenuItemIterator it(m_ExtraItems); it.next();)
        if (it.getItem().itemID == itemId)
            menu.addItem(it.getItem());
}

juce::PopupMenu SMainMenuModel::getMenuForIndex(int topLevelIndex, const juce::String&)
{
    juce::PopupMenu menu;
    switch (topLevelIndex)
    {
    case 0:
    {
        AddCommands(menu, {MC::kNew, MC::kOpen});
        menu.addSubMenu("Open Recent", GetRecentFilesMenu());
        AddCommands(menu, {0, MC::kClose, MC::kSave, MC::kSaveAs, MC::kRevert, MC::kExport, MC::kExportCutVideo});
        juce::PopupMenu send;
        AddCommands(send, {MC::kSendToPremiere, MC::kSendToAfterEffects, MC::kSendToFCPX, 0, MC::kCancelPlugin});
        menu.addSubMenu("Send To Plug-In Host", send);
        AddCommands(menu, {MC::kReport, 0, MC::kImportAudio});
        // The Final Cut Pro X XML importer runs here too, so it is offered.
        juce::PopupMenu import;
        AddCommands(import, {MC::kImportFCPX, MC::kImportAvid});
        menu.addSubMenu("Import From", import);
        AddCommands(menu, {MC::kCloseFiles, MC::kSelectUnused, MC::kShowFile, 0, MC::kChooseVideo, MC::kCloseVideo,
                           MC::kImportVideoAudio, 0, MC::kProjectSettings, 0});
        // Without an application menu, Preferences and Quit close the File menu.
        AddExtraItem(menu, kPreferences);
        AddCommands(menu, {0, MC::kQuit});
        break;
    }
    case 1:
        AddCommands(menu, {TC::kUndo, TC::kRedo, 0, TC::kCut, TC::kCopy, TC::kPaste, TC::kDelete, TC::kRippleDelete,
                           TC::kDuplicate, TC::kCloseGaps, TC::kCrossfade, 0, MC::kSelectAll, TC::kSelectToEnd,
                           TC::kDeselectAll});
        break;
    case 2:
    {
        AddCommands(menu, {TC::kZoomIn, TC::kZoomOut, TC::kZoomSelection, TC::kZoomAll, 0, MC::kShowWaveforms});
        juce::PopupMenu height;
        AddCommands(height, {TC::kTrackSmall, TC::kTrackNormal, TC::kTrackLarge});
        menu.addSubMenu("Track Height", height);
        AddCommands(menu, {MC::kCollapseByDefault, MC::kAutoAudition, MC::kSnapping, MC::kScrollDuringPlayback});
        break;
    }
    case 3:
        AddCommands(menu, {TC::kAddTrack, TC::kRemoveTrack, TC::kDuplicateTrack, 0, TC::kRenameTrack,
                           TC::kCollapseTrack, 0, TC::kSoloTrack, TC::kMuteTrack, TC::kLockTrack, 0, TC::kShowLayers});
        break;
    case 4:
    {
        juce::PopupMenu playback;
        AddCommands(playback, {TC::kGoToStart, TC::kGoToEnd, 0, TC::kRepeatPlay});
        menu.addSubMenu("Playback Control", playback);
        juce::PopupMenu position;
        AddCommands(position, {TC::kNudgeBackFrame, TC::kNudgeForwardFrame, TC::kNudgeBackSecond,
                               TC::kNudgeForwardSecond, 0, TC::kBackFrame, TC::kForwardFrame, TC::kBackSecond,
                               TC::kForwardSecond, 0, TC::kGoToTime});
        menu.addSubMenu("Position Control", position);
        AddCommands(menu, {0, TC::kSmartExtend, TC::kSmartRazor, 0, TC::kTrimStart, TC::kTrimEnd,
                           TC::kRazorAtLocator, 0, TC::kAddPlaceholder, TC::kAddMarker, TC::kRenameMarker,
                           TC::kAddMood, 0, TC::kAddVolumePoint, TC::kClearVolumePoints, 0, TC::kAddHitFile,
                           TC::kCycleHitFile});
        break;
    }
    case 5:
        AddCommands(menu, {MC::kPlayFromStart, MC::kPlayStop, MC::kStop, MC::kSkipBack, MC::kSkipForward});
        break;
    case 6:
        AddCommands(menu, {MC::kLibraryUpdateCheck});
        break;
    case 7:
    {
        menu.addItem(kStoreLogin, GetStoreLoginText(), GetStoreLoginEnabled());
        menu.addSeparator();
        const SMasterWindow* window = SMasterWindow::Get();
        const bool canBuy = window != nullptr && window->GetSearchPanel() != nullptr &&
                            window->GetSearchPanel()->CanPurchaseCue();
        menu.addItem(kAddToCart, "Add To Cart", canBuy);
        juce::String cart;
        bool cartEnabled = false;
        GetViewCartState(cart, cartEnabled);
        menu.addItem(kViewCart, "View Cart: " + cart, cartEnabled);
        menu.addItem(kPendingDownloads, "Pending Downloads Check...",
                     !SPurchaseBrowserBase::IsVisibleWindowOpen() && !SPurchaseBrowserBase::IsStartupCheckRunning());
        break;
    }
    case 8:
        menu.addItem(kHelpBook, "Cuesmith Pro Help");
        menu.addItem(kHelpWeb, "Cuesmith Pro Web");
        menu.addItem(kHelpAccount, "My Tunewright Account");
        // Without an application menu, the About box is offered here.
        menu.addSeparator();
        AddExtraItem(menu, kAbout);
        break;
    default:
        break;
    }
    return menu;
}

juce::PopupMenu SMainMenuModel::GetRecentFilesMenu() const
{
    juce::PopupMenu menu;
    SMasterWindow* window = SMasterWindow::Get();
    if (window == nullptr)
        return menu;
    if (window->GetRecentFiles().createPopupMenuItems(menu, kRecentFirst, false, true) > 0)
    {
        menu.addSeparator();
        menu.addItem(kClearRecent, "Clear Recent Files");
    }
    return menu;
}

juce::String SMainMenuModel::GetStoreLoginText()
{
    if (SPurchaseBrowserBase::IsStartupCheckRunning())
        return "Logging In...";
    const SAccountMgr* account = SAccountMgr::GetExisting();
    if (account != nullptr && account->IsLoggedIn())
        return "Logged In";
    return "Login...";
}

bool SMainMenuModel::GetStoreLoginEnabled()
{
    const SAccountMgr* account = SAccountMgr::GetExisting();
    return !SPurchaseBrowserBase::IsStartupCheckRunning() && (account == nullptr || !account->IsLoggedIn()) &&
           !SPurchaseBrowserBase::IsVisibleWindowOpen();
}

void SMainMenuModel::GetViewCartState(juce::String& text, bool& enabled)
{
    SString label(u"Empty");
    enabled = false;
    // Building a menu never makes the account.
    if (const SAccountMgr* account = SAccountMgr::GetExisting())
        account->GetCartButtonState(label, enabled);
    text = label.GetJuceString();
    enabled = enabled && !SPurchaseBrowserBase::IsVisibleWindowOpen();
}

void SMainMenuModel::OnStoreLogin()
{
    StopPlayersForStore();
    SAccountMgr::Get()->Login(SAccountMgr::kLoginFromMenu);
}

void SMainMenuModel::OnViewCart()
{
    StopPlayersForStore();
    std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
    if (browser == nullptr)
        return;
    // A failure (no store window here yet: code 128) is shown by the store's run itself.
    browser->ViewCart(nullptr);
}

juce::File SMainMenuModel::GetHelpBookFile()
{
    return SImage::GetImageFolder().getParentDirectory().getChildFile("help").getChildFile("index.html");
}

void SMainMenuModel::ShowHelpBook()
{
    const juce::File page = GetHelpBookFile();
    const SString path(page.getFullPathName());
    if (!page.existsAsFile())
    {
        SMessageDialog::Get()->ShowMessage("HELP_NOT_INSTALLED", SMessageDialogBase::kErrTypeOk, path);
        return;
    }
    if (!platform::GetUrlOpener().Open(juce::URL(page).toString(false).toStdString()))
        SMessageDialog::Get()->ShowMessage("HELP_NOT_SHOWN", SMessageDialogBase::kErrTypeOk, path);
}

void SMainMenuModel::menuItemSelected(int itemId, int)
{
    SMasterWindow* window = SMasterWindow::Get();
    if (itemId >= kRecentFirst && itemId <= kRecentLast)
    {
        if (window == nullptr)
            return;
        const juce::File file = window->GetRecentFiles().getFile(itemId - kRecentFirst);
        if (file != juce::File())
            window->OpenDocumentInTimelineOrCurator(SFileSpec::FromNativePath(file.getFullPathName().toStdString()));
        return;
    }
    switch (itemId)
    {
    case kClearRecent:
        if (window != nullptr)
            window->GetRecentFiles().clear();
        break;
    case kStoreLogin: OnStoreLogin(); break;
    case kAddToCart:
        if (window != nullptr && window->GetSearchPanel() != nullptr)
            window->GetSearchPanel()->PurchaseCue();
        break;
    case kViewCart: OnViewCart(); break;
    case kPendingDownloads: SAccountMgr::Get()->GetPendingInstalls(nullptr); break;
    case kHelpBook: ShowHelpBook(); break;
    case kHelpWeb: SHelp::ShowHelp(0); break;
    case kHelpAccount: SHelp::ShowHelp(1); break;
    case kAbout: SSplashComponent::ShowAboutDialog(); break;
    case kPreferences:
        if (window != nullptr)
            window->ShowPreferences();
        break;
    default: break;
    }
}
