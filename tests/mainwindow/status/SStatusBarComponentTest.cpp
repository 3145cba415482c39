// The status bar in the real main window under Xvfb over the real account manager: its texts,
// enabled states and tooltips in each account state, the announcements of the cart (34) and
// the login (35), the Log In / Log Out pop-up stopping playback first and opening the login
// once the menu has finished, the cart's store window (not available here: its failure in a
// box) and the logo's secure link.

#include "mainwindow/MasterWindowFixture.h"

#include "foundation/messaging/SBroadcast.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "platform/process/UrlOpener.h"
#include "store/account/SAccountMgr.h"
#include "store/services/SStoreCollaborators.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** Answers the login dialog the account would show, and counts it. */
struct LoginDialogDouble final : SStoreCollaborators
{
    bool ShowLoginDialog(const SString&, const SString&, bool, bool, bool) override
    {
        ++shown;
        return false;
    }
    int shown = 0;
};

/**
    Shows the login dialog the way the real one does, in a modal loop of its own that the next
    message ends, and notes whether the pop-up's menu window was still modal then.
*/
struct ModalLoginDialogDouble final : SStoreCollaborators
{
    bool ShowLoginDialog(const SString&, const SString&, bool, bool, bool) override
    {
        ++shown;
        juce::Component dialog;
        dialog.setSize(100, 100);
        dialog.addToDesktop(0);
        dialog.setVisible(true);
        dialog.enterModalState(false);
        juce::Component::SafePointer<juce::Component> modal(&dialog);
        juce::MessageManager::callAsync([modal] {
            if (modal != nullptr)
                modal->exitModalState(0);
        });
        dialog.runModalLoop();
        return false;
    }
    int shown = 0;
};

class StatusBarTest : public MasterWindowTest
{
protected:
    void TearDown() override
    {
        SStoreCollaborators::Set(nullptr);
        platform::SetUrlOpener(nullptr);
        MasterWindowTest::TearDown();
    }

    /** What the account says the cart button shows. */
    static std::pair<juce::String, bool> CartState()
    {
        SString text;
        bool enabled = false;
        SAccountMgr::Get()->GetCartButtonState(text, enabled);
        return {text.GetJuceString(), enabled};
    }
};
} // namespace

TEST_F(StatusBarTest, TheBarShowsTheAccountsLoginAndCartAsTheyAreAnnounced)
{
    SMasterWindow& window = Start(1300, 700, true);
    SStatusBarComponent& bar = *window.GetStatusBar();
    SAccountMgr& account = *SAccountMgr::Get();

    // The children at the bar's right edge, the start texts, none taking the focus.
    const int w = bar.getWidth();
    EXPECT_EQ(bar.getHeight(), 30);
    EXPECT_EQ(bar.GetWaitIcon().getBounds(), juce::Rectangle<int>(w - 510, 2, 25, 25));
    EXPECT_EQ(bar.GetAddButton().getBounds(), juce::Rectangle<int>(w - 290, 4, 130, 23));
    EXPECT_EQ(bar.GetCartButton().getBounds(), juce::Rectangle<int>(w - 155, 2, 25, 25));
    EXPECT_EQ(bar.GetCartLabel().getBounds(), juce::Rectangle<int>(w - 130, 5, 75, 16));
    EXPECT_EQ(bar.GetLogoButton().getBounds(), juce::Rectangle<int>(w - 35, 2, 25, 25));
    for (juce::Component* child : bar.getChildren())
        EXPECT_FALSE(child->getWantsKeyboardFocus()) << child->getName();
    // A new bar shows the start texts until the account announces something.
    {
        SStatusBarComponent fresh;
        EXPECT_EQ(fresh.getWidth(), 550);
        EXPECT_EQ(fresh.GetUserStatus().getButtonText(), "Welcome");
        EXPECT_EQ(fresh.GetAddButton().getButtonText(), "Add To Cart");
        EXPECT_EQ(fresh.GetAddButton().getTooltip(), "Add selected cue to cart");
        EXPECT_EQ(fresh.GetCartLabel().getText(), "Empty");
        EXPECT_FALSE(fresh.GetCartButton().isEnabled());
        EXPECT_EQ(fresh.GetCartButton().getTooltip(), "View Cart");
        EXPECT_EQ(fresh.GetLogoButton().getTooltip(), "Go to Tunewright web site");
        EXPECT_FALSE(fresh.GetWaitIcon().isVisible());
    }

    struct Row
    {
        const char* state;
        std::function<void()> make;
        juce::String welcome;
        bool waiting;
        int menuItem;
    };
    const std::vector<Row> rows = {
        {"login running", [&] { account.SetLoginPhase(SAccountMgr::kLoggingIn); }, "Logging in...", true,
         SStatusBarComponent::kItemLogIn},
        {"logged out", [&] { account.SetLoginPhase(SAccountMgr::kNotLoggedIn); }, "Not logged in", false,
         SStatusBarComponent::kItemLogIn},
        {"logged in, empty cart",
         [&] {
             account.SetLoginPhase(SAccountMgr::kLoggedIn);
             account.UpdateServerLogin(SString(u"user@example.test"), SString(u"User"));
             account.SetNumItemsInCart(0, 0, true);
         },
         "Hi User!", false, SStatusBarComponent::kItemLogOut},
        {"logged in, three in the cart", [&] { account.SetNumItemsInCart(3, 0, true); }, "Hi User!", false,
         SStatusBarComponent::kItemLogOut},
    };
    for (const Row& row : rows)
    {
        row.make();
        Flush();
        EXPECT_EQ(bar.GetUserStatus().getButtonText(), row.welcome) << row.state;
        EXPECT_EQ(bar.GetWaitIcon().isVisible(), row.waiting) << row.state;
        EXPECT_EQ(bar.GetWaitIcon().IsRunning(), row.waiting) << row.state;
        EXPECT_EQ(SStatusBarComponent::GetLoginMenuItem(), row.menuItem) << row.state;
        const auto [cart, enabled] = CartState();
        EXPECT_EQ(bar.GetCartLabel().getText(), cart) << row.state;
        EXPECT_EQ(bar.GetCartButton().isEnabled(), enabled) << row.state;
    }
    EXPECT_TRUE(bar.GetCartButton().isEnabled()) << "three items";
    EXPECT_NE(bar.GetCartLabel().getText(), "Empty");
    Flush();
    Save(Snapshot(bar), "status_bar_logged_in_cart.png");

    // The add button follows the selected cue as the account tells.
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    window.GetSearchPanel()->GetResults().GetTable().selectRow(2);
    SString text;
    SString tip;
    bool enabled = false;
    account.GetAddUpgradeButtonState(window.GetSearchPanel()->GetCurator().GetCueInfo(), text, tip, enabled);
    EXPECT_EQ(bar.GetAddButton().getButtonText(), text.GetJuceString());
    EXPECT_EQ(bar.GetAddButton().isEnabled(), enabled);
}

