/*
 * Builds the window's menus from two static tables and runs the choices that are not commands. One
 * table lays out the menus as lists of ids, the other gives the plain items their texts, states
 * and actions. When the bar asks for a menu, its entries are added one by one, each id sorted into
 * separator, recent files, extra item, plain item or command, and the shortcut texts are written
 * last. A choice comes back by id and is matched either to a place in the recent files or to a row
 * of the second table. InitializeMenu must have run before menus are built, or About and
 * Preferences are left out.
 */
#include "mainwindow/window/SMainMenuModel.h"

#include <iterator>

#include "foundation/system/SLocation.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/window/SMainWindowTitle.h"
#include "platform/process/UrlOpener.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SOpenOrTell.h"
#include "ui/look/SImage.h"
#include "ui/look/SKeyNames.h"

namespace
{
using MC = SMasterCommandTable;
using TC = STimelineCommandTable;
} // namespace

// Both arguments are kept as references, so the command manager and the host must outlive the
// model; the destructor still uses the manager.
SMainMenuModel::SMainMenuModel(juce::ApplicationCommandManager& commands, SMainMenuHost& host)
    : m_Commands(commands), m_Host(host)
{
    setApplicationCommandManagerToWatch(&m_Commands);
}

void SMainMenuModel::InitializeMenu()
{
    // The items an application menu would hold, placed in Help and File (the bar lies inside the window).
    if (m_ExtraItems.getNumItems() > 0)
        return;
    // Both ids have a row in GetItems, so the result of FindItem is used unchecked. The texts are
    // read here once, so the name in About stays as it was at this moment, unlike the plain items
    // that AddItem asks again for each menu.
    for (const int id : {kAbout, kPreferences})
        m_ExtraItems.addItem(id, FindItem(id)->Text(*this));
}

SMainMenuModel::~SMainMenuModel()
{
    // Ends the watch begun in the constructor, so the manager keeps no listener that is gone.
    setApplicationCommandManagerToWatch(nullptr);
}

juce::StringArray SMainMenuModel::getMenuBarNames()
{
    juce::StringArray names;
    for (const Menu& menu : GetMenus())
        names.add(menu.name);
    return names;
}

// The order here is the index getMenuForIndex receives: File is 0 and Help is 8. In a list of ids
// 0 is a separator, and a name with its own list is a submenu. An id with neither a case in
// AddItem nor a row in GetItems is taken for a command, so a new plain item needs its row as well
// as its place here.
const std::vector<SMainMenuModel::Menu>& SMainMenuModel::GetMenus()
{
    // The Final Cut Pro X XML importer runs here too, so Import From offers it. Without an
    // application menu, Preferences closes the File menu before Quit and About ends Help.
    static const std::vector<Menu> menus = {
        {"File",
         {MC::kNew, MC::kOpen, MC::kOpenRecent, 0, MC::kClose, MC::kSave, MC::kSaveAs, MC::kRevert, MC::kExport,
          MC::kExportCutVideo,
          {"Send To Plug-In Host", {MC::kSendToPremiere, MC::kSendToAfterEffects, MC::kSendToFCPX, 0, MC::kCancelPlugin}},
          MC::kReport, 0, MC::kImportAudio, {"Import From", {MC::kImportFCPX, MC::kImportAvid}}, MC::kCloseFiles,
          MC::kSelectUnused, MC::kShowFile, 0, MC::kChooseVideo, MC::kCloseVideo, MC::kImportVideoAudio, 0,
          MC::kProjectSettings, 0, kPreferences, 0, MC::kQuit}},
        {"Edit",
         {TC::kUndo, TC::kRedo, 0, TC::kCut, TC::kCopy, TC::kPaste, TC::kDelete, TC::kRippleDelete, TC::kDuplicate,
          TC::kCloseGaps, TC::kCrossfade, 0, MC::kSelectAll, TC::kSelectToEnd, TC::kDeselectAll}},
        {"View",
         {TC::kZoomIn, TC::kZoomOut, TC::kZoomSelection, TC::kZoomAll, 0, MC::kShowWaveforms,
          {"Track Height", {TC::kTrackSmall, TC::kTrackNormal, TC::kTrackLarge}}, MC::kCollapseByDefault,
          MC::kAutoAudition, MC::kSnapping, MC::kScrollDuringPlayback}},
        {"Tracks",
         {TC::kAddTrack, TC::kRemoveTrack, TC::kDuplicateTrack, 0, TC::kRenameTrack, TC::kCollapseTrack, 0,
          TC::kSoloTrack, TC::kMuteTrack, TC::kLockTrack, 0, TC::kShowLayers}},
        {"Timeline",
         {{"Playback Control", {TC::kGoToStart, TC::kGoToEnd, 0, TC::kRepeatPlay}},
          {"Position Control",
           {TC::kNudgeBackFrame, TC::kNudgeForwardFrame, TC::kNudgeBackSecond, TC::kNudgeForwardSecond, 0,
            TC::kBackFrame, TC::kForwardFrame, TC::kBackSecond, TC::kForwardSecond, 0, TC::kGoToTime}},
          0, TC::kSmartExtend, TC::kSmartRazor, 0, TC::kTrimStart, TC::kTrimEnd, TC::kRazorAtLocator, 0,
          TC::kAddPlaceholder, TC::kAddMarker, TC::kRenameMarker, TC::kAddMood, 0, TC::kAddVolumePoint,
          TC::kClearVolumePoints, 0, TC::kAddHitFile, TC::kCycleHitFile}},
        {"Playback", {MC::kPlayFromStart, MC::kPlayStop, MC::kStop, MC::kSkipBack, MC::kSkipForward}},
        {"Tools", {MC::kLibraryUpdateCheck}},
        {"Store", {kStoreLogin, 0, kAddToCart, kViewCart, kPendingDownloads}},
        {"Help", {kHelpBook, kHelpWeb, kHelpAccount, 0, kAbout}},
    };
    return menus;
}

