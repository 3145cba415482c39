#pragma once

#include "foundation/text/SString.h"

/** Whether the web host can be reached, and opening addresses in the user's browser. */
class SInternet
{
public:
    virtual ~SInternet() = default;

    /**
        True when the web host's name resolves and a connection to it (port 443, or the port
        the host setting names as "host:port") opens within the time-out; false without a
        configured host.
    */
    bool IsAvailable() const;
    /**
        Opens an http, https or mailto address with the desktop's opener; other schemes are
        refused. A text without "%" is percent-escaped first (UTF-8); one with "%" is taken
        as it is. True when the desktop accepted it.
    */
    bool ShowURL(const SString& address) const;

    /** The percent-escaped form ShowURL hands on. */
    static SString EscapeURL(const SString& address);
    /** Whether the address has one of the schemes ShowURL opens. */
    static bool HasOpenableScheme(const SString& address);

    /** How long IsAvailable waits for the name look-up and for the connection, in milliseconds. */
    static constexpr int kTimeoutMilliseconds = 3000;
};
