// Standard folders in a redirected tree, the web endpoints, help, the log file and reachability.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "JuceHeader.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/prefs/SDebugOptions.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "foundation/log/SLog.h"
#include "foundation/log/SLogFile.h"
#include "platform/process/UrlOpener.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

namespace fs = std::filesystem;

namespace
{
/** Points every folder root and host setting at a temporary tree for one test, and puts the
    environment and the singletons back afterwards. */
class LocationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // "common" and "applications" are left out on purpose: the start-up test expects the code
        // under test to make them.
        for (const char* folder : {"app", "resources", "plugins", "home"})
            fs::create_directories(root / folder);
        environment.Set("TW_COMMON_FOLDER", (root / "common").string());
        environment.Set("TW_APPLICATION_FOLDER", (root / "app").string());
        environment.Set("TW_RESOURCES_FOLDER", (root / "resources").string());
        environment.Set("TW_PLUGINS_FOLDER", (root / "plugins").string());
        environment.Set("TW_APPLICATIONS_FOLDER", (root / "applications").string());
        // The user's own folders are derived from these three, so they too must point into the
        // tree or a test would touch the real home folder.
        environment.Set("HOME", (root / "home").string());
        environment.Set("XDG_DATA_HOME", (root / "home/data").string());
        environment.Set("XDG_CONFIG_HOME", (root / "home/config").string());
        environment.Set("TW_SHIPPING_HOST", "www.shipping.test");
        environment.Set("TW_STAGING_HOST", "www.staging.test");
        environment.Set("TW_TESTING_HOST", "www.testing.test");
        environment.Set("TW_BACKEND_HOST", "backend.test");
        environment.Set("TW_SALES_EMAIL", "sales@shipping.test");
        // Comes after the variables, so that an instance made during the test starts from them and
        // not from an earlier test's state.
        ResetSingletons();
    }

    void TearDown() override
    {
        // The tree and the environment are members and still exist here, so the singletons end
        // while their folders and settings are in place.
        ResetSingletons();
        // Drops the opener a test may have installed; pointers kept to it are dead from here on.
        platform::SetUrlOpener(nullptr);
    }

    static void ResetSingletons()
    {
        // The bridge hands lines to the log file, so it goes first.
        SLogFile::DestroyBridge();
        SLogFile::Destroy();
        SDebugOptions::Destroy();
        SLocation::Destroy();
        SAppInfo::Destroy();
    }

    // Gives the parser one option line directly, without an options file. A value it does not know
    // leaves the earlier server in force.
    void UseServer(const char* value)
    {
        SDebugOptions::Get()->Parse(U8(std::string("server=") + value));
    }

    // Declared in this order, the environment is put back before the tree goes.
    TempTree tree;
    // Initialised from the tree, so it must also stay declared after it.
    const fs::path root = tree.Root();
    ScopedEnvironment environment;
};
} // namespace

TEST_F(LocationTest, StartUpCreatesTheCommonFoldersOnly)
{
    // Making the instance is enough to create the common root; the folders below are checked after
    // InitializeFolders.
    SLocation* location = SLocation::Get();
    EXPECT_TRUE(fs::is_directory(root / "common"));
    location->InitializeFolders();
    for (const char* name : {"Libraries", "Sound Files", "Sound Files Modified", "News", "Encoding", "Previews",
                             "UpdatePacks", "Preferences", "Sound Files Hits"})
        EXPECT_TRUE(fs::is_directory(root / "common" / name)) << name;
    EXPECT_TRUE(fs::is_directory(root / "resources/Cuesmith Pro 6 Help"));
    EXPECT_TRUE(fs::is_directory(root / "applications"));
    // A search from the end that may start only at position 0 succeeds there or not at all, so
    // this asks whether the path begins with the resources folder.
    EXPECT_EQ(location->GetFolder(eResourcesFolder).GetNativePath().rfind((root / "resources").string(), 0), 0u);

    // The demo projects and documents folders appear when they are first asked for; without an
    // XDG documents folder the program's documents go into the home folder.
    const fs::path documents = root / "home/Tunewright";
    // These three checks must come before the GetFolder calls below, which create what they
    // return.
    EXPECT_FALSE(fs::exists(root / "home/Documents")) << "the user's own folders are never made";
    EXPECT_FALSE(fs::exists(root / "app/Demo Projects"));
    EXPECT_FALSE(fs::exists(documents));
    EXPECT_TRUE(location->GetFolder(eDemoProjectsFolder).Exists());
    EXPECT_TRUE(fs::is_directory(root / "app/Demo Projects"));
    EXPECT_TRUE(location->GetFolder(eDocumentsFolder).Exists());
    EXPECT_TRUE(fs::is_directory(documents));

    // Numbers that name no folder are refused: setting one fails and getting one returns an
    // invalid spec.
    EXPECT_FALSE(location->SetFolder(eFolderLocation(18), location->GetFolder(eNewsFolder)));
    EXPECT_FALSE(location->GetFolder(eFolderLocation(-1)).IsValid());
}

