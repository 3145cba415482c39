// The menu bar as its model builds it: the nine menus in four states of the window, each
// command item as the command manager answers it, the recent files, the store and help items,
// and the plain items on a host of their own without any window.

#include "mainwindow/CommandFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/CDeviceManager.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "mainwindow/dialogs/ImportVideoAudioComponent.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "platform/process/UrlOpener.h"
#include "prefs/SPrefsDialog.h"
#include "store/account/SAccountMgr.h"
#include "support/DialogAnswers.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SWindowStacking.h"
#include "ui/look/SImage.h"

namespace
{
/**
    A menu flattened: "[Name" opens and "]" closes a submenu, "-" is a separator, a command
    item is its id in hex, a plain item its id in hex, ":" and its text.
*/
std::vector<std::string> Flatten(const juce::PopupMenu& menu)
{
    std::vector<std::string> out;
    // The iterator is not asked to descend, so a submenu arrives here as a single item and the
    // recursion below walks it. Descending here as well would list the inner items twice, and
    // without the brackets that show their nesting.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        // The kinds are tested in this order so that each item falls into exactly one. A plain
        // item is what remains: neither separator nor submenu, and with no command manager
        // attached. A submenu without items still yields its two brackets, as "[Open Recent" and
        // "]".
        if (item.isSeparator)
            out.emplace_back("-");
        else if (item.subMenu != nullptr)
        {
            out.push_back("[" + item.text.toStdString());
            const std::vector<std::string> inner = Flatten(*item.subMenu);
            out.insert(out.end(), inner.begin(), inner.end());
            out.emplace_back("]");
        }
        else if (item.commandManager != nullptr)
            out.push_back(juce::String::toHexString(item.itemID).toStdString());
        else
            out.push_back(juce::String::toHexString(item.itemID).toStdString() + ":" + item.text.toStdString());
    }
    return out;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    // No quote characters are given, so a quotation mark would be ordinary text. "2000|[Import
    // From|2016|]" becomes four entries that compare directly with what Flatten() returns. An
    // item's text therefore must not contain "|".
    juce::StringArray parts = juce::StringArray::fromTokens(juce::String(text), "|", "");
    for (const juce::String& part : parts)
        out.push_back(part.toStdString());
    return out;
}

/** Answers the menu's plain items without a window and writes down what they asked. */
class MainMenuRecordingHost final : public SMainMenuHost
{
public:
    // The model gets the list itself, not a copy, so a test sees the effect of Clear Recent Files
    // by counting the files in recent.
    juce::RecentlyOpenedFilesList& GetRecentFiles() override { return recent; }
    bool OpenDocumentInTimelineOrCurator(const SFileSpec& file) override
    {
        // Only the file's name is recorded, which keeps the expected calls independent of the
        // folder the test environment uses.
        calls.push_back("open " + juce::File(file.GetNativePath()).getFileName().toStdString());
        return true;
    }
    // Recorded like the other calls, so an item that stopped the players unexpectedly would break
    // the exact comparison of calls.
    void StopPlayersForStore() override { calls.emplace_back("stop"); }
    bool CanPurchaseSearchCue() override { return canPurchase; }
    void PurchaseSearchCue() override { calls.emplace_back("purchase"); }
    void ShowPreferences() override { calls.emplace_back("preferences"); }

    juce::RecentlyOpenedFilesList recent;
    bool canPurchase = false;
    std::vector<std::string> calls;
};

class MainMenuTest : public CommandFixture
{
protected:
    juce::PopupMenu Menu(SMasterWindow& window, int index)
    {
        // The menu is built anew on each call and shows the commands as they are at that moment,
        // so a test must call this again after changing a state. An index outside the bar gives an
        // empty name, because juce::StringArray answers an empty string there; the model then sees
        // the bad index itself.
        SMainMenuModel& model = *window.GetMenuModel();
        return model.getMenuForIndex(index, model.getMenuBarNames()[index]);
    }

    /** Every command item of the menu shows the command as the manager's chain answers it. */
    static void ExpectItemsAsTheCommands(SMasterWindow& window, const juce::PopupMenu& menu, const char* where)
    {
        // The second argument makes the iterator enter submenus too, so commands nested under
        // headings such as "Playback Control" are checked as well.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.commandManager == nullptr)
                continue;
            // This starts with nothing but the id. getTargetForCommand() finds the target that
            // would run the command now and lets it fill in the current name and flags, which are
            // then compared with what the menu item shows.
            juce::ApplicationCommandInfo info(item.itemID);
            juce::ApplicationCommandTarget* target =
                window.GetCommandManager().getTargetForCommand(item.itemID, info);
            // A failed ASSERT leaves only this function, not the test that called it. Without a
            // target, info would hold no real answer to compare with.
            ASSERT_NE(target, nullptr) << std::hex << item.itemID;
            EXPECT_TRUE(item.text == info.shortName) << where << " " << std::hex << item.itemID;
            // The two sides have opposite senses: the item says enabled, while the flag says
            // disabled. The item must be on exactly when the flag is not set.
            EXPECT_EQ(item.isEnabled, (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
                << where << " " << std::hex << item.itemID;
            EXPECT_EQ(item.isTicked, (info.flags & juce::ApplicationCommandInfo::isTicked) != 0)
                << where << " " << std::hex << item.itemID;
        }
    }

    static bool IsEnabled(const juce::PopupMenu& menu, int id)
    {
        // Submenu headings are passed over, so an id can only match an item that can be chosen.
        // The search goes into submenus.
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
                return it.getItem().isEnabled;
        // An absent item is a failure in its own right. Returning false alone would let an
        // EXPECT_FALSE on a missing item pass unnoticed.
        ADD_FAILURE() << "no item " << std::hex << id;
        return false;
    }
};
} // namespace