// Rows are found by id, so their order does not affect the menus. The table is shared by all
// models, which is why each function is handed the model it acts on instead of capturing one. The
// Preferences row takes its name from the command table unchecked, so that command must stay in
// it.
const std::vector<SMainMenuModel::Row>& SMainMenuModel::GetItems()
{
    using M = SMainMenuModel;
    // An array, since g++ 12 fails on these rows inside an initialiser list.
    static const Row rows[] = {
        {.id = kClearRecent, .name = "Clear Recent Files",
         .perform = [](M& m) { m.m_Host.GetRecentFiles().clear(); }},
        // The store's items never make the account.
        {.id = kStoreLogin, .name = "Login...", .active = [](M&) { return GetStoreLoginEnabled(); },
         .perform = [](M& m) { m.OnStoreLogin(); }, .currentName = [](M&) { return GetStoreLoginText(); }},
        {.id = kAddToCart, .name = "Add To Cart",
         .active = [](M& m) { return m.m_Host.CanPurchaseSearchCue(); },
         .perform = [](M& m) { m.m_Host.PurchaseSearchCue(); }},
        {.id = kViewCart, .name = "View Cart: ",
         .active =
             [](M&) {
                 // GetViewCartState gives text and state together; this function uses the state
                 // and drops the text, and the one for the name does the reverse.
                 juce::String cart;
                 bool enabled = false;
                 GetViewCartState(cart, enabled);
                 return enabled;
             },
         .perform = [](M& m) { m.OnViewCart(); },
         .currentName =
             [](M&) {
                 // With no account yet the label stays "Empty", so the item reads "View Cart:
                 // Empty".
                 juce::String cart;
                 bool enabled = false;
                 GetViewCartState(cart, enabled);
                 return "View Cart: " + cart;
             }},
        {.id = kPendingDownloads, .name = "Pending Downloads Check...",
         .active =
             [](M&) { return !SPurchaseBrowserBase::IsVisibleWindowOpen() && !SPurchaseBrowserBase::IsStartupCheckRunning(); },
         .perform = [](M&) { SAccountMgr::Get()->GetPendingInstalls(nullptr); }},
        {.id = kHelpBook, .name = "Cuesmith Pro Help", .perform = [](M&) { ShowHelpBook(); }},
        {.id = kHelpWeb, .name = "Cuesmith Pro Web", .perform = [](M&) { SOpenOrTell::WebPage(SHelp::HelpAddress(0)); }},
        {.id = kHelpAccount, .name = "My Tunewright Account", .perform = [](M&) { SOpenOrTell::WebPage(SHelp::HelpAddress(1)); }},
        {.id = kAbout, .name = "About ", .perform = [](M&) { SSplashComponent::ShowAboutDialog(); },
         .currentName =
             [](M&) {
                 juce::JUCEApplicationBase* application = juce::JUCEApplicationBase::getInstance();
                 return "About " + (application != nullptr ? application->getApplicationName()
                                                           : juce::String(SMainWindowTitle::kText));
             }},
        // The Preferences command itself, offered where an application menu would hold it.
        {.id = kPreferences, .name = SMasterCommandTable::Find(MC::kPreferences)->name,
         .perform = [](M& m) { m.m_Host.ShowPreferences(); }},
    };
    static const std::vector<Row> items(std::begin(rows), std::end(rows));
    return items;
}

