#pragma once

#include <string>

#include "foundation/text/SString.h"

/**
    The one check of which host an address names, for every road to the store and its back end.
    Hosts are compared as libcurl will use them: the address parsed by libcurl, an international
    name in its IDNA (punycode) form, letters compared by ASCII case only, the port with https's
    443 when none is given. So "baßtore.test" is not "basstore.test": libcurl would reach
    "xn--batore-cta.test".
*/
class SStoreHost
{
public:
    /** "host:port" of an https address without user information, as libcurl reaches it; empty otherwise. */
    static std::string Authority(const std::string& url);
    /** The authority of a configured host ("name" or "name:port"); empty when it is no host. */
    static std::string AuthorityOfHost(const SString& host);
    /** The host name alone (no port) of a configured host, as libcurl uses it; empty when it is no host. */
    static std::string NameOfHost(const SString& host);

    /** Whether an address is an https address on the given configured host. */
    static bool IsOnHost(const SString& url, const SString& host);
    /** Whether an address is an https address on the store host in use. */
    static bool IsStoreAddress(const SString& url);
    /** Whether an address is an https address on any configured host: the three store hosts and the back end. */
    static bool IsConfiguredAddress(const SString& url);
};
