#pragma once
// What the program does when its X display goes away.

/**
    The end of the program when its connection to the X server breaks (the server ended, the
    session went). Xlib then calls its input/output error handler and ends the process with
    exit(), whose static destructors would run while the program's threads still run and its
    windows still hold what they no longer can draw on: a destructor that waits for a thread, or
    that asks the gone display, held the process for ever. Nothing of the interface can go on
    without the display, so the handler installed here ends the process at once, with status 1
    and a line on standard error, running nothing else: documents stay as their last save left
    them, an export's file is only ever renamed into place once whole, and no thread or static
    holds the end.
*/
class SDisplayLoss
{
public:
    /** Installs the handler over the toolkit's, once the toolkit's display is open; main thread. */
    static void Install();
};
