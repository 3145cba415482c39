#include "platform/web/WebPageProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "JuceHeader.h"
#include "platform/web/WebPageContextMenu.h"
#include "platform/web/WebPageData.h"
#include "platform/web/WebPageNetwork.h"

namespace platform
{
namespace pagerelay
{
// A message on either pipe is its length (a size_t) and that many bytes of JSON; the page's
// first write is the bare handle of its window.
constexpr std::size_t kMessageLimit = std::size_t{64} << 20;
const std::string kQuietAnswer = R"({"cmd": "windowCloseRequest"})";
const std::string kAliveAnswer =
    std::string(R"({"cmd": "pageFinishedLoading", "params": {"url": ")") + kWebPageAliveAddress + R"("}})";
const std::string kGoneAnswer =
    std::string(R"({"cmd": "pageLoadHadNetworkError", "params": {"error": ")") + kWebPageGoneError + R"("}})";

bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0)
    {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool ReadMessage(int fd, std::string& message)
{
    std::size_t length = 0;
    if (!ReadAll(fd, &length, sizeof length) || length > kMessageLimit)
        return false;
    message.resize(length);
    return ReadAll(fd, message.data(), length);
}

/** Writes a message in one piece, as the toolkit does. */
bool WriteMessage(int fd, const std::string& message)
{
    const std::size_t length = message.size();
    std::vector<char> bytes(sizeof length + length);
    std::memcpy(bytes.data(), &length, sizeof length);
    std::memcpy(bytes.data() + sizeof length, message.data(), length);
    return WriteAll(fd, bytes.data(), bytes.size());
}

bool IsQuitRequest(const std::string& message)
{
    const juce::var command = juce::JSON::parse(juce::String::fromUTF8(message.data(), static_cast<int>(message.size())));
    return command.getProperty("cmd", {}).toString() == "quit";
}

/** Whether the message asks the view's page to go to this address. */
bool IsGoToRequest(const std::string& message, const char* address)
{
    const juce::var command = juce::JSON::parse(juce::String::fromUTF8(message.data(), static_cast<int>(message.size())));
    return command.getProperty("cmd", {}).toString() == "goToURL" &&
           command.getProperty("params", {}).getProperty("url", {}).toString() == address;
}

bool IsQuietRequest(const std::string& message)
{
    return IsGoToRequest(message, kWebPageQuietAddress);
}

bool IsAliveRequest(const std::string& message)
{
    return IsGoToRequest(message, kWebPageAliveAddress);
}

/** Whether the page's end of its event pipe has closed (its unread events may still wait). */
bool PageEnded(int fromPage)
{
    pollfd end{fromPage, POLLIN, 0};
    while (::poll(&end, 1, 0) < 0)
        if (errno != EINTR)
            return true;
    return (end.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace pagerelay

bool RunWebPageRelay(int fromView, int toPage, int fromPage, int toView, WebPageRelayEnd* end)
{
    using namespace pagerelay;
    WebPageRelayEnd ignored;
    WebPageRelayEnd& state = end != nullptr ? *end : ignored;
    bool& handleSent = state.handleSent;
    bool& quiet = state.quiet;
    pollfd ends[2] = {{fromView, POLLIN, 0}, {fromPage, POLLIN, 0}};
    for (;;)
    {
        if (::poll(ends, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ends[0].revents != 0)
        {
            std::string command;
            if (!ReadMessage(fromView, command))
            {
                ::close(toView);
                return true;
            }
            if (IsQuietRequest(command))
            {
                if (!quiet)
                    WriteMessage(toView, kQuietAnswer);
                quiet = true;
            }
            else if (IsAliveRequest(command))
            {
                // A page that has ended is told of as gone once its last events have passed.
                if (!quiet && !PageEnded(fromPage))
                    WriteMessage(toView, kAliveAnswer);
            }
            else
            {
                WriteMessage(toPage, command);
                if (end != nullptr && IsQuitRequest(command))
                {
                    state.quit = true;
                    ::close(toView);
                    return true;
                }
            }
        }
        if (ends[1].revents != 0)
        {
            if (!handleSent)
            {
                unsigned long handle = 0;
                if (!ReadAll(fromPage, &handle, sizeof handle) || !WriteAll(toView, &handle, sizeof handle))
                    break;
                handleSent = true;
                continue;
            }
            std::string event;
            if (!ReadMessage(fromPage, event))
                break;
            if (!quiet)
                WriteMessage(toView, event);
        }
    }
    ::close(toView);
    return false;
}

namespace
{
/** The view's commands once its page is gone: a quiet request is answered (once), an alive
    request is answered with the gone event, a quit or the end of the view's pipe ends the
    supervisor, anything else is dropped. */
void ServeViewWithoutPage(int fromView, int toView, bool quiet)
{
    using namespace pagerelay;
    std::string command;
    while (ReadMessage(fromView, command))
    {
        if (IsQuitRequest(command))
            return;
        if (IsQuietRequest(command) && !quiet)
        {
            WriteMessage(toView, kQuietAnswer);
            quiet = true;
        }
        else if (IsAliveRequest(command) && !quiet)
            WriteMessage(toView, kGoneAnswer);
    }
}

/** The page itself: the toolkit's page process, without the page engine's own menu, with its
    pages reached directly, never through a proxy, and with nothing of a page left in the engine
    once its view has gone blank. */
int WebPageProcessRunPage(int argc, const char** argv)
{
    SwitchOffPageContextMenu();
    KeepPagesOffProxies();
    ClearPageDataAtBlank(juce::String(argv[3]).getIntValue());
    return juce::JUCEApplicationBase::main(argc, argv);
}

/** Starts the page in a copy of this process, with the toolkit's arguments and the page's own
    pipes: this process has only begun (no thread, no display, nothing of the toolkit open), so
    the copy needs no new start of the program. The page holds none of the other pipe ends:
    neither the view's, which end only with this process, nor this process's ends of its own. */
pid_t StartPage(int argc, const char** argv, const int (&commands)[2], const int (&events)[2], int fromView, int toView)
{
    const pid_t page = ::fork();
    if (page == 0)
    {
        for (const int end : {commands[1], events[0], fromView, toView})
            ::close(end);
        const std::string pageCommands = std::to_string(commands[0]);
        const std::string pageEvents = std::to_string(events[1]);
        std::vector<const char*> arguments(argv, argv + argc);
        arguments[2] = pageCommands.c_str();
        arguments[3] = pageEvents.c_str();
        arguments.push_back(nullptr);
        std::_Exit(WebPageProcessRunPage(argc, arguments.data()));
    }
    return page;
}
} // namespace

pid_t StartWebPageUntilItAnswers(const WebPageStart& start, int limitMs, int starts, int& toPage, int& fromPage)
{
    for (int started = 1; started <= starts; ++started)
    {
        int commands[2] = {-1, -1};
        int events[2] = {-1, -1};
        if (::pipe2(commands, O_CLOEXEC) != 0)
            return -1;
        if (::pipe2(events, O_CLOEXEC) != 0)
        {
            ::close(commands[0]);
            ::close(commands[1]);
            return -1;
        }
        const pid_t page = start(commands, events);
        ::close(commands[0]);
        ::close(events[1]);
        if (page < 0)
        {
            ::close(commands[1]);
            ::close(events[0]);
            return -1;
        }
        pollfd answer{events[0], POLLIN, 0};
        int ready = 0;
        if (started < starts)
            while ((ready = ::poll(&answer, 1, limitMs)) < 0 && errno == EINTR)
            {
            }
        // A page that answered has its window handle waiting; one whose pipe closed with nothing
        // in it ended before its window, and is no better than one that is stuck.
        int waiting = 0;
        const bool answered = ready > 0 && ::ioctl(events[0], FIONREAD, &waiting) == 0 && waiting > 0;
        if (started == starts || answered)
        {
            toPage = commands[1];
            fromPage = events[0];
            return page;
        }
        // Nothing within the limit, or the end of the pipe: another page takes its place.
        ::kill(page, SIGKILL);
        while (::waitpid(page, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        ::close(commands[1]);
        ::close(events[0]);
    }
    return -1;
}

int RunWebPageProcess(int argc, const char** argv)
{
    if (argc < 4)
        return EXIT_FAILURE;
    const int fromView = juce::String(argv[2]).getIntValue();
    const int toView = juce::String(argv[3]).getIntValue();
    int toPage = -1;
    int fromPage = -1;
    const pid_t page = StartWebPageUntilItAnswers(
        [&](const int (&commands)[2], const int (&events)[2]) {
            return StartPage(argc, argv, commands, events, fromView, toView);
        },
        kWebPageStartLimitMs, kWebPageStarts, toPage, fromPage);
    if (page < 0)
        return EXIT_FAILURE;

    WebPageRelayEnd end;
    const int relayToView = ::fcntl(toView, F_DUPFD_CLOEXEC, 0);
    const bool viewEnded = RunWebPageRelay(fromView, toPage, fromPage, relayToView, &end);
    if (!viewEnded && end.handleSent)
    {
        // The page is gone and the view still there: it hears so once (unless it asked for
        // quiet already), and its pipes stay open until it quits.
        if (!end.quiet)
            pagerelay::WriteMessage(toView, pagerelay::kGoneAnswer);
        ServeViewWithoutPage(fromView, toView, end.quiet);
    }
    // Without its window handle the view stops waiting for the page at the end of its pipe.
    ::close(toView);
    // The view goes without waiting for the page: it is asked to end, and ends by itself when
    // its command pipe closes with this process; a page that was stopped is let go on as well.
    ::kill(page, SIGTERM);
    ::kill(page, SIGCONT);
    return EXIT_SUCCESS;
}

} // namespace platform
