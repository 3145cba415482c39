/*
 * Drives the two preferences pages, store and internet, by clicking their real controls and
 * reading back labels, tick boxes and stored settings. Each page is filled by PanelDisplayed, so a
 * test puts accounts, hosts or settings in place first and calls it again when it needs a fresh
 * reading. Modal dialogs and message boxes are answered by callbacks installed before the click
 * that opens them. Clicks and account changes take effect later, through the message loop, which
 * is why checks follow WaitFor or Flush. Accounts, preferences, hosts and the update manager are
 * shared by the process, so tests reset what they change.
 */
#include "storeui/StoreUiFixture.h"

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/time/SDateTime.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/login/SLoginDialog.h"
#include "prefs/SPrefsInternet.h"
#include "prefs/SPrefsStore.h"
#include "store/update/SUpdateMgr.h"
#include "storeui/updates/MUpdateDlg.h"
#include "support/ExternalTool.h"

#include <unicode/locid.h>

namespace
{
using PrefsPagesTest = StoreUiTest;

// The page as the preferences window shows it: in a window of its own on the desktop.
struct PageWindow
{
    // The page stays owned by the caller and must outlive this object. Declaring the page first
    // and the PageWindow after it gives that order, since locals are destroyed in reverse.
    explicit PageWindow(juce::Component& page) : window("Preferences", kBackgroundColor, 0)
    {
        window.setUsingNativeTitleBar(true);
        window.setContentNonOwned(&page, true);
        window.setVisible(true);
    }
    // Detaches the page while it still exists, so the window does not go down with a child it does
    // not own.
    ~PageWindow() { window.clearContentComponent(); }
    juce::DocumentWindow window;
};

TEST_F(PrefsPagesTest, TheStorePageLogsInThroughTheDialogAndFollowsTheAccount)
{
    SKIP_WITHOUT_DISPLAY();
    SStoreCollaborators::Set(std::make_shared<SStoreUICollaborators>());
    // Replies are chosen by a part of the address; whatever is neither the login nor the owned
    // music gets the empty list of pending installs.
    m_Store.serve = [](const std::string& url, const std::string&) {
        if (url.find("/login") != std::string::npos)
            return Page(R"({"req":"login","status":"success","resp":"logged in","email":"ann@example.test","name":"Ann"})");
        if (url.find("/musicowned") != std::string::npos)
            return Page(R"({"req":"musicowned","status":"success"})", {{"tw-music-owned", "[]"}});
        return Page(R"({"req":"pendingInstalls","status":"success"})", {{"tw-pendingInstalls", "[]"}});
    };
    // Set before the page is built, so that the ticked box below shows a stored choice.
    SAccountMgr::SetRememberPassword(true);
    SPrefsStore page;
    PageWindow shown(page);
    page.PanelDisplayed();
    EXPECT_EQ("Not logged in", page.GetLoginState().getText());
    EXPECT_EQ("Log In", page.GetLoginButton().getButtonText());
    EXPECT_TRUE(page.GetRememberBox().getToggleState());
    Shoot(page, "storeui_prefs_store_logged_out.png");

    bool dialogClosedItself = false;
    // Runs in place of the user while the login dialog is up. The cast holds only because the
    // login dialog is the one dialog this test opens.
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        auto& dialog = static_cast<SLoginDialog&>(content);
        dialog.GetEmailEditor().setText("ann@example.test");
        dialog.GetPasswordEditor().setText("pw");
        dialog.GetOkButton().triggerClick();
        // Waits for the dialog to end its own modal state before returning, so the -1 below cannot
        // be what closed it.
        dialogClosedItself = WaitFor([&] { return !SModalBox::WindowOf(dialog)->isCurrentlyModal(); });
        return -1;
    });
    page.GetLoginButton().triggerClick();
    // Flush is inside the condition because the account's change comes to the page as a message,
    // which may be posted at any point of the wait.
    ASSERT_TRUE(WaitFor([&] { Flush(); return page.GetLoginButton().getButtonText() == "Log Out"; }));
    EXPECT_TRUE(dialogClosedItself) << "a login from the preferences closes once the fetches are done";
    EXPECT_EQ("Currently logged in as  ann@example.test", page.GetLoginState().getText());
    // The login itself plus the two fetches the replies above are written for, musicowned and
    // pendingInstalls.
    EXPECT_EQ(3u, m_Store.requests.size());
    Shoot(page, "storeui_prefs_store_logged_in.png");

    // The options write through at once; the account's own change reaches the page by message 36.
    page.GetRememberBox().triggerClick();
    ASSERT_TRUE(WaitFor([] { return !SAccountMgr::GetRememberPassword(); }));
    EXPECT_EQ("", U(SAccountMgr::Get()->GetPassword())) << "unticking forgets the password";
    SAccountMgr::SetDownloadAutomatically(true);
    Flush();
    EXPECT_TRUE(page.GetDownloadBox().getToggleState());

    page.GetLoginButton().triggerClick();
    ASSERT_TRUE(WaitFor([&] { Flush(); return page.GetLoginButton().getButtonText() == "Log In"; }));
    EXPECT_EQ("Not logged in", page.GetLoginState().getText());
    // A second page has only the stored setting to go by, so its box shows that the unticking was
    // kept outside the first page.
    SPrefsStore reopened;
    reopened.PanelDisplayed();
    EXPECT_FALSE(reopened.GetRememberBox().getToggleState());
}

