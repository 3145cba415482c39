#pragma once
// Texts that the library's dialogs share with the library manager.

#include "foundation/text/SString.h"

class SLibraryMgrDlgs
{
public:
    /** The header of the licence-agreement dialog for a library: "LICAGREE_LIBRARY_HEADER" with its name. */
    static SString GetLibraryHeader(const SString& libraryName);
};
