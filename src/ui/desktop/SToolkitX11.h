#pragma once
// The toolkit's own X11 parts, which its public headers leave out: its X window system (the
// display connection it reads, with its lock) and its event loop's internal entry. These are
// internal headers of the toolkit and change their names between its versions: every file of
// the program that needs them includes this one, so that an upgrade of the toolkit touches
// only the lines below.
//
// Xlib comes first, as the toolkit's X headers expect it, and its macros (None, Status, Bool,
// KeyPress, ...) reach the including file: a file that includes this one is kept out of the
// unity batches (src/ui/CMakeLists.txt), and includes it after every other header.

#include "JuceHeader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#undef KeyPress
#undef SIZEOF
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

/** The toolkit's connection to the X server; null without one (no display, or not yet opened). */
inline ::Display* SToolkitDisplay()
{
    juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
