#pragma once

namespace juce
{
class Component;
}

class SCueInfo;

/** A store browser made for one store action: adding a cue to the cart, an upgrade, the owned music. */
class SPurchaseBrowserBase
{
public:
    /** The result code of an action the store could not run; taken as unsigned it is 128 or more. */
    static constexpr long kStoreNotAvailable = -1;

    virtual ~SPurchaseBrowserBase() = default;

    /** Opens the store's add-to-cart page for the cue; the browser's result code (below 128 unsigned: success). */
    virtual long AddCueToCart(const SCueInfo& cue, juce::Component* window);
    /** Starts the upgrade purchase of a cue; result code as AddCueToCart. */
    virtual long UpgradeCue(const SCueInfo& cue, juce::Component* window);
    /** Fetches the list of music that the logged-in account owns. */
    virtual void GetAllMusicLicenses();
};

/** The store browser of this platform; the store is not available yet. */
class SPurchaseBrowser : public SPurchaseBrowserBase
{
};
