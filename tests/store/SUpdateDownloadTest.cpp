#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JuceHeader.h"
#include "foundation/system/SLocation.h"
#include "store/update/SUpdateListFetcher.h"
#include "store/update/SUpdateMgr.h"
#include "store/UpdateFixture.h"
#include "support/FakeProgressBox.h"
#include "support/LoopbackServer.h"
#include "support/ZipFixture.h"

namespace {

/** The configured hosts for one test. */
class ScopedHosts
{
public:
    ScopedHosts() : m_Saved(SLocation::Get()->GetWebHosts())
    {
        SWebHosts hosts;
        hosts.shipping = U8("store.test");
        hosts.backend = U8("backend.test");
        SLocation::Get()->SetWebHosts(hosts);
    }
    ~ScopedHosts() { SLocation::Get()->SetWebHosts(m_Saved); }

private:
    SWebHosts m_Saved;
};

std::string Zip(const UpdateFixture& fixture, const std::vector<ZipEntry>& entries)
{
    const std::string path = fixture.m_Tree.Path("served.zip");
    WriteZip(path, entries);
    return TempTree::Read(path);
}

const char* kList = R"(<?xml version="1.0"?>
<Updates>
  <Update version="7"><File mode="Replace" location="News" SubFolder="2026">today.html</File><Source>https://backend.test/n/today.html</Source></Update>
  <Update platform="WIN"><Message lang="en">for the other platform</Message></Update>
  <Update><File mode="Install" location="InstallDir">tunewright</File></Update>
</Updates>
)";

} // namespace

TEST(SUpdateDownload, OnlyHttpsAddressesOfTheConfiguredHostsAreFetched)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    const std::vector<std::pair<const char*, bool>> addresses = {
        {"https://backend.test/updatesystem5.zip", true},
        {"HTTPS://Backend.Test/updatesystem5.zip", true},
        {"https://store.test", true},
        {"http://backend.test/updatesystem5.zip", false},
        {"https://evil.test/updatesystem5.zip", false},
        {"https://backend.test.evil.test/x.zip", false},
        {"https://backend.test@evil.test/x.zip", false},
        {"file:///etc/passwd", false},
        {"backend.test/x.zip", false},
        {"", false},
    };
    for (const auto& [address, allowed] : addresses)
        EXPECT_EQ(allowed, fixture.m_Manager->SUpdateMgr::IsAllowedAddress(U8(address))) << address;

    const std::vector<std::pair<const char*, const char*>> names = {
        {"https://backend.test/a/updatesystem5.zip?session=1#x", "updatesystem5.zip"},
        {"https://backend.test/", "download"},
        {"https://backend.test", "download"},
        {"https://backend.test/a/..", "download"},
        {"https://backend.test/a/.?q=/etc/passwd", "download"},
        {"https://backend.test/a%2F..%2Fb", "a%2F..%2Fb"},
    };
    for (const auto& [address, name] : names)
        EXPECT_EQ(name, Str(SUpdateListFetcher::CleanDownloadName(U8(address)))) << address;
}

TEST(SUpdateDownload, TheListIsFetchedUnpackedAndFilteredToSafeTargets)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    LoopbackServer server;
    server.Add("/updatesystem5.zip", {200, Zip(fixture, {{"updatesystem.xml", kList}, {"readme.txt", "ignored"}})});
    fixture.m_Manager->m_Address = server.URL("/updatesystem5.zip");
    fixture.m_Manager->m_AllowLoopback = true;
    fixture.m_Tree.Write("common/updatesystem.xml", "<Updates><Update><Message lang=\"en\">stale</Message></Update></Updates>");

    std::vector<SUpdateInfo> list;
    ASSERT_TRUE(fixture.m_Manager->GetUpdates(list, false));
    EXPECT_EQ(kList, TempTree::Read(fixture.m_Tree.Path("common/updatesystem.xml"))) << "a fresh list, not the one lying there";
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/readme.txt"))) << "only the list leaves the private folder";
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/updatesystem5.zip")));
    ASSERT_EQ(1u, list.size()) << "the other platform's entry and the program file are left out";
    std::vector<SFileSpec> targets;
    fixture.m_Manager->DetermineFileLocations(list[0], targets);
    ASSERT_EQ(1u, targets.size());
    EXPECT_EQ(fixture.m_Tree.Path("news/2026/today.html"), targets[0].GetNativePath());
    fixture.m_Manager->Close();
    fixture.m_Manager->DeleteDatabase();
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/updatesystem.xml"))) << "the fetched list is removed after the check";
}

