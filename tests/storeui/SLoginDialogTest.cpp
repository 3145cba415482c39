/*
 * Tests the login dialog and the welcome dialog against a fake store. A test first sets the page
 * the store will answer with, then installs an answerer and calls Show, which blocks in a modal
 * run. Inside that run the answerer types, clicks and waits for the outcome, and copies the state
 * of the controls into locals for the checks after Show. The account manager, the web hosts and
 * the remember setting are shared by all dialogs, so tests set, clear or restore them around a
 * run.
 */
#include "storeui/StoreUiFixture.h"

#include "storeui/login/SLoginDialog.h"
#include "storeui/login/SStoreConnect.h"

namespace
{
using LoginDialogTest = StoreUiTest;

// What the dialog shows once the answerer is done with it.
struct Shown
{
    // okEnabled, open and busy start at the opposite of what the outcome test expects, so a run in
    // which the answerer never filled this in fails.
    std::string status, ok, cancel;
    bool okEnabled = false, cancelEnabled = false, editorsEnabled = false, open = false, busy = true;
};

// Has to be called from the answerer, while the dialog is still up: afterwards it may have no
// window, which is read as not open. The editors count as enabled only when both are.
Shown Read(SLoginDialog& dialog)
{
    Shown s;
    s.status = dialog.GetStatusLabel().getText().toStdString();
    s.ok = dialog.GetOkButton().getButtonText().toStdString();
    s.cancel = dialog.GetCancelButton().getButtonText().toStdString();
    s.okEnabled = dialog.GetOkButton().isEnabled();
    s.cancelEnabled = dialog.GetCancelButton().isEnabled();
    s.editorsEnabled = dialog.GetEmailEditor().isEnabled() && dialog.GetPasswordEditor().isEnabled();
    juce::DialogWindow* window = SModalBox::WindowOf(dialog);
    s.open = window != nullptr && window->isCurrentlyModal();
    s.busy = dialog.GetBusyIcon().isVisible();
    return s;
}

// Replaces the whole content: the inserted text takes the place of the selection, so an empty text
// clears the field, which the cases without a name or password use. Taking the focus first also
// makes the field typed in before lose it, as it does for a user.
void Type(juce::TextEditor& editor, const juce::String& text)
{
    editor.grabKeyboardFocus();
    editor.selectAll();
    editor.insertTextAtCaret(text);
}

// Builds the store's answer to a login as JSON in the tw-resp meta entry. The status is "success"
// even for a refused password, because it speaks of the request; the outcome is in resp.
// LoginReply("bad login") gives resp "bad login" and, as email, the text "null" in quotes and not
// a JSON null. Only "logged in" adds a name, which the greeting "Hi Ann!" needs.
FakePage LoginReply(const char* resp)
{
    FakePage page;
    const bool in = std::string(resp) == "logged in";
    page.meta["tw-resp"] = std::string(R"({"req":"login","status":"success","resp":")") + resp + R"(","email":)" +
                           (in ? R"("ann@example.test","name":"Ann"})" : R"("null"})");
    return page;
}

TEST_F(LoginDialogTest, EachLoginOutcomeShowsItsStatusAndButtons)
{
    SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        const char* name;
        const char* user;
        const char* password;
        std::optional<FakePage> page; // none: the store is not asked
        std::string status, ok;
        bool cancelEnabled, editorsEnabled;
        SLoginDialogBase::EDialogOp next;
        int result;
    };
    // Stands for a page that could not be loaded, unlike the next one, which loads and reports a
    // failure.
    FakePage refused;
    refused.fail = true;
    FakePage missing;
    // The failed status has to win over resp: this page says "logged in" and must still end as a
    // failed login with result 4.
    missing.meta["tw-resp"] = R"({"req":"login","status":"failed","resp":"logged in"})";
    // The results tell the outcomes apart: 2 logged in, 3 wrong password, 4 missing data, 128 page
    // not loaded. 255 means that no login has been tried, so it stays when a field is empty, and
    // the button then still says "Log In" and not "Retry Login". After a success Cancel and the
    // editors are disabled and the one way on is Close.
    const Case cases[] = {
        {"logged in", "ann@example.test", "pw", LoginReply("logged in"), "Login successful. Hi Ann!", "Close", false,
         false, SLoginDialogBase::kOpClose, 2},
        {"bad login", "ann@example.test", "wrong", LoginReply("bad login"), "Login failed. Invalid username/password.",
         "Retry Login", true, true, SLoginDialogBase::kOpRetry, 3},
        {"missing", "ann@example.test", "pw", missing, "Login failed. Missing username/password.", "Retry Login", true,
         true, SLoginDialogBase::kOpRetry, 4},
        {"page failed", "ann@example.test", "pw", refused, "Error logging in.", "Retry Login", true, true,
         SLoginDialogBase::kOpRetry, 128},
        {"no name", "", "pw", std::nullopt, "Missing info. Please enter username.", "Log In", true, true,
         SLoginDialogBase::kOpLogin, 255},
        {"no password", "ann@example.test", "", std::nullopt, "Missing info. Please enter password.", "Log In", true,
         true, SLoginDialogBase::kOpLogin, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The account manager lives on from case to case, so a login that succeeded before must be
        // undone or the phase check would see it.
        SAccountMgr::Get()->Logout();
        m_Store.requests.clear();
        // The cases without a page serve an empty one, which should never be fetched; the request
        // count below checks that.
        Serve(c.page.value_or(FakePage{}));
        Shown shown;
        int phaseAfter = -1;
        SLoginDialog dialog(SString(), SString(), false, nullptr);
        SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
            Type(dialog.GetEmailEditor(), c.user);
            Type(dialog.GetPasswordEditor(), c.password);
            dialog.GetOkButton().triggerClick();
            // The text alone is not enough, since the busy icon must be gone too before the state
            // is read. If the wait runs out, the comparisons after Show report what was there
            // instead.
            WaitFor([&] { return dialog.GetStatusLabel().getText().toStdString() == c.status && !dialog.GetBusyIcon().isVisible(); });
            shown = Read(dialog);
            phaseAfter = SAccountMgr::Get()->GetLoginPhase();
            if (c.name == std::string("logged in"))
                Shoot(dialog, "storeui_login_greeting.png");
            if (c.name == std::string("bad login"))
                Shoot(dialog, "storeui_login_failed.png");
            // The dialog is still open at this point and 0 ends the run. Answerers whose dialog
            // closes by its own means return -1.
            return 0;
        });
        dialog.Show(false, false);
        EXPECT_TRUE(shown.open) << "the dialog stays open to show the outcome";
        EXPECT_EQ(c.status, shown.status);
        EXPECT_EQ(c.ok, shown.ok);
        EXPECT_TRUE(shown.okEnabled);
        EXPECT_EQ(c.cancelEnabled, shown.cancelEnabled);
        EXPECT_EQ(c.editorsEnabled, shown.editorsEnabled);
        EXPECT_FALSE(shown.busy);
        EXPECT_EQ(c.next, dialog.GetNextOperation());
        EXPECT_EQ(c.result, dialog.GetResult());
        EXPECT_EQ(c.page.has_value() ? 1u : 0u, m_Store.requests.size()) << "empty fields never start a request";
        // Result 2 is the one outcome that may leave the account logged in.
        EXPECT_EQ(c.result == 2 ? SAccountMgr::kLoggedIn : SAccountMgr::kNotLoggedIn, phaseAfter);
    }
}

