// The shell's store side in the real program: the delayed start-up actions reach the store
// account's start-up connection, whose silent login takes the password from the credential
// store, and the updater's automatic check. The store is scripted pages (no network) and the
// credential store is in memory; the automatic check fetches its list from the stand-in store
// over verified TLS.

#include "app/shell/controller/SQVRApplicationController.h"
#include "app/shell/store/SShellStoreClient.h"
#include "library/manager/SLibraryMgr.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "store/StoreFixture.h"
#include "store/InstallFixture.h"
#include "support/ExternalTool.h"
#include "support/TestCertificates.h"
#include "support/ZipFixture.h"

namespace
{
// Drives the application controller through its start-up ticks with the real shell store client
// and checks what reaches the store. The first fixture answers requests from a scripted function
// and records them, covering silent login, a missing password, a missing store address and the end
// of the run. The second starts a local TLS server and checks when the automatic update runs. Both
// share process-wide singletons and preferences, so they destroy or restore these around each
// test, and several tests destroy the account manager to imitate a new run.
class ShellStoreClientTest : public StoreTest
{
protected:
    // The controller holds a pointer to m_Client, so it is destroyed here, while that member still
    // exists. The terminated flag is static and would otherwise stay set for later tests.
    ~ShellStoreClientTest() override
    {
        SApplicationController::Destroy();
        SLibraryMgr::Destroy();
        SSoundFileMgr::Destroy();
        SUpdateMgr::Destroy();
        SAccountMgr::s_bAppTerminated = false;
    }

    /** The ticks after start-up until the delayed actions ran; the requests made before the last. */
    size_t RunDelayedActions()
    {
        SQVRApplicationController* controller = SQVRApplicationController::Initialize(&m_Client);
        controller->SetStarted(true);
        for (int i = 0; i < 6; ++i)
            controller->OnPeriodicalTimerAction();
        // Counted after six ticks, so the caller can tell requests made early from those made by
        // the seventh tick.
        const size_t before = m_Store.requests.size();
        controller->OnPeriodicalTimerAction();
        EXPECT_FALSE(controller->IsDelayedStartupPending());
        return before;
    }

    /** A store that logs the saved user in and then lists one owned cue and one pending library. */
    void ServeLoggedIn()
    {
        // Replies are chosen by URL. Anything that is neither the login nor the licence list gets
        // the pending installs, so an unexpected request would also be answered and shows up only
        // in the request count.
        m_Store.serve = [](const std::string& url, const std::string&) {
            if (url.find("/login") != std::string::npos)
                return Page(R"({"req":"login","status":"success","resp":"logged in","email":"me@x.y","name":"Me"})");
            if (url.find("/musicowned") != std::string::npos)
                return Page(R"({"req":"musicowned","status":"success"})", {{"tw-music-owned", R"([{"cueid":5,"license":"b"}])"}});
            return Page(R"({"req":"pendingInstalls","status":"success"})",
                        {{"tw-pendingInstalls", R"([{"name":"Lib","url":"/dl/cd34","libid":8}])"}});
        };
    }

    SShellStoreClient m_Client;
};
} // namespace

TEST_F(ShellStoreClientTest, TheSeventhTickConnectsWithThePasswordFromTheCredentialStore)
{
    // Remembering is switched on before the password is set; the count of one below proves that
    // the password was saved before the account is destroyed.
    SAccountMgr::SetRememberPassword(true);
    SAccountMgr::Get()->SetUsername(S("me@x.y"));
    // The password holds characters that have a meaning in a form body, plus a two-byte UTF-8
    // letter, so wrong escaping would change what is sent.
    SAccountMgr::Get()->SetPassword(S("p&w+\xC3\xA9"));
    ASSERT_EQ(1u, m_Credentials->Count());
    // A new run: the account is made again and finds the password only in the credential store.
    SAccountMgr::Destroy();
    ServeLoggedIn();

    EXPECT_EQ(0u, RunDelayedActions()) << "nothing reaches the store before the seventh tick";
    ASSERT_EQ(3u, m_Store.requests.size()) << "login, licences, pending installs";
    EXPECT_NE(std::string::npos, m_Store.requests[0].url.find("/store/qvr/login"));
    // Position 0 means the body starts with these fields. The password's & becomes %26, its +
    // becomes %2B and the bytes C3 A9 become %C3%A9, while the @ in the address becomes %40.
    EXPECT_EQ(0u, m_Store.requests[0].post.find("email=me%40x.y&pwd=p%26w%2B%C3%A9&"));
    EXPECT_NE(std::string::npos, m_Store.requests[1].url.find("/store/qvr/musicowned"));
    SAccountMgr* account = SAccountMgr::Get();
    EXPECT_TRUE(account->IsLoggedIn());
    EXPECT_EQ(SAccountMgr::kLoggedIn, account->GetLoginPhase());
    EXPECT_EQ((std::vector<size_t>{1}), m_Collaborators->offered) << "the pending library is offered";
    EXPECT_TRUE(m_Collaborators->loginDialogs.empty()) << "a silent login shows no dialog";
}

