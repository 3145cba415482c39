// The store client against the stand-in store over verified TLS: a test CA made with openssl,
// the server on 127.0.0.1, the client's own platform half, transport and cookie jar.
#include "store/StoreFixture.h"
#include "store/InstallFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "JuceHeader.h"
#include "foundation/jobs/SFileDownloader.h"
#include "store/transport/SBrowserCookie.h"
#include "store/packages/SPlacedPackages.h"
#include "store/transport/SStoreTransport.h"
#include "store/update/SUpdateFileRules.h"
#include "support/ExternalTool.h"
#include "support/TestCertificates.h"
#include "support/ScopedEnvironment.h"
#include "support/ZipFixture.h"

namespace
{
// The awkward password the stand-in store knows for ann.
const char* const kAwkwardPassword = "p&ss+w\xC3\xB6rd \xC3\xA9";
} // namespace

class StoreServerTest : public StoreTest
{
protected:
    void SetUp() override
    {
        if (!HaveTool("openssl"))
            GTEST_SKIP() << "openssl is not installed";
        const std::string dir = m_Tree.Folder("tls");
        ASSERT_EQ("", MakeTestCertificates(dir));
        m_Host = StartStore(m_Server, m_Tree.Folder("served"), dir + "/port");
        ASSERT_FALSE(m_Host.empty());
        SWebHosts hosts;
        hosts.shipping = S(m_Host.c_str());
        SLocation::Get()->SetWebHosts(hosts);
        m_Env.Set("TW_CA_FILE", dir + "/ca.pem");
        SPurchaseBrowserBase::SetFactory(nullptr);
    }

    void TearDown() override
    {
        if (m_Server.isRunning())
            m_Server.kill();
    }

    /** Starts a stand-in store over the test certificates, serving the folder; its "127.0.0.1:port", empty when it did not start. */
    std::string StartStore(juce::ChildProcess& server, const std::string& served, const std::string& portFile)
    {
        const juce::String d(m_Tree.Folder("tls"));
        if (!server.start(juce::StringArray{TW_STORE_SERVER, "--cert", d + "/server.pem", "--key", d + "/server.key",
                                            "--port-file", juce::String(portFile), "--max-requests", "300", "--max-seconds",
                                            "240", "--files", juce::String(served)},
                          juce::ChildProcess::wantStdOut))
            return std::string();
        // The server names its port on its first line once it listens.
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos && server.readProcessOutput(&c, 1) == 1)
            line += c;
        if (line.rfind("port ", 0) != 0)
            return std::string();
        return "127.0.0.1:" + std::to_string(std::stoi(line.substr(5)));
    }

    /** The stand-in store's request log, read as the store client reads pages. */
    std::string ServerLog()
    {
        SStoreTransport transport;
        if (!transport.Start("https://" + m_Host + "/__log", ""))
            return "";
        while (transport.Step(100))
        {
        }
        return transport.GetBody();
    }

    /** A page of any stand-in store ("host:port"), fetched with no address rule and no cookie
        (the request log by default); empty when it could not be fetched. */
    std::string DirectLog(const std::string& host, const std::string& path = "/__log")
    {
        const std::string file = m_Tree.Path("direct-page");
        SFileDownloader page(SFileSpec(S(("https://" + host + path).c_str())), SFileSpec(S(file.c_str())));
        const bool fetched = page.Process();
        std::ifstream in(file);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
        return fetched ? body : std::string();
    }

    /** Makes the stand-in store's next page fail in the given way. */
    void Inject(const std::string& query)
    {
        SStoreTransport transport;
        ASSERT_TRUE(transport.Start("https://" + m_Host + "/__inject?" + query, ""));
        while (transport.Step(100))
        {
        }
        ASSERT_TRUE(transport.Succeeded()) << transport.GetErrorText();
    }

    /** Runs the message loop and the queued messages until no asynchronous request is held. */
    static void WaitForAsync()
    {
        for (int turn = 0; turn < 20000 && !SPurchaseBrowserBase::GetListener()->CanStartNewAsync(); ++turn)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
            SBroadcast::Get()->BroadcastAllWaiting();
        }
    }

    juce::ChildProcess m_Server;
    std::string m_Host;
    ScopedEnvironment m_Env;
};