TEST_F(LoginDialogTest, FromTheMenuWithPendingDownloadsItClosesByItselfAndOffersThem)
{
    SKIP_WITHOUT_DISPLAY();
    // Answers by address, as one login here leads to three requests: the login, the owned music
    // and the pending installs. The last reply is also the fallback for an address that matches
    // neither test.
    m_Store.serve = [](const std::string& url, const std::string&) {
        if (url.find("/login") != std::string::npos)
            return LoginReply("logged in");
        if (url.find("/musicowned") != std::string::npos)
            return Page(R"({"req":"musicowned","status":"success"})", {{"tw-music-owned", "[]"}});
        return Page(R"({"req":"pendingInstalls","status":"success"})",
                    {{"tw-pendingInstalls", R"([{"name":"Cue","url":"/dl/ab12","cueid":5}])"}});
    };
    std::vector<std::string> statuses;
    // Name and password are given at the start, so the answerer can click the button without
    // typing.
    SLoginDialog dialog(S("ann@example.test"), S("pw"), true, nullptr);
    bool closedByItself = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        dialog.GetOkButton().triggerClick();
        // A window that is gone and one that is no longer modal both count as closed, as the
        // answerer may look between the two steps.
        closedByItself = WaitFor([&] { return SModalBox::WindowOf(dialog) == nullptr || !SModalBox::WindowOf(dialog)->isCurrentlyModal(); });
        return -1;
    });
    EXPECT_TRUE(dialog.Show(false, true));
    EXPECT_TRUE(closedByItself);
    ASSERT_EQ(3u, m_Store.requests.size());
    EXPECT_NE(std::string::npos, m_Store.requests[1].url.find("/store/qvr/musicowned"));
    EXPECT_NE(std::string::npos, m_Store.requests[2].url.find("/store/qvr/pendingInstalls"));
    ASSERT_EQ(1u, m_Collaborators->offered.size()) << "the pending list opens after the dialog";
    // One install is pending in the served list, the single "Cue", and so the offer is for 1.
    EXPECT_EQ(1u, m_Collaborators->offered[0]);
    EXPECT_EQ(SAccountMgr::kLoggedIn, SAccountMgr::Get()->GetLoginPhase());
}