TEST(SUpdateDownload, AnArchiveThatFailsAnyCheckWritesNothing)
{
    std::vector<std::pair<const char*, std::vector<ZipEntry>>> archives = {
        {"a name leading out", {{"updatesystem.xml", kList}, {"../escaped.xml", "x"}}},
        {"an absolute name", {{"updatesystem.xml", kList}, {"/tmp/absolute.xml", "x"}}},
        {"a symbolic link", {{"updatesystem.xml", kList}, {"link", "/etc/passwd", false, true}}},
        {"too many entries", {}},
    };
    for (int i = 0; i < 17; ++i)
        archives.back().second.push_back({i == 0 ? std::string("updatesystem.xml") : "f" + std::to_string(i), kList});
    for (const auto& [why, entries] : archives)
    {
        UpdateFixture fixture;
        ScopedHosts hosts;
        LoopbackServer server;
        server.Add("/list.zip", {200, Zip(fixture, entries)});
        fixture.m_Manager->m_Address = server.URL("/list.zip");
        fixture.m_Manager->m_AllowLoopback = true;
        const std::vector<std::string> before = TempTree::Entries(fixture.m_Tree.Path("common"));
        EXPECT_FALSE(fixture.m_Manager->DownloadUpdateFile().IsValid()) << why;
        EXPECT_EQ(before, TempTree::Entries(fixture.m_Tree.Path("common"))) << why;
        EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("escaped.xml"))) << why;
    }
}

TEST(SUpdateDownload, AnAddressOutsideTheStoreIsNotFetched)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    LoopbackServer server;
    server.Add("/list.zip", {200, Zip(fixture, {{"updatesystem.xml", kList}})});
    fixture.m_Manager->m_Address = server.URL("/list.zip");
    std::vector<SUpdateInfo> list;
    EXPECT_FALSE(fixture.m_Manager->GetUpdates(list, false)) << "plain http to an unconfigured host";
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(TempTree::Exists(fixture.m_Tree.Path("common/updatesystem.xml")));
}

namespace
{
/** A progress box whose Cancel the test presses. */
class PressableBox : public FakeProgressBox
{
public:
    void PressCancel() { m_bCancelled = true; }
};

/** The message loop's timer: the longest gap between two of its calls, and Cancel pressed at a given tick. */
class LoopPulse : private juce::Timer
{
public:
    LoopPulse(PressableBox& box, int cancelAtTick)
        : m_Box(box), m_CancelAt(cancelAtTick), m_Last(juce::Time::getMillisecondCounterHiRes())
    {
        startTimer(10);
    }
    ~LoopPulse() override { stopTimer(); }
    int ticks = 0;
    double longestGapMillis = 0.0;

private:
    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        longestGapMillis = std::max(longestGapMillis, now - m_Last);
        m_Last = now;
        if (++ticks == m_CancelAt)
            m_Box.PressCancel();
    }
    PressableBox& m_Box;
    int m_CancelAt;
    double m_Last;
};
} // namespace