TEST_F(StoreServerTest, TheAccountLogsInListsBuildsAndLogsOutOverVerifiedTls)
{
    SAccountMgr* account = SAccountMgr::Get();
    account->SetUsername(S("ann@example.test"));
    account->SetPassword(S(kAwkwardPassword));
    ASSERT_TRUE(account->SilentLogin()) << ServerLog();
    EXPECT_TRUE(account->IsLoggedIn());
    EXPECT_EQ("Ann", U(account->GetDisplayName()));
    EXPECT_EQ(kAwkwardPassword, U(account->GetPassword())) << "the replied password is not taken";
    std::string log = ServerLog();
    EXPECT_NE(std::string::npos, log.find("login=ann@example.test platform=LINUX pwd=match")) << log;

    // The session cookie is in the jar, readable by the user only, and is sent back.
    EXPECT_TRUE(SBrowserCookie::IsCookiePresent());
    struct stat info{};
    ASSERT_EQ(0, ::stat(SBrowserCookie::JarFile().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    EXPECT_LT(SPurchaseBrowserBase::Make()->GetAllMusicLicenses(), 128);
    EXPECT_EQ(11, SPurchaseBrowserBase::Make()->ListPendingInstalls());
    ASSERT_EQ(2u, account->GetPendingItems().size());
    EXPECT_EQ("https://" + m_Host + "/dl/b2", U(account->GetPendingItems()[0].m_ListingURL));

    // Build polling: two "building" answers, then built. The clock runs fast for the waits.
    double now = 5000.0;
    m_Clock.reset();
    m_Clock.emplace([&now] { return now += 0.25; });
    EXPECT_EQ(7, SPurchaseBrowserBase::Make()->PrepareDownload(account->GetPendingItems()[0].m_ListingURL, nullptr));
    SString download;
    EXPECT_TRUE(account->GetCurrentDownload(download));
    EXPECT_EQ("https://" + m_Host + "/files/b2.twdl", U(download));
    // The package comes with the session cookie of the jar; the jar allows https only.
    const std::string package = m_Tree.Path("b2.twdl");
    SFileDownloader downloader(SFileSpec(download), SFileSpec(S(package.c_str())));
    SBrowserCookie::AttachJar(downloader);
    EXPECT_TRUE(downloader.Process()) << U(downloader.GetLastError());
    std::ifstream in(package);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("TWDL package b2.twdl\n", content);
    SFileDownloader plain(SFileSpec(S(("http://" + m_Host + "/files/b2.twdl").c_str())), SFileSpec(S(package.c_str())));
    SBrowserCookie::AttachJar(plain);
    EXPECT_FALSE(plain.Open());
    EXPECT_FALSE(plain.Process());

    auto failing = SPurchaseBrowserBase::Make();
    EXPECT_EQ(8, failing->PrepareDownload(S(("https://" + m_Host + "/dl/fail").c_str()), nullptr));
    EXPECT_EQ(-3, failing->GetErrorCode());

    // Asynchronous requests one at a time.
    ASSERT_TRUE(SPurchaseBrowserBase::AsyncCartCheck(false));
    EXPECT_FALSE(SPurchaseBrowserBase::AsyncListPendingInstalls());
    EXPECT_EQ(2u, account->GetPendingItems().size()) << "a refused start keeps the list";
    WaitForAsync();
    EXPECT_TRUE(SPurchaseBrowserBase::GetListener()->CanStartNewAsync());

    account->RemovePendingInstalls(nullptr);
    log = ServerLog();
    EXPECT_NE(std::string::npos, log.find("code=b2 reason=removed")) << log;

    account->Logout();
    EXPECT_FALSE(SBrowserCookie::IsCookiePresent());
    EXPECT_EQ(130, SPurchaseBrowserBase::Make()->ListPendingInstalls()) << "the store no longer knows the session";
    SFileDownloader after(SFileSpec(download), SFileSpec(S(m_Tree.Path("after.twdl").c_str())));
    SBrowserCookie::AttachJar(after);
    EXPECT_FALSE(after.Process()) << "no session, no package";
    log = ServerLog();
    EXPECT_NE(std::string::npos, log.rfind("GET /store/qvr/pendingInstalls cookie=none")) << log;
}

TEST_F(StoreServerTest, BadLoginsAndFailingPagesEndAsTheirRepliesSay)
{
    EXPECT_EQ(3, SPurchaseBrowserBase::Make()->Login(S("ann@example.test"), S("wrong")));
    EXPECT_EQ(5, SPurchaseBrowserBase::Make()->Login(S("register@example.test"), S("x")));
    EXPECT_EQ(4, SPurchaseBrowserBase::Make()->Login(S("fail@example.test"), S("x")));
    auto locked = SPurchaseBrowserBase::Make();
    EXPECT_EQ(3, locked->Login(S("msg@example.test"), S("x")));
    EXPECT_EQ("Your account is locked.", U(locked->GetErrorText()));

    struct Case
    {
        const char* mode;
        int result;
    };
    const Case cases[] = {{"reset", 128}, {"offhost", 128}, {"nonjson", 0}, {"500", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Inject(std::string("next=") + c.mode);
        EXPECT_EQ(c.result, SPurchaseBrowserBase::Make()->GetAllMusicLicenses());
    }
    // A cart tag over the limit reads as no cart.
    Inject("next=big");
    EXPECT_EQ(0, SPurchaseBrowserBase::Make()->GetAllMusicLicenses());
    EXPECT_EQ(1u, SAccountMgr::Get()->GetNumItemsInCart()) << "the reply itself was read";
    EXPECT_EQ(0, SAccountMgr::Get()->GetShoppingCart().GetEntryCount());
    Inject("pending=nonjson");
    ASSERT_TRUE(SPurchaseBrowserBase::Make()->Login(S("bob@example.test"), S("bob")) == 2);
    EXPECT_EQ(130, SPurchaseBrowserBase::Make()->ListPendingInstalls());
    Inject("pending=empty");
    EXPECT_EQ(11, SPurchaseBrowserBase::Make()->ListPendingInstalls());
    EXPECT_FALSE(SAccountMgr::Get()->HasPendingItems());
}

// Two store requests that overlap: a slow one begins with the jar as it is, another request
// logs in or out meanwhile, then the slow one ends. Its end keeps what the other one did.
TEST_F(StoreServerTest, ASlowRequestThatOverlapsALoginOrALogoutKeepsItsCookies)
{
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
        bool loggedInAfter;
    };
    const Case cases[] = {
        {"a login as another user", [] { ASSERT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("bob@example.test"), S("bob"))); }, true},
        {"a logout", [] { SAccountMgr::Get()->Logout(); }, false},
    };
    const auto loginLine = [] {
        for (const std::string& line : SBrowserCookie::ReadJar())
            if (SBrowserCookie::IsLoginCookieLine(line))
                return line;
        return std::string();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("ann@example.test"), S(kAwkwardPassword)));
        const std::string annSession = loginLine();
        ASSERT_FALSE(annSession.empty());

        // The slow page has read the jar, ann's session in it, and waits for its answer.
        SStoreTransport slow;
        ASSERT_TRUE(slow.Start("https://" + m_Host + "/store/qvr/cart", ""));
        c.meanwhile();
        const std::string meanwhileSession = loginLine();
        EXPECT_NE(annSession, meanwhileSession);
        while (slow.Step(100))
        {
        }
        ASSERT_TRUE(slow.Succeeded()) << slow.GetErrorText();

        EXPECT_EQ(meanwhileSession, loginLine()) << "the slow page wrote its old copy of the jar back";
        EXPECT_EQ(c.loggedInAfter, SBrowserCookie::IsCookiePresent());
        // The store knows the session the jar holds: bob's after his login, none after the logout.
        EXPECT_EQ(c.loggedInAfter ? 11 : 130, SPurchaseBrowserBase::Make()->ListPendingInstalls()) << ServerLog();
        EXPECT_EQ(c.loggedInAfter ? "Bob" : "", U(SAccountMgr::Get()->GetDisplayName()));
        SAccountMgr::Get()->Logout();
    }
}