TEST_F(LocationTest, FoldersThatAreLinksRegisterTheirTarget)
{
    // The link and its target must be there before InitializeFolders runs, which would otherwise
    // find no "Libraries" and make a plain folder.
    fs::create_directories(root / "other disk/Libraries");
    fs::create_directories(root / "common");
    fs::create_directory_symlink(root / "other disk/Libraries", root / "common/Libraries");
    SLocation* location = SLocation::Get();
    location->InitializeFolders();
    // Normalising only tidies the text and does not follow links, so a registered path that still
    // went through the link would differ from the canonical target.
    EXPECT_EQ(fs::path(location->GetFolder(eLibrariesFolder).GetNativePath()).lexically_normal(),
              fs::canonical(root / "other disk/Libraries"));
}

TEST_F(LocationTest, SubFoldersOfALibraryRoot)
{
    SLocation* location = SLocation::Get();
    const SFileSpec libraryRoot = SFileSpec::FromNativePath((root / "disk").string(), true);
    fs::create_directories(root / "disk");

    // Only some folders exist below a library root. News is not one of them and gives an invalid
    // spec, while Encoding gives a valid spec for a folder that is not there yet; being valid and
    // existing are separate questions.
    EXPECT_FALSE(location->GetFolderNoCreate(libraryRoot, eNewsFolder).IsValid());
    const SFileSpec encoding = location->GetFolderNoCreate(libraryRoot, eEncodingFolder);
    ASSERT_TRUE(encoding.IsValid());
    EXPECT_FALSE(encoding.Exists());
    EXPECT_TRUE(location->GetFolder(libraryRoot, eEncodingFolder).Exists());
    EXPECT_TRUE(fs::is_directory(root / "disk/Encoding"));
    EXPECT_TRUE(location->GetFolder(libraryRoot, eLibrariesFolder).Exists());
    EXPECT_TRUE(location->GetFolder(libraryRoot, eSoundFilesFolder).Exists());
    // The creating form refuses an unsuitable folder as well, and does not make it.
    EXPECT_FALSE(location->GetFolder(libraryRoot, ePreviewsFolder).IsValid());

    std::ofstream(root / "disk/file.txt") << "x";
    const SFileSpec notAFolder = SFileSpec::FromNativePath((root / "disk/file.txt").string(), false);
    // Libraries is accepted below a folder, so the invalid result here comes from the root being a
    // file.
    EXPECT_FALSE(location->GetFolderNoCreate(notAFolder, eLibrariesFolder).IsValid());
}