namespace
{
/** A store host set up for the scope (the installation's own hosts back afterwards). */
struct MainMenuStoreHost
{
    // The hosts are copied in the initializer, before the body replaces them. Scopes may nest or
    // follow one another, as long as they end in the reverse order of their start.
    explicit MainMenuStoreHost(const char* host) : before(SLocation::Get()->GetWebHosts())
    {
        // Starts from a default SWebHosts and sets only the shipping host, so nothing of the
        // installation's own hosts remains in force during the scope.
        SWebHosts hosts;
        hosts.shipping = SString(juce::String(host));
        SLocation::Get()->SetWebHosts(hosts);
    }
    ~MainMenuStoreHost() { SLocation::Get()->SetWebHosts(before); }
    // A copy would put the old hosts back when it was destroyed, while the original scope was
    // still in use.
    MainMenuStoreHost(const MainMenuStoreHost&) = delete;
    MainMenuStoreHost& operator=(const MainMenuStoreHost&) = delete;
    SWebHosts before;
};
} // namespace

TEST_F(MainMenuTest, TheNineMenusHoldTheirItemsInOrderAndShowTheCommandsStates)
{
    // Set before any menu is built, because Login... is enabled only when a store host exists, and
    // the loop below expects it enabled.
    const MainMenuStoreHost store("store.test");
    SMasterWindow& window = Start();
    SMainMenuModel& model = *window.GetMenuModel();
    EXPECT_EQ(model.getMenuBarNames(), juce::StringArray({"File", "Edit", "View", "Tracks", "Timeline", "Playback",
                                                          "Tools", "Store", "Help"}));
    // The position in this table is the menu's index in the bar. Bare ids are command items, and
    // entries with a text are plain items, such as 2b01 in the File menu. The last Help entry is
    // taken from the model's extra items instead of being spelled out; the test of the extra items
    // checks how it begins.
    const std::vector<std::string> expected[] = {
        Split("2000|2001|[Open Recent|]|-|2008|2009|200a|200b|200c|200d|[Send To Plug-In Host|200e|200f|2010|-|2013|]|"
              "2014|-|2015|[Import From|2016|2017|]|2018|2019|201a|-|201b|201c|201d|-|201e|-|2b01:Preferences...|-|201f"),
        Split("2100|2101|-|2102|2103|2104|2105|2106|2107|2108|2109|-|210a|210b|210c"),
        Split("2200|2201|2202|2203|-|2204|[Track Height|2205|2206|2207|]|2208|2209|220a|220b"),
        Split("2300|2301|2302|-|2303|2304|-|2305|2306|2307|-|2308"),
        Split("[Playback Control|2400|2401|-|2402|]|[Position Control|2403|2404|2405|2406|-|2407|2408|2409|240a|-|"
              "240b|]|-|240c|240d|-|240e|240f|2410|-|2411|2412|2413|2414|-|2415|2416|-|2417|2418"),
        Split("2500|2501|2502|2503|2504"),
        Split("2600"),
        Split("2800:Login...|-|2801:Add To Cart|2802:View Cart: Empty|2803:Pending Downloads Check..."),
        Split("2a00:Cuesmith Pro Help|2a01:Cuesmith Pro Web|2a02:My Tunewright Account|-|" +
              Flatten(window.GetMenuModel()->GetExtraItems()).front())};
    // One table serves all four states: a state may turn items on or off, but must not add, remove
    // or reorder them.
    for (const eWindowState state : {kNoDocument, kDocument, kBinFocused, kSearchFocused})
    {
        Enter(window, state);
        for (int index = 0; index < 9; ++index)
        {
            // Built after Enter(), so that the items carry the state just entered.
            const juce::PopupMenu menu = Menu(window, index);
            EXPECT_EQ(Flatten(menu), expected[index]) << "menu " << index << " in state " << state;
            // The label reads menu/state, so "3/0" is the Tracks menu in the state numbered 0. The
            // temporary string lives until the call has returned, which is as long as the pointer
            // is used.
            ExpectItemsAsTheCommands(window, menu, (std::to_string(index) + "/" + std::to_string(state)).c_str());
        }
        // The states the table gives, as the user sees them.
        const juce::PopupMenu file = Menu(window, 0);
        EXPECT_TRUE(IsEnabled(file, 0x2000));
        // The same item is looked up in every state, with the expected answer depending on the
        // state: off without a document and on in the other three.
        EXPECT_EQ(IsEnabled(file, 0x2008), state != kNoDocument);
        EXPECT_EQ(IsEnabled(Menu(window, 1), 0x2100), false) << "nothing to undo";
        EXPECT_EQ(IsEnabled(Menu(window, 3), 0x2300), state != kNoDocument) << "Add Track is the tab's";
        EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2800)) << "logged out: Login... is offered";
        EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2801)) << "no cue to buy";
        EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2802)) << "an empty cart";
    }
    // Nine menus have the indexes 0 to 8, so 9 is the first index past the end and -1 lies before
    // the start. Both must give an empty menu.
    EXPECT_TRUE(Flatten(Menu(window, 9)).empty());
    EXPECT_TRUE(Flatten(Menu(window, -1)).empty());

    // A screenshot of the File menu, open over the window.
    Enter(window, kDocument);
    juce::PopupMenu file = Menu(window, 0);
    // The open menu is a desktop window of its own. This count is the baseline: more components
    // mean that the menu has opened, and the same number again means that it has closed.
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
    // The target is a small square at the window's left edge, 30 pixels down. For a window at
    // (100, 100) it is the 10 by 10 area at (100, 130), and the menu is placed next to it.
    file.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(
        window.getScreenBounds().withTrimmedTop(30).withSize(10, 10)));
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() > onDesktop; }));
    Flush();
    // Runs the message loop for 50 milliseconds, so that the menu can settle and paint before its
    // picture is taken.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Component* shown = juce::Desktop::getInstance().getComponent(i);
            shown != &window && shown->isShowing() && shown->getWidth() > 50)
            Save(Snapshot(*shown), "menu_file.png");
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing takes effect only once messages are handled, so the test waits until the menu's
    // window has really left the desktop.
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() == onDesktop; }));
}

