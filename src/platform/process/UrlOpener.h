#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
/** Hands a web or mail address to the desktop, which opens it in the user's chosen program. */
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    /** True when the desktop accepted the address. */
    virtual bool Open(const std::string& address) = 0;
    /**
        Hands the address over and tells `done`, on the message thread, whether the desktop
        opened it. This opener tells at once (`Open`'s answer); the desktop's tells when its
        opener program has ended, so a program that started and then failed counts as a
        failure. `done` may run after the caller has gone: it must hold what it needs.
    */
    virtual void OpenThen(const std::string& address, std::function<void(bool opened)> done);
};

/** Starts "xdg-open" directly with the address as its only argument. */
class DesktopUrlOpener : public UrlOpener
{
public:
    bool Open(const std::string& address) override;
    /** Waits for "xdg-open" on a thread of its own: opened when it exits with 0. */
    void OpenThen(const std::string& address, std::function<void(bool opened)> done) override;
};

/** Records the addresses it is asked to open (tests). */
class MemoryUrlOpener : public UrlOpener
{
public:
    bool Open(const std::string& address) override
    {
        opened.push_back(address);
        return accept;
    }
    std::vector<std::string> opened;
    bool accept = true;
};

/** The opener in use: the desktop's unless another was installed. */
UrlOpener& GetUrlOpener();
/** Installs an opener; null restores the desktop's. */
void SetUrlOpener(std::unique_ptr<UrlOpener> opener);
} // namespace platform
