#pragma once

#include <functional>

/**
    The names of the application shell's steps as they run: told to the step observer (tests)
    and written to the log file when logging is on, until the log file is gone.
*/
void ShellStep(const char* name);
/** Whether the log file is gone (being deleted at quit): steps are then not written to it. */
void ShellStepLogFileGone(bool gone);
/** Told the name of every step; for tests. An empty function stops it. */
void SetShellStepObserver(std::function<void(const char*)> observer);
