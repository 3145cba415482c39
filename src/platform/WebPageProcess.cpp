/*
 * Puts a relay thread between the web view and the page, which runs on the main thread of the same
 * process. Two new pipes replace the view's descriptors in the arguments, so the toolkit's code
 * talks to the relay unawares. The relay polls both sources and forwards whole messages, after
 * first passing the window handle as raw bytes. The quiet request changes what goes to the view,
 * not what goes to the page.
 */
#include "platform/WebPageProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "JuceHeader.h"

namespace platform
{
namespace pagerelay
{
// A message on either pipe is its length (a size_t) and that many bytes of JSON; the page's
// first write is the bare handle of its window.
constexpr std::size_t kMessageLimit = std::size_t{64} << 20;
const std::string kQuietAnswer = R"({"cmd": "windowCloseRequest"})";

// A pipe may return fewer bytes than asked, so reading goes on until the size is met. An
// interrupted call is retried; end of file or an error gives false, even after part of the data.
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
    // The limit, 64 << 20 = 67108864 bytes, is checked before the resize, so a corrupt length
    // cannot ask for a huge buffer.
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

bool IsQuietRequest(const std::string& message)
{
    // Text that is not JSON, or lacks these properties, compares unequal and is forwarded like
    // another command.
    const juce::var command = juce::JSON::parse(juce::String::fromUTF8(message.data(), static_cast<int>(message.size())));
    return command.getProperty("cmd", {}).toString() == "goToURL" &&
           command.getProperty("params", {}).getProperty("url", {}).toString() == kWebPageQuietAddress;
}

} // namespace pagerelay

bool RunWebPageRelay(int fromView, int toPage, int fromPage, int toView)
{
    using namespace pagerelay;
    bool handleSent = false;
    bool quiet = false;
    pollfd ends[2] = {{fromView, POLLIN, 0}, {fromPage, POLLIN, 0}};
    for (;;)
    {
        if (::poll(ends, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and the read
        // then fails and ends the relay.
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
                // A repeated quiet request is swallowed, so the answer goes out once.
                if (!quiet)
                    WriteMessage(toView, kQuietAnswer);
                quiet = true;
            }
            else
                WriteMessage(toPage, command);
        }
        if (ends[1].revents != 0)
        {
            if (!handleSent)
            {
                unsigned long handle = 0;
                if (!ReadAll(fromPage, &handle, sizeof handle) || !WriteAll(toView, &handle, sizeof handle))
                    break;
                handleSent = true;
                // Polls again, because the read took just the handle and no event may be waiting
                // yet.
                continue;
            }
            std::string event;
            if (!ReadMessage(fromPage, event))
                break;
            // Events are still read when quiet and then dropped; left unread they would fill the
            // pipe and block the page.
            if (!quiet)
                WriteMessage(toView, event);
        }
    }
    ::close(toView);
    return false;
}

int RunWebPageProcess(int argc, const char** argv)
{
    if (argc < 4)
        return EXIT_FAILURE;
    const int fromView = juce::String(argv[2]).getIntValue();
    const int toView = juce::String(argv[3]).getIntValue();
    int commands[2] = {-1, -1};
    int events[2] = {-1, -1};
    // Close-on-exec keeps the ends out of programs started from here; an inherited write end would
    // hide the pipe's closing from its reader.
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(events, O_CLOEXEC) != 0)
        return EXIT_FAILURE;

    // The view gone, the page process has no one to show its page to.
    std::thread([=] {
        // Leaves at once, without static destructors or exit handlers, while the main thread may
        // still be in the toolkit's loop.
        if (RunWebPageRelay(fromView, commands[1], events[0], toView))
            std::_Exit(0);
    }).detach();

    // The page reads commands[0] and writes events[1]; the relay holds the opposite ends. These
    // strings must live until main returns, as the arguments point into them.
    const std::string pageCommands = std::to_string(commands[0]);
    const std::string pageEvents = std::to_string(events[1]);
    std::vector<const char*> arguments(argv, argv + argc);
    arguments[2] = pageCommands.c_str();
    arguments[3] = pageEvents.c_str();
    // Ends the array as argv conventionally does; argc does not count it.
    arguments.push_back(nullptr);
    return juce::JUCEApplicationBase::main(argc, arguments.data());
}

} // namespace platform
