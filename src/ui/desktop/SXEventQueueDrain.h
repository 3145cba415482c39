#pragma once
// Hands the toolkit the X events that wait in Xlib's queue of its connection.

#include "JuceHeader.h"

/**
    The X events of the toolkit's connection that no one would read.

    The toolkit reads its X events when its message loop sees the connection's socket become
    readable. Every request of the toolkit's that waits for the server's answer (where the
    pointer is, which window has the focus: asked from timers such as the tooltips' and the
    desktop's mouse watch, and from paints and layouts) reads the socket too, and the events
    that came before the answer go into Xlib's queue in memory. The socket is then empty, so the
    loop is never woken for them: a press that arrived during such a request waited, unseen,
    until the next event of any kind (a move of the mouse, a key) came. With nothing after it,
    a click was lost.

    While started, a timer on the message thread looks at Xlib's queue (without asking the
    server anything) and has the toolkit read whatever waits there, as it does when the socket
    wakes it. Nothing happens without an X display. Main thread.
*/
class SXEventQueueDrain
{
public:
    /** How often the queue is looked at while started. */
    static constexpr int kIntervalMs = 10;

    /** Starts looking at the queue (again: nothing changes). */
    static void Start();
    /** Stops looking at it. */
    static void Stop();
    static bool IsStarted();

    /** The events that wait in Xlib's queue of the toolkit's connection, not yet read by the toolkit; 0 without a display. */
    static int QueuedEvents();
    /** Has the toolkit read the events that wait in the queue; how many waited. */
    static int DispatchQueued();
    /**
        Waits for the server to have answered everything asked of it so far, has the toolkit read
        every event that came, then delivers every message posted until then (the toolkit answers
        some X events with a message that points at the component they were for). Called before
        a component whose window the toolkit embeds goes, so no such message outlives it.
    */
    static void Settle();
};