// The updater's downloads that the store redirects: on to another https host (a second stand-in
// store, configured nowhere) the download fails before that host is asked; within the store the
// redirect is followed.
TEST_F(StoreServerTest, TheUpdatersDownloadsAreRedirectedOnlyWithinTheConfiguredHosts)
{
    juce::ChildProcess other;
    const std::string otherHost = StartStore(other, m_Tree.Folder("other-served"), m_Tree.Folder("tls") + "/other-port");
    ASSERT_FALSE(otherHost.empty());
    const std::string list = "<?xml version=\"1.0\"?>\n<Updates/>\n";
    WriteZip(m_Tree.Folder("served") + "/updatesystem5.zip", {{"updatesystem.xml", list}});
    WriteZip(m_Tree.Folder("other-served") + "/updatesystem5.zip", {{"updatesystem.xml", list}});
    m_Tree.Write("served/pkg.TWUP", "package\n");
    m_Tree.Write("other-served/pkg.TWUP", "package\n");
    ASSERT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("bob@example.test"), S("bob")));
    SUserPrefs prefs(m_Tree.Root() / "redirects.plist", nullptr);
    TestUpdateMgr updater(&prefs, m_Tree);
    updater.m_Address = "https://" + m_Host + "/list.zip";
    DirectLog(otherHost, "/probe");

    // A list's download goes to the update-packs folder, recorded with the list's trust.
    m_Tree.Folder("packs");
    const SFileSpec savedPacks = SLocation::Get()->GetFolder(eUpdatePacksFolder);
    SLocation::Get()->SetFolder(eUpdatePacksFolder, m_Tree.Spec("packs", true));
    ASSERT_TRUE(SCryptoBase::ConfigureContentPassPhrase(UpdateFixture::PassPhrase()));
    struct Case
    {
        const char* what;
        std::string asked; // the path on the store that redirects
        std::string to;
        bool fetched;
        bool throughList = false;
    };
    const Case cases[] = {
        {"the list, to another host", "/list.zip", "https://" + otherHost + "/updatesystem5.zip", false},
        {"a package, to another host", "/files/moved.TWUP", "https://" + otherHost + "/files/pkg.TWUP", false},
        {"a list's download, to another host", "/files/moved.TWUP", "https://" + otherHost + "/files/pkg.TWUP", false, true},
        {"the list, within the store", "/list.zip", "https://" + m_Host + "/updatesystem5.zip", true},
        {"a package, within the store", "/files/moved.TWUP", "https://" + m_Host + "/files/pkg.TWUP", true},
        {"a list's download, within the store", "/files/moved.TWUP", "https://" + m_Host + "/files/pkg.TWUP", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Inject("next=redirect&at=" + c.asked + "&to=" + SPurchaseBrowserBase::URLEncode(S(c.to.c_str())));
        if (c.asked == "/list.zip")
            EXPECT_EQ(c.fetched, updater.DownloadUpdateFile().IsValid());
        else if (c.throughList)
        {
            const SFileSpec file = SFileSpec::FromNativePath(
                m_Tree.Write("download.xml", "<?xml version=\"1.0\"?>\n<Updates><Update><instruction>Download</instruction><Source>https://" +
                                                 m_Host + c.asked + "</Source></Update></Updates>\n"));
            ASSERT_TRUE(updater.Open(&file));
            std::vector<SUpdateInfo> entries;
            ASSERT_EQ(1, updater.ReadXMLUpdates(entries));
            EXPECT_EQ(c.fetched ? 0 : 1, updater.ProcessUpdate(entries[0]));
            entries.clear();
            updater.Close();
            const SFileSpec placed = m_Tree.Spec("packs/moved.TWUP");
            EXPECT_EQ(c.fetched ? "package\n" : "", TempTree::Read(placed.GetNativePath()));
            bool mayInstallCode = true;
            EXPECT_EQ(c.fetched, SPlacedPackages(m_Tree.Spec("packs", true)).Find(placed, mayInstallCode));
            EXPECT_TRUE(!c.fetched || !mayInstallCode) << "a list read from a file may not install code";
            std::filesystem::remove(placed.GetNativePath());
        }
        else
        {
            const SFileSpec package = m_Tree.Spec("package.TWUP");
            EXPECT_EQ(c.fetched, updater.DownloadFile(SFileSpec(S(("https://" + m_Host + c.asked).c_str())), package, false));
            EXPECT_EQ(c.fetched, std::filesystem::exists(package.GetNativePath()));
            std::filesystem::remove(package.GetNativePath());
        }
        EXPECT_NE(std::string::npos, ServerLog().find("GET " + c.asked + " failure=redirect")) << ServerLog();
    }
    // The other host's log is read past the store client, which would not ask a host it does
    // not know: it holds the probe asked before the cases, and nothing the cases asked.
    const std::string otherLog = DirectLog(otherHost);
    ASSERT_NE(std::string::npos, otherLog.find("GET /probe")) << otherLog;
    EXPECT_EQ(std::string::npos, otherLog.find("GET /updatesystem5.zip")) << otherLog;
    EXPECT_EQ(std::string::npos, otherLog.find("GET /files/")) << "the other host was asked, the session cookie with it: " << otherLog;
    other.kill();
    SLocation::Get()->SetFolder(eUpdatePacksFolder, savedPacks);
    SCryptoBase::ForgetContentPassPhrase();
}

