// The relay in front of a web view's page process: after the quiet request the view gets one
// window-close request and no page event after it, so the view can be destroyed safely; the
// alive request is answered by the relay while the page is there.
#include "platform/WebPageProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>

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
} // namespace
