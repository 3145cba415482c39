/*
 * Sorts addresses by their text alone and hands the permitted ones to the desktop. Classify first
 * lets through the pages a store window may show and leaves the rest to ClassifyLink, which
 * answers only with open externally or drop. OpenExternally applies ClassifyLink itself, so a
 * caller need not have asked before.
 */
#include "storeui/web/SStoreNavigation.h"

#include <algorithm>
#include <cctype>

#include "foundation/log/SLogFile.h"
#include "platform/process/UrlOpener.h"

namespace
{
std::string LowerSchemeOf(const std::string& address)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme)
    {
        const auto u = static_cast<unsigned char>(c);
        // A character no scheme may hold means the colon belongs to something else: /a:b yields an
        // empty scheme, which ClassifyLink drops.
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

bool HasControlOrBlank(const std::string& address)
{
    return std::any_of(address.begin(), address.end(), [](char c) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

// The toolkit's own error page, which its web view loads after a failed page.
constexpr const char* kToolkitErrorPage = "data:text/plain,";
} // namespace

std::string SStoreNavigation::HostOf(const std::string& address)
{
    const size_t start = address.find("://");
    if (start == std::string::npos)
        return {};
    const size_t hostStart = start + 3;
    size_t end = address.find_first_of("/?#", hostStart);
    if (end == std::string::npos)
        end = address.size();
    std::string authority = address.substr(hostStart, end - hostStart);
    // Leave out any user information.
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    // A port stays in the result: u@h:8 gives h:8.
    return authority;
}

SStoreNavigation::EAction SStoreNavigation::Classify(const std::string& address, const std::string& relayPrefix)
{
    if (address == "about:blank")
        return EAction::kShow;
    // The toolkit's error page is plain text with the error's words (blanks among them).
    if (address.rfind(kToolkitErrorPage, 0) == 0 && std::none_of(address.begin(), address.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        }))
        return EAction::kShow;
    // Must follow the error page test, whose blanks would fail here, and precede the relay test,
    // so that a relay address with a blank in it is dropped.
    if (HasControlOrBlank(address))
        return EAction::kDrop;
    // An empty prefix would match every address, so it is ruled out first.
    if (!relayPrefix.empty() && address.rfind(relayPrefix, 0) == 0)
        return EAction::kShow;
    return ClassifyLink(address);
}

SStoreNavigation::EAction SStoreNavigation::ClassifyLink(const std::string& address)
{
    if (HasControlOrBlank(address))
        return EAction::kDrop;
    const std::string scheme = LowerSchemeOf(address);
    // An https address with nothing between the two slashes and the path has an empty host and is
    // dropped.
    if (scheme == "https" && !HostOf(address).empty())
        return EAction::kOpenExternally;
    // The scheme with its colon is 7 characters long, so at least one more must follow.
    if (scheme == "mailto" && address.size() > 7)
        return EAction::kOpenExternally;
    return EAction::kDrop;
}

bool SStoreNavigation::OpenExternally(const std::string& address)
{
    if (ClassifyLink(address) != EAction::kOpenExternally)
    {
        const std::string line = "Store window: an address outside the rule was dropped (scheme '" + LowerSchemeOf(address) + "')";
        SLogFile::Get()->Log(line.c_str());
        return false;
    }
    // The log names the host only: the rest of an address may carry a session or a token.
    const std::string scheme = LowerSchemeOf(address);
    const std::string line = "Open URL in external browser '" + (scheme == "mailto" ? std::string("mailto") : HostOf(address)) + "'";
    SLogFile::Get()->Log(line.c_str());
    return platform::GetUrlOpener().Open(address);
}