// Once the user was told that no keyring keeps passwords, "Remember password" on the page is
// unticked and greyed as in the login dialog: on a page opened before the tell and on one
// opened after it. With a keyring it shows the user's choice.
TEST_F(PrefsPagesTest, RememberPasswordIsOffAndGreyOnceNoKeyringCanKeepIt)
{
    SKIP_WITHOUT_DISPLAY();
    SAccountMgr::SetRememberPassword(true);
    for (const bool keyring : {true, false})
    {
        SCOPED_TRACE(keyring ? "with a keyring" : "without a keyring");
        m_Credentials->SetAvailable(keyring);
        // The next Get builds a new account, which starts under the keyring state just set and has
        // told the user nothing yet.
        SAccountMgr::Destroy();
        SPrefsStore before;
        PageWindow shown(before);
        before.PanelDisplayed();
        EXPECT_TRUE(before.GetRememberBox().getToggleState()) << "nothing told yet";
        SAccountMgr* account = SAccountMgr::Get();
        account->TellIfPasswordCannotBeRemembered();
        // The answer about the keyring has to be in, and its message delivered by Flush, before
        // either page is read.
        account->AwaitCredentialStore();
        Flush();
        SPrefsStore after;
        after.PanelDisplayed();
        for (SPrefsStore* page : {&before, &after})
        {
            // The flag is itself the expected value: true wants the box ticked and enabled, false
            // wants it unticked and greyed.
            EXPECT_EQ(keyring, page->GetRememberBox().getToggleState());
            EXPECT_EQ(keyring, page->GetRememberBox().isEnabled());
        }
        if (!keyring)
            Shoot(before, "storeui_prefs_store_no_keyring.png");
        // The greyed box changes only what is displayed; the stored preference is still true in
        // both rounds.
        EXPECT_TRUE(SAccountMgr::GetRememberPassword()) << "the user's choice stays for a run with a keyring";
    }
    m_Credentials->SetAvailable(true);
}