TEST_F(LocationTest, EndpointsFollowTheServerOption)
{
    SLocation* location = SLocation::Get();
    // Web host and sales address come without a scheme, and the update address uses the backend
    // host instead of the shipping one. The %s and %d stay in the text for the caller to fill in.
    // Adding and upgrading share one address, and the two bare numbers are kinds without an
    // address, which give an empty text.
    const struct
    {
        eUrlLocation kind;
        const char* expected;
    } shipping[] = {
        {eUrlWebHost, "www.shipping.test"},
        {eUrlProductPage, "www.shipping.test/cuesmith"},
        {eUrlUpdateSystem, "https://backend.test/updatesystem5.zip"},
        {eUrlSalesEmail, "sales@shipping.test"},
        {eUrlSalesMail, "mailto:sales@shipping.test"},
        {eUrlHelp, "https://www.shipping.test/backend/proc.php?app,%s&location,%s"},
        {eUrlStoreRoot, "https://www.shipping.test"},
        {eUrlCart, "https://www.shipping.test/store/qvr/cart"},
        {eUrlAddToCart, "https://www.shipping.test/store/qvr/add/?cueid=%d&libid=%d"},
        {eUrlUpgradeCue, "https://www.shipping.test/store/qvr/add/?cueid=%d&libid=%d"},
        {eUrlRemoveFromCart, "https://www.shipping.test/store/qvr/remove/?sku=%s"},
        {eUrlPendingInstalls, "https://www.shipping.test/store/qvr/pendingInstalls"},
        {eUrlCompletedInstall, "https://www.shipping.test/store/qvr/completedInstall/%s"},
        {eUrlForgottenPassword, "https://www.shipping.test/store/qvr/password"},
        {eUrlMusicOwned, "https://www.shipping.test/store/qvr/musicowned"},
        {eUrlLocation(7), ""},
        {eUrlLocation(23), ""},
    };
    for (const auto& c : shipping)
        EXPECT_EQ(Utf8(location->GetURL(c.kind)), c.expected) << c.kind;
    // Only the beginning is compared; what follows the id is left open.
    EXPECT_EQ(Utf8(location->GetURL(eUrlPlugInInfo)).rfind("https://www.shipping.test/backend/proc.php?type,track&id,", 0), 0u);

    // The location object made above follows the option at once, without being made again or
    // reloaded.
    UseServer("testing");
    EXPECT_EQ(Utf8(location->GetURL(eUrlStoreLogin)), "https://www.testing.test/store/qvr/login");
    UseServer("staging");
    EXPECT_EQ(Utf8(location->GetURL(eUrlWebHost)), "www.staging.test");
    EXPECT_EQ(Utf8(location->GetURL(eUrlUpdateSystem)), "https://backend.test/updatesystem5.zip"); // not chosen by "server"
    UseServer("Testing"); // ignored
    EXPECT_EQ(Utf8(location->GetURL(eUrlWebHost)), "www.staging.test");

    // A host that is not configured gives no address rather than a broken one.
    location->SetWebHosts(SWebHosts{});
    // Each of these is built around a host or mail address, so an empty setting must empty the
    // whole text, scheme and path included.
    EXPECT_EQ(Utf8(location->GetURL(eUrlStoreLogin)), "");
    EXPECT_EQ(Utf8(location->GetURL(eUrlUpdateSystem)), "");
    EXPECT_EQ(Utf8(location->GetURL(eUrlSalesMail)), "");
}

TEST_F(LocationTest, HostSettingsComeFromTheResourcesFileUnlessTheEnvironmentSaysOtherwise)
{
    // The file allows comment lines, spaces round the equals sign and capitals in names, and a
    // name it does not know does no harm.
    std::ofstream(root / "resources/endpoints.txt") << "# deployment\nShipping_Host = www.file.test\n"
                                                       "backend_host=updates.file.test\nunknown=1\n";
    // The variable would win over the file, so it has to go before the hosts are read.
    environment.Unset("TW_SHIPPING_HOST");
    SLocation* location = SLocation::Get();
    EXPECT_EQ(Utf8(location->GetURL(eUrlWebHost)), "www.file.test");
    // The file names a backend host too, but its variable is still set and takes precedence.
    EXPECT_EQ(Utf8(location->GetURL(eUrlUpdateSystem)), "https://backend.test/updatesystem5.zip");
    environment.Unset("TW_BACKEND_HOST");
    // Reads the settings again; with the variable gone, the file's host now counts.
    location->LoadWebHosts();
    EXPECT_EQ(Utf8(location->GetURL(eUrlUpdateSystem)), "https://updates.file.test/updatesystem5.zip");
}

