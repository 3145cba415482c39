#pragma once

#include <string>

/**
    Which addresses the store's windows show, which go to the user's browser or mail program,
    and which are dropped. A store window shows only its relay's addresses (with the relay's
    token), "about:blank" and the toolkit's error page; https and mailto addresses go to the
    desktop; everything else (files, other data, scripts, unknown schemes, plain http elsewhere)
    is dropped and logged.
*/
class SStoreNavigation
{
public:
    enum class EAction
    {
        kShow,
        kOpenExternally,
        kDrop
    };

    /** The action for an address; relayPrefix is the relay's "http://127.0.0.1:PORT/TOKEN/" (empty: none). */
    static EAction Classify(const std::string& address, const std::string& relayPrefix);
    /** For an address of a page without a view of its own (a note): showing is impossible, so only
        https and mailto go on, to the desktop. */
    static EAction ClassifyLink(const std::string& address);
    /** Hands the address to the desktop when the rule allows it; true when it went. Logs what it drops. */
    static bool OpenExternally(const std::string& address);
    /** The host of an address, for log lines that must not carry the rest of it. */
    static std::string HostOf(const std::string& address);
};
