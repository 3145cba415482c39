#include "storeui/StoreWebFixture.h"

#include "library/records/SCueInfo.h"
#include "foundation/text/FileText.h"
#include "platform/web/WebPageProcess.h"
#include "support/ProcFile.h"
#include "storeui/web/SStorePageRelay.h"
#include "storeui/web/SStoreWebWindow.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
// The desktop libraries the web view opens stay loaded to the end, as the X libraries do for
// every test program: what their loaders set up stays reachable, so the leak checker does
// not report it when the toolkit lets them go.
[[maybe_unused]] void* const s_Gtk = dlopen("libgtk-3.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
[[maybe_unused]] void* const s_WebKit = dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

using StoreWindowTest = StoreWebTest;

/** Acts as the user once a store window's modal run is under way. */
void WhenOpen(std::function<void(SStoreWebBrowser&)> user)
{
    SStoreWebBrowser::SetWindowObserver([user](SStoreWebBrowser& browser) {
        juce::MessageManager::callAsync([&browser, user] { user(browser); });
    });
}

/** Checks the condition every 20 ms with the window's run going on, then acts (also after 20 s). */
void PollThen(std::function<bool()> condition, std::function<void(bool)> action,
              double deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0)
{
    const bool met = condition();
    if (met || juce::Time::getMillisecondCounterHiRes() > deadline)
    {
        action(met);
        return;
    }
    juce::Timer::callAfterDelay(20, [=] { PollThen(condition, action, deadline); });
}

/** Waits until the window has handed n main frames to the store client. */
bool Reported(SStoreWebBrowser& browser, int n)
{
    return StoreUiTest::WaitFor([&] { return browser.GetWindow()->GetReported().size() >= n; });
}

std::string LastLoaded(SStoreWebBrowser& browser)
{
    return browser.GetWindow()->GetLoaded().joinIntoString("\n").toStdString();
}

TEST_F(StoreWindowTest, AddToCartAndTheCartShowInTheStoreWindowThroughTheRelay)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    SCueInfo cue;
    cue.SetCueID(5);
    cue.SetLibraryID(2);
    const int cartMessagesBefore = Count(34);
    bool added = false;
    std::string addLoaded;
    WhenOpen([&](SStoreWebBrowser& browser) {
        added = Reported(browser, 1);
        addLoaded = LastLoaded(browser);
        browser.GetWindow()->closeButtonPressed();
    });
    const int addResult = SPurchaseBrowserBase::Make()->AddCueToCart(cue, nullptr);
    EXPECT_TRUE(added) << addLoaded;
    EXPECT_LT(addResult, 128);
    EXPECT_EQ(1u, SAccountMgr::Get()->GetNumItemsInCart());
    EXPECT_GT(Count(34), cartMessagesBefore);

    bool shown = false, shot = false;
    int relayPort = 0;
    std::string loaded;
    WhenOpen([&](SStoreWebBrowser& browser) {
        shown = Reported(browser, 1);
        relayPort = browser.GetRelay()->GetPort();
        loaded = LastLoaded(browser);
        shot = ScreenShot(*browser.GetWindow(), "storeui_store_window_cart.png");
        browser.GetWindow()->closeButtonPressed();
    });
    const int cartResult = SPurchaseBrowserBase::Make()->ViewCart(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(shot) << "no picture of the store window";
    EXPECT_LT(cartResult, 128) << "closing the window is no failure";
    EXPECT_TRUE(m_Collaborators->messages.empty()) << testing::PrintToString(m_Collaborators->messages);
    EXPECT_NE(std::string::npos, loaded.find("show http://127.0.0.1:" + std::to_string(relayPort) + "/"));
    EXPECT_NE(std::string::npos, ServerLog().find("GET /store/qvr/cart/ cookie=ok"));
    // The relay lived only while the window was open.
    juce::StreamingSocket socket;
    EXPECT_FALSE(socket.connect("127.0.0.1", relayPort, 1000));
    EXPECT_FALSE(SPurchaseBrowserBase::IsVisibleWindowOpen());
}

TEST_F(StoreWindowTest, TheCheckoutFormAndAPostedBodyReachTheStoreAndThePurchaseIsInstalled)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    SCueInfo cue;
    cue.SetCueID(7);
    cue.SetLibraryID(2);
    WhenOpen([&](SStoreWebBrowser& browser) {
        Reported(browser, 1);
        browser.GetWindow()->closeButtonPressed();
    });
    SPurchaseBrowserBase::Make()->AddCueToCart(cue, nullptr);
    SAccountMgr::SetDownloadAutomatically(true);

    // The page's own form, whose action is the store's absolute address, posts itself.
    // The purchase is serviced by the window's run between its slices: the user waits without
    // holding that run up.
    bool installed = false;
    std::string loaded;
    WhenOpen([&](SStoreWebBrowser& browser) {
        PollThen([&] { return !m_Collaborators->installs.empty(); },
                 [&](bool met) {
                     installed = met;
                     loaded = LastLoaded(browser);
                     browser.GetWindow()->closeButtonPressed();
                 });
    });
    auto checkout = SPurchaseBrowserBase::Make();
    checkout->RunBrowserInternal(true, nullptr, S(("https://" + m_Host + "/store/qvr/checkout?submit=1").c_str()), SString());
    EXPECT_TRUE(installed) << loaded << "\n" << ServerLog();
    ASSERT_EQ(1u, m_Collaborators->installs.size());
    EXPECT_EQ("https://" + m_Host + "/dl/c7", m_Collaborators->installs[0]);
    EXPECT_NE(std::string::npos, ServerLog().find("POST /store/qvr/checkout/process cookie=ok body=card=4111&items=1"));

    // A request with a form body goes through a one-time relay address.
    WhenOpen([&](SStoreWebBrowser& browser) {
        Reported(browser, 1);
        browser.GetWindow()->closeButtonPressed();
    });
    auto posted = SPurchaseBrowserBase::Make();
    posted->RunBrowserInternal(true, nullptr, S(("https://" + m_Host + "/store/qvr/checkout/process").c_str()), S("card=5555"));
    EXPECT_NE(std::string::npos, ServerLog().find("POST /store/qvr/checkout/process cookie=ok body=card=5555"));
}