TEST_F(StatusBarTest, LoggingOutStopsBothPlayersFirstAndTheLinksAreTheStoresAndTheMakersSecurePage)
{
    SMasterWindow& window = Start(1300, 700, true);
    SStatusBarComponent& bar = *window.GetStatusBar();
    SAccountMgr& account = *SAccountMgr::Get();
    auto login = std::make_shared<LoginDialogDouble>();
    SStoreCollaborators::Set(login);
    account.UpdateServerLogin(SString(u"user@example.test"), SString(u"User"));
    account.SetNumItemsInCart(2, 0, true);
    Flush();

    // A real click on the user status opens its pop-up under it; dismissing it does nothing.
    const int onDesktop = juce::Desktop::getInstance().getNumComponents();
    Click(window, CentreOf(window, bar.GetUserStatus()));
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() > onDesktop; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(PumpUntil([onDesktop] { return juce::Desktop::getInstance().getNumComponents() == onDesktop; }));
    EXPECT_TRUE(account.IsLoggedIn());
    EXPECT_EQ(login->shown, 0);

    // Log Out picked while the search panel previews: the preview stops, then the login changes.
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SStoreComponent& search = *window.GetSearchPanel();
    ASSERT_TRUE(search.GetCurator().SetCueInfo(cue, STime(30.0)));
    search.StartPlaying(true);
    ASSERT_TRUE(search.IsPlaying());
    bar.OnLoginMenuResult(SStatusBarComponent::kItemLogOut);
    EXPECT_FALSE(search.IsPlaying());
    EXPECT_FALSE(account.IsLoggedIn());
    EXPECT_EQ(login->shown, 1) << "the login dialog of the change";
    Flush();
    EXPECT_EQ(bar.GetUserStatus().getButtonText(), "Not logged in") << "message 35";
    EXPECT_EQ(bar.GetCartLabel().getText(), CartState().first) << "message 34";
    EXPECT_FALSE(bar.GetCartButton().isEnabled());
    bar.OnLoginMenuResult(0);
    EXPECT_EQ(login->shown, 1) << "a dismissed pop-up does nothing";

    // The cart: no store window in this version, its failure in a box.
    AnswerBoxes();
    std::vector<juce::String> messages;
    SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
        messages.push_back(box.GetMessageText());
        return 1;
    });
    account.SetNumItemsInCart(1, 0, true);
    Flush();
    ASSERT_TRUE(bar.GetCartButton().isEnabled());
    Click(window, CentreOf(window, bar.GetCartButton()));
    SMessageDialog::SetAnswerer(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("Store windows are not available in this version.")) << messages[0];

    // The logo: the maker's home page over https.
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    platform::MemoryUrlOpener& opened = *opener;
    platform::SetUrlOpener(std::move(opener));
    Click(window, CentreOf(window, bar.GetLogoButton()));
    ASSERT_EQ(opened.opened.size(), 1u);
    EXPECT_EQ(opened.opened[0].rfind("https://", 0), 0u) << opened.opened[0];
}

