// The relay in front of a web view's page process: after the quiet request the view gets one
// window-close request and no page event after it, so the view can be destroyed safely; the
// alive request is answered by the relay while the page is there. A page that sends nothing
// within the start limit is replaced by another.
#include "platform/web/WebPageProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "JuceHeader.h"

namespace
{
struct Pipe
{
    Pipe() { EXPECT_EQ(0, ::pipe(ends)); }
    ~Pipe()
    {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    void CloseWrite()
    {
        ::close(ends[1]);
        ends[1] = -1;
    }
    int Read() const { return ends[0]; }
    int Write() const { return ends[1]; }
    int ends[2] = {-1, -1};
};

/** A message as the toolkit writes one: its length, then the JSON. */
void Send(int fd, const std::string& json)
{
    const std::size_t length = json.size();
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    bytes += json;
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fd, bytes.data(), bytes.size()));
}

/** The next message's command, "end" when the pipe ended first. */
std::string ReceiveCommand(int fd)
{
    std::size_t length = 0;
    if (::read(fd, &length, sizeof length) != static_cast<ssize_t>(sizeof length))
        return "end";
    std::string json(length, '\0');
    if (::read(fd, json.data(), length) != static_cast<ssize_t>(length))
        return "end";
    return juce::JSON::parse(juce::String(json)).getProperty("cmd", {}).toString().toStdString();
}

/** The next message's address (its params' url), "end" when the pipe ended first. */
std::string PageRelayReceiveAddress(int fd)
{
    std::size_t length = 0;
    if (::read(fd, &length, sizeof length) != static_cast<ssize_t>(sizeof length))
        return "end";
    std::string json(length, '\0');
    if (::read(fd, json.data(), length) != static_cast<ssize_t>(length))
        return "end";
    return juce::JSON::parse(juce::String(json)).getProperty("params", {}).getProperty("url", {}).toString().toStdString();
}

/** The relay on a thread of its own; it closes its end of the view's events itself. */
std::future<bool> StartRelay(const Pipe& commands, const Pipe& toPage, const Pipe& fromPage, Pipe& events)
{
    const int ends[4] = {commands.Read(), toPage.Write(), fromPage.Read(), events.Write()};
    events.ends[1] = -1;
    return std::async(std::launch::async, [=] { return platform::RunWebPageRelay(ends[0], ends[1], ends[2], ends[3]); });
}

std::string GoTo(const std::string& address)
{
    return R"({"cmd": "goToURL", "params": {"url": ")" + address + R"("}})";
}

TEST(WebPageProcessTest, AfterTheQuietRequestTheViewGetsOneCloseRequestAndNoPageEvent)
{
    Pipe commands, toPage, fromPage, events;
    auto relay = StartRelay(commands, toPage, fromPage, events);

    // The page's window handle goes first and bare, then its events.
    const unsigned long handle = 0x2a00007;
    ASSERT_EQ(static_cast<ssize_t>(sizeof handle), ::write(fromPage.Write(), &handle, sizeof handle));
    unsigned long received = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof received), ::read(events.Read(), &received, sizeof received));
    EXPECT_EQ(handle, received);
    Send(fromPage.Write(), R"({"cmd": "pageFinishedLoading", "params": {"url": "about:blank"}})");
    EXPECT_EQ("pageFinishedLoading", ReceiveCommand(events.Read()));

    // The view's commands reach the page, but the quiet request is the relay's own.
    Send(commands.Write(), GoTo("https://store.example/cart"));
    EXPECT_EQ("goToURL", ReceiveCommand(toPage.Read()));
    Send(commands.Write(), GoTo(platform::kWebPageQuietAddress));
    EXPECT_EQ("windowCloseRequest", ReceiveCommand(events.Read()));
    Send(commands.Write(), GoTo(platform::kWebPageQuietAddress));
    Send(commands.Write(), R"({"cmd": "quit"})");
    EXPECT_EQ("quit", ReceiveCommand(toPage.Read())) << "a second quiet request is not passed on either";

    // Events after it are dropped; the page's end ends the relay and the view's events.
    Send(fromPage.Write(), R"({"cmd": "pageAboutToLoad", "params": {"url": "https://store.example/", "decision_id": 1}})");
    Send(fromPage.Write(), R"({"cmd": "pageLoadHadNetworkError", "params": {"error": "cancelled"}})");
    fromPage.CloseWrite();
    EXPECT_FALSE(relay.get()) << "the page's end, not the view's";
    EXPECT_EQ("end", ReceiveCommand(events.Read()));
}

TEST(WebPageProcessTest, TheAliveRequestIsAnsweredWhileThePageIsThereAndNotOnceItsEndClosed)
{
    Pipe commands, toPage, fromPage, events;
    auto relay = StartRelay(commands, toPage, fromPage, events);
    const unsigned long handle = 0x2a00009;
    ASSERT_EQ(static_cast<ssize_t>(sizeof handle), ::write(fromPage.Write(), &handle, sizeof handle));
    unsigned long received = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof received), ::read(events.Read(), &received, sizeof received));

    // Answered by the relay itself: the page hears nothing of it.
    Send(commands.Write(), GoTo(platform::kWebPageAliveAddress));
    EXPECT_EQ(platform::kWebPageAliveAddress, PageRelayReceiveAddress(events.Read()));
    Send(commands.Write(), GoTo("https://store.example/cart"));
    EXPECT_EQ("https://store.example/cart", PageRelayReceiveAddress(toPage.Read())) << "the alive request was not passed on";

    // A page that has ended, its last event still unread: no alive answer, the event, then the end.
    Send(fromPage.Write(), R"({"cmd": "pageFinishedLoading", "params": {"url": "https://store.example/cart"}})");
    fromPage.CloseWrite();
    Send(commands.Write(), GoTo(platform::kWebPageAliveAddress));
    EXPECT_FALSE(relay.get()) << "the page's end, not the view's";
    EXPECT_EQ("https://store.example/cart", PageRelayReceiveAddress(events.Read())) << "the page's last event";
    EXPECT_EQ("end", PageRelayReceiveAddress(events.Read())) << "no alive answer after the page's end";
}