TEST_F(StoreWindowTest, OnlyTheRelayBlankAndTheErrorPageShowAndOtherAddressesGoOutOrAreDropped)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    using Verdict = std::pair<bool, size_t>; // allowed, addresses handed to the desktop
    std::vector<std::pair<std::string, Verdict>> verdicts;
    WhenOpen([&](SStoreWebBrowser& browser) {
        Reported(browser, 1);
        auto& view = browser.GetWindow()->GetView();
        const std::string prefix = browser.GetRelay()->GetPrefix();
        const std::string file = m_Tree.Folder("local") + "/page.html";
        std::ofstream(file) << "<p>local</p>";
        for (const std::string& address :
             {prefix + "store/qvr/cart", std::string("about:blank"), std::string("data:text/plain,Could not connect"),
              "https://" + m_Other + "/pay", std::string("mailto:help@example.test"), "file://" + file,
              std::string("data:text/html,<script>alert(1)</script>"), std::string("javascript:alert(1)"),
              std::string("tw-store://open")})
        {
            const size_t before = m_Opener->opened.size();
            const bool allowed = view.pageAboutToLoad(juce::String::fromUTF8(address.c_str()));
            verdicts.push_back({address, {allowed, m_Opener->opened.size() - before}});
        }
        const size_t before = m_Opener->opened.size();
        view.newWindowAttemptingToLoad("https://" + juce::String(m_Other) + "/pay");
        verdicts.push_back({"window.open", {false, m_Opener->opened.size() - before}});
        browser.GetWindow()->closeButtonPressed();
    });
    SPurchaseBrowserBase::Make()->ViewCart(nullptr);
    const std::vector<Verdict> expected = {{true, 0},  {true, 0},  {true, 0},  {false, 1}, {false, 1},
                                           {false, 0}, {false, 0}, {false, 0}, {false, 0}, {false, 1}};
    ASSERT_EQ(expected.size(), verdicts.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], verdicts[i].second) << verdicts[i].first;
    EXPECT_EQ((std::vector<std::string>{"https://" + m_Other + "/pay", "mailto:help@example.test", "https://" + m_Other + "/pay"}),
              m_Opener->opened);
}