TEST_F(StatusBarTest, LogInChosenFromThePopUpOpensTheLoginDialogAfterTheMenuHasFinished)
{
    SMasterWindow& window = Start(1300, 700, true);
    SStatusBarComponent& bar = *window.GetStatusBar();
    auto login = std::make_shared<ModalLoginDialogDouble>();
    SStoreCollaborators::Set(login);
    ASSERT_FALSE(SAccountMgr::Get()->IsLoggedIn());

    // Another modal component beneath the menu finishes in the same round as the menu, so the
    // modal manager still has work after the menu's answer when the dialog runs its loop.
    juce::Component beneath;
    beneath.setSize(50, 50);
    beneath.addToDesktop(0);
    beneath.enterModalState(false);

    auto* manager = juce::ModalComponentManager::getInstance();
    const int modalBefore = manager->getNumModalComponents();
    // (A click would not reach the bar past the modal component: the button's own handler opens the pop-up.)
    bar.buttonClicked(&bar.GetUserStatus());
    ASSERT_TRUE(PumpUntil([&] { return manager->getNumModalComponents() > modalBefore; }));
    juce::Component* menu = manager->getModalComponent(0);
    ASSERT_NE(menu, nullptr);
    menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    beneath.exitModalState(0);
    ASSERT_TRUE(PumpUntil([&] { return login->shown == 1 && manager->getNumModalComponents() == 0; }));
    EXPECT_EQ(login->shown, 1) << "Log In opens the login dialog once";
}

TEST_F(StatusBarTest, TheAddButtonStandsOnlyWhereTheAccountNamesAPurchase)
{
    SMasterWindow& window = Start(1300, 700, true);
    SStatusBarComponent& bar = *window.GetStatusBar();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));

    // The demo's cues are the user's own: the cue selected in the search panel needs no purchase,
    // and no empty box stands where the button would be.
    window.ShowStore(false);
    Flush();
    SStoreComponent& panel = *window.GetSearchPanel();
    const int row = panel.GetResults().GetTableModel().FindItem(road::kNightDriveId);
    ASSERT_GE(row, 0);
    panel.GetResults().GetTable().selectRow(row);
    Flush();
    ASSERT_TRUE(panel.GetCurator().GetCueInfo().IsOwned());
    EXPECT_FALSE(bar.GetAddButton().isVisible()) << "owned";
    const juce::Rectangle<int> place = bar.GetAddButton().getBounds();
    EXPECT_EQ(Drawn(Snapshot(bar), place), 0) << "nothing drawn where the button was";
    Save(window.createComponentSnapshot(window.getLocalArea(&bar, bar.getLocalBounds())), "status_bar_owned_cue.png");

    // What the search panel tells the window for each kind of cue.
    const auto variant = [&cue](long id, bool owned, const char16_t* licence) {
        SCueInfo v = cue;
        v.SetCueID(id);
        v.SetOwned(owned);
        v.SetLicenseCode(SString(licence));
        return v;
    };
    struct Row
    {
        const char* kind;
        SCueInfo cue;
        bool shown;
        const char* text;
        bool enabled;
    };
    const Row rows[] = {
        {"not owned", variant(cue.GetCueID(), false, u""), true, "Add to Cart", true},
        {"owned", variant(cue.GetCueID(), true, u""), false, "", false},
        {"owned, licence to upgrade", variant(cue.GetCueID(), true, u"w"), true, "Upgrade License", false},
        {"no store id", variant(0, false, u""), true, "Add to Cart", false},
        {"owned again", variant(cue.GetCueID(), true, u"a"), false, "", false},
    };
    for (const Row& r : rows)
    {
        window.GetCuratorHost().UpdateAddUpgradeButton(r.cue);
        Flush();
        EXPECT_EQ(bar.GetAddButton().isVisible(), r.shown) << r.kind;
        if (r.shown)
        {
            EXPECT_EQ(bar.GetAddButton().getButtonText(), r.text) << r.kind;
            EXPECT_EQ(bar.GetAddButton().isEnabled(), r.enabled) << r.kind;
        }
        EXPECT_EQ(Drawn(Snapshot(bar), place) > 0, r.shown) << r.kind;
        if (r.shown && r.enabled)
            Save(window.createComponentSnapshot(window.getLocalArea(&bar, bar.getLocalBounds())), "status_bar_cue_to_buy.png");
    }
}
