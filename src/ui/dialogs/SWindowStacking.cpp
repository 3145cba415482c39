#include "ui/dialogs/SWindowStacking.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Last: Xlib's macros come with it (see there).
#include "ui/desktop/SToolkitX11.h"

namespace
{
/**
    The toolkit's own connection to the X server, held under its lock while this file speaks
    on it (as the toolkit's X window system does): the requests asked here come after every
    one the toolkit has sent before, in that order, and before any it sends after. Get() is
    null without a display.
*/
class Connection final
{
public:
    Connection() : m_pDisplay(SToolkitDisplay()) {}

    ::Display* Get() const { return m_pDisplay; }

private:
    juce::XWindowSystemUtilities::ScopedXLock m_Lock;
    ::Display* const m_pDisplay;
};

Window HandleOf(const juce::ComponentPeer& peer)
{
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer.getNativeHandle()));
}

/** The window's ancestor that is a child of the root: a window manager's frame, or the window itself. */
Window TopLevelOf(Display* display, Window window)
{
    for (;;)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return window;
        if (children != nullptr)
            XFree(children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
}

/** Whether the window is shown on the screen (mapped, its parents too). */
bool IsOnScreen(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

/** The children of the root window, bottom to top. */
std::vector<Window> RootChildren(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

/** A menu or tip of the toolkit: a window that the window manager does not see and that never takes the focus. */
bool IsTemporary(const juce::ComponentPeer& peer)
{
    return (peer.getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

/** A window the chain is not stacked against: the toolkit's menus and tips, and windows kept on top. */
bool StandsApart(juce::ComponentPeer& peer)
{
    return IsTemporary(peer) || peer.getComponent().isAlwaysOnTop();
}

/** The peers of the modal components, front-most first, each once; only windows shown, menus left out. */
std::vector<juce::ComponentPeer*> ModalChain()
{
    std::vector<juce::ComponentPeer*> chain;
    juce::ModalComponentManager* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return chain;
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
    {
        juce::Component* modal = manager->getModalComponent(i);
        juce::ComponentPeer* peer = modal != nullptr ? modal->getPeer() : nullptr;
        if (peer != nullptr && !IsTemporary(*peer) && peer->getComponent().isVisible() &&
            std::find(chain.begin(), chain.end(), peer) == chain.end())
            chain.push_back(peer);
    }
    return chain;
}

bool s_bRestackPending = false;
} // namespace

void SWindowStacking::SetOwner(juce::Component& window, juce::Component& owner)
{
    juce::ComponentPeer* peer = window.getPeer();
    juce::ComponentPeer* ownerPeer = owner.getPeer();
    if (peer == nullptr || ownerPeer == nullptr || peer == ownerPeer)
        return;
    const Connection connection;
    if (connection.Get() == nullptr)
        return;
    // Sent before the toolkit's request to show the window, which comes later on the same
    // connection: the server has the hint when the window is mapped.
    XSetTransientForHint(connection.Get(), HandleOf(*peer), HandleOf(*ownerPeer));
    XFlush(connection.Get());
}

juce::Component* SWindowStacking::OwnerForNewWindow(const juce::Component* newWindow)
{
    for (juce::ComponentPeer* peer : ModalChain())
        if (&peer->getComponent() != newWindow)
            return &peer->getComponent();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        juce::Component* c = desktop.getComponent(i);
        juce::ComponentPeer* peer = c->getPeer();
        // A splash screen leaves on its own time; a box named its transient would go with it.
        if (c != newWindow && peer != nullptr && c->isVisible() && !StandsApart(*peer) &&
            dynamic_cast<juce::SplashScreen*>(c) == nullptr)
            return c;
    }
    return nullptr;
}

namespace
{
/** The listener of every window SWindowStacking::Follow was given. */
class SWindowStackingFollower final : public juce::ComponentListener
{
public:
    void componentVisibilityChanged(juce::Component& window) override
    {
        // Told before the window's peer is shown: the hint is there when the server maps it.
        if (!window.isVisible())
            return;
        if (juce::Component* owner = SWindowStacking::OwnerForNewWindow(&window))
            SWindowStacking::SetOwner(window, *owner);
        SWindowStacking::RestackSoon();
    }

    void componentBroughtToFront(juce::Component&) override { SWindowStacking::RestackSoon(); }

    void componentBeingDeleted(juce::Component& window) override { window.removeComponentListener(this); }
};

SWindowStackingFollower& TheWindowStackingFollower()
{
    static SWindowStackingFollower follower;
    return follower;
}
} // namespace

void SWindowStacking::Follow(juce::Component& window)
{
    window.removeComponentListener(&TheWindowStackingFollower());
    window.addComponentListener(&TheWindowStackingFollower());
    if (window.isVisible())
        TheWindowStackingFollower().componentVisibilityChanged(window);
}

std::unique_ptr<juce::DialogWindow> SWindowStacking::Create(juce::DialogWindow::LaunchOptions& options)
{
    // The owner is looked for before the new window exists, which would be the front-most.
    juce::Component* owner = OwnerForNewWindow();
    // On the desktop but not yet shown: a window manager reads the hint when it first maps it.
    std::unique_ptr<juce::DialogWindow> window(options.create());
    if (owner != nullptr && owner != window.get())
        SetOwner(*window, *owner);
    // Once the caller has shown it, on the next round of the message loop (its modal loop's).
    RestackSoon();
    return window;
}

juce::DialogWindow* SWindowStacking::LaunchAsync(juce::DialogWindow::LaunchOptions& options)
{
    juce::DialogWindow* shown = Create(options).release();
    // The modal manager owns the window from here and deletes it when it closes.
    shown->enterModalState(true, nullptr, true);
    return shown;
}

juce::Component* SWindowStacking::OwnerOf(juce::Component& window)
{
    juce::ComponentPeer* peer = window.getPeer();
    if (peer == nullptr)
        return nullptr;
    Window owner = 0;
    {
        const Connection connection;
        if (connection.Get() == nullptr ||
            XGetTransientForHint(connection.Get(), HandleOf(*peer), &owner) == 0 || owner == 0)
            return nullptr;
    }
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (HandleOf(*juce::ComponentPeer::getPeer(i)) == owner)
            return &juce::ComponentPeer::getPeer(i)->getComponent();
    return nullptr;
}

void SWindowStacking::RestackSoon()
{
    if (s_bRestackPending)
        return;
    s_bRestackPending = true;
    juce::MessageManager::callAsync([] {
        s_bRestackPending = false;
        RestackNow();
    });
}

bool SWindowStacking::RestackNow()
{
    const std::vector<juce::ComponentPeer*> chain = ModalChain();
    if (chain.empty())
        return false;
    // A splash screen is kept on top only until a modal window opens: under a window manager it
    // would otherwise cover the box and take its clicks.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::Component& c = juce::ComponentPeer::getPeer(i)->getComponent();
            c.isAlwaysOnTop() && dynamic_cast<juce::SplashScreen*>(&c) != nullptr)
            c.setAlwaysOnTop(false);

    bool asked = false;
    bool giveFocus = false;
    {
        // On the toolkit's connection, its own restacking of the chain (sent before) has been
        // carried out by the server when the answers below come.
        const Connection connection;
        Display* display = connection.Get();
        if (display == nullptr)
            return false;

        // Only windows on the screen count: one the server has not shown (yet) stands anywhere
        // in its list, and raising the others over it would never end.
        std::vector<juce::ComponentPeer*> shown;
        std::vector<Window> chainTops;
        for (juce::ComponentPeer* peer : chain)
            if (IsOnScreen(display, HandleOf(*peer)))
            {
                shown.push_back(peer);
                chainTops.push_back(TopLevelOf(display, HandleOf(*peer)));
            }
        if (shown.empty() || shown.front() != chain.front())
            return false;
        std::vector<Window> others;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
            if (std::find(chain.begin(), chain.end(), peer) == chain.end() && !StandsApart(*peer) &&
                peer->getComponent().isVisible() && IsOnScreen(display, HandleOf(*peer)))
                others.push_back(TopLevelOf(display, HandleOf(*peer)));
        }

        // In order: each window of the chain above the next one, the front-most above every
        // other window of the program.
        const std::vector<Window> stack = RootChildren(display);
        const auto place = [&stack](Window w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
        bool inOrder = true;
        for (size_t i = 0; i + 1 < chainTops.size(); ++i)
            inOrder = inOrder && place(chainTops[i]) > place(chainTops[i + 1]);
        for (Window other : others)
            inOrder = inOrder && place(chainTops.front()) > place(other);

        // Under a window manager (the window sits in a frame of its) the server's order is not
        // yet the last word: the toolkit's own restacking of the chain (each window put behind
        // the one before it, the wrong way round) goes to the manager as requests, which it may
        // carry out only after this look, lowering a box beneath the window it blocks. Raising
        // the chain whatever the order now is asked after those requests, so the manager
        // carries it out last.
        const bool managed = chainTops.front() != HandleOf(*shown.front());
        if (!inOrder || managed)
        {
            // From the back of the chain to its front, each raised over all: a window manager
            // gets each as a request of the window's own, and without one the server does it.
            for (auto peer = shown.rbegin(); peer != shown.rend(); ++peer)
                XRaiseWindow(display, HandleOf(**peer));
            asked = true;
        }

        // The focus: to the front-most modal window when it is nowhere (or on the root) or on a
        // window of the program that the chain blocks; the front-most one and another
        // program's window keep it.
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        const bool nowhere = focused == None || focused == PointerRoot || focused == DefaultRootWindow(display);
        const Window focusedTop = nowhere ? 0 : TopLevelOf(display, focused);
        bool ours = false;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers() && !ours && !nowhere; ++i)
            ours = TopLevelOf(display, HandleOf(*juce::ComponentPeer::getPeer(i))) == focusedTop;
        giveFocus = nowhere || (ours && focusedTop != chainTops.front());
        XFlush(display);
    }
    if (giveFocus)
    {
        chain.front()->grabFocus();
        asked = true;
    }
    return asked;
}

juce::Array<juce::Component*> SWindowStacking::StackingOrder()
{
    juce::Array<juce::Component*> order;
    const Connection connection;
    Display* display = connection.Get();
    if (display == nullptr)
        return order;
    for (Window w : RootChildren(display))
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        {
            juce::ComponentPeer* peer = juce::ComponentPeer::getPeer(i);
            if (TopLevelOf(display, HandleOf(*peer)) == w)
                order.add(&peer->getComponent());
        }
    return order;
}