TEST_F(StoreWindowTest, ACheckoutOnAnotherHostOpensInTheBrowserAndTheWindowStays)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    // The page follows its link to the other host by itself, as a click would.
    bool opened = false, stayed = false;
    std::string loaded;
    WhenOpen([&](SStoreWebBrowser& browser) {
        opened = WaitFor([&] { return !m_Opener->opened.empty(); });
        loaded = LastLoaded(browser);
        stayed = browser.GetWindow()->isVisible() && browser.GetWindow()->GetReported().size() == 1;
        browser.GetWindow()->closeButtonPressed();
    });
    const std::string go = "https://" + m_Host + "/store/qvr/go?how=link&to=https%3A%2F%2F" + m_Other + "%2Fpay";
    SPurchaseBrowserBase::Make()->RunBrowserInternal(true, nullptr, S(go.c_str()), SString());
    EXPECT_TRUE(opened) << loaded << "\n" << ServerLog();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(std::vector<std::string>{"https://" + m_Other + "/pay"}, m_Opener->opened);
    EXPECT_EQ("", OtherLog()) << "nothing of the store's session went to the other host";
}

TEST_F(StoreWindowTest, APageWithAFrameAndAScriptRequestIsReportedOnce)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    size_t reported = 0;
    bool framesServed = false;
    WhenOpen([&](SStoreWebBrowser& browser) {
        Reported(browser, 1);
        // The frame and the script's request reach the store too.
        framesServed = WaitFor([&] {
            const std::string log = ServerLog();
            return log.find("/store/qvr/musicowned") != std::string::npos && log.find("/store/qvr/pendingInstalls") != std::string::npos;
        });
        reported = browser.GetWindow()->GetReported().size();
        browser.GetWindow()->closeButtonPressed();
    });
    SPurchaseBrowserBase::Make()->RunBrowserInternal(true, nullptr, S(("https://" + m_Host + "/store/qvr/frames").c_str()), SString());
    EXPECT_TRUE(framesServed) << ServerLog();
    EXPECT_EQ(1u, reported);
}

} // namespace

namespace
{
/** The processes started with the page process option whose parent is one of these (by their id). */
std::vector<int> PageProcessesOf(const std::vector<int>& parents)
{
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const int pid = juce::String(entry.path().filename().string()).getIntValue();
        if (pid <= 0)
            continue;
        std::istringstream status(testsupport::ReadProcFile((entry.path() / "status").string()));
        std::string line;
        int parent = -1;
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0)
                parent = juce::String(line.substr(5)).trim().getIntValue();
        const std::string command = testsupport::ReadProcFile((entry.path() / "cmdline").string());
        if (std::find(parents.begin(), parents.end(), parent) != parents.end() &&
            command.find(platform::kWebPageProcessOption) != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

/** The web views' page processes this test program has started and not yet waited for. */
int PageProcesses()
{
    return static_cast<int>(PageProcessesOf({static_cast<int>(::getpid())}).size());
}

TEST_F(StoreWindowTest, AWindowClosedBeforeItsPageCameEndsAndItsPageProcessGoes)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    struct Case
    {
        const char* name;
        const char* inject; // the store's answer to the window's first page
    };
    for (const Case& c : {Case{"closed at once", ""}, Case{"closed while the page never ends", "hang"}})
    {
        if (*c.inject != '\0')
            Fetch(m_Host, std::string("/__inject?next=") + c.inject);
        WhenOpen([](SStoreWebBrowser& browser) { browser.GetWindow()->closeButtonPressed(); });
        const int result = SPurchaseBrowserBase::Make()->ViewCart(nullptr);
        EXPECT_LT(result, 128) << c.name << ": closing the window is no failure";
        EXPECT_FALSE(SPurchaseBrowserBase::IsVisibleWindowOpen()) << c.name;
        EXPECT_EQ(1, PageProcesses()) << c.name << ": the hidden view's, kept for the next request";
        EXPECT_TRUE(SStoreWebBrowser::ReleaseKeptWindow()) << c.name;
        EXPECT_EQ(0, PageProcesses()) << c.name;
    }
}
} // namespace