TEST_F(LocationTest, HelpOpensThePageForItsType)
{
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    // Ownership moves to the platform on the next line, so this plain pointer is kept to look at
    // what was opened. It stays good until the opener is replaced in TearDown.
    platform::MemoryUrlOpener* opened = opener.get();
    platform::SetUrlOpener(std::move(opener));
    // The code fills the first %s of the help address in small letters: "QVR" becomes "app,qvr".
    // It must be set before help is shown.
    SAppInfo::Get()->SetProductShortCode(u"QVR");
    // The number picks the second %s: 1 gives "backstage" and 0 gives "apphelp".
    EXPECT_TRUE(SHelp::ShowHelp(1));
    EXPECT_TRUE(SHelp::ShowHelp(0));
    ASSERT_EQ(opened->opened.size(), 2u);
    EXPECT_EQ(opened->opened[0], "https://www.shipping.test/backend/proc.php?app,qvr&location,backstage");
    EXPECT_EQ(opened->opened[1], "https://www.shipping.test/backend/proc.php?app,qvr&location,apphelp");
}

TEST_F(LocationTest, ShowURLOpensOnlyWebAndMailAddresses)
{
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    platform::MemoryUrlOpener* opened = opener.get();
    platform::SetUrlOpener(std::move(opener));
    const struct
    {
        const char* address;
        const char* handedOn; // null: refused
    } cases[] = {
        {"https://example.test/a b", "https://example.test/a%20b"},
        {"https://example.test/a%20b", "https://example.test/a%20b"},
        {"http://example.test/?q=Ü&x=<y>", "http://example.test/?q=%C3%9C&x=%3Cy%3E"},
        {"HTTPS://EXAMPLE.TEST", "HTTPS://EXAMPLE.TEST"},
        {"mailto:sales@example.test", "mailto:sales@example.test"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.test/", nullptr},
        {"http:", nullptr},
        {"https://", nullptr},
        {"--help", nullptr},
        {"", nullptr},
    };
    SInternet internet;
    for (const auto& c : cases)
    {
        // Emptied for each case, so that a refused address cannot pass or fail on what an earlier
        // one left.
        opened->opened.clear();
        EXPECT_EQ(internet.ShowURL(U8(c.address)), c.handedOn != nullptr) << c.address;
        if (c.handedOn != nullptr)
        {
            ASSERT_EQ(opened->opened.size(), 1u);
            EXPECT_EQ(opened->opened[0], c.handedOn);
        }
        else
            EXPECT_TRUE(opened->opened.empty()) << c.address;
    }
    // The address is a good one, so the false result comes from the opener: ShowURL reports
    // whether it was really opened.
    opened->accept = false;
    EXPECT_FALSE(internet.ShowURL(u"https://example.test"));
}

TEST_F(LocationTest, ReachabilityIsALookUpAndAConnection)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname reads it back
    // below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Nothing ever calls accept: the system completes connections into the queue by itself, which
    // is all the check needs.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // The port is stored in network byte order and must be turned round before it is printed.
    const std::string port = std::to_string(ntohs(address.sin_port));

    SWebHosts hosts;
    hosts.shipping = U8("127.0.0.1:" + port);
    SLocation::Get()->SetWebHosts(hosts);
    EXPECT_TRUE(SInternet().IsAvailable());
    ::close(listener);
    // The port is closed now, so the connection is refused although the address still resolves.
    EXPECT_FALSE(SInternet().IsAvailable()); // nobody listens any more

    // The "invalid" top-level name is reserved and never resolves, so this fails at the look-up,
    // before a connection is tried.
    hosts.shipping = U8("name.invalid");
    SLocation::Get()->SetWebHosts(hosts);
    EXPECT_FALSE(SInternet().IsAvailable());
    // With no host configured there is nothing to ask, and the answer is no.
    SLocation::Get()->SetWebHosts(SWebHosts{});
    EXPECT_FALSE(SInternet().IsAvailable());
}