TEST_F(PrefsPagesTest, TheInternetPageWritesItsSwitchesAndShowsTheLastUpdateDate)
{
    SKIP_WITHOUT_DISPLAY();
    SPrefsInternet page;
    PageWindow shown(page);
    page.PanelDisplayed();
    EXPECT_TRUE(page.GetPreviewsBox().getToggleState()) << "both default to on";
    EXPECT_TRUE(page.GetUpdatesBox().getToggleState());
    EXPECT_EQ("Last update occurred on: Month xx, Year", page.GetLastUpdateLabel().getText());

    page.GetPreviewsBox().triggerClick();
    ASSERT_TRUE(WaitFor([] { return !SUserPrefs::Get()->GetOKToUseInternet(); }));
    page.GetUpdatesBox().triggerClick();
    ASSERT_TRUE(WaitFor([] { return !SUserPrefs::Get()->GetAutoUpdate(); }));
    SUserPrefs::Delete();
    EXPECT_FALSE(SUserPrefs::Get()->GetOKToUseInternet()) << "written, not only held";

    // 1 March 2026 12:00 GMT; the date in the locale's full style, judged by date(1) in the same
    // locale: the C locale, which ICU knows as en_US_POSIX.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale saved = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
    // Seconds counted from 1 January 2001 GMT: 794059200 / 86400 is 9190.5 days, which ends at
    // noon on 1 March 2026. Noon keeps the same calendar day in time zones less than twelve hours
    // from GMT.
    const double when = 794059200.0;
    SUserPrefs::Get()->SetLastUpdateTime(when);
    page.PanelDisplayed();
    EXPECT_FALSE(page.GetPreviewsBox().getToggleState());
    // Adding kSecondsFrom1970 gives the Unix time that date takes after "@". The format's %-d
    // leaves out the leading zero, so the text is "Sunday, March 1, 2026" and not "March 01".
    const juce::String expected = RunTool({"env", "LC_ALL=C.UTF-8", "date", "-d",
                                           "@" + juce::String(static_cast<juce::int64>(when + SDateTime::kSecondsFrom1970)),
                                           "+%A, %B %-d, %Y"});
    ASSERT_TRUE(expected.isNotEmpty());
    EXPECT_EQ("Last update occurred on: " + expected, page.GetLastUpdateLabel().getText());
    icu::Locale::setDefault(saved, status);
    Shoot(page, "storeui_prefs_internet.png");

    // Clearing the cache confirms each time.
    m_Boxes.clear();
    page.GetClearButton().triggerClick();
    // The first box must be counted before the second click, so that two boxes stand for two
    // separate confirmations.
    ASSERT_TRUE(WaitFor([&] { return m_Boxes.size() == 1; }));
    page.GetClearButton().triggerClick();
    ASSERT_TRUE(WaitFor([&] { return m_Boxes.size() == 2; }));
    EXPECT_EQ("The cached cue previews have been deleted.", m_Boxes[1]);
}

// Check Now on an installation without a list of updates: the update window and its box say
// what is missing (the store, or only the list's address, a setting of its own), under a header
// that lists no updates.
TEST_F(PrefsPagesTest, CheckNowWithoutAStoreSaysThatNoUpdateSourceIsSetUp)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        const char* what;
        SWebHosts hosts;
        const char* box;
        const char* shot;
    };
    SWebHosts storeOnly;
    // Only the shipping host is filled in, so there is a store but still no address for the update
    // list, as the assertion in the loop checks for both cases.
    storeOnly.shipping = SString(u"127.0.0.1:1");
    const Case cases[] = {
        {"no store", SWebHosts{}, "No store is set up for this installation, so there is no list of updates to check: updates are off.",
         "storeui_prefs_check_now_no_store"},
        {"a store without an update list", storeOnly,
         "No list of updates is set up for this installation, so there is nothing to check: updates are off.",
         "storeui_prefs_check_now_no_list"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Boxes.clear();
        SLocation::Get()->SetWebHosts(c.hosts);
        ASSERT_TRUE(SUpdateMgr::Get()->GetUpdateListAddress().IsEmpty());
        SUpdateHost::Set(std::make_shared<SStoreUIUpdateHost>(nullptr));
        // Keeps this value if the box appears with no update window open, and the header check
        // then fails.
        std::string header = "unread";
        // The header and pictures are taken here because the update window is gone by the time the
        // wait below ends.
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            m_Boxes.push_back(box.GetMessageText().toStdString());
            if (MUpdateDlg* window = MUpdateDlg::GetOpen())
            {
                header = window->GetController().GetMainText().toStdString();
                Shoot(window->GetController(), (std::string(c.shot) + ".png").c_str());
            }
            Shoot(box, (std::string(c.shot) + "_box.png").c_str());
            return 1;
        });
        SPrefsInternet page;
        PageWindow shown(page);
        page.PanelDisplayed();
        page.GetCheckNowButton().triggerClick();
        // Waits for the window to close as well as for the box, so the checks and the clean-up do
        // not run under an open update window.
        ASSERT_TRUE(WaitFor([&] { return !m_Boxes.empty() && MUpdateDlg::GetOpen() == nullptr; }));
        ASSERT_EQ(1u, m_Boxes.size());
        EXPECT_EQ(c.box, m_Boxes[0]);
        EXPECT_EQ("Updates are off for this installation.", header);
        EXPECT_EQ("Last update occurred on: Month xx, Year", page.GetLastUpdateLabel().getText()) << "no check was made";
        // Drops the host and the manager so that the next case builds both anew against its own
        // hosts.
        SUpdateHost::Set(nullptr);
        SUpdateMgr::Destroy();
    }
    SLocation::Get()->SetWebHosts(SWebHosts{});
}
} // namespace