TEST_F(MainMenuTest, RecentFilesLeaveOutDeletedOnesOpenTheChosenOneAndClear)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    SMainMenuModel& model = *window.GetMenuModel();
    juce::RecentlyOpenedFilesList& recent = window.GetRecentFiles();
    // Emptied first, so that neither the empty case nor the order checked later depends on entries
    // that were already there.
    recent.clear();
    EXPECT_TRUE(Flatten(model.GetRecentFilesMenu()).empty()) << "no files: an empty submenu";

    // Three saved projects, the second deleted since it was listed.
    std::vector<juce::File> files;
    for (const char* name : {"First.seq", "Second.seq", "Third.seq"})
    {
        SJuceTimelineView* view = window.AddDocumentView(nullptr);
        ASSERT_NE(view, nullptr);
        const juce::File file(juce::String((m_Environment->Root() / name).string()));
        // The file is captured by value because the answerer is kept beyond this pass of the loop.
        // It is set anew each time, so each save is answered with its own path.
        SFileChooser::SetAnswerer([file](const SFilePanelRequest&) { return juce::Array<juce::File>{file}; });
        // The second argument makes the command run synchronously, inside this call. The view may
        // still report the change later, hence the wait for IsModified() before saving.
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x2300, false)) << "a track, so there is a project to save";
        ASSERT_TRUE(PumpUntil([&] { return view->IsModified(); }));
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x200a, false));
        ASSERT_TRUE(PumpUntil([&] { return file.existsAsFile(); })) << name;
        files.push_back(file);
    }
    // Tab 0 is closed each time because the remaining tabs move down. The ASSERT also ends the
    // loop if a close fails; otherwise HaveDocuments() would stay true and the loop would never
    // finish.
    while (window.HaveDocuments())
        ASSERT_TRUE(window.CloseDocument(0, true));
    Flush();
    ASSERT_GE(recent.getNumFiles(), 3);
    const int second = recent.getAllFilenames().indexOf(files[1].getFullPathName());
    ASSERT_GE(second, 0);
    ASSERT_TRUE(files[1].deleteFile());
    const std::vector<std::string> shown = Flatten(model.GetRecentFilesMenu());
    std::vector<std::string> names;
    // Cuts the id off each entry: "2002:Third.seq" becomes "Third.seq". The separator has no
    // colon, so find() gives npos, adding 1 wraps to 0, and substr(0) keeps the "-" whole.
    for (const std::string& entry : shown)
        names.push_back(entry.substr(entry.find(':') + 1));
    // The newest file comes first, and the deleted Second.seq is left out without leaving a gap.
    EXPECT_EQ(names, (std::vector<std::string>{"Third.seq", "First.seq", "-", "Clear Recent Files"}));
    EXPECT_EQ(shown.back(), "2007:Clear Recent Files");

    // A chosen recent file opens as a tab; one that vanished after the menu was built opens nothing.
    model.menuItemSelected(0x2002 + recent.getAllFilenames().indexOf(files[0].getFullPathName()), 0);
    // The id chosen above is 0x2002 plus the file's place in the whole recent list, not its place
    // in the visible menu. With the list reading Third, Second, First, the file First.seq has
    // place 2 and id 0x2004, although the menu shows it second.
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    EXPECT_EQ(window.GetTabText(window.GetDocument(0)), "First");
    // Deleted only after the menu was built, so its id can still be chosen. Leaving missing files
    // out of the menu does not cover this case; the open itself has to report it.
    ASSERT_TRUE(files[2].deleteFile());
    juce::String message;
    SMessageDialog::SetAnswerer([&message](SMessageDialog& box) {
        message = box.GetMessageText();
        return 1;
    });
    model.menuItemSelected(0x2002 + recent.getAllFilenames().indexOf(files[2].getFullPathName()), 0);
    Flush();
    // The answerer refers to the local message, so it must be taken away before that variable goes
    // out of scope.
    SMessageDialog::SetAnswerer(nullptr);
    EXPECT_TRUE(message.isNotEmpty()) << "the open's message";
    EXPECT_EQ(window.GetNumDocuments(), 1) << "the other tab stays, no tab is added";

    model.menuItemSelected(0x2007, 0);
    EXPECT_EQ(recent.getNumFiles(), 0);
    // Clearing takes away the separator and the Clear Recent Files item as well, since an empty
    // list has an empty submenu.
    EXPECT_TRUE(Flatten(model.GetRecentFilesMenu()).empty());
}

