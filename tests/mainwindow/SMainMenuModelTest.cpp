// The menu bar as its model builds it: the nine menus in four states of the window, each
// command item as the command manager answers it, the recent files, the store and help items.

#include "mainwindow/CommandFixture.h"

#include <string>
#include <vector>

#include "mainwindow/window/SMainMenu.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "platform/UrlOpener.h"
#include "prefs/SPrefsDialog.h"
#include "store/SAccountMgr.h"
#include "support/Screenshot.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SMessageDialog.h"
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
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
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
    juce::StringArray parts = juce::StringArray::fromTokens(juce::String(text), "|", "");
    for (const juce::String& part : parts)
        out.push_back(part.toStdString());
    return out;
}

class MainMenuTest : public CommandFixture
{
protected:
    juce::PopupMenu Menu(SMasterWindow& window, int index)
    {
        SMainMenuModel& model = *window.GetMainMenu()->GetModel();
        return model.getMenuForIndex(index, model.getMenuBarNames()[index]);
    }

    /** Every command item of the menu shows the command as the manager's chain answers it. */
    static void ExpectItemsAsTheCommands(SMasterWindow& window, const juce::PopupMenu& menu, const char* where)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.commandManager == nullptr)
                continue;
            juce::ApplicationCommandInfo info(item.itemID);
            juce::ApplicationCommandTarget* target =
                window.GetCommandManager().getTargetForCommand(item.itemID, info);
            ASSERT_NE(target, nullptr) << std::hex << item.itemID;
            EXPECT_TRUE(item.text == info.shortName) << where << " " << std::hex << item.itemID;
            EXPECT_EQ(item.isEnabled, (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
                << where << " " << std::hex << item.itemID;
            EXPECT_EQ(item.isTicked, (info.flags & juce::ApplicationCommandInfo::isTicked) != 0)
                << where << " " << std::hex << item.itemID;
        }
    }

    static bool IsEnabled(const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no item " << std::hex << id;
        return false;
    }
};
} // namespace

TEST_F(MainMenuTest, TheNineMenusHoldTheirItemsInOrderAndShowTheCommandsStates)
{
    SMasterWindow& window = Start();
    SMainMenuModel& model = *window.GetMainMenu()->GetModel();
    EXPECT_EQ(model.getMenuBarNames(), juce::StringArray({"File", "Edit", "View", "Tracks", "Timeline", "Playback",
                                                          "Tools", "Store", "Help"}));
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
              Flatten(window.GetMainMenu()->GetExtraItems()).front())};
    for (const eWindowState state : {kNoDocument, kDocument, kBinFocused, kSearchFocused})
    {
        Enter(window, state);
        for (int index = 0; index < 9; ++index)
        {
            const juce::PopupMenu menu = Menu(window, index);
            EXPECT_EQ(Flatten(menu), expected[index]) << "menu " << index << " in state " << state;
            ExpectItemsAsTheCommands(window, menu, (std::to_string(index) + "/" + std::to_string(state)).c_str());
        }
        // The states the table gives, as the user sees them.
        const juce::PopupMenu file = Menu(window, 0);
        EXPECT_TRUE(IsEnabled(file, 0x2000));
        EXPECT_EQ(IsEnabled(file, 0x2008), state != kNoDocument);
        EXPECT_EQ(IsEnabled(Menu(window, 1), 0x2100), false) << "nothing to undo";
        EXPECT_EQ(IsEnabled(Menu(window, 3), 0x2300), state != kNoDocument) << "Add Track is the tab's";
        EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2800)) << "logged out: Login... is offered";
        EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2801)) << "no cue to buy";
        EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2802)) << "an empty cart";
    }
    EXPECT_TRUE(Flatten(Menu(window, 9)).empty());
    EXPECT_TRUE(Flatten(Menu(window, -1)).empty());

    // A screenshot of the File menu, open over the window.
    Enter(window, kDocument);
    juce::PopupMenu file = Menu(window, 0);
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
    file.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(
        window.getScreenBounds().withTrimmedTop(30).withSize(10, 10)));
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() > onDesktop; }));
    Flush();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Component* shown = juce::Desktop::getInstance().getComponent(i);
            shown != &window && shown->isShowing() && shown->getWidth() > 50)
            Save(Snapshot(*shown), "menu_file.png");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() == onDesktop; }));
}