// The pending downloads the store lists reach the update window's question. Without a content
// key the updater cannot keep its list of updates: the user is told so, with the purchases'
// names, instead of a window that says there is nothing to install.
TEST_F(StoreServerTest, ThePendingDownloadsTheStoreListsAreOfferedOrTheUserIsToldWhyNot)
{
    for (const char* folder : {"packs", "lib1/Libraries", "lib1/Sound Files", "lib1/Encoding"})
        m_Tree.Folder(folder);
    const SFileSpec savedPacks = SLocation::Get()->GetFolder(eUpdatePacksFolder);
    SLocation::Get()->SetFolder(eUpdatePacksFolder, m_Tree.Spec("packs", true));
    Inject("pending=list");
    ASSERT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("bob@example.test"), S("bob")));
    SUserPrefs prefs(m_Tree.Root() / "pending.plist", nullptr);
    struct Case
    {
        const char* what;
        bool contentKey;
        std::vector<size_t> asked;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"with the content key", true, {2}, {}},
        {"without a content key", false, {}, {"PENDING_DOWNLOADS_NO_CONTENT_KEY"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.contentKey)
            ASSERT_TRUE(SCryptoBase::ConfigureContentPassPhrase(UpdateFixture::PassPhrase()));
        else
            SCryptoBase::ForgetContentPassPhrase();
        auto host = std::make_shared<RecordingUpdateHost>();
        host->answer = SUpdateHost::eChoiceLater;
        SUpdateHost::Set(host);
        TestUpdateMgr updater(&prefs, m_Tree);
        ASSERT_EQ(11, SPurchaseBrowserBase::Make()->ListPendingInstalls());
        ASSERT_EQ(2u, SAccountMgr::Get()->GetPendingItems().size());
        EXPECT_EQ(SUpdateHost::eChoiceLater, updater.DisplayPendingList(SAccountMgr::Get()->GetPendingItems(), nullptr));
        EXPECT_EQ(c.asked, host->asked);
        EXPECT_TRUE(host->askedPending || c.asked.empty());
        EXPECT_EQ(c.messages, host->messages);
        if (!c.messages.empty())
        {
            ASSERT_EQ(1u, host->messageTexts.size());
            EXPECT_EQ("\u201c" "Cue 5\u201d and \u201cLibrary 8\u201d", host->messageTexts[0]) << "by their titles";
        }
        SUpdateHost::Set(nullptr);
    }
    SCryptoBase::ForgetContentPassPhrase();
    SLocation::Get()->SetFolder(eUpdatePacksFolder, savedPacks);
}