namespace
{
TEST_F(StoreWindowTest, AWindowWhosePageProcessIsKilledClosesAtOnceAndItsProcessesGo)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    struct Case
    {
        const char* name;
        const char* inject; // the store's answer to the window's first page
        bool pageCame;      // killed once the window had its page
    };
    for (const Case& c : {Case{"killed once the page came", "", true}, Case{"killed while the page never ends", "hang", false}})
    {
        if (*c.inject != '\0')
            Fetch(m_Host, std::string("/__inject?next=") + c.inject);
        bool killed = false;
        bool closedByTheTest = false;
        WhenOpen([&](SStoreWebBrowser& browser) {
            // Once the view has its page, or (for the page that never ends) has asked for it.
            PollThen([&] { return c.pageCame ? browser.GetWindow()->GetReported().size() >= 1
                                             : LastLoaded(browser).find("show http") != std::string::npos; },
                     [&](bool) {
                         // The page runs in a process of the one the view started.
                         const std::vector<int> pages = PageProcessesOf(PageProcessesOf({static_cast<int>(::getpid())}));
                         killed = pages.size() == 1 && ::kill(pages[0], SIGKILL) == 0;
                         if (!killed)
                         {
                             closedByTheTest = true;
                             browser.GetWindow()->closeButtonPressed();
                         }
                     });
        });
        const int result = SPurchaseBrowserBase::Make()->ViewCart(nullptr);
        EXPECT_TRUE(killed) << c.name;
        if (!c.pageCame)
        {
            EXPECT_GE(result, 128) << c.name << ": the page that never came failed";
        }
        EXPECT_FALSE(closedByTheTest) << c.name << ": the window closed by itself";
        EXPECT_FALSE(SPurchaseBrowserBase::IsVisibleWindowOpen()) << c.name;
        EXPECT_EQ(0, PageProcesses()) << c.name;
    }
}

TEST_F(StoreWindowTest, AViewWhosePageNeverSentItsWindowIsSentNothingAndTheUserIsTold)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    // The view's page process ends before it sends the window of its page.
    m_Environment.Set("TW_TEST_PAGE_PROCESS_ENDS", "1");
    bool shown = false;
    WhenOpen([&](SStoreWebBrowser& browser) {
        shown = true;
        browser.GetWindow()->closeButtonPressed();
    });
    const int result = SPurchaseBrowserBase::Make()->ViewCart(nullptr);
    EXPECT_GE(result, 128) << "the page failed";
    EXPECT_FALSE(shown) << "no empty store window";
    const std::string told = testing::PrintToString(m_Collaborators->messages);
    EXPECT_NE(std::string::npos, told.find("The store window could not start. Try again")) << told;
    EXPECT_FALSE(SPurchaseBrowserBase::IsVisibleWindowOpen());
    EXPECT_EQ(0, PageProcesses());
}
} // namespace