TEST_F(LoginDialogTest, ReturnInThePasswordLogsInAndInTheEmailOnlyTakesTheText)
{
    SKIP_WITHOUT_DISPLAY();
    Serve(LoginReply("logged in"));
    SLoginDialog dialog(SString(), SString(), false, nullptr);
    // Starts at a count that cannot pass, so the check for 0 fails if the answerer does not get
    // this far.
    size_t afterEmailReturn = 99;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        Type(dialog.GetEmailEditor(), "ann@example.test");
        dialog.GetEmailEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The requests are counted once the dialog has taken the name, so the count shows what
        // Return in the email field did.
        WaitFor([&] { return U(dialog.GetUserName()) == "ann@example.test"; });
        afterEmailReturn = m_Store.requests.size();
        Type(dialog.GetPasswordEditor(), "pw");
        dialog.GetPasswordEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The result leaves 255 when the login has an outcome, whichever it is.
        WaitFor([&] { return dialog.GetResult() != 255; });
        return 0;
    });
    dialog.Show(true, false);
    EXPECT_EQ(0u, afterEmailReturn);
    ASSERT_EQ(1u, m_Store.requests.size());
    // The @ is sent as %40 because the form is URL encoded. The closing & is part of the match, so
    // the password must end right after "pw" and more fields follow it.
    EXPECT_NE(std::string::npos, m_Store.requests[0].post.find("email=ann%40example.test&pwd=pw&"));
    EXPECT_EQ(2, dialog.GetResult());
}

TEST_F(LoginDialogTest, CancelKeepsTheTypedNameAndThePasswordOnlyWhileRemembered)
{
    SKIP_WITHOUT_DISPLAY();
    for (const bool remember : {false, true})
    {
        SCOPED_TRACE(remember);
        // A different name is stored first, so the check after the run can tell that Cancel
        // replaced it with the typed one.
        SAccountMgr::Get()->SetUsername(S("old@example.test"));
        SLoginDialog dialog(S("old@example.test"), SString(), remember, nullptr);
        SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
            Type(dialog.GetEmailEditor(), "new@example.test");
            Type(dialog.GetPasswordEditor(), "secret");
            dialog.GetCancelButton().triggerClick();
            return -1;
        });
        EXPECT_FALSE(dialog.Show(false, true));
        EXPECT_EQ("new@example.test", U(SAccountMgr::Get()->GetUsername()));
        // The name is kept on Cancel in both rounds, the password only when the dialog was opened
        // with remember on.
        EXPECT_EQ(remember ? "secret" : "", U(SAccountMgr::Get()->GetPassword()));
        EXPECT_TRUE(m_Store.requests.empty());
    }
}