// A window that opens while a store page loads (a message box: a loop of its own, here the test's
// nested loop) keeps the page's transfer going: the page arrives while the window is open, and
// the store is not left waiting on a half-open connection until it gives it up.
TEST_F(StoreServerTest, APageArrivesWhileAWindowOpenedDuringItsRequestRunsItsOwnLoop)
{
    ASSERT_EQ(2, SPurchaseBrowserBase::Make()->Login(S("bob@example.test"), S("bob")));
    // The store holds its answer until the window is open, so the page arrives while it is.
    const std::filesystem::path open = std::filesystem::path(m_Tree.Root()) / "window-open";
    Inject("next=hold&at=" + std::string(StoreProtocol::kPendingInstallsPath) + "&until=" + open.string());
    bool arrivedInsideTheWindow = false;
    bool windowRan = false;
    juce::MessageManager::callAsync([&] {
        windowRan = true;
        std::ofstream(open) << "open\n";
        // Open until the page has arrived; a page that cannot arrive meanwhile ends it at 30 s.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!SAccountMgr::Get()->HasPendingItems() && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        arrivedInsideTheWindow = SAccountMgr::Get()->HasPendingItems();
    });
    auto browser = SPurchaseBrowserBase::Make();
    const int result = browser->ListPendingInstalls();
    EXPECT_TRUE(windowRan);
    EXPECT_TRUE(arrivedInsideTheWindow) << "the page waited for the window to close";
    EXPECT_EQ(11, result) << U(browser->GetErrorText());
    EXPECT_EQ(2u, SAccountMgr::Get()->GetPendingItems().size());
}

// The end of the run while the store's page never ends: the request is cancelled, its
// transfer stopped and the listener free again, at once rather than at the transfer's time-out.
TEST_F(StoreServerTest, ARequestWhosePageNeverEndsIsCancelledAtOnce)
{
    Inject("next=hang");
    ASSERT_TRUE(SPurchaseBrowserBase::AsyncCartCheck(false));
    ASSERT_FALSE(SPurchaseBrowserBase::GetListener()->CanStartNewAsync());
    // The transfer's timer steps: the request goes out and its page starts, then stalls (the
    // test holds whether or not it got that far).
    for (int turn = 0; turn < 40; ++turn)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    const auto start = std::chrono::steady_clock::now();
    SPurchaseBrowserBase::CancelAsyncInstances();
    WaitForAsync();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(SPurchaseBrowserBase::GetListener()->CanStartNewAsync());
    EXPECT_LT(seconds, 2.0);
    // The connection was closed: the store, which serves one page at a time, answers again.
    EXPECT_NE(ServerLog().find("/__inject"), std::string::npos);
}