TEST(SUpdateDownload, AListFromAHostThatNeverAnswersLeavesTheMessageLoopTurningUntilCancelled)
{
    UpdateFixture fixture;
    ScopedHosts hosts;
    // A port that takes the connection (the kernel queues it) and never says a word.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(listener, 4));
    socklen_t size = sizeof address;
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size));
    fixture.m_Manager->m_Address = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/list.zip";
    fixture.m_Manager->m_AllowLoopback = true;

    // Cancel is pressed after 150 of the loop's own turns; until then the check waits on the
    // network, and the loop must turn all along.
    PressableBox box;
    fixture.m_Manager->SetProgressBox(&box);
    LoopPulse pulse(box, 150);
    std::vector<SUpdateInfo> list;
    EXPECT_FALSE(fixture.m_Manager->GetUpdates(list, false));
    fixture.m_Manager->SetProgressBox(nullptr);
    EXPECT_GE(pulse.ticks, 150) << "the check ended with the cancel, not before";
    RecordProperty("longest_stall_ms", static_cast<int>(pulse.longestGapMillis));
    // Generous against the waits of the check: the window is never held for anything like them.
    EXPECT_LT(pulse.longestGapMillis, 1000.0);
    ::close(listener);
}

namespace
{
/** The child's exit codes of the quit during the automatic check. */
constexpr int kQuitCheckReturned = 0;
constexpr int kQuitCheckHeld = 3;
constexpr int kQuitCheckConnectionOpen = 4;
constexpr int kQuitCheckNoQuit = 5;

/** A peer on the loopback that accepts one connection, never answers, and notes when the other side closes it. */
class SilentPeer
{
public:
    SilentPeer()
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Listener, 4);
        socklen_t size = sizeof address;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this] {
            const int client = ::accept(m_Listener, nullptr, nullptr);
            if (client < 0)
                return;
            accepted = true;
            char buffer[512];
            while (::recv(client, buffer, sizeof buffer, 0) > 0)
            {
            }
            ::close(client);
            const std::lock_guard<std::mutex> guard(m_Mutex);
            m_Closed = true;
            m_Done.notify_all();
        });
    }
    ~SilentPeer()
    {
        ::shutdown(m_Listener, SHUT_RDWR);
        ::close(m_Listener);
        m_Thread.detach(); // the child ends with its answer
    }
    int Port() const { return m_Port; }
    /** Waits for the other side's close; false when it did not come within the bound. */
    bool WaitClosed(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> guard(m_Mutex);
        return m_Done.wait_for(guard, bound, [this] { return m_Closed; });
    }
    std::atomic<bool> accepted{false};

private:
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Closed = false;
};

/** Asks the message loop to end, as the program's quit does, once the peer holds the connection. */
class QuitWhenAccepted final : public juce::Timer
{
public:
    explicit QuitWhenAccepted(SilentPeer& peer) : m_Peer(peer) { startTimer(10); }
    ~QuitWhenAccepted() override { stopTimer(); }
    std::atomic<bool> asked{false};

private:
    void timerCallback() override
    {
        if (!m_Peer.accepted)
            return;
        stopTimer();
        asked = true;
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }
    SilentPeer& m_Peer;
};

/** The child: the automatic check against the silent peer, quit while it waits; exits with what happened. */
[[noreturn]] void QuitDuringTheAutomaticCheck()
{
    // Not a claim about speed: the network's own time-out is a minute, and a check still held
    // after half of it was not ended by the quit.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(kQuitCheckHeld);
    }).detach();
    UpdateFixture fixture;
    ScopedHosts hosts;
    SilentPeer peer;
    fixture.m_Manager->m_Address = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/updatesystem5.zip";
    fixture.m_Manager->m_AllowLoopback = true;
    fixture.m_Prefs->SetAutoUpdate(true);
    fixture.m_Prefs->SetNextUpdateTime(1.0);
    QuitWhenAccepted quit(peer);
    const bool result = fixture.m_Manager->PerformUpdateIfRequired(nullptr);
    if (!quit.asked || result)
        std::_Exit(kQuitCheckNoQuit);
    // The transfer was cancelled: its connection is closed, well before the network's time-out.
    std::_Exit(peer.WaitClosed(std::chrono::seconds(20)) ? kQuitCheckReturned : kQuitCheckConnectionOpen);
}
} // namespace

TEST(SUpdateDownload, AQuitDuringTheAutomaticCheckCancelsItsTransferAndReturns)
{
    // The quit ends the message loop of its process for good: the check runs in a child of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitDuringTheAutomaticCheck(), testing::ExitedWithCode(kQuitCheckReturned), "");
}
