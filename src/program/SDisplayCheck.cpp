/*
 * Tells an unset or empty DISPLAY apart from a display that refuses the connection, which is
 * tested by really opening one and closing it.
 */
#include "program/SDisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>

std::string DisplayProblem()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "cannot open the display: DISPLAY is not set";
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return std::string("cannot open the display \"") + name + "\" (DISPLAY)";
    XCloseDisplay(display);
    return {};
}