namespace
{
/** The page process of the view kept between requests (the one process of its supervisor); 0 when none. */
int StoreWindowKeptPage()
{
    const std::vector<int> pages = PageProcessesOf(PageProcessesOf({static_cast<int>(::getpid())}));
    return pages.size() == 1 ? pages[0] : 0;
}

/** Whether a process has ended (gone, or ended and not yet waited for). */
bool StoreWindowProcessEnded(int pid)
{
    std::istringstream status(testsupport::ReadProcFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("State:", 0) == 0)
            return line.find('Z') != std::string::npos || line.find('X') != std::string::npos;
    return true;
}

/** What one visible request of the leftover page saw, as the user closes its window once its page has told. */
struct StoreWindowLeftoverVisit
{
    int result = -1;
    bool shown = false;          // the page was reported and the window showed it
    bool told = false;           // the page's script reached the store
    const void* window = nullptr; // the window that served it
    int supervisor = 0;          // the view's page process (the supervisor the view started)
};

StoreWindowLeftoverVisit StoreWindowVisitLeftover(const std::string& host, int visit, const std::function<std::string()>& log)
{
    StoreWindowLeftoverVisit seen;
    WhenOpen([&](SStoreWebBrowser& browser) {
        seen.window = browser.GetWindow();
        seen.shown = Reported(browser, 1) && browser.GetWindow()->isVisible();
        const std::vector<int> supervisors = PageProcessesOf({static_cast<int>(::getpid())});
        seen.supervisor = supervisors.size() == 1 ? supervisors[0] : 0;
        seen.told = StoreUiTest::WaitFor([&] {
            const std::string served = log();
            size_t count = 0;
            for (size_t at = served.find("leftover/seen"); at != std::string::npos; at = served.find("leftover/seen", at + 1))
                ++count;
            return count >= static_cast<size_t>(visit);
        });
        browser.GetWindow()->closeButtonPressed();
    });
    auto browser = SPurchaseBrowserBase::Make();
    browser->RunBrowserInternal(true, nullptr, FileText::FromUTF8("https://" + host + "/store/qvr/leftover"), SString());
    seen.result = browser->GetResult();
    return seen;
}

/** The marks each visit of the leftover page found, in order ("nothing" when none), with the session cookie's state. */
std::vector<std::string> StoreWindowLeftoverFindings(const std::string& log)
{
    std::vector<std::string> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.find("leftover/seen") != std::string::npos)
            found.push_back(line.substr(line.find(" cookie=") + 1));
    return found;
}

TEST_F(StoreWindowTest, ALaterRequestShowsItsPageInTheKeptViewStartingFromNothingWithTheStoresCookie)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    std::vector<StoreWindowLeftoverVisit> visits;
    for (int visit = 1; visit <= 3; ++visit)
    {
        visits.push_back(StoreWindowVisitLeftover(m_Host, visit, [this] { return ServerLog(); }));
        const StoreWindowLeftoverVisit& seen = visits.back();
        EXPECT_LT(seen.result, 128) << "visit " << visit;
        EXPECT_TRUE(seen.shown) << "visit " << visit;
        EXPECT_TRUE(seen.told) << "visit " << visit << "\n" << ServerLog();
        // Closed as the user closed it: hidden, its run over, the view kept for the next one.
        ASSERT_NE(nullptr, SStoreWebBrowser::GetKeptWindow()) << "visit " << visit;
        EXPECT_FALSE(SStoreWebBrowser::GetKeptWindow()->isVisible()) << "visit " << visit;
        EXPECT_FALSE(SPurchaseBrowserBase::IsVisibleWindowOpen()) << "visit " << visit;
        EXPECT_EQ(1, PageProcesses()) << "visit " << visit;
    }
    for (size_t i = 1; i < visits.size(); ++i)
    {
        EXPECT_EQ(visits[0].window, visits[i].window) << "visit " << i + 1 << " had a window of its own";
        EXPECT_EQ(visits[0].supervisor, visits[i].supervisor) << "visit " << i + 1 << " had a page process of its own";
    }
    // Each page found nothing of the one before; the store's own session cookie came each time.
    EXPECT_EQ((std::vector<std::string>{"cookie=ok found=nothing", "cookie=ok found=nothing", "cookie=ok found=nothing"}),
              StoreWindowLeftoverFindings(ServerLog()));
}