// Null is an ordinary answer here: it is how AddItem recognises a command, and how
// menuItemSelected knows there is nothing for it to run.
const SMainMenuModel::Row* SMainMenuModel::FindItem(int itemId)
{
    return Row::Find(GetItems(), itemId);
}

void SMainMenuModel::AddItem(juce::PopupMenu& menu, int itemId)
{
    // The order of these tests matters. Open Recent has no row, so without its own case it would
    // become a plain command item instead of a submenu. About and Preferences do have rows, so
    // they must be caught before FindItem to come from the extra items.
    if (itemId == 0)
        menu.addSeparator();
    else if (itemId == MC::kOpenRecent)
        menu.addSubMenu(SMasterCommandTable::Find(itemId)->name, GetRecentFilesMenu());
    else if (itemId == kAbout || itemId == kPreferences)
        AddExtraItem(menu, itemId);
    else if (const Row* item = FindItem(itemId))
        menu.addItem(itemId, item->Text(*this), item->IsActive(*this));
    else
        menu.addCommandItem(&m_Commands, itemId);
}

// A submenu holds bare ids, so named submenus go one level deep. Its ids pass through AddItem like
// those of the menu itself, so separators and plain items work there too.
void SMainMenuModel::AddEntries(juce::PopupMenu& menu, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries)
    {
        if (entry.subMenu == nullptr)
        {
            AddItem(menu, entry.id);
            continue;
        }
        juce::PopupMenu sub;
        for (const int id : entry.subIds)
            AddItem(sub, id);
        menu.addSubMenu(entry.subMenu, sub);
    }
}

// Copies the item made by InitializeMenu; before that call the list is empty and nothing is added.
void SMainMenuModel::AddExtraItem(juce::PopupMenu& menu, int itemId) const
{
    for (juce::PopupMenu::MenuItemIterator it(m_ExtraItems); it.next();)
        if (it.getItem().itemID == itemId)
            menu.addItem(it.getItem());
}

juce::PopupMenu SMainMenuModel::getMenuForIndex(int topLevelIndex, const juce::String&)
{
    juce::PopupMenu menu;
    const std::vector<Menu>& menus = GetMenus();
    // The negative case is ruled out before the cast, since -1 as a size_t would become a huge
    // index.
    if (topLevelIndex >= 0 && topLevelIndex < static_cast<int>(menus.size()))
        AddEntries(menu, menus[static_cast<size_t>(topLevelIndex)].entries);
    NameShortcutKeys(menu);
    return menu;
}

void SMainMenuModel::NameShortcutKeys(juce::PopupMenu& menu) const
{
    // The toolkit would label a command item with its own text of the keys ("shortcut: 'l'",
    // "shift + {"); every item is given the keys' names instead, before the menu is shown.
    juce::KeyPressMappingSet* keys = m_Commands.getKeyMappings();
    if (keys == nullptr)
        return;
    // The search is recursive, so items inside submenus such as Track Height get their key names
    // too. This is why it runs on the finished menu.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator || item.subMenu != nullptr || item.itemID == 0)
            continue;
        // Preferences is a plain item here, run by the same keys as its command.
        const juce::CommandID command = item.commandManager != nullptr ? item.itemID
                                        : item.itemID == kPreferences  ? SMasterCommandTable::kPreferences
                                                                       : 0;
        // A 0 marks a plain item without a command, such as a store or help item, and leaves its
        // label alone. The keys are looked up for every menu built, so a changed mapping shows the
        // next time.
        if (command != 0)
            item.shortcutKeyDescription = SKeyNames::DescribeAll(keys->getKeyPressesAssignedToCommand(command));
    }
}

