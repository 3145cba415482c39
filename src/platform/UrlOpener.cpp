/*
 * Hands addresses to xdg-open through one replaceable opener, made on first use.
 */
#include "platform/UrlOpener.h"

#include "platform/Process.h"

namespace platform
{
namespace
{
std::unique_ptr<UrlOpener>& UrlOpenerInstalled()
{
    static std::unique_ptr<UrlOpener> opener = std::make_unique<DesktopUrlOpener>();
    return opener;
}
} // namespace

bool DesktopUrlOpener::Open(const std::string& address)
{
    return !address.empty() && StartProgram("xdg-open", {address});
}

UrlOpener& GetUrlOpener()
{
    return *UrlOpenerInstalled();
}

void SetUrlOpener(std::unique_ptr<UrlOpener> opener)
{
    // Null brings the desktop opener back, so there is one to return. The previous opener is
    // destroyed here, ending references obtained from GetUrlOpener.
    UrlOpenerInstalled() = opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>();
}
} // namespace platform
