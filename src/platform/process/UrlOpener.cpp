#include "platform/process/UrlOpener.h"

#include "JuceHeader.h"
#include "platform/process/Process.h"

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

void UrlOpener::OpenThen(const std::string& address, std::function<void(bool opened)> done)
{
    const bool opened = Open(address);
    if (done)
        done(opened);
}

void DesktopUrlOpener::OpenThen(const std::string& address, std::function<void(bool opened)> done)
{
    // Only the opener's end says whether the address was opened: it starts whether or not a
    // program for the address is there, and fails (no browser, one that refuses) afterwards.
    const bool started = !address.empty() && StartProgramThen("xdg-open", {address}, [done](int exitStatus) {
        // The answer goes to the message thread; without one (the program is ending) it is dropped.
        juce::MessageManager::callAsync([done, exitStatus] {
            if (done)
                done(exitStatus == 0);
        });
    });
    if (!started && done)
        done(false);
}

UrlOpener& GetUrlOpener()
{
    return *UrlOpenerInstalled();
}

void SetUrlOpener(std::unique_ptr<UrlOpener> opener)
{
    UrlOpenerInstalled() = opener ? std::move(opener) : std::make_unique<DesktopUrlOpener>();
}
} // namespace platform
