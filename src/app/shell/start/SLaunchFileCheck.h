#pragma once
// Why a file given at launch or handed over by a second launch cannot be opened.

#include <string>

#include "foundation/text/SString.h"

/**
    Looks at a path before the shell tries to open it, so that a name that leads nowhere is
    refused with its reason instead of without a word: a name that is not UTF-8 (the program
    keeps every name it shows, lists and saves as UTF-8 text), nothing there (or a link to
    nothing), a folder, a symbolic link that leads round in a loop, a file the user may not read.
    Anything else (a file, or a special file the opening refuses itself) passes.
*/
class SLaunchFileCheck
{
public:
    enum class Problem
    {
        none,
        notUtf8,
        notFound,
        folder,
        linkLoop,
        unreadable
    };

    /** What stands in the way of opening the path (absolute, the file system's bytes). */
    static Problem Check(const std::string& path);
    /** The reason in the user's words ("there is no file of that name"). */
    static SString Reason(Problem problem);
    /** The line a box lists for the path: “path”: reason. */
    static SString Line(const std::string& path, Problem problem);
    /** Whether the bytes are UTF-8 text. */
    static bool IsUtf8(const std::string& text);
    /**
        The path as a person reads it: UTF-8 as it stands, and each byte that is no part of UTF-8
        as the Latin-1 letter it stands for there (how such names were written on older systems).
    */
    static SString Readable(const std::string& path);
};
