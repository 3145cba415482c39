#pragma once

#include "foundation/files/SFileSpec.h"
#include "foundation/types/SResult.h"

/**
    Finds a file a project refers to by path after it has moved: the file itself, then a file
    of the same name next to a reference file (the project file), then in the folder where the
    user last located a file, and only then by asking the user to choose it. One locator is
    made for each lookup; the remembered folder lasts for the whole run and is never saved.
    Main thread only (the chooser is modal).
*/
class SLocatorBase
{
public:
    SLocatorBase() = default;
    virtual ~SLocatorBase() = default;

    /**
        0 when `file` names an existing file now (possibly another one, which `relocated` then
        reports), else -43. In a run without message boxes the user is never asked and the
        result's code becomes 13.
    */
    virtual int ResolveAndLocateSpec(SFileSpec& file, const SFileSpec& reference, bool* relocated,
                                     const SRunModeInfo* runMode, SResult* result);

    /** The last file the user chose in the locator's chooser; only its folder is used. */
    static SFileSpec s_UserSpec;
};