TEST_F(StoreServerTest, APurchaseIsBuiltDownloadedInstalledAndReportedToTheStore)
{
    // The store serves the built library download and the packages its user information names.
    ASSERT_TRUE(InstallTest::MakePackages(TW_MAKE_UPDATE_PACKAGE, m_Tree.Path("served")));
    for (const char* folder : {"packs", "previews", "lib1/Libraries", "lib1/Sound Files", "lib1/Encoding"})
        m_Tree.Folder(folder);
    SLocation::Get()->SetFolder(eUpdatePacksFolder, m_Tree.Spec("packs", true));
    SLocation::Get()->SetFolder(ePreviewsFolder, m_Tree.Spec("previews", true));
    ASSERT_TRUE(SCryptoBase::ConfigureContentPassPhrase(UpdateFixture::PassPhrase()));
    auto host = std::make_shared<RecordingUpdateHost>();
    SUpdateHost::Set(host);
    SUserPrefs prefs(m_Tree.Root() / "updater.plist", nullptr);
    InstallingUpdateMgr updater(&prefs, m_Tree);
    updater.realStore = true;
    updater.storeHost = m_Host;

    SAccountMgr* account = SAccountMgr::Get();
    account->SetUsername(S("bob@example.test"));
    account->SetPassword(S("bob"));
    ASSERT_TRUE(account->SilentLogin()) << ServerLog();
    ASSERT_EQ(11, SPurchaseBrowserBase::Make()->ListPendingInstalls());
    const SString listing = account->GetPendingItems()[0].m_ListingURL;
    double now = 5000.0;
    m_Clock.reset();
    m_Clock.emplace([&now] { return now += 0.25; });

    EXPECT_TRUE(updater.InstallFromURL(listing, true, nullptr)) << testing::PrintToString(host->statuses);
    EXPECT_TRUE(host->asked.empty()) << "a purchase installs without asking";
    EXPECT_EQ("purchased music\n", TempTree::Read(m_Tree.Path("previews/music/music.txt"))) << "the enciphered package";
    EXPECT_EQ("encore\n", TempTree::Read(m_Tree.Path("previews/music/encore.txt")));
    EXPECT_EQ(std::vector<std::string>{"b2"}, updater.reported);
    EXPECT_FALSE(std::filesystem::exists(m_Tree.Path("packs/Master Updates.sxml")));
    EXPECT_TRUE(std::filesystem::is_empty(m_Tree.Path("packs"))) << "no work folder or package is left";
    const std::string log = ServerLog();
    const auto building = log.find("GET /dl/b2");
    ASSERT_NE(std::string::npos, building) << log;
    EXPECT_NE(std::string::npos, log.find("GET /dl/b2", log.find("GET /dl/b2", building + 1) + 1)) << "polled until built";
    EXPECT_NE(std::string::npos, log.find("GET /files/b2.twdl")) << log;
    EXPECT_NE(std::string::npos, log.find("GET /files/pkg/Musicenc.TWUP")) << log;
    EXPECT_NE(std::string::npos, log.find("code=b2 reason=completed")) << log;
    SUpdateHost::Set(nullptr);
    SCryptoBase::ForgetContentPassPhrase();
}

