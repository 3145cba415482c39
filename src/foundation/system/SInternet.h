#pragma once

#include <functional>
#include <string>

#include "foundation/text/SString.h"

struct addrinfo;

/** Whether the web host can be reached, and opening addresses in the user's browser. */
class SInternet
{
public:
    virtual ~SInternet() = default;

    /**
        True when the web host's name resolves and a connection to it (port 443, or the port
        the host setting names as "host:port") opens within the time-out; false without a
        configured host. The check runs on a thread of its own that the call stops waiting for
        at the time-out; on the message thread the toolkit's events are handled while it waits,
        so the window answers throughout. At most one name look-up runs at a time, and a call
        made while one runs waits for that one (or, for another host, answers false).
    */
    bool IsAvailable() const;

    /** A name look-up as getaddrinfo does it for a host and port (stream sockets); 0 on success. */
    using Resolver = std::function<int(const std::string& host, const std::string& port, addrinfo** found)>;
    /** Replaces the system's name look-up (for tests); an empty function puts it back. */
    static void SetResolver(Resolver resolver);
    /**
        Opens an http, https or mailto address with the desktop's opener; other schemes are
        refused. A text without "%" is percent-escaped first (UTF-8); one with "%" is taken
        as it is. True when the desktop accepted it.
    */
    bool ShowURL(const SString& address) const;
    /**
        The same, and `done` is told on the message thread whether the desktop showed the page
        (the opener program ended well; at once false for an address it refuses), so a caller
        can say so when nothing came. `done` may run after the caller has gone.
    */
    void ShowURL(const SString& address, std::function<void(bool shown)> done) const;

    /** The percent-escaped form ShowURL hands on. */
    static SString EscapeURL(const SString& address);
    /** Whether the address has one of the schemes ShowURL opens. */
    static bool HasOpenableScheme(const SString& address);

    /** How long IsAvailable waits for the name look-up and for the connection, in milliseconds. */
    static constexpr int kTimeoutMilliseconds = 3000;
    /** How long the message thread handles events between looks at the check's answer. */
    static constexpr int kEventSliceMilliseconds = 10;
};
