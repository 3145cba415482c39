#pragma once
// The loops of the program's own that run the toolkit's message loop from inside a call: a
// box's modal run, a window that waits for its user, a wait for the network. A quit that
// comes while one runs ends it first and goes on once it and the code that started it have
// returned.

#include <functional>

/**
    A loop that runs for as long as this lives. Each turn of the message loop it runs may
    bring a quit request (a SIGTERM's timer, the window's Quit): the quit then ends every loop
    that runs as its own way out would (a box's close button, a window's Later or Cancel, a
    request's cancel) through the end given here, and waits until none runs. The toolkit's own
    end of its message loop ends them too: once its quit message has come, every turn of the
    message loop returns at once, so a loop that went on would spin for ever. Main thread.
*/
class SNestedLoop
{
public:
    /** end is how a quit ends this loop (called at most once, on the main thread); may be empty. */
    explicit SNestedLoop(std::function<void()> end = {});
    ~SNestedLoop();
    SNestedLoop(const SNestedLoop&) = delete;
    SNestedLoop& operator=(const SNestedLoop&) = delete;

    /**
        Whether the loop must end now: a quit asked it to, or the toolkit's message loop ends.
        A loop looks at this after each turn of the message loop it runs.
    */
    bool IsEnded() const;

    /** Whether a loop runs now. */
    static bool IsAnyRunning();
    /**
        Ends every loop that runs through its end, then runs the action from the message loop
        once no loop runs any more; a loop that starts before then is ended too.
    */
    static void EndAllThen(std::function<void()> action);
    /** Whether an action given to EndAllThen still waits for the loops to end (a quit on its way). */
    static bool IsActionWaiting();
    /**
        Whether the toolkit's message loop was told to end (its quit message is posted): from
        then on a turn of it returns at once, and nothing waits for a turn any more.
    */
    static bool MessageLoopEnding();
    /**
        One turn of the message loop of up to the given time, as the loops of the program's own
        run it: false when the message loop ends (the caller's loop then ends as well).
    */
    static bool RunMessageLoopFor(int milliseconds);
    /** One turn of the message loop, as RunMessageLoopFor: false once this loop must end. */
    bool Turn(int milliseconds);
    /** The message loop run for the given time in short turns, or until this loop must end: whether it ran it whole. */
    bool Pause(int milliseconds);

private:
    /** Ends the loops that run, or runs the waiting actions when none does. */
    static void EndOrRunWaiting();
    void End();

    std::function<void()> m_End;
    bool m_bEnded = false;
};