TEST_F(ShellStoreClientTest, WithoutASavedPasswordTheStartupConnectAsksAndStaysLoggedOut)
{
    struct Case
    {
        const char* name;
        bool remember;
        bool itemInStore;
    };
    // An item left in the credential store is not used while remember-password is off.
    const Case cases[] = {{"nothing saved", true, false}, {"remember off, item left", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        m_Store.requests.clear();
        // Clears what the previous case or test may have left, before this case sets its own
        // combination.
        SAccountMgr::Get()->ClearPassword();
        SAccountMgr::SetRememberPassword(c.remember);
        SAccountMgr::Get()->SetUsername(S("me@x.y"));
        // Writes the item straight to the credential store rather than through the account, which
        // gives the state of a password left behind while remembering is off.
        if (c.itemInStore)
            m_Credentials->Store(U(SPrefs::kApplicationID), "online_login_password", "pw");
        // Drops the account held in memory, so the start-up has to work from the saved preferences
        // and the credential store alone.
        SAccountMgr::Destroy();
        int asked = 0;
        m_Collaborators->storeConnect = [&asked] { ++asked; };
        ServeLoggedIn();

        RunDelayedActions();
        EXPECT_TRUE(m_Store.requests.empty()) << "no login without a remembered password";
        EXPECT_EQ(1, asked) << "the store-connect dialog is offered instead";
        EXPECT_FALSE(SAccountMgr::Get()->IsLoggedIn());
        EXPECT_EQ(SAccountMgr::kNotLoggedIn, SAccountMgr::Get()->GetLoginPhase());
    }
}

TEST_F(ShellStoreClientTest, WithNoStoreSetUpTheStartupMakesNoConnectionAndOffersNoLogin)
{
    // A remembered password, which would log in silently, and a store-connect offer left on:
    // with no store address neither is tried.
    SAccountMgr::SetRememberPassword(true);
    SAccountMgr::Get()->SetUsername(S("me@x.y"));
    SAccountMgr::Get()->SetPassword(S("pw"));
    SAccountMgr::Destroy();
    int asked = 0;
    m_Collaborators->storeConnect = [&asked] { ++asked; };
    ServeLoggedIn();
    // The hosts are global, so they are saved here and put back right after the ticks, before the
    // checks. The last check of the test confirms that the store counts as set up again.
    const SWebHosts saved = SLocation::Get()->GetWebHosts();
    SLocation::Get()->SetWebHosts(SWebHosts());
    EXPECT_FALSE(SShellStoreClient::IsStoreSetUp());

    RunDelayedActions();
    SLocation::Get()->SetWebHosts(saved);
    EXPECT_TRUE(m_Store.requests.empty());
    EXPECT_EQ(0, asked) << "no login box without a store";
    EXPECT_TRUE(m_Collaborators->loginDialogs.empty());
    EXPECT_EQ(SAccountMgr::kNotLoggedIn, SAccountMgr::Get()->GetLoginPhase());
    EXPECT_TRUE(SShellStoreClient::IsStoreSetUp());
}

TEST_F(ShellStoreClientTest, TheEndOfTheRunMarksTheAccountSideTerminated)
{
    EXPECT_FALSE(SAccountMgr::s_bAppTerminated);
    // The flag set here is put back to false by the fixture's destructor.
    static_cast<SShellStore&>(m_Client).SetAppTerminated();
    EXPECT_TRUE(SAccountMgr::s_bAppTerminated);
}

namespace
{
/** The automatic update at start against the stand-in store's back-end list over verified TLS. */
class ShellAutomaticUpdateTest : public testing::Test
{
protected:
    // The order matters: the server must be running and have reported its port before the back-end
    // address can be set. A skip or failed assertion leaves the later steps undone.
    void SetUp() override
    {
        if (!HaveTool("openssl"))
            GTEST_SKIP() << "openssl is not installed";
        const std::string dir = m_Fixture.m_Tree.Folder("tls");
        ASSERT_EQ("", MakeTestCertificates(dir));
        const std::string served = m_Fixture.m_Tree.Folder("served");
        // The list holds a single update titled "Spring news", the name the test expects in the
        // recorded status.
        WriteZip(served + "/updatesystem5.zip",
                 {{"updatesystem.xml", "<?xml version=\"1.0\"?>\n<Updates><Update>"
                                       "<Message lang=\"en\" title=\"Spring news\">news</Message></Update></Updates>\n"}});
        const juce::String d(dir);
        // The limits on requests and seconds let the server end by itself if the test never stops
        // it. Its standard output is captured because the port is read from there.
        ASSERT_TRUE(m_Server.start(juce::StringArray{TW_STORE_SERVER, "--cert", d + "/server.pem", "--key", d + "/server.key",
                                                     "--port-file", d + "/port", "--max-requests", "50", "--max-seconds", "120",
                                                     "--files", juce::String(served)},
                                   juce::ChildProcess::wantStdOut));
        std::string line;
        char c = 0;
        // Reads one byte at a time up to the first newline, and stops early if the output ends, in
        // which case the assertion below shows what was read.
        while (line.find('\n') == std::string::npos && m_Server.readProcessOutput(&c, 1) == 1)
            line += c;
        ASSERT_EQ(0u, line.find("port ")) << line;
        m_SavedHosts = SLocation::Get()->GetWebHosts();
        SWebHosts hosts;
        hosts.backend = U8("127.0.0.1:" + std::to_string(std::stoi(line.substr(5))));
        SLocation::Get()->SetWebHosts(hosts);
        // Points at the test authority's certificate, so the server's certificate can be verified
        // instead of being refused as unknown.
        m_Env.Set("TW_CA_FILE", dir + "/ca.pem");
        m_SavedVersion = SAppInfo::Get()->GetVersionString();
        SAppInfo::Get()->SetVersionString(U8("6.0.8"));
        // Any update manager from an earlier test is dropped, so the next one is made with the
        // hosts and version set above.
        SUpdateMgr::Destroy();
        SUpdateHost::Set(m_Host);
    }
    void TearDown() override
    {
        SApplicationController::Destroy();
        SLibraryMgr::Destroy();
        SSoundFileMgr::Destroy();
        SUpdateMgr::Destroy();
        SUpdateHost::Set(nullptr);
        // SetUp saves the version late, so after an early skip it is empty and must not be written
        // back.
        if (!m_SavedVersion.IsEmpty())
            SAppInfo::Get()->SetVersionString(m_SavedVersion);
        SLocation::Get()->SetWebHosts(m_SavedHosts);
        if (m_Server.isRunning())
            m_Server.kill();
    }

    /** Ticks after start-up until the delayed actions ran. */
    void RunDelayedActions()
    {
        SQVRApplicationController* controller = SQVRApplicationController::Initialize(&m_Client);
        controller->SetStarted(true);
        for (int i = 0; i < 7; ++i)
            controller->OnPeriodicalTimerAction();
        EXPECT_FALSE(controller->IsDelayedStartupPending());
    }

    UpdateFixture m_Fixture;
    ScopedEnvironment m_Env;
    juce::ChildProcess m_Server;
    SWebHosts m_SavedHosts;
    SString m_SavedVersion;
    std::shared_ptr<RecordingUpdateHost> m_Host = std::make_shared<RecordingUpdateHost>();
    SShellStoreClient m_Client;
};
} // namespace

TEST_F(ShellAutomaticUpdateTest, TheSeventhTickChecksTheBackEndsListWhenAutomaticUpdatesAreDue)
{
    SUserPrefs* prefs = SUserPrefs::Get();
    struct Case
    {
        const char* name;
        bool autoUpdate;
        bool due;
        bool checked;
    };
    // Both conditions are needed: the first two rows each lack one of them, and only the last has
    // both.
    const Case cases[] = {{"automatic updates off", false, true, false},
                          {"not yet due", true, false, false},
                          {"due", true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new controller for each case starts its delayed actions afresh; the recorded answers
        // are cleared for the same reason.
        SApplicationController::Destroy();
        m_Host->asked.clear();
        m_Host->statuses.clear();
        prefs->SetAutoUpdate(c.autoUpdate);
        SDateTime next;
        next.SetCurrentDateTime();
        if (!c.due)
            next.AddWeek();
        // The value 1.0 lies far in the past, so the check is due; otherwise the next check is a
        // week ahead.
        prefs->SetNextUpdateTime(c.due ? 1.0 : next.GetDateTimeNative());
        // Kept so that a case without a check can prove the scheduled time was left exactly as it
        // was.
        const double before = prefs->GetNextUpdateTime();

        RunDelayedActions();
        if (!c.checked)
        {
            EXPECT_TRUE(m_Host->asked.empty());
            EXPECT_EQ(before, prefs->GetNextUpdateTime()) << "nothing was checked";
            continue;
        }
        // The list's entry was offered and installed; the next check is a week away.
        EXPECT_EQ(std::vector<size_t>{1}, m_Host->asked);
        EXPECT_EQ(std::vector<std::string>{"Spring news=Success"}, m_Host->statuses);
        SDateTime now;
        now.SetCurrentDateTime();
        // Six days, 518400 seconds, leave a day of slack below the expected week, since the
        // current time is read after the check has run.
        EXPECT_GT(prefs->GetNextUpdateTime(), now.GetDateTimeNative() + 6 * 86400.0);
    }
}