juce::PopupMenu SMainMenuModel::GetRecentFilesMenu() const
{
    juce::PopupMenu menu;
    // Files that no longer exist are skipped, but each id is still kRecentFirst plus the file's
    // place in the whole list. If the second of three files is gone, the others have kRecentFirst
    // and kRecentFirst + 2, and menuItemSelected gets the right file by subtracting. When none is
    // left on disk the menu stays empty, without Clear Recent Files.
    if (m_Host.GetRecentFiles().createPopupMenuItems(menu, kRecentFirst, false, true) > 0)
    {
        menu.addSeparator();
        menu.addItem(kClearRecent, FindItem(kClearRecent)->name);
    }
    return menu;
}

juce::String SMainMenuModel::GetStoreLoginText()
{
    // The running check is tested first, so it hides the login state until it has ended.
    if (SPurchaseBrowserBase::IsStartupCheckRunning())
        return "Logging In...";
    const SAccountMgr* account = SAccountMgr::GetExisting();
    if (account != nullptr && account->IsLoggedIn())
        return "Logged In";
    return "Login...";
}

bool SMainMenuModel::GetStoreLoginEnabled()
{
    // Without a store there is none to log in to.
    if (SLocation::Get()->GetWebHost().IsEmpty())
        return false;
    const SAccountMgr* account = SAccountMgr::GetExisting();
    // No account counts as not logged in, so Login can be chosen before one exists. The item is
    // greyed during the start-up check, after login and while a store window is open.
    return !SPurchaseBrowserBase::IsStartupCheckRunning() && (account == nullptr || !account->IsLoggedIn()) &&
           !SPurchaseBrowserBase::IsVisibleWindowOpen();
}

void SMainMenuModel::GetViewCartState(juce::String& text, bool& enabled)
{
    SString label(u"Empty");
    // Both results have a value before the account is asked, so without one the caller gets
    // "Empty" and false.
    enabled = false;
    // Building a menu never makes the account.
    if (const SAccountMgr* account = SAccountMgr::GetExisting())
        account->GetCartButtonState(label, enabled);
    text = label.GetJuceString();
    // An open store window can only turn the item off; the label keeps what the account reported.
    enabled = enabled && !SPurchaseBrowserBase::IsVisibleWindowOpen();
}

void SMainMenuModel::OnStoreLogin()
{
    m_Host.StopPlayersForStore();
    SAccountMgr::Get()->Login(SAccountMgr::kLoginFromMenu);
}

void SMainMenuModel::OnViewCart()
{
    // The players stop before the browser is made, so they stay stopped even when Make returns
    // none.
    m_Host.StopPlayersForStore();
    std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
    if (browser == nullptr)
        return;
    // A failure (no store window here yet: code 128) is shown by the store's run itself.
    browser->ViewCart(nullptr);
}

juce::File SMainMenuModel::GetHelpBookFile()
{
    // The help folder lies beside the image folder: with images in "base/images" the page is
    // "base/help/index.html". Whether it exists is left to the caller.
    return SImage::GetImageFolder().getParentDirectory().getChildFile("help").getChildFile("index.html");
}

void SMainMenuModel::ShowHelpBook()
{
    const juce::File page = GetHelpBookFile();
    // The path is copied into the callback below, which may run after this method has returned.
    const SString path(page.getFullPathName());
    if (!page.existsAsFile())
    {
        SMessageDialog::Get()->ShowMessage("HELP_NOT_INSTALLED", SMessageDialogBase::kErrTypeOk, path);
        return;
    }
    // The box comes when the opener has ended without showing the page, not when it started.
    platform::GetUrlOpener().OpenThen(juce::URL(page).toString(false).toStdString(), [path](bool opened) {
        if (!opened)
            SMessageDialog::Get()->ShowMessage("HELP_NOT_SHOWN", SMessageDialogBase::kErrTypeOk, path);
    });
}

void SMainMenuModel::menuItemSelected(int itemId, int)
{
    // The range is half open and as long as the limit the window sets on the recent files list, so
    // every place in the list has an id in it.
    if (itemId >= kRecentFirst && itemId < kRecentFirst + SMasterCommandTable::kMaxRecentFiles)
    {
        const juce::File file = m_Host.GetRecentFiles().getFile(itemId - kRecentFirst);
        // A place past the end of the list gives an empty file, and then nothing is opened.
        if (file != juce::File())
            m_Host.OpenDocumentInTimelineOrCurator(SFileSpec::FromNativePath(file.getFullPathName().toStdString()));
        return;
    }
    // A command's id has no row and does nothing here; the command manager its item was added with
    // runs it.
    if (const Row* item = FindItem(itemId))
        item->Perform(*this);
}