TEST_F(MainMenuTest, TheHelpItemsOpenOurPageAndTheSecureWebPages)
{
    SMasterWindow& window = Start();
    SMainMenuModel& model = *window.GetMenuModel();
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    // The raw pointer is taken before the ownership moves away. It can be used until the opener is
    // replaced, which openerGoes does at the end of the test.
    platform::MemoryUrlOpener* opened = opener.get();
    platform::SetUrlOpener(std::move(opener));
    // A destructor does the resetting, so the opener is removed even when a failed ASSERT leaves
    // the test early.
    struct OpenerGoes
    {
        ~OpenerGoes() { platform::SetUrlOpener(nullptr); }
    } openerGoes;

    ASSERT_TRUE(SMainMenuModel::GetHelpBookFile().existsAsFile()) << "installed with the program";
    // The order of these ids is the order of the entries checked below: help page, web page,
    // account page. The 8 is the index of the Help menu.
    for (const int id : {0x2a00, 0x2a01, 0x2a02})
        model.menuItemSelected(id, 8);
    ASSERT_EQ(opened->opened.size(), 3u);
    EXPECT_EQ(opened->opened[0], juce::URL(SMainMenuModel::GetHelpBookFile()).toString(false).toStdString());
    // rfind() with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(opened->opened[0].rfind("file://", 0), 0u);
    EXPECT_EQ(opened->opened[1].rfind("https://", 0), 0u) << opened->opened[1];
    EXPECT_NE(opened->opened[1].find("apphelp"), std::string::npos);
    EXPECT_EQ(opened->opened[2].rfind("https://", 0), 0u) << opened->opened[2];
    EXPECT_NE(opened->opened[2].find("backstage"), std::string::npos);

    // Without the page: a message naming it, and nothing opened.
    AnswerBoxes();
    juce::String shown;
    SMessageDialog::SetAnswerer([&shown](SMessageDialog& box) {
        shown = box.GetMessageText();
        return 1;
    });
    struct AnswererGoes
    {
        ~AnswererGoes() { SMessageDialog::SetAnswerer(nullptr); }
    } answererGoes;
    const juce::File images = SImage::GetImageFolder();
    // The pictures elsewhere, without the help page beside them.
    const juce::File elsewhere(juce::String((m_Environment->Root() / "elsewhere" / "images").string()));
    ASSERT_TRUE(elsewhere.createDirectory());
    // Links every file that lies directly in the image folder, leaving out its subfolders. The new
    // folder then offers the same pictures while its parent has no "help" folder.
    for (const juce::File& picture : images.findChildFiles(juce::File::findFiles, false))
        ASSERT_TRUE(picture.createSymbolicLink(elsewhere.getChildFile(picture.getFileName()), true));
    // The help page is looked for relative to the image folder: with pictures in elsewhere/images,
    // the page is expected at elsewhere/help/index.html. Moving the folder is therefore enough to
    // make the page missing.
    SImage::SetImageFolder(elsewhere);
    model.menuItemSelected(0x2a00, 8);
    SImage::SetImageFolder(juce::File());
    // Still the three addresses from the first half, so the failed attempt has handed nothing to
    // the opener.
    EXPECT_EQ(opened->opened.size(), 3u);
    EXPECT_TRUE(shown.contains(elsewhere.getParentDirectory().getChildFile("help").getChildFile("index.html")
                                   .getFullPathName()))
        << shown;
}

TEST_F(MainMenuTest, AboutAndPreferencesAreTheMenusExtraItems)
{
    SMasterWindow& window = Start();
    SMainMenuModel& menu = *window.GetMenuModel();
    const std::vector<std::string> extras = Flatten(menu.GetExtraItems());
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(extras[0].rfind("2b00:About ", 0), 0u);
    EXPECT_EQ(extras[1], "2b01:Preferences...");

    // A start that shows no preferences builds no dialog for them; the menu item builds it.
    EXPECT_FALSE(window.HasPrefsDialog());
    // 11009 is 0x2b01 in decimal, the id shown for Preferences... just above.
    menu.menuItemSelected(11009, 0);
    // HasPrefsDialog() is asked first, so the wait does not itself reach for the dialog before the
    // menu item has built it.
    ASSERT_TRUE(PumpUntil([&] { return window.HasPrefsDialog() && window.GetPrefsDialog()->GetDialogWindow() != nullptr; }));
    EXPECT_EQ(window.GetPrefsDialog()->GetCurrentPageName(), "General");
    window.GetPrefsDialog()->GetDialogWindow()->exitModalState(0);
    // Ending the modal state closes the window a little later, through the message loop. Only the
    // window goes: the SPrefsDialog stays and answers with a null window.
    ASSERT_TRUE(PumpUntil([&] { return window.GetPrefsDialog()->GetDialogWindow() == nullptr; }));
}

TEST_F(MainMenuTest, ThePreferencesWindowBelongsToTheMainWindowWhicheverWayItOpens)
{
    SMasterWindow& window = Start();
    SMainMenuModel& menu = *window.GetMenuModel();
    // One SPrefsDialog serves all four ways. Its window comes and goes with each showing, so the
    // window has to be fetched again every time.
    SPrefsDialog& prefs = *window.GetPrefsDialog();
    struct Way
    {
        const char* name;
        std::function<void()> open;
    };
    // The order matters: the first entry is the only one that meets a dialog never shown before,
    // and the last repeats the same item after other ways have been used. Command 0x2601 is not
    // listed in the Tools menu, which holds only 0x2600, so it is invoked directly.
    const Way ways[] = {
        {"the first showing, from the menu's item", [&] { menu.menuItemSelected(11009, 0); }},
        {"the Preferences command", [&] { window.GetCommandManager().invokeDirectly(0x2601, false); }},
        {"the window's own call", [&] { window.ShowPreferences(); }},
        {"the menu's item again", [&] { menu.menuItemSelected(11009, 0); }},
    };
    for (const Way& way : ways)
    {
        way.open();
        // The window can exist before it is visible, so both are awaited before its owner and its
        // place are examined.
        ASSERT_TRUE(PumpUntil([&] { return prefs.GetDialogWindow() != nullptr && prefs.GetDialogWindow()->isShowing(); }))
            << way.name;
        juce::DialogWindow& dialog = *prefs.GetDialogWindow();
        // Named the main window's transient before it was shown, and stacked above it.
        EXPECT_EQ(SWindowStacking::OwnerOf(dialog), &window) << way.name;
        // A later place in the stacking order means further to the front. indexOf() gives -1 for a
        // missing window, so a dialog at 0 would count as above an absent main window (0 > -1) if
        // the second condition did not rule that out.
        ASSERT_TRUE(PumpUntil([&] {
            const juce::Array<juce::Component*> order = SWindowStacking::StackingOrder();
            return order.indexOf(&dialog) > order.indexOf(&window) && order.indexOf(&window) >= 0;
        })) << way.name << ": above the main window";
        EXPECT_TRUE(dialog.isCurrentlyModal()) << way.name;
        dialog.exitModalState(0);
        // The next way must not start until this window is gone, or it would find the old window
        // and pass without opening one.
        ASSERT_TRUE(PumpUntil([&] { return prefs.GetDialogWindow() == nullptr; })) << way.name;
    }
}