TEST_F(LoginDialogTest, RememberPasswordIsOffAndCannotBeChosenOnceNoKeyringCanKeepIt)
{
    SKIP_WITHOUT_DISPLAY();
    SAccountMgr::SetRememberPassword(true);
    for (const bool keyring : {true, false})
    {
        SCOPED_TRACE(keyring ? "with a keyring" : "without a keyring");
        m_Credentials->SetAvailable(keyring);
        // The manager is made anew in each round, so that it meets the keyring as just set.
        // Pointers from an earlier Get are no longer valid after this.
        SAccountMgr::Destroy();
        SAccountMgr* account = SAccountMgr::Get();
        account->TellIfPasswordCannotBeRemembered();
        // The keyring's answer comes later, so it is awaited before the dialog is built; the box
        // could otherwise be set up without knowing it.
        account->AwaitCredentialStore();
        m_Collaborators->messages.clear();
        SLoginDialog dialog(S("ann@example.test"), SString(), true, nullptr);
        // Both start at the wrong value for the round, so an answerer that does not run cannot
        // pass the test.
        bool ticked = !keyring, enabled = !keyring;
        SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
            ticked = dialog.GetRememberBox().getToggleState();
            enabled = dialog.GetRememberBox().isEnabled();
            if (!keyring)
                Shoot(dialog, "storeui_login_no_keyring.png");
            dialog.GetCancelButton().triggerClick();
            return -1;
        });
        dialog.Show(false, false);
        EXPECT_EQ(keyring, ticked);
        EXPECT_EQ(keyring, enabled);
        // The box is shown without its tick, but the stored setting must not follow it, or one run
        // without a keyring would switch the choice off for good.
        EXPECT_TRUE(SAccountMgr::GetRememberPassword()) << "the user's choice stays for a run with a keyring";
    }
    m_Credentials->SetAvailable(true);
}

// A login where no store is set up: the status line says so, and nothing else does (no box
// before it); the dialog can only close then, and Escape closes it as its Close button does.
TEST_F(LoginDialogTest, WithoutAStoreALoginSaysSoOnceAndEscapeCloses)
{
    SKIP_WITHOUT_DISPLAY();
    // The hosts belong to the shared SLocation, so they are kept here and put back as soon as the
    // dialog has closed, before the checks.
    const SWebHosts before = SLocation::Get()->GetWebHosts();
    SLocation::Get()->SetWebHosts(SWebHosts{});
    // The same failing page gives "Error logging in." and a retry when a store is set up. With
    // empty hosts the dialog must name the missing store instead.
    FakePage refused;
    refused.fail = true;
    Serve(refused);
    m_Collaborators->messages.clear();
    SLoginDialog dialog(SString(), SString(), false, nullptr);
    Shown shown;
    std::vector<std::string> boxesBeforeStatus;
    bool openAfterEscape = true;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        Type(dialog.GetEmailEditor(), "ann@example.test");
        Type(dialog.GetPasswordEditor(), "pw");
        dialog.GetOkButton().triggerClick();
        // Cancel disabled while OK is enabled and the icon is gone is the state at the end of the
        // attempt; it does not depend on the wording, which is checked later.
        WaitFor([&] { return !dialog.GetBusyIcon().isVisible() && dialog.GetCancelButton().isEnabled() == false &&
                             dialog.GetOkButton().isEnabled(); });
        shown = Read(dialog);
        boxesBeforeStatus = m_Collaborators->messages;
        Shoot(dialog, "storeui_login_no_store_once.png");
        juce::DialogWindow* window = SModalBox::WindowOf(dialog);
        // The key goes in at the native window, so it takes the path of a real key press through
        // the dialog's own handling.
        if (window != nullptr && window->getPeer() != nullptr)
            window->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
        openAfterEscape = !WaitFor([&] { return SModalBox::WindowOf(dialog) == nullptr || !SModalBox::WindowOf(dialog)->isCurrentlyModal(); });
        // If Escape failed, the dialog is still open, and 0 ends the run so that the test can
        // report it and not hang.
        return openAfterEscape ? 0 : -1;
    });
    dialog.Show(false, false);
    SLocation::Get()->SetWebHosts(before);
    EXPECT_EQ("No store is set up: there is none to log in to.", shown.status);
    EXPECT_EQ("Close", shown.ok);
    EXPECT_FALSE(shown.cancelEnabled);
    EXPECT_TRUE(boxesBeforeStatus.empty()) << "said in a box too: " << testing::PrintToString(boxesBeforeStatus);
    EXPECT_FALSE(openAfterEscape) << "Escape did not close the dialog";
    EXPECT_EQ(SAccountMgr::kNotLoggedIn, SAccountMgr::Get()->GetLoginPhase());
}

using StoreConnectTest = StoreUiTest;

