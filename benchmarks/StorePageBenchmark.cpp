// The cart page in the store window, beside curl fetching the same page and a bare toolkit view.
//
// Ours: the View Cart request of a logged-in user against the stand-in store (tools/store_server
// over verified TLS with a CA made by openssl), from the store browser's InitBrowser (the window
// taken from the last request or made) to the end of its page load as the store client hears it
// (the relay fetched the page, the web view in its own page process loaded it from the relay and
// the window reported the main frame). Each run times a first request (the window kept by the
// last run let go first, so a new window, view and page process are made) and then two later
// requests, which show their page in the window kept hidden between requests. The window is
// closed after each request.
// The floors: `curl -s --cacert ca.pem -b <the store client's cookie jar> <the same address>`, a
// whole process; a new toolkit web view with the store view's options in a plain window of the
// same size, its page the toolkit's own (forked behind the program's relay, without the
// program's supervisor), loading the same page from a file until its
// load finishes (the first request's floor is that plus curl), then a copy of it in the same view (the later requests' floor);
// since the first request's time includes making its window and view, the bare view's load is
// also given with its making, the like-for-like floor;
// and the same new view with the program's own page process (behind its supervisor), to tell
// the page process's share of the first request from the window's and the relay's.
// Beside them the store client's transport alone fetching the page in this process (what the
// relay does for the view). They alternate, everything pinned to one core (TW_BENCH_CORE,
// default 0; the store and the view's page process run on it too), TW_BENCH_RUNS runs each
// (default 15). Needs a display (xvfb-run) and openssl.
//
//   bench_store_page [work folder]

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "ProcessTiming.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "foundation/text/FileText.h"
#include "foundation/text/SStringObfuscator.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/web/WebPageData.h"
#include "platform/web/WebPageProcess.h"
#include "store/account/SAccountMgr.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/services/SStoreCollaborators.h"
#include "store/transport/SStoreTransport.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "storeui/web/SStoreWebWindow.h"
#include "support/TestCertificates.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/** The store browser of the program, timed from InitBrowser to the page load it hands the store client. */
class TimedStoreBrowser final : public SStoreWebBrowser
{
public:
    bool InitBrowser(juce::Component* parent) override
    {
        s_Start = Clock::now();
        const bool made = SStoreWebBrowser::InitBrowser(parent);
        s_Made = Clock::now();
        return made;
    }
    bool OpenURL(const SString& url, const SString& post) override
    {
        s_Address = FileText::ToUTF8(url);
        s_bLoaded = false;
        m_bArmed = true;
        return SStoreWebBrowser::OpenURL(url, post);
    }
    /** The store client asks for the page's address first thing when the page load reaches it. */
    SString GetPageURL() const override
    {
        if (m_bArmed)
        {
            s_End = Clock::now();
            s_bLoaded = true;
            m_bArmed = false;
            // As the user would, once the page shows.
            juce::MessageManager::callAsync([window = juce::Component::SafePointer<Window>(GetWindow())] {
                if (window != nullptr)
                    window->closeButtonPressed();
            });
        }
        return SStoreWebBrowser::GetPageURL();
    }

    static inline std::string s_Address;
    static inline Clock::time_point s_Start;
    static inline Clock::time_point s_Made;
    static inline Clock::time_point s_End;
    static inline bool s_bLoaded = false;

private:
    mutable bool m_bArmed = false;
};

/** The keys of the hidden settings, as the store client's tests configure them. */
SObfuscatorKeys StorePageKeys()
{
    SObfuscatorKeys keys;
    for (size_t i = 0; i < keys.key.size(); ++i)
        keys.key[i] = static_cast<unsigned char>(0x23 * (i + 3));
    const unsigned char positions[16] = {4, 9, 17, 23, 30, 36, 41, 47, 52, 58, 5, 12, 20, 28, 44, 55};
    std::copy(std::begin(positions), std::end(positions), keys.positions.begin());
    keys.alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&*";
    return keys;
}

/** Starts the stand-in store; its "127.0.0.1:PORT", empty when it did not start. */
std::string StartStore(juce::ChildProcess& server, const std::string& tls)
{
    const juce::String d(tls);
    const juce::StringArray command{TW_STORE_SERVER, "--cert", d + "/server.pem", "--key", d + "/server.key",
                                    "--port-file", d + "/store.port", "--max-requests", "5000", "--max-seconds", "900"};
    if (!server.start(command, juce::ChildProcess::wantStdOut))
        return {};
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos && server.readProcessOutput(&c, 1) == 1)
        line += c;
    if (line.rfind("port ", 0) != 0)
        return {};
    return "127.0.0.1:" + std::to_string(std::stoi(line.substr(5)));
}

/** One View Cart request; its seconds from InitBrowser to the page load, or -1; with `made`,
    the seconds InitBrowser took (the window and its view taken or made). */