TEST_F(LocationTest, AtMostOneNameLookUpRunsAtATime)
{
    // A name service that does not answer until told to, as in an outage.
    struct Outage
    {
        std::mutex mutex;
        std::condition_variable over;
        bool ended = false;
        std::atomic<int> lookUps{0};
    };
    // Shared and captured by value, because the look-up goes on after the askers have given up and
    // needs the mutex and condition to stay alive.
    const auto outage = std::make_shared<Outage>();
    SInternet::SetResolver([outage](const std::string&, const std::string&, addrinfo**) {
        // Counted before the wait, so that a look-up that is still stuck is seen too.
        ++outage->lookUps;
        std::unique_lock<std::mutex> lock(outage->mutex);
        // The condition is tested before sleeping, so the second look-up, which starts after the
        // outage has ended, returns at once.
        outage->over.wait(lock, [&] { return outage->ended; });
        return EAI_FAIL;
    });
    SWebHosts hosts;
    hosts.shipping = U8("store.outage.test");
    SLocation::Get()->SetWebHosts(hosts);

    // Four askers at once: each gives up at its time-out, and one look-up waits for them all.
    std::atomic<int> available{0};
    // The askers use local variables by reference, so all of them are joined before the results
    // are read.
    std::vector<std::thread> askers;
    for (int i = 0; i < 4; ++i)
        askers.emplace_back([&] { available += SInternet().IsAvailable() ? 1 : 0; });
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(available, 0);
    EXPECT_EQ(outage->lookUps, 1) << "the askers share the look-up that still runs";

    // Once that one has ended, the next question starts a new one.
    {
        // Set under the mutex, so the waiting look-up cannot test the flag, miss the change and
        // then sleep through the notification.
        std::lock_guard<std::mutex> lock(outage->mutex);
        outage->ended = true;
    }
    outage->over.notify_all();
    // The first look-up may need a moment to finish after it is woken, and a question asked until
    // then shares it and adds no count. Asking is therefore repeated until a second one has
    // started.
    while (outage->lookUps < 2)
        EXPECT_FALSE(SInternet().IsAvailable());
    EXPECT_EQ(outage->lookUps, 2);
    // Removes the resolver that belongs to this test, so later checks do not call it.
    SInternet::SetResolver(nullptr);
    SLocation::Get()->SetWebHosts(SWebHosts{});
}

namespace
{
/** The message loop's timer, with the longest gap between two of its calls. */
class LoopPulse : private juce::Timer
{
public:
    // The clock is read before the timer starts, so the first gap runs from construction and a
    // loop that is held from the very beginning is measured as well.
    LoopPulse() : m_Last(juce::Time::getMillisecondCounterHiRes()) { startTimer(5); }
    // Stopped here, while the members that the callback uses still exist.
    ~LoopPulse() override { stopTimer(); }
    // Atomic because the resolver reads it from another thread; the gap below is read only on the
    // message thread, where the callback runs.
    std::atomic<int> ticks{0};
    double longestGapMillis = 0.0;

private:
    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        // A gap is recorded only when the next call arrives, so a stall shows up once the loop
        // turns again.
        longestGapMillis = std::max(longestGapMillis, now - m_Last);
        m_Last = now;
        ++ticks;
    }
    double m_Last;
};
} // namespace

