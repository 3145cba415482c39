#pragma once

#include <vector>

#include "foundation/text/SString.h"

/**
    Operating-system version tests and the command runner. The system version is the
    VERSION_ID of os-release; with none, both tests answer false.
*/
class MOSXUtil
{
public:
    MOSXUtil() = delete;

    /** Whether the system version is at least `wanted`, comparing dotted parts as numbers;
        equal leading parts count only when the system version has as many parts. */
    static bool isSystemVersionAtLeast(const SString& wanted);
    /** Whether the system version's parts equal the wanted ones (10.8.5 equals 10.8). */
    static bool isSystemVersionEqual(const SString& wanted);

    /**
        Starts the program at `launchPath` directly (no shell) with the arguments and reads its
        output and error output, each returned as UTF-8 text when asked for. False, with no
        texts, when the program cannot be started. The exit status is not reported.
    */
    static bool runShellCommand(const SString& launchPath, const std::vector<SString>& args, SString* result,
                                SString* error);

    /** The comparison of the version tests on given texts: -1 smaller, 1 larger, 0 when the
        compared parts are equal and the system text has at least as many parts, else -2. */
    static int CompareVersions(const SString& system, const SString& wanted);
};
