#pragma once
// Ends the toolkit's message loop, also when the end is asked for after a modal loop.

/**
    The end of the application's message loop.

    The toolkit's message loop on Linux waits in poll() for one of its descriptors (the X
    connection, its own message queue) and, once a pass has called something, looks whether the
    quit message has come. Whether a pass called something is kept in one list the run loop
    shares with every pass: a modal loop run from within a pass (a Save Changes box, a progress
    box) makes passes of its own, each clearing that list and filling it again. When the box's
    last pass found nothing, the outer pass says it called nothing although it delivered the quit
    message, and the loop goes back to waiting. Nothing more can wake it: once the quit message
    is posted, the toolkit posts no other message (no timer, no call), and the window that gave
    it X events is gone. The program then waited for ever with its windows closed.

    Request posts the quit message and makes a descriptor of its own ready, so the loop's next
    wait ends at once and that pass, calling its reader, looks at the quit message. Message
    thread.
*/
class SDispatchLoopStop
{
public:
    /** Asks the message loop to end (the toolkit application's quit) and wakes it. */
    static void Request();
};
