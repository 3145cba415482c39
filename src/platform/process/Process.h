#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform
{
/**
    Starts the program at `path` directly (no shell), with `args` as its arguments, its input
    from /dev/null and its output and error output on pipes, and reads both streams at once
    to their ends, so a child that fills one stream while the other is unread cannot block
    the caller, then waits for the child's end. Returns false, with nothing in the outputs,
    when the program cannot be started. `exitStatus` (may be null) receives the child's exit
    code, or 128 plus the signal's number when a signal ended it.
*/
bool RunProgram(const std::string& path, const std::vector<std::string>& args, std::string* output,
                std::string* errorOutput, int* exitStatus = nullptr);

/**
    Starts a program found on the search path directly (no shell) with the given arguments
    and its standard streams on /dev/null, without waiting for it. True when it started.
*/
bool StartProgram(const std::string& program, const std::vector<std::string>& args);

/**
    Starts a program as StartProgram does and, on a thread of its own, waits for its end and
    hands `ended` its exit status (as RunProgram gives it) on that thread. False, and `ended`
    never called, when the program cannot be started.
*/
bool StartProgramThen(const std::string& program, const std::vector<std::string>& args,
                      std::function<void(int exitStatus)> ended);
} // namespace platform