TEST(WebPageProcessTest, TheViewsEndEndsTheRelay)
{
    Pipe commands, toPage, fromPage, events;
    auto relay = StartRelay(commands, toPage, fromPage, events);
    commands.CloseWrite();
    EXPECT_TRUE(relay.get());
    EXPECT_EQ("end", ReceiveCommand(events.Read()));
}

/** What a started page does: stall before its window, send its window handle, or end at once. */
enum class WebPageStartBehaviour
{
    kStalls,
    kSendsHandle,
    kEnds
};

struct WebPageStartCase
{
    const char* name;
    std::vector<WebPageStartBehaviour> pages; ///< what the first, second, ... page does
    int expectedStarts;
    bool expectHandle;
};

TEST(WebPageProcessTest, APageThatSendsNothingWithinTheLimitOrEndsIsReplacedAndOneThatAnswersIsKept)
{
    using B = WebPageStartBehaviour;
    const WebPageStartCase cases[] = {
        {"the first page answers", {B::kSendsHandle}, 1, true},
        {"one page stalls", {B::kStalls, B::kSendsHandle}, 2, true},
        {"two pages stall", {B::kStalls, B::kStalls, B::kSendsHandle}, 3, true},
        {"a page that ends before its window is replaced", {B::kEnds, B::kSendsHandle}, 2, true},
        {"two pages end", {B::kEnds, B::kEnds, B::kSendsHandle}, 3, true},
        {"the last page is kept even when it ends", {B::kEnds, B::kEnds, B::kEnds, B::kEnds}, 4, false},
    };
    for (const WebPageStartCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<pid_t> started;
        const platform::WebPageStart start = [&](const int (&commands)[2], const int (&events)[2]) -> pid_t {
            const B behaviour = test.pages.at(started.size());
            const pid_t page = ::fork();
            if (page == 0)
            {
                ::close(commands[1]);
                ::close(events[0]);
                if (behaviour == B::kStalls)
                    for (;;)
                        ::pause();
                if (behaviour == B::kSendsHandle)
                {
                    const unsigned long handle = 42;
                    if (::write(events[1], &handle, sizeof handle) != static_cast<ssize_t>(sizeof handle))
                        ::_exit(2);
                    char ignored = 0;
                    while (::read(commands[0], &ignored, 1) > 0)
                    {
                    }
                }
                ::_exit(0);
            }
            started.push_back(page);
            return page;
        };
        int toPage = -1;
        int fromPage = -1;
        // A stalled page never answers, so the limit only decides how soon it is replaced; it is
        // long beside a page that answers at once, however busy the machine.
        const pid_t page = platform::StartWebPageUntilItAnswers(start, 2000, 4, toPage, fromPage);
        ASSERT_GT(page, 0);
        EXPECT_EQ(test.expectedStarts, static_cast<int>(started.size()));
        EXPECT_EQ(started.back(), page);
        unsigned long handle = 0;
        const ssize_t got = ::read(fromPage, &handle, sizeof handle);
        if (test.expectHandle)
        {
            EXPECT_EQ(static_cast<ssize_t>(sizeof handle), got);
            EXPECT_EQ(42u, handle);
        }
        else
            EXPECT_EQ(0, got);
        // The replaced pages are gone: they were killed and reaped.
        for (size_t i = 0; i + 1 < started.size(); ++i)
            EXPECT_EQ(-1, ::kill(started[i], 0));
        ::close(toPage);
        ::close(fromPage);
        int status = 0;
        EXPECT_EQ(page, ::waitpid(page, &status, 0));
    }
}

TEST(WebPageProcessTest, ThePageStartedLastIsWaitedOnHoweverLongItTakes)
{
    int starts = 0;
    const platform::WebPageStart start = [&](const int (&commands)[2], const int (&events)[2]) -> pid_t {
        ++starts;
        const bool last = starts == 2;
        const pid_t page = ::fork();
        if (page == 0)
        {
            ::close(commands[1]);
            ::close(events[0]);
            if (!last)
                for (;;)
                    ::pause();
            // Slower than the limit, but the last page: it is kept.
            ::usleep(300 * 1000);
            const unsigned long handle = 7;
            if (::write(events[1], &handle, sizeof handle) != static_cast<ssize_t>(sizeof handle))
                ::_exit(2);
            ::_exit(0);
        }
        return page;
    };
    int toPage = -1;
    int fromPage = -1;
    const pid_t page = platform::StartWebPageUntilItAnswers(start, 50, 2, toPage, fromPage);
    ASSERT_GT(page, 0);
    EXPECT_EQ(2, starts);
    unsigned long handle = 0;
    EXPECT_EQ(static_cast<ssize_t>(sizeof handle), ::read(fromPage, &handle, sizeof handle));
    EXPECT_EQ(7u, handle);
    ::close(toPage);
    ::close(fromPage);
    EXPECT_EQ(page, ::waitpid(page, nullptr, 0));
}
} // namespace
