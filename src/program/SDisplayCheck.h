#pragma once
// Whether the program can reach an X display before it makes any window: without one the
// toolkit would fail deep inside the first window's placement.

#include <string>

/**
    Opens and closes a connection to the display named by DISPLAY. Empty when that works;
    otherwise what went wrong, naming DISPLAY, as one line for standard error, such as
    `cannot open the display ":9" (DISPLAY)` or `cannot open the display: DISPLAY is not set`.
    Any thread; touches nothing of the toolkit.
*/
std::string DisplayProblem();
