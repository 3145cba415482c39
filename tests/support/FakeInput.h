#pragma once
// The user's pointer on the test display: the X test extension moves and clicks as a person
// does, so the desktop's own programs (the web view's page process among them) get the events.
// It includes Xlib, whose names clash with the toolkit's: a file that includes this header is
// compiled on its own (no unity batch).

#include <X11/Xlib.h>
#include <dlfcn.h>

#include "JuceHeader.h"

/** The X test extension, opened at run time: it comes with the desktop's accessibility libraries. */
class FakeInput
{
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, int, unsigned long);

public:
    FakeInput()
    {
        library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr)
        {
            motion = reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent"));
            button = reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent"));
        }
        display = XOpenDisplay(nullptr);
    }
    ~FakeInput()
    {
        if (display != nullptr)
            XCloseDisplay(display);
        if (library != nullptr)
            dlclose(library);
    }
    bool IsReady() const { return display != nullptr && motion != nullptr && button != nullptr; }

    /** The pointer moved to a point of the screen, as the user moves it. */
    void MoveTo(juce::Point<int> at)
    {
        motion(display, -1, at.x, at.y, 0);
        XFlush(display);
    }

    /** A press and release of the left button at a point of the screen. */
    void Click(juce::Point<int> at)
    {
        motion(display, -1, at.x, at.y, 0);
        button(display, 1, True, 0);
        button(display, 1, False, 0);
        XFlush(display);
    }

    /** A press and release of the right button at a point of the screen. */
    void RightClick(juce::Point<int> at)
    {
        motion(display, -1, at.x, at.y, 0);
        button(display, 3, True, 0);
        button(display, 3, False, 0);
        XFlush(display);
    }

    /** Whether the server shows the window now (what this connection sees, whichever program
        made the window: a window another connection unmapped is gone once this says so). */
    bool IsShown(unsigned long window)
    {
        XSync(display, False);
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    /** The override-redirect windows on the screen now: menus and pop-ups of every program. */
    int PopUps()
    {
        XSync(display, False);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
            return -1;
        int popUps = 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                ++popUps;
        }
        if (children != nullptr)
            XFree(children);
        return popUps;
    }

    void* library = nullptr;
    Display* display = nullptr;
    Motion motion = nullptr;
    Button button = nullptr;
};