TEST_F(StoreWindowTest, AKeptViewWhosePageProcessEndedIsReplacedByANewOneAtTheNextRequest)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    struct Case
    {
        const char* name;
        bool toldFirst; // the window heard of the end before the next request began
    };
    int visit = 0;
    for (const Case& c : {Case{"the end heard before the request", true}, Case{"the end found by the request", false}})
    {
        const StoreWindowLeftoverVisit first = StoreWindowVisitLeftover(m_Host, ++visit, [this] { return ServerLog(); });
        ASSERT_TRUE(first.shown) << c.name;
        const int page = StoreWindowKeptPage();
        ASSERT_NE(0, page) << c.name;
        ASSERT_EQ(0, ::kill(page, SIGKILL)) << c.name;
        EXPECT_TRUE(WaitFor([&] { return StoreWindowProcessEnded(page); })) << c.name;
        if (c.toldFirst)
        {
            EXPECT_TRUE(WaitFor([] { return SStoreWebBrowser::GetKeptWindow() == nullptr ||
                                            SStoreWebBrowser::GetKeptWindow()->IsPageGone(); }))
                << c.name;
        }
        const StoreWindowLeftoverVisit next = StoreWindowVisitLeftover(m_Host, ++visit, [this] { return ServerLog(); });
        EXPECT_LT(next.result, 128) << c.name;
        EXPECT_TRUE(next.shown) << c.name;
        EXPECT_TRUE(next.told) << c.name;
        EXPECT_NE(first.supervisor, next.supervisor) << c.name << ": a new page process";
        EXPECT_TRUE(m_Collaborators->messages.empty()) << c.name << testing::PrintToString(m_Collaborators->messages);
        EXPECT_EQ(1, PageProcesses()) << c.name << ": only the new view's";
    }
}

TEST_F(StoreWindowTest, TheKeptViewGoesAtTheEndOfTheRunWithoutWaitingOnItsPage)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    struct Case
    {
        const char* name;
        int signal; // sent to the page process while the view is kept; 0 for none
    };
    int visit = 0;
    for (const Case& c : {Case{"a page that runs", 0}, Case{"a page that was killed", SIGKILL}, Case{"a page that was stopped", SIGSTOP}})
    {
        ASSERT_TRUE(StoreWindowVisitLeftover(m_Host, ++visit, [this] { return ServerLog(); }).shown) << c.name;
        const int page = StoreWindowKeptPage();
        ASSERT_NE(0, page) << c.name;
        if (c.signal != 0)
        {
            ASSERT_EQ(0, ::kill(page, c.signal)) << c.name;
        }
        // A stopped page answers nothing: the view goes on its supervisor's word alone.
        EXPECT_TRUE(SStoreWebBrowser::ReleaseKeptWindow()) << c.name << ": the view went quiet before the limit";
        EXPECT_EQ(nullptr, SStoreWebBrowser::GetKeptWindow()) << c.name;
        EXPECT_EQ(0, PageProcesses()) << c.name;
        EXPECT_TRUE(WaitFor([&] { return StoreWindowProcessEnded(page); })) << c.name << ": the page process ended too";
    }
}

TEST_F(StoreWindowTest, TheViewReachesItsRelayDirectlyWhateverProxyTheEnvironmentNames)
{
    SKIP_WITHOUT_DISPLAY();
    LogIn();
    // A proxy for plain http that answers nothing: a page sent its way would never come. (The
    // store's own https requests are not the view's and keep the environment's word.)
    juce::StreamingSocket proxy;
    ASSERT_TRUE(proxy.createListener(0, "127.0.0.1"));
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.getBoundPort());
    for (const char* name : {"http_proxy", "HTTP_PROXY"})
        m_Environment.Set(name, proxyAddress);
    // The view and its page process are made now, in that environment.
    ASSERT_EQ(nullptr, SStoreWebBrowser::GetKeptWindow());
    bool shown = false;
    WhenOpen([&](SStoreWebBrowser& browser) {
        shown = Reported(browser, 1);
        browser.GetWindow()->closeButtonPressed();
    });
    const int result = SPurchaseBrowserBase::Make()->ViewCart(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_LT(result, 128);
    EXPECT_NE(std::string::npos, ServerLog().find("GET /store/qvr/cart/ cookie=ok"));
    EXPECT_EQ(0, proxy.waitUntilReady(true, 0)) << "the view asked the proxy";
}
} // namespace