TEST_F(MainMenuTest, RecentFilesLeaveOutDeletedOnesOpenTheChosenOneAndClear)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    SMainMenuModel& model = *window.GetMainMenu()->GetModel();
    juce::RecentlyOpenedFilesList& recent = window.GetRecentFiles();
    recent.clear();
    EXPECT_TRUE(Flatten(model.GetRecentFilesMenu()).empty()) << "no files: an empty submenu";

    // Three saved projects, the second deleted since it was listed.
    std::vector<juce::File> files;
    for (const char* name : {"First.seq", "Second.seq", "Third.seq"})
    {
        SJuceTimelineView* view = window.AddDocumentView(nullptr);
        ASSERT_NE(view, nullptr);
        const juce::File file(juce::String((m_Environment->Root() / name).string()));
        SFileChooser::SetAnswerer([file](const SFilePanelRequest&) { return juce::Array<juce::File>{file}; });
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x2300, false)) << "a track, so there is a project to save";
        ASSERT_TRUE(PumpUntil([&] { return view->IsModified(); }));
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x200a, false));
        ASSERT_TRUE(PumpUntil([&] { return file.existsAsFile(); })) << name;
        files.push_back(file);
    }
    while (window.HaveDocuments())
        ASSERT_TRUE(window.CloseDocument(0, true));
    Flush();
    ASSERT_GE(recent.getNumFiles(), 3);
    const int second = recent.getAllFilenames().indexOf(files[1].getFullPathName());
    ASSERT_GE(second, 0);
    ASSERT_TRUE(files[1].deleteFile());
    const std::vector<std::string> shown = Flatten(model.GetRecentFilesMenu());
    std::vector<std::string> names;
    for (const std::string& entry : shown)
        names.push_back(entry.substr(entry.find(':') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"Third.seq", "First.seq", "-", "Clear Recent Files"}));
    EXPECT_EQ(shown.back(), "2007:Clear Recent Files");

    // A chosen recent file opens as a tab; one that vanished after the menu was built opens nothing.
    model.menuItemSelected(0x2002 + recent.getAllFilenames().indexOf(files[0].getFullPathName()), 0);
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    EXPECT_EQ(window.GetTabText(window.GetDocument(0)), "First");
    ASSERT_TRUE(files[2].deleteFile());
    juce::String message;
    SMessageDialog::SetAnswerer([&message](SMessageDialog& box) {
        message = box.GetMessageText();
        return 1;
    });
    model.menuItemSelected(0x2002 + recent.getAllFilenames().indexOf(files[2].getFullPathName()), 0);
    Flush();
    SMessageDialog::SetAnswerer(nullptr);
    EXPECT_TRUE(message.isNotEmpty()) << "the open's message";
    EXPECT_EQ(window.GetNumDocuments(), 1) << "the other tab stays, no tab is added";

    model.menuItemSelected(0x2007, 0);
    EXPECT_EQ(recent.getNumFiles(), 0);
    EXPECT_TRUE(Flatten(model.GetRecentFilesMenu()).empty());
}

TEST_F(MainMenuTest, TheHelpItemsOpenOurPageAndTheSecureWebPages)
{
    SMasterWindow& window = Start();
    SMainMenuModel& model = *window.GetMainMenu()->GetModel();
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    platform::MemoryUrlOpener* opened = opener.get();
    platform::SetUrlOpener(std::move(opener));
    struct OpenerGoes
    {
        ~OpenerGoes() { platform::SetUrlOpener(nullptr); }
    } openerGoes;

    ASSERT_TRUE(SMainMenuModel::GetHelpBookFile().existsAsFile()) << "installed with the program";
    for (const int id : {0x2a00, 0x2a01, 0x2a02})
        model.menuItemSelected(id, 8);
    ASSERT_EQ(opened->opened.size(), 3u);
    EXPECT_EQ(opened->opened[0], juce::URL(SMainMenuModel::GetHelpBookFile()).toString(false).toStdString());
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
    for (const juce::File& picture : images.findChildFiles(juce::File::findFiles, false))
        ASSERT_TRUE(picture.createSymbolicLink(elsewhere.getChildFile(picture.getFileName()), true));
    SImage::SetImageFolder(elsewhere);
    model.menuItemSelected(0x2a00, 8);
    SImage::SetImageFolder(juce::File());
    EXPECT_EQ(opened->opened.size(), 3u);
    EXPECT_TRUE(shown.contains(elsewhere.getParentDirectory().getChildFile("help").getChildFile("index.html")
                                   .getFullPathName()))
        << shown;
}

TEST_F(MainMenuTest, AboutAndPreferencesAreTheMenusExtraItems)
{
    SMasterWindow& window = Start();
    SMainMenu& menu = *window.GetMainMenu();
    const std::vector<std::string> extras = Flatten(menu.GetExtraItems());
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(extras[0].rfind("2b00:About ", 0), 0u);
    EXPECT_EQ(extras[1], "2b01:Preferences...");
    menu.InitializeMenu();
    EXPECT_EQ(menu.GetExtraItems().getNumItems(), 2) << "once only";

    menu.menuItemSelected(11009, 0);
    ASSERT_TRUE(PumpUntil([&] { return window.GetPrefsDialog()->GetDialogWindow() != nullptr; }));
    EXPECT_EQ(window.GetPrefsDialog()->GetCurrentPageName(), "General");
    window.GetPrefsDialog()->GetDialogWindow()->exitModalState(0);
    ASSERT_TRUE(PumpUntil([&] { return window.GetPrefsDialog()->GetDialogWindow() == nullptr; }));
}

TEST_F(MainMenuTest, TheStoreItemsFollowTheAccountWithoutMakingIt)
{
    SMasterWindow& window = Start();
    SMainMenuModel& model = *window.GetMainMenu()->GetModel();
    SAccountMgr::Destroy();
    const std::string loggedOut = "2800:Login...|-|2801:Add To Cart|2802:View Cart: Empty|2803:Pending Downloads Check...";
    EXPECT_EQ(Flatten(Menu(window, 7)), Split(loggedOut));
    EXPECT_EQ(SAccountMgr::GetExisting(), nullptr) << "building the menu makes no account";
    EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2800));
    EXPECT_FALSE(IsEnabled(Menu(window, 7), 0x2802));
    EXPECT_TRUE(IsEnabled(Menu(window, 7), 0x2803));

    // The Store menu open over the window, logged out.
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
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
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("Store windows are not available in this version.")) << messages[0];
}
