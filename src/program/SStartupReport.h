#pragma once

#include <functional>

/**
    Start-up timing: with TW_REPORT_STARTUP=1 in the environment the program prints, at the
    main window's first paint, how long after the process was started that was, and quits.
    The line reads "startup: first paint <ms> ms after exec (at <µs since the epoch> us)".
*/
class SStartupReport
{
public:
    /** Whether the environment asks for the report. */
    static bool IsRequested();
    /** Milliseconds since the process was started, from the system's record of it. */
    static double MillisecondsSinceExec();
    /** Called by every paint of the main window: the first one reports and then asks to quit. */
    static void FirstPaint(const std::function<void()>& quit);
};