TEST_F(MainMenuTest, TheDialogsThatRunTheirOwnLoopBelongToTheMainWindow)
{
    SMasterWindow& window = Start();
    DialogAnswers dialogs;
    // Filled in while the dialog is open and checked after it has closed. The defaults describe a
    // dialog that never appeared, so a way whose dialog stays away fails on shown.
    struct Seen
    {
        bool shown = false;
        juce::Component* owner = nullptr;
        bool above = false;
    };
    // Inside the dialog's own modal loop: whom it names as its owner and whether it is above it.
    const auto look = [&window](juce::Component& content, Seen& seen) {
        // The callbacks receive the content component; the owner and the stacking belong to the
        // window around it. Without such a window nothing is recorded, and shown remains false.
        juce::DialogWindow* dialog = content.findParentComponentOfClass<juce::DialogWindow>();
        if (dialog == nullptr)
            return;
        seen.shown = true;
        seen.owner = SWindowStacking::OwnerOf(*dialog);
        // Pumps messages from within the dialog's own loop, because the stacking order can be
        // observed only while the dialog is still open.
        seen.above = PumpUntil([&] {
            const juce::Array<juce::Component*> order = SWindowStacking::StackingOrder();
            return order.indexOf(dialog) > order.indexOf(&window) && order.indexOf(&window) >= 0;
        });
    };
    struct Way
    {
        const char* name;
        std::function<void(Seen&)> run;
    };
    const Way ways[] = {
        {"Import Video's Audio",
         [&](Seen& seen) {
             dialogs.On<ImportVideoAudioComponent>([&](ImportVideoAudioComponent& content) {
                 look(content, seen);
                 // triggerClick() posts the click instead of performing it here, so this callback
                 // returns before the button acts and the dialog closes.
                 content.GetNoButton().triggerClick();
                 return -1;
             });
             ImportVideoAudioComponent::Run();
             // The handler holds a reference to the seen of this pass, so it is removed before
             // that object goes away. The audio dialog's answerer is cleared for the same reason.
             dialogs.On<ImportVideoAudioComponent>({});
         }},
        {"Audio Settings",
         [&](Seen& seen) {
             CDeviceManager::SetConfigureAnswerer([&](juce::Component& content) { look(content, seen); });
             CDeviceManager(nullptr).ShowConfigureDialog();
             CDeviceManager::SetConfigureAnswerer({});
         }},
    };
    ASSERT_TRUE(CDeviceManager::hasAudioDeviceManager());
    // The program runs without boxes here; these two are shown, and answered above.
    const SRunModeInfo runMode = SAppInfo::Get()->GetRunModeInfo();
    // Works on a copy, so that runMode keeps the settings to return to. Boxes are held back by two
    // switches, this flag and SModalBox's own, and both are lifted before CanShow() is asked.
    SRunModeInfo shown = runMode;
    shown.m_bSilent = false;
    SAppInfo::Get()->SetRunModeInfo(shown);
    const bool silencedHere = SModalBox::IsSilenced();
    SModalBox::SetSilent(false);
    ASSERT_TRUE(SModalBox::CanShow());
    for (const Way& way : ways)
    {
        Seen seen;
        way.run(seen);
        ASSERT_TRUE(seen.shown) << way.name;
        EXPECT_EQ(seen.owner, &window) << way.name << ": the main window's transient";
        EXPECT_TRUE(seen.above) << way.name << ": above the main window";
    }
    SModalBox::SetSilent(silencedHere);
    SAppInfo::Get()->SetRunModeInfo(runMode);
}

TEST_F(MainMenuTest, AModalWindowOpeningUnderTheSplashIsNotCoveredByIt)
{
    SMasterWindow& window = Start();
    SPrefsDialog& prefs = *window.GetPrefsDialog();
    const auto alertBox = []() -> juce::Component* {
        // Searches the desktop's windows for a juce::AlertWindow. Both toolkit boxes below are
        // found this way, the native one included, and null means that no such box is open.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
                return alert;
        return nullptr;
    };
    // Gives the three kinds of box one shape: how to open it, how to find its window, and how to
    // tell that it has closed. The checks in the loop then need to know nothing about the kind.
    struct Box
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::Component*()> find;
        std::function<bool()> gone;
    };
    const Box boxes[] = {
        {"the Preferences window", [&] { window.ShowPreferences(); },
         [&]() -> juce::Component* { return prefs.GetDialogWindow(); },
         [&] { return prefs.GetDialogWindow() == nullptr; }},
        // Boxes of the toolkit's own making: they never pass through the program's dialog window.
        {"a toolkit alert box",
         [] { juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "Alert", "A toolkit box."); },
         alertBox, [&] { return alertBox() == nullptr; }},
        {"a native message box",
         [] {
             juce::NativeMessageBox::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Native",
                                                         "A native box.");
         },
         alertBox, [&] { return alertBox() == nullptr; }},
    };
    for (const Box& box : boxes)
    {
        // Each box gets a splash of its own, shown before the box opens, because a box that
        // appears while the splash is already up is the case under test.
        SSplashComponent::ShowSplashScreen();
        ASSERT_TRUE(PumpUntil([] {
            SSplashComponent* s = SSplashComponent::GetSplashInstance();
            return s != nullptr && s->isShowing();
        })) << box.name;
        SSplashComponent& splash = *SSplashComponent::GetSplashInstance();
        // Without this starting state, the later check that the splash has stopped being on top
        // would prove nothing.
        ASSERT_TRUE(splash.isAlwaysOnTop()) << box.name << ": the splash starts on top";

        box.open();
        ASSERT_TRUE(PumpUntil([&] { return box.find() != nullptr && box.find()->isShowing(); })) << box.name;
        // Valid only until the box closes. After exitModalState() the test asks box.gone, which
        // looks the window up again, and no longer touches this reference.
        juce::Component& dialog = *box.find();
        // Kept on top, the splash would lie over the box under a window manager and take its clicks.
        EXPECT_TRUE(PumpUntil([&] { return !splash.isAlwaysOnTop(); }))
            << box.name << ": the splash is no longer kept on top";
        // The splash must itself be in the stacking order. If it were missing, its index of -1
        // would make any listed box appear to be above it.
        EXPECT_TRUE(PumpUntil([&] {
            const juce::Array<juce::Component*> order = SWindowStacking::StackingOrder();
            return order.indexOf(&splash) >= 0 && order.indexOf(&dialog) > order.indexOf(&splash) &&
                   order.indexOf(&dialog) > order.indexOf(&window);
        })) << box.name << ": the box is above the splash and the main window";
        EXPECT_EQ(SWindowStacking::OwnerOf(dialog), &window) << box.name << ": the main window's transient";

        dialog.exitModalState(0);
        ASSERT_TRUE(PumpUntil(box.gone)) << box.name;
        SSplashComponent::DismissSplashScreen(0);
        // Looks through the desktop for any splash component, since the dismissal is completed by
        // later messages. Waiting here keeps this splash out of the next pass.
        EXPECT_TRUE(PumpUntil([] {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (dynamic_cast<SSplashComponent*>(juce::Desktop::getInstance().getComponent(i)) != nullptr)
                    return false;
            return true;
        })) << box.name << ": the splash has gone";
    }
}

