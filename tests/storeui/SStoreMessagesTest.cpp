// What the store's login dialogs tell the user, against the stand-in store over verified TLS:
// the reason of a failed login, a store that is not set up, a page that broke off; driven
// through the real dialogs and read from the texts they and their message boxes show.
#include "storeui/StoreWebFixture.h"

#include "foundation/jobs/SCryptoBase.h"
#include "foundation/text/SText.h"
#include "store/update/SUpdateHost.h"
#include "store/update/SUpdateMgr.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/login/SLoginDialog.h"
#include "storeui/login/SStoreConnect.h"

namespace
{
using StoreMessagesTest = StoreWebTest;

void TypeInto(juce::TextEditor& editor, const juce::String& text)
{
    editor.grabKeyboardFocus();
    editor.selectAll();
    editor.insertTextAtCaret(text);
}
} // namespace

TEST_F(StoreMessagesTest, TheWelcomeSaysThatANameOrPasswordIsWrongThenLogsInWithTheRightOne)
{
    SKIP_WITHOUT_DISPLAY();
    SStoreConnect dialog(nullptr);
    std::string afterWrong, buttonAfterWrong, afterRight = "unread";
    bool closedAfterRight = false;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
        TypeInto(dialog.GetEmailEditor(), "bob@example.test");
        TypeInto(dialog.GetPasswordEditor(), "wrong");
        dialog.GetLoginButton().triggerClick();
        WaitFor([&] { return dialog.GetLoginButton().getButtonText() == "Retry Login"; });
        afterWrong = dialog.GetStatusLabel().getText().toStdString();
        buttonAfterWrong = dialog.GetLoginButton().getButtonText().toStdString();
        Shoot(dialog, "storeui_store_connect_wrong_password.png");
        TypeInto(dialog.GetPasswordEditor(), "bob");
        dialog.GetLoginButton().triggerClick();
        closedAfterRight = WaitFor([&] { return SModalBox::WindowOf(dialog) == nullptr || !SModalBox::WindowOf(dialog)->isCurrentlyModal(); });
        afterRight = dialog.GetStatusLabel().getText().toStdString();
        return -1;
    });
    EXPECT_TRUE(dialog.Show());
    EXPECT_EQ("Login failed. Invalid username/password.", afterWrong);
    EXPECT_EQ("Retry Login", buttonAfterWrong);
    EXPECT_TRUE(closedAfterRight);
    EXPECT_EQ("", afterRight) << "a new try clears the old reason";
    EXPECT_TRUE(SAccountMgr::Get()->IsLoggedIn());
    const std::string log = ServerLog();
    EXPECT_NE(std::string::npos, log.find("login=bob@example.test platform=LINUX pwd=mismatch")) << log;
    EXPECT_NE(std::string::npos, log.find("login=bob@example.test platform=LINUX pwd=match")) << log;
}

// The store's failures as the login dialog's box tells them: in words a user can act on, with
// no name of a socket call or of the network library's own messages. Where no store is set up
// the dialog's status line says so, and no box says it first.
TEST_F(StoreMessagesTest, TheLoginDialogsBoxSaysWhatWentWrongInPlainWords)
{
    SKIP_WITHOUT_DISPLAY();
    // The boxes as the program shows them, not the recording stand-in of the client's tests.
    SStoreCollaborators::Set(nullptr);
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        std::string said;
        const char* screenshot;
        // The dialog after the box: its status line, its OK button, and whether Cancel is still there.
        std::string status, ok;
        bool cancelEnabled;
    };
    const std::string host = m_Host;
    const Case cases[] = {
        {"no store set up", [] { SLocation::Get()->SetWebHosts(SWebHosts{}); }, "", "no_store.png",
         "No store is set up: there is none to log in to.", "Close", false},
        {"a page that broke off", [this] { Fetch(m_Host, "/__inject?next=reset&at=/store/qvr/login"); },
         "The connection to the store broke off before its page arrived.", "storeui_login_broken_page.png",
         "Error logging in.", "Retry Login", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWebHosts hosts;
        hosts.shipping = S(host.c_str());
        SLocation::Get()->SetWebHosts(hosts);
        c.prepare();
        std::vector<std::string> boxes;
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            boxes.push_back(box.GetMessageText().toStdString());
            Shoot(box, c.screenshot);
            return 1;
        });
        SLoginDialog dialog(SString(), SString(), false, nullptr);
        std::string status, ok;
        bool cancelEnabled = !c.cancelEnabled;
        SCrossPlatformDlg::SetAnswerer([&](juce::Component&) {
            TypeInto(dialog.GetEmailEditor(), "bob@example.test");
            TypeInto(dialog.GetPasswordEditor(), "bob");
            dialog.GetOkButton().triggerClick();
            WaitFor([&] { return dialog.GetResult() != 255 && !dialog.GetBusyIcon().isVisible(); });
            status = dialog.GetStatusLabel().getText().toStdString();
            ok = dialog.GetOkButton().getButtonText().toStdString();
            cancelEnabled = dialog.GetCancelButton().isEnabled();
            Shoot(dialog, (std::string("storeui_login_dialog_") + c.screenshot).c_str());
            return 0;
        });
        dialog.Show(false, true);
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.ok, ok) << "a retry only where a retry could mend it";
        EXPECT_EQ(c.cancelEnabled, cancelEnabled);
        ASSERT_EQ(c.said.empty() ? 0u : 1u, boxes.size()) << testing::PrintToString(boxes);
        if (c.said.empty())
            continue;
        EXPECT_NE(std::string::npos, boxes[0].find(c.said)) << boxes[0];
        for (const char* never : {"getpeername", "errno", "Recv failure", "not a secure store page", "(Error -1)"})
            EXPECT_EQ(std::string::npos, boxes[0].find(never)) << boxes[0];
    }
    SLocation::Get()->SetWebHosts(SWebHosts{});
}

