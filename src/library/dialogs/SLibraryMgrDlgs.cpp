/*
 * Builds the licence-agreement header by filling the library's name into a string-pak text.
 */
#include "library/dialogs/SLibraryMgrDlgs.h"

#include "foundation/text/SText.h"

SString SLibraryMgrDlgs::GetLibraryHeader(const SString& libraryName)
{
    SString header;
    header.Format(SText::Get()->GetStringPak(__FILE__)->GetString("LICAGREE_LIBRARY_HEADER"), libraryName);
    return header;
}