double TimeCartPage(std::vector<double>* made = nullptr)
{
    TimedStoreBrowser::s_bLoaded = false;
    const int result = SPurchaseBrowserBase::Make()->ViewCart(nullptr);
    if (!TimedStoreBrowser::s_bLoaded || result >= SOnlineResult::kPageFailed)
    {
        std::fprintf(stderr, "the cart page did not load (result %d)\n", result);
        return -1.0;
    }
    if (made != nullptr)
        made->push_back(std::chrono::duration<double>(TimedStoreBrowser::s_Made - TimedStoreBrowser::s_Start).count());
    return std::chrono::duration<double>(TimedStoreBrowser::s_End - TimedStoreBrowser::s_Start).count();
}

/** The store client's transport alone fetching the page in this process: the relay's share. */
double TimeTransport(const std::string& address)
{
    const Clock::time_point start = Clock::now();
    SStoreTransport transport;
    if (!transport.Start(address, ""))
        return -1.0;
    while (transport.Step(100))
    {
    }
    if (transport.GetBody().find("Your cart") == std::string::npos)
        return -1.0;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/** Set while the bare view starts its page process: that page runs as the toolkit's alone. */
constexpr const char* kBareViewVariable = "TW_BENCH_BARE_VIEW";

/**
    The bare view's page process: the toolkit's page, forked from this process without a new
    start, behind the program's relay, which answers the quiet request the view goes on (the
    toolkit's view cannot be let go safely while its page may still send an event).
*/
int RunBareViewPage(int argc, const char** argv)
{
    if (argc < 4)
        return EXIT_FAILURE;
    const int fromView = std::atoi(argv[2]);
    const int toView = std::atoi(argv[3]);
    int commands[2] = {-1, -1};
    int events[2] = {-1, -1};
    if (::pipe(commands) != 0 || ::pipe(events) != 0)
        return EXIT_FAILURE;
    const std::string pageCommands = std::to_string(commands[0]);
    const std::string pageEvents = std::to_string(events[1]);
    const pid_t page = ::fork();
    if (page == 0)
    {
        ::close(commands[1]);
        ::close(events[0]);
        ::close(fromView);
        ::close(toView);
        std::vector<const char*> arguments(argv, argv + argc);
        arguments[2] = pageCommands.c_str();
        arguments[3] = pageEvents.c_str();
        std::_Exit(juce::JUCEApplicationBase::main(argc, arguments.data()));
    }
    ::close(commands[0]);
    ::close(events[1]);
    if (page < 0)
        return EXIT_FAILURE;
    platform::WebPageRelayEnd end;
    platform::RunWebPageRelay(fromView, commands[1], events[0], toView, &end);
    ::kill(page, SIGTERM);
    return EXIT_SUCCESS;
}

/** The toolkit's web view alone, with the store view's options, reporting its page loads. */
class BareView final : public juce::WebBrowserComponent
{
public:
    BareView() : juce::WebBrowserComponent(juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden()) {}
    void pageFinishedLoading(const juce::String& url) override
    {
        if (url == "about:blank")
            blank = true;
        // The program's page process tells of its blank page's clearing this way too: no page.
        else if (url == platform::kWebPageClearedAddress)
            return;
        else if (!loaded)
        {
            end = Clock::now();
            loaded = true;
        }
    }
    void windowCloseRequest() override { quiet = true; }
    Clock::time_point end;
    bool loaded = false;
    bool blank = false;
    bool quiet = false;
};

bool WaitForStorePage(const std::function<bool()>& condition)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

/** Seconds of the bare view's first page (the view new) and of its second (the same view), or -1. */
struct ViewTimes
{
    double first = -1.0;
    double again = -1.0;
};

/** The yardstick of the view: a new toolkit view in a plain window of the store window's size,
    loading the same page from a file, from goToURL to its load finished; then the page once
    more in the same view. */
ViewTimes TimeBareView(const juce::String& url, const juce::String& againURL, bool supervised,
                       std::vector<double>* made = nullptr)
{
    const Clock::time_point begun = Clock::now();
    juce::DocumentWindow window("Store", juce::Colours::darkgrey,
                                juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton);
    // The bare view's page is the toolkit's own page process, without the program's supervisor.
    // Supervised, it is the program's page process, as the store window's view has it.
    if (!supervised)
        ::setenv(kBareViewVariable, "1", 1);
    BareView view;
    ::unsetenv(kBareViewVariable);
    view.setSize(SStoreWebBrowser::Window::kWidth, SStoreWebBrowser::Window::kHeight);
    window.setUsingNativeTitleBar(true);
    window.setContentNonOwned(&view, true);
    window.centreWithSize(window.getWidth(), window.getHeight());
    const Clock::time_point start = Clock::now();
    if (made != nullptr)
        made->push_back(std::chrono::duration<double>(start - begun).count());
    view.goToURL(url);
    window.setVisible(true);
    ViewTimes times;
    if (WaitForStorePage([&view] { return view.loaded; }))
        times.first = std::chrono::duration<double>(view.end - start).count();
    view.loaded = false;
    const Clock::time_point again = Clock::now();
    view.goToURL(againURL);
    if (WaitForStorePage([&view] { return view.loaded; }))
        times.again = std::chrono::duration<double>(view.end - again).count();
    // As the store window's view goes: once its page process has gone quiet.
    view.goToURL("about:blank");
    WaitForStorePage([&view] { return view.blank; });
    view.goToURL(platform::kWebPageQuietAddress);
    WaitForStorePage([&view] { return view.quiet; });
    window.clearContentComponent();
    return times;
}

int Run(const fs::path& work)
{
    const fs::path tls = work / "tls";
    for (const char* folder : {"config", "common", "data", "tmp"})
        fs::create_directories(work / folder);
    fs::create_directories(tls);
    ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    ::setenv("TW_COMMON_FOLDER", (work / "common").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("TW_CA_FILE", (tls / "ca.pem").c_str(), 1);
    if (const std::string failed = MakeTestCertificates(tls.string()); !failed.empty())
    {
        std::fprintf(stderr, "could not make the certificates: %s\n", failed.c_str());
        return 1;
    }
    juce::ChildProcess server;
    const std::string host = StartStore(server, tls.string());
    if (host.empty())
    {
        std::fprintf(stderr, "the stand-in store did not start\n");
        return 1;
    }

    SLocation::Get()->SetFolder(eCommonFolder, SFileSpec(FileText::FromUTF8((work / "common").string()), true));
    SWebHosts hosts;
    hosts.shipping = FileText::FromUTF8(host);
    SLocation::Get()->SetWebHosts(hosts);
    SStringObfuscator::Configure(StorePageKeys());
    SAccountMgr::SetCredentialStore(std::make_shared<platform::InMemoryCredentialStore>());
    InstallStoreWindows();
    SPurchaseBrowserBase::SetFactory([] { return std::make_unique<TimedStoreBrowser>(); });
    std::vector<std::string> boxes;
    SMessageDialog::SetAnswerer([&boxes](SMessageDialog& box) {
        boxes.push_back(box.GetMessageText().toStdString());
        return 1;
    });

    int status = 0;
    if (SPurchaseBrowserBase::Make()->Login(FileText::FromUTF8("bob@example.test"), FileText::FromUTF8("bob")) !=
        SOnlineResult::kLoggedIn)
    {
        std::fprintf(stderr, "the login failed\n");
        status = 1;
    }
    // The first request opens the desktop libraries and the view's first page process: not timed.
    if (status == 0 && TimeCartPage() < 0.0)
        status = 1;
    const std::string address = TimedStoreBrowser::s_Address;
    const std::vector<std::string> peer{"/usr/bin/curl", "-s", "--cacert", (tls / "ca.pem").string(), "-b",
                                        SBrowserCookie::JarFile().string(), "-w", "\n%{time_total}", address};
    if (status == 0)
    {
        const bench::Measure check = bench::RunPinned(peer);
        if (!check.ok() || check.output.find("Your cart") == std::string::npos)
        {
            std::fprintf(stderr, "curl did not fetch the cart page:\n%s\n", check.output.c_str());
            status = 1;
        }
        for (const char* name : {"cart.html", "cart-again.html"})
            std::ofstream(work / name) << check.output.substr(0, check.output.rfind('\n'));
    }

    const juce::String cartFile = juce::URL(juce::File((work / "cart.html").string())).toString(false);
    const juce::String cartAgainFile = juce::URL(juce::File((work / "cart-again.html").string())).toString(false);
    std::vector<double> firsts, laters, curls, curlTransfers, transports, views, viewsAgain, supervisedViews, firstsMade, viewsMade,
        viewsWhole;
    const int runs = bench::BenchRuns(15);
    for (int i = 0; status == 0 && i < runs; ++i)
    {
        // The kept view's processes end before the first request makes new ones on the same core.
        SStoreWebBrowser::ReleaseKeptWindow();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1000);
        firsts.push_back(TimeCartPage(&firstsMade));
        for (int later = 0; later < 2; ++later)
            laters.push_back(TimeCartPage());
        transports.push_back(TimeTransport(address));
        const ViewTimes view = TimeBareView(cartFile, cartAgainFile, false, &viewsMade);
        views.push_back(view.first);
        viewsWhole.push_back(view.first + viewsMade.back());
        viewsAgain.push_back(view.again);
        supervisedViews.push_back(TimeBareView(cartFile, cartAgainFile, true).first);
        const bench::Measure measure = bench::RunPinned(peer);
        curls.push_back(measure.seconds);
        const size_t lastLine = measure.output.rfind('\n');
        curlTransfers.push_back(measure.ok() && lastLine != std::string::npos
                                    ? std::atof(measure.output.c_str() + lastLine + 1)
                                    : -1.0);
        if (*std::min_element(firsts.begin(), firsts.end()) < 0.0 || *std::min_element(laters.begin(), laters.end()) < 0.0 ||
            transports.back() < 0.0 || views.back() < 0.0 || viewsAgain.back() < 0.0 || !measure.ok())
            status = 1;
    }
    if (status == 0)
    {
        const auto range = [](const std::vector<double>& values) {
            char text[64];
            std::snprintf(text, sizeof text, "(min %.1f, max %.1f)", *std::min_element(values.begin(), values.end()) * 1e3,
                          *std::max_element(values.begin(), values.end()) * 1e3);
            return std::string(text);
        };
        const double first = bench::Median(firsts);
        const double later = bench::Median(laters);
        const double curl = bench::Median(curls);
        const double view = bench::Median(views);
        const double viewAgain = bench::Median(viewsAgain);
        std::printf("cart page, %d runs each (later requests: 2 a run), medians, pinned to core %d\n", runs, bench::BenchCore());
        std::printf("  ours  first request, a new view        %8.1f ms %s\n", first * 1e3, range(firsts).c_str());
        std::printf("    of which InitBrowser (window made)   %8.1f ms\n", bench::Median(firstsMade) * 1e3);
        std::printf("  ours  later request, the kept view     %8.1f ms %s\n", later * 1e3, range(laters).c_str());
        std::printf("  curl  whole process                    %8.1f ms (its own transfer time %.1f ms)\n", curl * 1e3,
                    bench::Median(curlTransfers) * 1e3);
        std::printf("  the store transport alone, in process  %8.1f ms\n", bench::Median(transports) * 1e3);
        std::printf("  a new toolkit view alone, same page    %8.1f ms (from a file, in a plain window)\n", view * 1e3);
        std::printf("    not counting the view and window made %7.1f ms\n", bench::Median(viewsMade) * 1e3);
        std::printf("  that view made and loaded, as ours     %8.1f ms\n", bench::Median(viewsWhole) * 1e3);
        std::printf("  a copy of the page next in that view   %8.1f ms\n", viewAgain * 1e3);
        std::printf("  the new view with the program's page   %8.1f ms (its page process behind the supervisor)\n",
                    bench::Median(supervisedViews) * 1e3);
        std::printf("  first / (new view + curl)              %8.2f\n", first / (view + curl));
        std::printf("  first / (new view made, loaded + curl) %8.2f\n", first / (bench::Median(viewsWhole) + curl));
        std::printf("  later / (next page in a view + curl)   %8.2f\n", later / (viewAgain + curl));
    }
    if (!boxes.empty())
        std::fprintf(stderr, "message boxes: %s\n", boxes.front().c_str());

    SStoreWebBrowser::ReleaseKeptWindow();
    SMessageDialog::SetAnswerer(nullptr);
    SMessageDialog::Destroy();
    SPurchaseBrowserBase::DestroyListener();
    SPurchaseBrowserBase::SetFactory(nullptr);
    SStoreCollaborators::Set(nullptr);
    SAccountMgr::Destroy();
    SAccountMgr::SetCredentialStore(nullptr);
    SStringObfuscator::Forget();
    SImage::Destroy();
    SAppPrefs::Delete();
    SUserPrefs::Delete();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    if (server.isRunning())
        server.kill();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    // The web view's page runs in a copy of this program started with this option, behind its
    // supervisor, as the program's does.
    if (argc >= 2 && std::string(argv[1]) == platform::kWebPageProcessOption)
        std::_Exit(std::getenv(kBareViewVariable) != nullptr ? RunBareViewPage(argc, const_cast<const char**>(argv))
                                                             : platform::RunWebPageProcess(argc, const_cast<const char**>(argv)));
    cpu_set_t core;
    CPU_ZERO(&core);
    CPU_SET(bench::BenchCore(), &core);
    if (::sched_setaffinity(0, sizeof core, &core) != 0)
        std::perror("pinning to the core");
    const fs::path work = argc >= 2 ? fs::path(argv[1]) : fs::temp_directory_path() / ("tw-bench-store-" + std::to_string(::getpid()));
    fs::create_directories(work);
    int status = 1;
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        juce::ScopedJuceInitialiser_GUI gui;
        status = Run(work);
    }
    if (argc < 2)
    {
        std::error_code ignored;
        fs::remove_all(work, ignored);
    }
    return status;
}