TEST_F(StoreConnectTest, AFailedLoginOffersRetryAndContinueWithDontShowAgainIsRemembered)
{
    SKIP_WITHOUT_DISPLAY();
    // The welcome must still be due at the start, or the check after the run would prove nothing
    // about the "don't show again" box.
    ASSERT_TRUE(SStoreConnectBase::ShouldShow());
    SAccountMgr::SetRememberPassword(false);
    Serve(LoginReply("bad login"));
    SStoreConnect dialog(nullptr);
    std::string afterFailure, title;
    bool openAfterFailure = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        title = SModalBox::WindowOf(dialog)->getName().toStdString();
        Type(dialog.GetEmailEditor(), "ann@example.test");
        Type(dialog.GetPasswordEditor(), "wrong");
        dialog.GetLoginButton().triggerClick();
        WaitFor([&] { return dialog.GetLoginButton().getButtonText() == "Retry Login"; });
        afterFailure = dialog.GetLoginButton().getButtonText().toStdString();
        openAfterFailure = SModalBox::WindowOf(dialog)->isCurrentlyModal() && dialog.GetContinueButton().isEnabled();
        Shoot(dialog, "storeui_store_connect.png");
        dialog.GetDontShowBox().triggerClick();
        // The tick is set by a posted click, so it is awaited before Continue closes the dialog
        // and the choice is stored.
        WaitFor([&] { return dialog.GetDontShowBox().getToggleState(); });
        dialog.GetContinueButton().triggerClick();
        return -1;
    });
    // Continue makes Show return true although the login failed, so true does not mean logged in.
    EXPECT_TRUE(dialog.Show());
    EXPECT_EQ("Welcome to Cuesmith Pro 6", title);
    EXPECT_EQ("Retry Login", afterFailure);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_FALSE(SStoreConnectBase::ShouldShow());
    // The typed name is kept after a failed login as well; the password is not, as remembering was
    // switched off above.
    EXPECT_EQ("ann@example.test", U(SAccountMgr::Get()->GetUsername()));
    EXPECT_EQ("", U(SAccountMgr::Get()->GetPassword())) << "remember is off";
    EXPECT_FALSE(SAccountMgr::Get()->IsLoggedIn());
}

TEST_F(StoreConnectTest, WithoutAStoreTheWelcomeSaysSoAndOffersNoRetry)
{
    SKIP_WITHOUT_DISPLAY();
    SLocation::Get()->SetWebHosts(SWebHosts{});
    FakePage refused;
    refused.fail = true;
    Serve(refused);
    SStoreConnect dialog(nullptr);
    std::string status, button;
    // Set opposite to the expected values, so they must really be read from the dialog.
    bool loginEnabled = true, continueEnabled = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        Type(dialog.GetEmailEditor(), "ann@example.test");
        Type(dialog.GetPasswordEditor(), "pw");
        dialog.GetLoginButton().triggerClick();
        // Waits for a status text and an enabled Continue together, whatever the text says, so
        // that a wrong message is reported by the comparison below.
        WaitFor([&] { return dialog.GetStatusLabel().getText().isNotEmpty() && dialog.GetContinueButton().isEnabled(); });
        status = dialog.GetStatusLabel().getText().toStdString();
        button = dialog.GetLoginButton().getButtonText().toStdString();
        loginEnabled = dialog.GetLoginButton().isEnabled();
        continueEnabled = dialog.GetContinueButton().isEnabled();
        Shoot(dialog, "storeui_store_connect_no_store.png");
        dialog.GetContinueButton().triggerClick();
        return -1;
    });
    EXPECT_TRUE(dialog.Show());
    EXPECT_EQ("No store is set up: there is none to log in to.", status);
    EXPECT_TRUE(m_Collaborators->messages.empty()) << "said in a box too: " << testing::PrintToString(m_Collaborators->messages);
    EXPECT_NE("Retry Login", button);
    EXPECT_FALSE(loginEnabled) << "nothing a second try could mend";
    EXPECT_TRUE(continueEnabled);
    EXPECT_FALSE(SAccountMgr::Get()->IsLoggedIn());
}

TEST_F(StoreConnectTest, ALoginThatSucceedsClosesTheDialog)
{
    SKIP_WITHOUT_DISPLAY();
    Serve(LoginReply("logged in"));
    SStoreConnect dialog(nullptr);
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        Type(dialog.GetEmailEditor(), "ann@example.test");
        Type(dialog.GetPasswordEditor(), "pw");
        dialog.GetPasswordEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // Nothing is waited for here: the login goes on inside the modal run, and its success has
        // to close the dialog. Show would not return otherwise.
        return -1;
    });
    EXPECT_TRUE(dialog.Show());
    EXPECT_TRUE(SAccountMgr::Get()->IsLoggedIn());
    // A login alone does not turn the welcome off; that takes the "don't show again" box, which
    // was not ticked.
    EXPECT_TRUE(SStoreConnectBase::ShouldShow());
}
} // namespace
