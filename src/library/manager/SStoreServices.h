#pragma once

#include <list>
#include <memory>

#include "foundation/files/SFileSpec.h"

namespace juce
{
class Component;
}

class SCueInfo;

/**
 * What the music library asks of the store and the content updater: the account and its
 * cart, the store browser's purchase actions, the installation of packages and the start-up
 * update, and the store's login cookie.
 *
 * The library sits beneath the store, so it reaches these only through this interface. This
 * base answers as a program without a store does: no account logged in, an empty cart, and
 * "store not available" for every action. The store installs its own implementation at
 * start-up (SetStoreServices).
 */
class SStoreServices
{
public:
    /** The result code of a store action that could not run; taken as unsigned it is 128 or more. */
    static constexpr long kStoreNotAvailable = -1;

    virtual ~SStoreServices() = default;

    /** Whether the store account is logged in. */
    virtual bool IsAccountLoggedIn() const { return false; }
    /** Appends the ids of the cues in the store cart. */
    virtual void GetCartCueIDs(std::list<long>& /*cueIds*/) const {}
    /** Opens the store's add-to-cart page for the cue; the browser's result code (below 128 unsigned: success). */
    virtual long AddCueToCart(const SCueInfo& cue, juce::Component* window);
    /** Starts the upgrade purchase of a cue; result code as AddCueToCart. */
    virtual long UpgradeCue(const SCueInfo& cue, juce::Component* window);
    /** Fetches the list of music the logged-in account owns. */
    virtual void GetAllMusicLicenses() {}
    /** Installs a library download package with the updater's handling code; false when it failed. */
    virtual bool InstallFile(const SFileSpec& package, int handling, juce::Component* window);
    /** Runs the start-up update; the updater's dialog result (0 when there is no updater). */
    virtual long PerformStartupUpdate() { return 0; }
    /** Whether the web views hold the store's login cookie. */
    virtual bool IsLoginCookiePresent() const { return false; }
    /** Deletes the store's login cookie. */
    virtual void DeleteLoginCookie() {}
};

/** The installed store services; the base's answers until the store installs its own. */
std::shared_ptr<SStoreServices> GetStoreServices();
/** Installs the store services (null restores the base's answers). */
void SetStoreServices(std::shared_ptr<SStoreServices> services);