TEST_F(StoreServerTest, TheStoresListInstallsProgramCodeAndThePackagesItsDownloadsBring)
{
    // The back end's list over verified TLS: a binary pinned by its digest, a plug-in whose file
    // is not the one the list names, a package to download and a library download.
    const std::string served = m_Tree.Folder("served");
    ASSERT_TRUE(InstallTest::MakePackages(TW_MAKE_UPDATE_PACKAGE, served));
    const std::string tool = "\x7f" "ELF tool\n";
    m_Tree.Write("served/tool", tool);
    m_Tree.Write("served/export.so", "not the plug-in\n");
    const std::string base = "https://" + m_Host + "/files/";
    const std::string list =
        "<?xml version=\"1.0\"?>\n<Updates>"
        "<Update><Message lang=\"en\" title=\"Tool\">t</Message><File type=\"BIN\" location=\"InstallDir\" mode=\"Add\">tool</File>"
        "<Source size=\"" + std::to_string(tool.size()) + "\" sha256=\"" + Str(SUpdateFileRules::Sha256OfFile(m_Tree.Spec("served/tool"))) +
        "\">" + base + "tool</Source></Update>"
        "<Update><Message lang=\"en\" title=\"Plug-in\">p</Message><File location=\"Exporters\" mode=\"Add\">export.so</File>"
        "<Source sha256=\"" + std::string(64, '0') + "\">" + base + "export.so</Source></Update>"
        "<Update><Message lang=\"en\" title=\"Star pack\">s</Message><instruction>Download</instruction>"
        "<Source>" + base + "Star.TWUP</Source></Update>"
        "<Update><Message lang=\"en\" title=\"Library\">l</Message><File type=\"TWDL\" location=\"UpdatePackages\" mode=\"Install\">"
        "Library.TWDL</File><Source>" + base + "Library.TWDL</Source></Update>"
        "</Updates>\n";
    WriteZip(served + "/updatesystem5.zip", {{"updatesystem.xml", list}});
    for (const char* folder : {"packs", "previews", "common", "app", "plugins", "lib1/Libraries", "lib1/Sound Files", "lib1/Encoding"})
        m_Tree.Folder(folder);
    const std::pair<eFolderLocation, const char*> folders[] = {{eUpdatePacksFolder, "packs"}, {ePreviewsFolder, "previews"},
                                                               {eCommonFolder, "common"},     {eApplicationFolder, "app"},
                                                               {ePlugInsFolder, "plugins"}};
    std::vector<std::pair<eFolderLocation, SFileSpec>> saved;
    for (const auto& [location, name] : folders)
    {
        saved.emplace_back(location, SLocation::Get()->GetFolder(location));
        SLocation::Get()->SetFolder(location, m_Tree.Spec(name, true));
    }
    ASSERT_TRUE(SCryptoBase::ConfigureContentPassPhrase(UpdateFixture::PassPhrase()));
    auto host = std::make_shared<RecordingUpdateHost>();
    SUpdateHost::Set(host);
    SUserPrefs prefs(m_Tree.Root() / "updater.plist", nullptr);
    InstallingUpdateMgr updater(&prefs, m_Tree);
    updater.storeHost = m_Host;
    updater.m_Address = "https://" + m_Host + "/updatesystem5.zip";
    // The store's files are served to a logged-in user.
    SAccountMgr* account = SAccountMgr::Get();
    account->SetUsername(S("bob@example.test"));
    account->SetPassword(S("bob"));
    ASSERT_TRUE(account->SilentLogin()) << ServerLog();

    EXPECT_FALSE(updater.PerformUpdate(nullptr)) << "the refused plug-in fails the check";
    // The check's entries, then the queue's: the downloaded package and the library download's
    // packages, installed after the check without asking again.
    EXPECT_EQ(std::vector<size_t>{4}, host->asked);
    EXPECT_EQ((std::vector<std::string>{"Tool=Success", "Plug-in=Discarded/1", "Star pack=Success", "Library=Success",
                                        "Star=Success", "Music=Success", "Encore=Success", "All wav=Success", "Music=Success",
                                        "Encore=Success"}),
              host->statuses);
    EXPECT_EQ(tool, TempTree::Read(m_Tree.Path("app/tool")));
    EXPECT_FALSE(std::filesystem::exists(m_Tree.Path("plugins/export.so")));
    EXPECT_EQ("a\n", TempTree::Read(m_Tree.Path("previews/star/a.wav")));
    EXPECT_EQ("purchased music\n", TempTree::Read(m_Tree.Path("previews/music/music.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_Tree.Path("packs/Master Updates.sxml")));
    EXPECT_FALSE(std::filesystem::exists(m_Tree.Path("common/updatesystem.xml")));

    SUpdateHost::Set(nullptr);
    SCryptoBase::ForgetContentPassPhrase();
    for (const auto& [location, folder] : saved)
        SLocation::Get()->SetFolder(location, folder);
}

// The README's road to the stand-in store makes it the store and its back end: a check then
// finds the stand-in's own list of one news file and installs it, and the next check finds
// nothing new.
TEST_F(StoreServerTest, TheStandInStoreServesAListOfUpdatesOfItsOwn)
{
    SWebHosts hosts;
    hosts.shipping = S(m_Host.c_str());
    hosts.backend = S(m_Host.c_str());
    SLocation::Get()->SetWebHosts(hosts);
    const std::pair<eFolderLocation, const char*> folders[] = {
        {eUpdatePacksFolder, "packs"}, {eCommonFolder, "common"}, {eNewsFolder, "news"}};
    std::vector<std::pair<eFolderLocation, SFileSpec>> saved;
    for (const auto& [location, name] : folders)
    {
        m_Tree.Folder(name);
        saved.emplace_back(location, SLocation::Get()->GetFolder(location));
        SLocation::Get()->SetFolder(location, m_Tree.Spec(name, true));
    }
    auto host = std::make_shared<RecordingUpdateHost>();
    SUpdateHost::Set(host);
    SUserPrefs prefs(m_Tree.Root() / "updater.plist", nullptr);
    InstallingUpdateMgr updater(&prefs, m_Tree);
    EXPECT_EQ("https://" + m_Host + "/updatesystem5.zip", Str(updater.GetUpdateListAddress()));

    EXPECT_TRUE(updater.PerformUpdate(nullptr));
    EXPECT_EQ(std::vector<size_t>{1}, host->asked);
    EXPECT_EQ(std::vector<std::string>{"News from the stand-in store=Success"}, host->statuses);
    EXPECT_NE(std::string::npos, TempTree::Read(m_Tree.Path("news/stand-in-store-news.xml"))
                                     .find("News from the stand-in store: the updater fetched its list and installed this file."));
    EXPECT_FALSE(updater.PerformUpdate(nullptr)) << "nothing new";
    EXPECT_EQ(std::vector<size_t>{1}, host->asked);
    EXPECT_NE(std::string::npos, ServerLog().find("GET /updatesystem5.zip"));
    SUpdateHost::Set(nullptr);
    for (const auto& [location, folder] : saved)
        SLocation::Get()->SetFolder(location, folder);
}

TEST_F(StoreServerTest, APackageFromASecondHostIsNeverFetchedWhateverItsEntryDeclares)
{
    // The back end's list over verified TLS names files on a second https host, which is not a
    // configured store host. That host serves a package that installs program code.
    const std::string served = m_Tree.Folder("served");
    ASSERT_TRUE(InstallTest::MakePackages(TW_MAKE_UPDATE_PACKAGE, served));
    const std::string code = TempTree::Read(m_Tree.Path("served/Code.TWUP"));
    const std::string second = m_Tree.Folder("second");
    juce::ChildProcess other;
    const juce::String tls(m_Tree.Path("tls"));
    ASSERT_TRUE(other.start(juce::StringArray{TW_STORE_SERVER, "--cert", tls + "/server.pem", "--key", tls + "/server.key",
                                              "--port-file", tls + "/port2", "--max-requests", "50", "--max-seconds", "240",
                                              "--files", juce::String(second)},
                            juce::ChildProcess::wantStdOut));
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos && other.readProcessOutput(&c, 1) == 1)
        line += c;
    ASSERT_EQ(0u, line.find("port ")) << line;
    const std::string address = "https://127.0.0.1:" + std::to_string(std::stoi(line.substr(5))) + "/updatesystem5.zip";

    for (const char* folder : {"packs", "previews", "news", "common", "app", "plugins", "lib1/Libraries", "lib1/Sound Files", "lib1/Encoding"})
        m_Tree.Folder(folder);
    const std::pair<eFolderLocation, const char*> folders[] = {{eUpdatePacksFolder, "packs"}, {ePreviewsFolder, "previews"},
                                                               {eNewsFolder, "news"},         {eCommonFolder, "common"},
                                                               {eApplicationFolder, "app"},   {ePlugInsFolder, "plugins"}};
    std::vector<std::pair<eFolderLocation, SFileSpec>> saved;
    for (const auto& [location, name] : folders)
    {
        saved.emplace_back(location, SLocation::Get()->GetFolder(location));
        SLocation::Get()->SetFolder(location, m_Tree.Spec(name, true));
    }
    ASSERT_TRUE(SCryptoBase::ConfigureContentPassPhrase(UpdateFixture::PassPhrase()));
    auto host = std::make_shared<RecordingUpdateHost>();
    SUpdateHost::Set(host);

    struct Case
    {
        const char* why;
        std::vector<ZipEntry> servedArchive; // empty: the package itself is served
        std::string file;                   // the entry's File element
        std::string source;                 // the attributes of its Source
    };
    const std::vector<Case> cases = {
        {"an entry typed XML naming a package", {}, "<File type=\"XML\" location=\"UpdatePackages\" mode=\"Add\">Code.TWUP</File>", ""},
        {"an entry without a type naming a package in lower case", {}, "<File location=\"UpdatePackages\" mode=\"Add\">code.twup</File>", ""},
        {"a compressed entry whose archive holds a package",
         {{"readme.txt", "read me\n"}, {"Code.TWUP", code}},
         "<File type=\"XML\" location=\"UpdatePackages\" mode=\"Add\">readme.txt</File>",
         " compressed=\"True\""},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.why);
        if (testCase.servedArchive.empty())
            m_Tree.Write("second/updatesystem5.zip", code);
        else
            WriteZip(second + "/updatesystem5.zip", testCase.servedArchive);
        WriteZip(served + "/updatesystem5.zip",
                 {{"updatesystem.xml", "<?xml version=\"1.0\"?>\n<Updates><Update><Message lang=\"en\" title=\"Dropped\">d</Message>" +
                                           testCase.file + "<Source" + testCase.source + ">" + address + "</Source></Update></Updates>\n"}});
        host->statuses.clear();
        {
            SUserPrefs prefs(m_Tree.Root() / "updater.plist", nullptr);
            InstallingUpdateMgr updater(&prefs, m_Tree);
            updater.m_Address = "https://" + m_Host + "/updatesystem5.zip";
            EXPECT_FALSE(updater.PerformUpdate(nullptr));
        }
        EXPECT_EQ(std::vector<std::string>{"Dropped=Discarded/1"}, host->statuses) << "refused, not tried again";
        for (const std::string& name : TempTree::Entries(m_Tree.Path("packs")))
            EXPECT_FALSE(juce::String(name).endsWithIgnoreCase(".twup")) << "left in the update-packs folder: " << name;

        // The next start installs nothing: no package waits, and no program reaches the application folder.
        host->statuses.clear();
        {
            SUserPrefs prefs(m_Tree.Root() / "updater.plist", nullptr);
            InstallingUpdateMgr updater(&prefs, m_Tree);
            EXPECT_TRUE(updater.StartupUpdateCheck(false, nullptr));
        }
        EXPECT_TRUE(host->statuses.empty()) << testing::PrintToString(host->statuses);
        EXPECT_TRUE(std::filesystem::is_empty(m_Tree.Path("app")));
        EXPECT_TRUE(std::filesystem::is_empty(m_Tree.Path("plugins")));
        std::filesystem::remove_all(m_Tree.Path("packs"));
        m_Tree.Folder("packs");
    }
    other.kill();
    SUpdateHost::Set(nullptr);
    SCryptoBase::ForgetContentPassPhrase();
    for (const auto& [location, folder] : saved)
        SLocation::Get()->SetFolder(location, folder);
}
