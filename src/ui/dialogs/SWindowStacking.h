#pragma once
// Keeps the program's modal windows in front of the windows they belong to, on X11.

#include <memory>

#include "JuceHeader.h"

/**
    The stacking of the modal windows on the X server.

    The toolkit brings its modal windows to the front as a chain (after a click on a window
    they block, when such a window gets the focus, when one of them closes): the front-most
    modal window is raised and each other one is put behind the one before it. On X11 that
    last step restacks the two windows the other way round, so a box ends up beneath the
    window it belongs to, which it blocks, and nothing on the screen says why the clicks are
    refused. Every dialog window of the program therefore restacks the chain itself once the
    toolkit has brought it to the front (SDialogWindow::broughtToFront): the front-most modal
    window on top of all, the others directly beneath it in the order of the chain, and the
    front-most one with the keyboard focus. Each window also names the window it belongs to as
    its owner (the transient-for hint), so that a window manager keeps it above that window and
    lets it take the focus from it.
*/
class SWindowStacking
{
public:
    /**
        Names owner as the window that window belongs to (WM_TRANSIENT_FOR of window's peer).
        Both must be on the desktop; a window manager reads the hint when window is first
        shown, so call it before. Nothing happens without an X display.
    */
    static void SetOwner(juce::Component& window, juce::Component& owner);

    /**
        The window a new box belongs to: the front-most modal window, else the front-most
        titled window that is not a splash screen, newWindow itself left out; null when there
        is none.
    */
    static juce::Component* OwnerForNewWindow(const juce::Component* newWindow = nullptr);

    /**
        Keeps a modal window of the toolkit's own making (an alert box: not a SDialogWindow) as
        the program's dialog windows are kept: when it is shown it is named as the transient of
        the window it belongs to (the hint goes before the server shows it) and the modal
        windows are set in order; again whenever it is brought to the front. Stops when the
        window goes.
    */
    static void Follow(juce::Component& window);

    /**
        Opens the dialog window of the toolkit's launch options as their launchAsync does (a
        modal window that deletes itself when it closes), named before it is shown as the
        transient of the window it belongs to (OwnerForNewWindow), and sets the modal windows
        in order once it is shown: the stacking of every SDialogWindow, for a window that keeps
        the toolkit's own frame. Returns the window.
    */
    static juce::DialogWindow* LaunchAsync(juce::DialogWindow::LaunchOptions& options);

    /**
        The dialog window of the toolkit's launch options, on the desktop but not yet shown,
        named as the transient of the window it belongs to (OwnerForNewWindow), for a caller
        that runs its modal loop itself; the modal windows are set in order once it is shown.
    */
    static std::unique_ptr<juce::DialogWindow> Create(juce::DialogWindow::LaunchOptions& options);

    /**
        The program's window that window names as its owner (its WM_TRANSIENT_FOR), or null
        (none named, or not one of the program's, or no X display). For tests.
    */
    static juce::Component* OwnerOf(juce::Component& window);

    /**
        Restacks the modal windows on the next round of the message loop (several requests
        before then restack once).
    */
    static void RestackSoon();

    /**
        Restacks the modal windows now when their order on the server is not the chain's: the
        front-most on top, each other one directly beneath the one before it. Gives the
        front-most one the keyboard focus when no window of the program has it or a window
        the chain blocks has it. A splash screen kept on top stops being so, so that it
        covers no modal window. Returns whether anything was asked of the server.
    */
    static bool RestackNow();

    /**
        The program's top-level windows on the X server, bottom to top (the order of the
        server's stacking, the window manager's frames standing for their windows); empty
        without an X display. For tests.
    */
    static juce::Array<juce::Component*> StackingOrder();
};