TEST_F(MainMenuTest, TheStoreItemsFollowTheAccountWithoutMakingIt)
{
    SMasterWindow& window = Start();
    SMainMenuModel& model = *window.GetMenuModel();
    // Removes an account that may already exist, so that finding none after the menus are built
    // says something about the menu code.
    SAccountMgr::Destroy();
    const std::string loggedOut = "2800:Login...|-|2801:Add To Cart|2802:View Cart: Empty|2803:Pending Downloads Check...";
    {
        // Without a store there is none to log in to: Login... is there, and off.
        const MainMenuStoreHost none("");
        // The wording is the same with and without a store; only the enabled state of Login...
        // differs. That is why both are checked in each case.
        EXPECT_EQ(Flatten(Menu(window, 7)), Split(loggedOut));
        EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2800)) << "Login... with no store set up";
    }
    const MainMenuStoreHost store("store.test");
    EXPECT_EQ(Flatten(Menu(window, 7)), Split(loggedOut));
    // Asked after the menu has been built several times, with and without a store. GetExisting()
    // only looks, whereas Get(), used further down, makes the account.
    EXPECT_EQ(SAccountMgr::GetExisting(), nullptr) << "building the menu makes no account";
    EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2800));
    EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2802));
    EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2803));

    // The Store menu open over the window, logged out.
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
    // The menu is a temporary that is destroyed at the end of this statement, while the window it
    // opened stays up until it is dismissed below.
    Menu(window, 7).showMenuAsync(
        juce::PopupMenu::Options().withTargetScreenArea(window.getScreenBounds().withTrimmedTop(30).withSize(10, 10)));
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() > onDesktop; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Component* shown = juce::Desktop::getInstance().getComponent(i);
            shown != &window && shown->isShowing() && shown->getWidth() > 50)
            Save(Snapshot(*shown), "menu_store_logged_out.png");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() == onDesktop; }));

    // Logged in with two items in the cart.
    SAccountMgr& account = *SAccountMgr::Get();
    account.UpdateServerLogin(SString(u"user@example.test"), SString(u"User"));
    account.SetNumItemsInCart(2, 0, true);
    // Both texts follow the account: a cart count of 2 turns "Empty" into "2 Items", and the login
    // turns "Login..." into "Logged In". That first item is then switched off, so it serves only
    // as a label.
    EXPECT_EQ(Flatten(Menu(window, 7)),
              Split("2800:Logged In|-|2801:Add To Cart|2802:View Cart: 2 Items|2803:Pending Downloads Check..."));
    EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2800));
    EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2802));

    // View Cart without a store window: the failure's text in a box.
    AnswerBoxes();
    std::vector<juce::String> messages;
    SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
        messages.push_back(box.GetMessageText());
        return 1;
    });
    model.menuItemSelected(0x2802, 7);
    Flush();
    SMessageDialog::SetAnswerer(nullptr);
    // Exactly one box is expected. The ASSERT also protects the access to messages[0] when none
    // has appeared.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("Store windows are not available in this version.")) << messages[0];
}