// Store > Pending Downloads Check with purchases waiting on the store, on an installation with no
// content key (a new one, as the demo's): the updater cannot keep its list of updates, and the box
// names the purchases and says why they cannot be installed (the missing content pass phrase and
// where it is set), never that none are waiting nor that something could not be saved.
TEST_F(StoreMessagesTest, PendingDownloadsCheckNamesThePurchasesItCannotInstall)
{
    SKIP_WITHOUT_DISPLAY();
    SLocation::Get()->SetFolder(eUpdatePacksFolder, SFileSpec(S(m_Tree.Folder("packs").c_str()), true));
    SCryptoBase::ForgetContentPassPhrase();
    SStoreCollaborators::Set(std::make_shared<SStoreUICollaborators>());
    SUpdateHost::Set(std::make_shared<SStoreUIUpdateHost>(SUpdateHost::GetShared()));
    Fetch(m_Host, "/__inject?pending=list");
    LogIn();
    std::vector<std::string> boxes;
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        boxes.push_back(box.GetMessageText().toStdString());
        Shoot(box, "storeui_pending_downloads_not_offered.png");
        return 1;
    });
    EXPECT_FALSE(SAccountMgr::Get()->GetPendingInstalls(nullptr));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("These purchases are waiting to be downloaded: \u201c" "Cue 5\u201d and \u201cLibrary 8\u201d."))
        << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("offered again each time you log in")) << "what the user can do: " << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("this installation has no content pass phrase")) << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("content_pass_phrase")) << "where it is set: " << boxes[0];
    for (const char* internal : {"could not be saved on this computer", "content key", "list of updates could not be kept",
                                 "log file says why"})
        EXPECT_EQ(std::string::npos, boxes[0].find(internal)) << boxes[0];
    EXPECT_EQ(std::string::npos, boxes[0].find("No updates are available")) << boxes[0];
    EXPECT_EQ(std::string::npos, boxes[0].find("no purchases waiting")) << boxes[0];
    EXPECT_NE(std::string::npos, ServerLog().find("GET /store/qvr/pendingInstalls cookie=ok"));
    SUpdateHost::Set(nullptr);
    SUpdateMgr::Destroy();
}

// Store > Pending Downloads Check when the store's answer does not come or is an error page: one
// box says that the check failed and why, never that no purchases are waiting.
TEST_F(StoreMessagesTest, AFailedPendingDownloadsCheckSaysSoInOneBox)
{
    SKIP_WITHOUT_DISPLAY();
    SStoreCollaborators::Set(std::make_shared<SStoreUICollaborators>());
    LogIn();
    struct Case
    {
        const char* what;
        const char* inject;
        const char* why;
        const char* screenshot;
    };
    const Case cases[] = {
        {"an error page", "500", "the store answered with an error (HTTP status 500).", "storeui_pending_check_error_page.png"},
        {"a connection that broke off", "reset", "The connection to the store broke off before its page arrived.",
         "storeui_pending_check_broken.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fetch(m_Host, std::string("/__inject?next=") + c.inject + "&at=/store/qvr/pendingInstalls");
        std::vector<std::string> boxes;
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            boxes.push_back(box.GetMessageText().toStdString());
            Shoot(box, c.screenshot);
            return 1;
        });
        EXPECT_FALSE(SAccountMgr::Get()->GetPendingInstalls(nullptr));
        ASSERT_EQ(1u, boxes.size()) << testing::PrintToString(boxes);
        EXPECT_EQ(0u, boxes[0].find("The check for purchases waiting to be downloaded failed: ")) << boxes[0];
        EXPECT_NE(std::string::npos, boxes[0].find(c.why)) << boxes[0];
        EXPECT_NE(std::string::npos, boxes[0].find("then choose Store > Pending Downloads Check... again")) << boxes[0];
        if (std::string(c.inject) == "500")
        {
            // The reason is a text of the string database, as every text the user reads.
            const juce::String text = SText::Get()->GetStringPak("SAccountMgr.cpp")->GetJuceString("PENDING_CHECK_HTTP_STATUS");
            EXPECT_EQ(text.replace("%d", "500").toStdString(), c.why);
        }
        EXPECT_EQ(std::string::npos, boxes[0].find("no purchases waiting")) << boxes[0];
    }
}