TEST_F(LocationTest, AReachabilityCheckOnTheMessageThreadKeepsTheMessageLoopTurning)
{
    // The whole test rests on this: on another thread, waiting would not hold the loop and the
    // checks below would prove nothing.
    ASSERT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());

    // A name service that answers only once the message loop has turned five times: a check that
    // held the message thread would wait for it to its time-out with no turn at all.
    const auto pulse = std::make_shared<LoopPulse>();
    std::atomic<bool> lookedUpOffTheMessageThread{false};
    // The pulse is captured by value, which keeps the timer alive for as long as the resolver
    // does.
    SInternet::SetResolver([pulse, &lookedUpOffTheMessageThread](const std::string&, const std::string&, addrinfo**) {
        lookedUpOffTheMessageThread = !juce::MessageManager::getInstance()->isThisTheMessageThread();
        // A limit of ten seconds, so that a loop that does not turn makes the test fail and not
        // hang.
        const double end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (pulse->ticks < 5 && juce::Time::getMillisecondCounterHiRes() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return EAI_FAIL;
    });
    SWebHosts hosts;
    hosts.shipping = U8("store.slow-names.test");
    SLocation::Get()->SetWebHosts(hosts);
    // The answer is no because the look-up fails; what matters is that the timer could run during
    // this call.
    EXPECT_FALSE(SInternet().IsAvailable());
    EXPECT_GE(pulse->ticks, 5) << "the timers ran while the name was looked up";
    EXPECT_TRUE(lookedUpOffTheMessageThread);
    SInternet::SetResolver(nullptr);

    // A host whose accept queue is full drops the connection's opening: the check waits its
    // whole time-out, and the message loop turns all along.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Linux queues one connection more than the backlog says, so zero leaves room for exactly one.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // Takes that one place and is never accepted, so it must stay open until the check is over.
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << "the one queued connection";
    hosts.shipping = U8("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    SLocation::Get()->SetWebHosts(hosts);
    // A new pulse, so that gaps from the look-up above do not count in this measurement.
    const LoopPulse waiting;
    EXPECT_FALSE(SInternet().IsAvailable());
    // Needed beside the gap check: with no call at all the longest gap would stay 0 and pass.
    EXPECT_GT(waiting.ticks, 0);
    // Generous against the check's 3 s: the loop is never held for anything like the wait.
    EXPECT_LT(waiting.longestGapMillis, 1000.0);
    // Puts the measured value into the test report, where a slow rise can be seen before the limit
    // is reached.
    RecordProperty("longest_stall_ms", static_cast<int>(waiting.longestGapMillis));
    ::close(filler);
    ::close(listener);
    SLocation::Get()->SetWebHosts(SWebHosts{});
}

TEST_F(LocationTest, LogFileGetsItsBannerAlwaysAndLinesWhenEnabled)
{
    SLocation::Get();
    const SFileSpec common = SLocation::Get()->GetFolder(eCommonFolder);
    // The log file writes its banner into this folder even while logging is off.
    SLogFile::Get()->SetDirectory(common);
    SLogFile::CreateBridge();
    SLogFile::CreateBridge(); // once only: lines are not doubled
    const fs::path file = root / "common/logfile.txt";
    EXPECT_NE(TempTree::Read(file).find("Debug log started"), std::string::npos);

    SLogFile::Get()->Log(u"hidden");
    SLog::Get()->Log(u"hidden too", eLogInformation);
    // Lines given to SLog reach the file in this step, so without it their absence below would say
    // little.
    SLog::Get()->DoPeriodicAction();
    // One search covers both texts, since "hidden too" contains "hidden".
    EXPECT_EQ(TempTree::Read(file).find("hidden"), std::string::npos);

    // No options file: logging stays off; with one that turns it on, lines are written.
    EXPECT_FALSE(SDebugOptions::Get()->Initialize());
    // An instance reads its options once, so the one that has already tried is discarded before
    // the file appears.
    SDebugOptions::Destroy();
    // The temporary stream is closed at the end of the statement, so the text is on disk before it
    // is read.
    std::ofstream(root / "common/debugoptions.txt") << "Logging = on\nserver=testing\n";
    EXPECT_TRUE(SDebugOptions::Get()->Initialize());
    EXPECT_FALSE(SDebugOptions::Get()->Initialize()); // read once
    EXPECT_TRUE(SLogFile::Get()->IsEnabled());
    // The same file also carries the server line, which shows that options other than logging take
    // effect.
    EXPECT_EQ(Utf8(SLocation::Get()->GetURL(eUrlWebHost)), "www.testing.test");

    SLogFile::Get()->Log(u"direct line");
    SLogFile::Get()->LogDate("dated line");
    SLog::Get()->Log(u"through the log", eLogError);
    SLog::Get()->DoPeriodicAction();
    const std::string text = TempTree::Read(file);
    EXPECT_NE(text.find("direct line"), std::string::npos);
    EXPECT_NE(text.find(": dated line"), std::string::npos);
    // First and last position agree when the line is there once, which a doubled bridge would
    // break. They also agree when it is missing, so the next check rules that out.
    EXPECT_EQ(text.find("through the log"), text.rfind("through the log"));
    EXPECT_NE(text.find("through the log"), std::string::npos);

    // A second start appends a new banner.
    SLogFile::Destroy();
    // The new instance gets the same folder and finds the old file there; setting the folder is
    // enough for a banner, with no bridge made.
    SLogFile::Get()->SetDirectory(common);
    const std::string again = TempTree::Read(file);
    // Different first and last positions mean at least two banners, so the earlier text was kept
    // and not overwritten.
    EXPECT_NE(again.find("Debug log started"), again.rfind("Debug log started"));
}