namespace
{
/** The columns of a picture that hold any drawn pixel, as their first and last (-1, -1: none). */
std::pair<int, int> MenuInkColumns(const juce::Image& image, int fromX = 0, int toX = -1)
{
    // A negative toX means up to the right edge, and a larger one is cut to the picture's width.
    // The end is exclusive: toX 40 examines the columns up to 39.
    const int end = toX < 0 ? image.getWidth() : std::min(toX, image.getWidth());
    int first = -1;
    int last = -1;
    for (int x = std::max(0, fromX); x < end; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                // The first inked column is kept and the last is overwritten by every later one,
                // so gaps in between do not matter: ink in columns 5, 6 and 9 gives {5, 9}. One
                // drawn pixel settles a column, and the break goes on to the next.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

/** A menu item drawn alone by the look onto a clear picture of the item's size. */
juce::Image DrawMenuItemAlone(juce::LookAndFeel& look, juce::Rectangle<int> size, const juce::PopupMenu::Item& item,
                         const juce::String& text, const juce::String& keys)
{
    // Created fully transparent, which is what lets MenuInkColumns() take any pixel with some
    // alpha as drawn.
    juce::Image image(juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g(image);
    // The flags say: not a separator, active, not highlighted. A highlight could fill the
    // background and count as ink in every column. The item is drawn as active even if its command
    // is disabled just now.
    look.drawPopupMenuItem(g, size.withZeroOrigin(), false, true, false, item.isTicked, item.subMenu != nullptr, text,
                           keys, item.image.get(), nullptr);
    return image;
}
} // namespace

TEST_F(MainMenuTest, CommandItemsNameTheirKeysAsTheirCapsReadAndTheNamesFitBesideTheText)
{
    SMasterWindow& window = Start();
    Enter(window, kDocument);
    juce::KeyPressMappingSet& keys = *window.GetCommandManager().getKeyMappings();

    // The keys of an item by its id, anywhere in the menu.
    const auto keysOf = [this, &window](int menu, int id) {
        // Builds the menu again on each call, so that keys added or removed since the last call
        // are seen. The text is returned by value because this menu is gone when the lambda ends.
        const juce::PopupMenu shown = Menu(window, menu);
        for (juce::PopupMenu::MenuItemIterator it(shown, true); it.next();)
            if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
                return it.getItem().shortcutKeyDescription;
        ADD_FAILURE() << "no item " << std::hex << id << " in menu " << menu;
        return juce::String();
    };
    struct Row
    {
        int menu;
        int id;
        const char* keys;
    };
    const Row rows[] = {
        {0, 0x2000, "Ctrl+N"},            // a letter
        {0, 0x200a, "Ctrl+Shift+S"},      // two modifiers
        {0, 0x2010, "Ctrl+Alt+F"},        // Send To Final Cut Pro X
        {0, 11009, "Ctrl+;"},             // Preferences, a plain item run by its command's keys
        {1, 0x2101, "Ctrl+Shift+Z"},      // Redo
        {1, 0x2105, "Backspace, Delete"}, // two keys of one command, both named
        {2, 0x2200, "Ctrl+="},            // Zoom In
        {4, 0x2403, "["},                 // Nudge Back One Frame
        {4, 0x2405, "Shift+["},           // '{' and Shift+'[' are one key: named once by its cap
        {4, 0x2406, "Shift+]"},
        {4, 0x2407, "Left"},              // an arrow
        {4, 0x2409, "Shift+Left"},
        {4, 0x2400, "Home, Enter"},       // Go To Start
        {4, 0x240e, "Ctrl+Up"},           // Trim Start To Locator
        {5, 0x2500, "\\"},                // Play From Start
        {5, 0x2501, "Space"},
        {5, 0x2503, "Alt+Left"},          // Skip Back
        {2, 0x2201, "Ctrl+-"},            // Zoom Out
    };
    // The comparison is exact, so a missing key, a second name for the same key or a different
    // order of keys fails.
    for (const Row& row : rows)
        EXPECT_EQ(keysOf(row.menu, row.id), row.keys) << std::hex << row.id;

    // Keys the user gives a command are named as well: a function key and a shifted digit.
    keys.addKeyPress(0x2502, juce::KeyPress(juce::KeyPress::F5Key));
    keys.addKeyPress(0x2502, juce::KeyPress('!', juce::ModifierKeys::shiftModifier, 0));
    // The keys are named in the order in which they were given: K, which the command had already,
    // then the two added here. The '!' is named by the cap it is typed on, as Shift+1.
    EXPECT_EQ(keysOf(5, 0x2502), "K, F5, Shift+1");
    // Taken away again so that the pictures further down show the command's own keys. The next
    // check confirms that K has survived the removal.
    keys.removeKeyPress(juce::KeyPress(juce::KeyPress::F5Key));
    keys.removeKeyPress(juce::KeyPress('!', juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(keysOf(5, 0x2502), "K");

    // No item of any menu shows the toolkit's own text of its keys.
    for (int index = 0; index < 9; ++index)
    {
        const juce::PopupMenu shown = Menu(window, index);
        for (juce::PopupMenu::MenuItemIterator it(shown, true); it.next();)
        {
            // contains() distinguishes upper and lower case, so "Ctrl+N" passes while the
            // toolkit's way of writing it, "ctrl + N", is caught by both "ctrl" and " + ".
            const juce::String& text = it.getItem().shortcutKeyDescription;
            EXPECT_FALSE(text.contains("shortcut") || text.contains(" + ") || text.contains("shift") ||
                         text.contains("ctrl") || text.contains("alt "))
                << index << ": " << text;
        }
    }

    // Shown inside the window, each item draws its keys whole, inside the item, and its text
    // as it would be without them, ending a gap before the keys.
    juce::PopupMenu timeline = Menu(window, 4);
    juce::PopupMenu position;
    // The submenu is found by its text among the top items of the Timeline menu and copied, so
    // that it can be opened as a menu of its own.
    for (juce::PopupMenu::MenuItemIterator it(timeline); it.next();)
        if (it.getItem().text == "Position Control")
            position = *it.getItem().subMenu;
    struct Shown
    {
        juce::PopupMenu menu;
        const char* picture;
    };
    const Shown menus[] = {{Menu(window, 1), "menu_edit_keys.png"},
                           {position, "menu_position_control_keys.png"},
                           {Menu(window, 5), "menu_playback_keys.png"}};
    for (const Shown& shown : menus)
    {
        juce::PopupMenu menu = shown.menu;
        // With a parent component the menu becomes a child of the main window, not a desktop
        // window. Counting desktop components would miss it, so it is found below as the current
        // modal component whose parent is this window.
        menu.showMenuAsync(juce::PopupMenu::Options()
                               .withParentComponent(&window)
                               .withTargetScreenArea(window.getScreenBounds().withTrimmedTop(30).withSize(10, 10)));
        juce::Component* menuWindow = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            menuWindow = juce::Component::getCurrentlyModalComponent();
            return menuWindow != nullptr && menuWindow->getParentComponent() == &window && menuWindow->isShowing();
        })) << shown.picture;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        Save(Snapshot(*menuWindow), shown.picture);

        // The pointers refer to items inside the local menu, which must stay alive and unchanged
        // for as long as they are used.
        std::vector<const juce::PopupMenu::Item*> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.push_back(&it.getItem());
        // The menu window has one child for each item, separators included, in the same order. The
        // loop relies on this when it pairs item i with child i.
        ASSERT_EQ(menuWindow->getNumChildComponents(), static_cast<int>(items.size())) << shown.picture;
        juce::LookAndFeel& look = menuWindow->getLookAndFeel();
        // Counts the items really examined, so a menu in which every item was skipped cannot pass.
        // The check after the loop asks for at least three.
        int checked = 0;
        for (size_t i = 0; i < items.size(); ++i)
        {
            const juce::PopupMenu::Item& item = *items[i];
            if (item.isSeparator || item.shortcutKeyDescription.isEmpty())
                continue;
            const juce::String where = juce::String(shown.picture) + " " + item.text;
            // The size the menu gave this item, so the drawings below have exactly the room that
            // the real item has.
            const juce::Rectangle<int> area = menuWindow->getChildComponent(static_cast<int>(i))->getLocalBounds();
            const juce::Image whole = DrawMenuItemAlone(look, area, item, item.text, item.shortcutKeyDescription);
            const juce::Image keysAlone = DrawMenuItemAlone(look, area, item, {}, item.shortcutKeyDescription);
            const juce::Image textAlone = DrawMenuItemAlone(look, area, item, item.text, {});
            // The same keys with 1000 pixels more room, as a measure of their full width. If the
            // ink of the narrow drawing is as wide as here, nothing has been squeezed or cut off.
            const juce::Image keysWide =
                DrawMenuItemAlone(look, area.withWidth(area.getWidth() + 1000), item, {}, item.shortcutKeyDescription);

            const auto [keysLeft, keysRight] = MenuInkColumns(keysAlone);
            ASSERT_GE(keysLeft, 0) << where;
            // At least one empty column remains at the right: in an item 200 pixels wide, the last
            // inked column may be 198 at most.
            EXPECT_LT(keysRight, area.getWidth() - 1) << where << ": the keys end inside the item";
            const auto [wideLeft, wideRight] = MenuInkColumns(keysWide);
            EXPECT_EQ(keysRight - keysLeft, wideRight - wideLeft) << where << ": the keys are drawn whole";
            const auto [textLeft, textRight] = MenuInkColumns(textAlone);
            ASSERT_GE(textLeft, 0) << where;
            // With text ending in column 100, the keys may start at column 104 at the earliest,
            // which leaves three empty columns between them.
            EXPECT_LE(textRight + 4, keysLeft) << where << ": a gap between the text and its keys";
            // The whole item is the text as it is alone, then the keys as they are alone.
            long differing = 0;
            // Each pixel left of the keys is compared with the drawing of the text alone, and each
            // pixel from keysLeft on with the drawing of the keys alone. A count of zero means
            // that adding the keys neither moved nor shortened the text, and that the two do not
            // overlap.
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    differing += whole.getPixelAt(x, y) != (x < keysLeft ? textAlone : keysAlone).getPixelAt(x, y);
            EXPECT_EQ(differing, 0) << where;
            ++checked;
        }
        EXPECT_GT(checked, 2) << shown.picture;
        juce::PopupMenu::dismissAllActiveMenus();
        // The next menu is recognised as the current modal component, so this one has to be gone
        // first or it would be taken for the next.
        ASSERT_TRUE(PumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }
}

TEST_F(MainMenuTest, ThePlainItemsActOnTheirHostWithoutAnyWindow)
{
    // Makes certain that no main window is left on the desktop, so everything below is answered by
    // the recording host alone.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        ASSERT_EQ(dynamic_cast<SMasterWindow*>(juce::Desktop::getInstance().getComponent(i)), nullptr);
    // The host and the command manager are declared before the model that is built on them, so
    // they outlive it.
    MainMenuRecordingHost host;
    juce::ApplicationCommandManager commands;
    SMainMenuModel model(commands, host);
    model.InitializeMenu();

    // Two listed files that exist, the later listed first.
    for (const char* name : {"Older.seq", "Newer.seq"})
    {
        const juce::File file(juce::String((m_Environment->Root() / name).string()));
        // The files have to exist, because the submenu leaves out entries whose file is missing.
        ASSERT_TRUE(file.replaceWithText("x"));
        host.recent.addFile(file);
    }
    // The file added last takes the first slot, 0x2002. Clear Recent Files keeps its fixed id
    // 0x2007 however many files are listed, with the five ids 0x2002 to 0x2006 in front of it.
    EXPECT_EQ(Flatten(model.GetRecentFilesMenu()),
              (std::vector<std::string>{"2002:Newer.seq", "2003:Older.seq", "-", "2007:Clear Recent Files"}));

    // The Store menu's Add To Cart follows the host's answer.
    for (const bool canPurchase : {false, true})
    {
        host.canPurchase = canPurchase;
        EXPECT_EQ(IsEnabled(model.getMenuForIndex(7, "Store"), SMainMenuModel::kAddToCart), canPurchase);
    }

    struct Case
    {
        const char* what;
        int id;
        std::vector<std::string> calls;
        int recentLeft;
    };
    // Clear Recent Files comes last because it empties the list that the other cases expect to
    // hold two files. With those two files, kRecentFirst + 2 is the first slot without one, and
    // kRecentFirst - 1 is 0x2001, a command's id; neither may reach the host.
    const Case cases[] = {
        {"the first recent file", SMainMenuModel::kRecentFirst, {"open Newer.seq"}, 2},
        {"the second recent file", SMainMenuModel::kRecentFirst + 1, {"open Older.seq"}, 2},
        {"a recent slot past the list", SMainMenuModel::kRecentFirst + 2, {}, 2},
        {"Add To Cart", SMainMenuModel::kAddToCart, {"purchase"}, 2},
        {"Preferences", SMainMenuModel::kPreferences, {"preferences"}, 2},
        {"an id of no plain item", SMainMenuModel::kRecentFirst - 1, {}, 2},
        {"Clear Recent Files", SMainMenuModel::kClearRecent, {}, 0},
    };
    for (const Case& c : cases)
    {
        host.calls.clear();
        // The menu index is 0 throughout, although Add To Cart sits in menu 7: the id alone
        // decides what happens.
        model.menuItemSelected(c.id, 0);
        EXPECT_EQ(host.calls, c.calls) << c.what;
        EXPECT_EQ(host.recent.getNumFiles(), c.recentLeft) << c.what;
    }
    EXPECT_TRUE(Flatten(model.GetRecentFilesMenu()).empty());
}
