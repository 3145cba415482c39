#include "foundation/system/SInternet.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "JuceHeader.h"
#include "foundation/system/SLocation.h"
#include "foundation/system/SNestedLoop.h"
#include "platform/process/UrlOpener.h"

namespace
{
using Clock = std::chrono::steady_clock;

/** The result of a name look-up that runs on a thread of its own, so that the caller can stop
    waiting for it; the thread frees the addresses when nobody waits any more. */
struct LookUp
{
    std::string host;
    std::string port;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo* addresses = nullptr;
    ~LookUp()
    {
        if (addresses != nullptr)
            freeaddrinfo(addresses);
    }
};

int SystemResolver(const std::string& host, const std::string& port, addrinfo** found)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    return getaddrinfo(host.c_str(), port.c_str(), &hints, found);
}

std::mutex& LookUpMutex()
{
    static std::mutex mutex;
    return mutex;
}

SInternet::Resolver& InstalledResolver()
{
    static SInternet::Resolver resolver = SystemResolver;
    return resolver;
}

/** The look-up that runs now or ran last; a new one starts only when it has finished. */
std::shared_ptr<LookUp>& CurrentLookUp()
{
    static std::shared_ptr<LookUp> current;
    return current;
}

/**
    The look-up of the host: the one that is still running for it, else a new one. At most one
    runs at a time, so a name service that does not answer (an outage) leaves one waiting
    thread, however often reachability is asked. Null while a look-up of another host runs.
*/
std::shared_ptr<LookUp> StartLookUp(const std::string& host, const std::string& port)
{
    std::lock_guard<std::mutex> guard(LookUpMutex());
    std::shared_ptr<LookUp>& current = CurrentLookUp();
    if (current)
    {
        std::lock_guard<std::mutex> state(current->mutex);
        if (!current->finished)
            return current->host == host && current->port == port ? current : nullptr;
    }
    auto lookUp = std::make_shared<LookUp>();
    lookUp->host = host;
    lookUp->port = port;
    current = lookUp;
    const SInternet::Resolver resolve = InstalledResolver();
    std::thread([lookUp, resolve] {
        addrinfo* found = nullptr;
        if (resolve(lookUp->host, lookUp->port, &found) != 0)
            found = nullptr;
        std::lock_guard<std::mutex> state(lookUp->mutex);
        lookUp->addresses = found;
        lookUp->finished = true;
        lookUp->done.notify_all();
    }).detach();
    return lookUp;
}

/** Tries to connect within the remaining time. */
bool Connects(const addrinfo* address, Clock::time_point deadline)
{
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address->ai_protocol);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watch{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        connected = left > 0 && ::poll(&watch, 1, static_cast<int>(left)) == 1
                    && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ::close(fd);
    return connected;
}
} // namespace

namespace
{
/** Whether the host's name resolves and a connection to it opens before the deadline (on any thread). */
bool Reaches(const std::string& host, const std::string& port, Clock::time_point deadline)
{
    const std::shared_ptr<LookUp> lookUp = StartLookUp(host, port);
    if (!lookUp)
        return false;
    std::unique_lock<std::mutex> guard(lookUp->mutex);
    if (!lookUp->done.wait_until(guard, deadline, [&] { return lookUp->finished; }))
        return false;
    for (const addrinfo* address = lookUp->addresses; address != nullptr; address = address->ai_next)
        if (Connects(address, deadline))
            return true;
    return false;
}

/** The answer of one check that runs on a thread of its own. */
struct Probe
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool reached = false;
};
} // namespace

bool SInternet::IsAvailable() const
{
    std::string host = Utf8(SLocation::Get()->GetURL(eUrlWebHost));
    std::string port = "443";
    if (const auto colon = host.rfind(':'); colon != std::string::npos && host.find(':') == colon)
    {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty() || port.empty())
        return false;

    // The look-up and the connection run on a thread of their own, which ends by the deadline;
    // the caller only waits for its answer. The message thread goes on handling the toolkit's
    // events meanwhile, so a host that does not answer never holds the window.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMilliseconds);
    const auto probe = std::make_shared<Probe>();
    std::thread([probe, host, port, deadline] {
        const bool reached = Reaches(host, port, deadline);
        const std::lock_guard<std::mutex> guard(probe->mutex);
        probe->reached = reached;
        probe->finished = true;
        probe->done.notify_all();
    }).detach();

    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = manager != nullptr && manager->isThisTheMessageThread();
    // A little past the deadline: the probe's own steps end by then, and its answer is its own.
    const auto giveUp = deadline + std::chrono::milliseconds(kEventSliceMilliseconds);
    // On the message thread the wait is a loop of the program's own, which a quit ends (the
    // network then counts as not reached).
    std::unique_ptr<SNestedLoop> loop;
    if (onMessageThread)
        loop = std::make_unique<SNestedLoop>();
    std::unique_lock<std::mutex> guard(probe->mutex);
    while (!probe->finished && Clock::now() < giveUp)
    {
        if (!onMessageThread)
        {
            probe->done.wait_until(guard, giveUp);
            continue;
        }
        guard.unlock();
        const bool goesOn = loop->Turn(kEventSliceMilliseconds);
        guard.lock();
        if (!goesOn)
            return false;
    }
    return probe->finished && probe->reached;
}

void SInternet::SetResolver(Resolver resolver)
{
    std::lock_guard<std::mutex> guard(LookUpMutex());
    InstalledResolver() = resolver ? std::move(resolver) : Resolver(SystemResolver);
}

bool SInternet::HasOpenableScheme(const SString& address)
{
    std::string text = Utf8(address);
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size())
        return false;
    std::string scheme = text.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "mailto")
        return true;
    return (scheme == "http" || scheme == "https") && text.compare(colon, 3, "://") == 0 && text.size() > colon + 3;
}

SString SInternet::EscapeURL(const SString& address)
{
    // Letters, digits and the characters that have a meaning in URLs stay; the rest, including
    // blanks and every byte of a non-ASCII character, are escaped.
    static const std::string kept = "-._~:/?#[]@!$&'()*+,;=";
    static const char* const digits = "0123456789ABCDEF";
    std::string escaped;
    for (const unsigned char c : Utf8(address))
    {
        if (std::isalnum(c) != 0 && c < 0x80)
            escaped += static_cast<char>(c);
        else if (kept.find(static_cast<char>(c)) != std::string::npos)
            escaped += static_cast<char>(c);
        else
        {
            escaped += '%';
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
    }
    SString result;
    result.AssignMultiByteString(escaped.c_str());
    return result;
}

bool SInternet::ShowURL(const SString& address) const
{
    if (!HasOpenableScheme(address))
        return false;
    const SString final = address.IsFound(SString(u"%")) ? address : EscapeURL(address);
    return platform::GetUrlOpener().Open(Utf8(final));
}

void SInternet::ShowURL(const SString& address, std::function<void(bool shown)> done) const
{
    if (!HasOpenableScheme(address))
    {
        if (done)
            done(false);
        return;
    }
    const SString final = address.IsFound(SString(u"%")) ? address : EscapeURL(address);
    platform::GetUrlOpener().OpenThen(Utf8(final), [done = std::move(done)](bool opened) {
        if (done)
            done(opened);
    });
}
