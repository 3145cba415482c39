#pragma once

#include "foundation/text/SString.h"

/**
    Where Final Cut Pro X keeps the library this program's clips go into, and how an import
    document names a library: shared by the FCPX extension link and the FCPX marker export.
*/
namespace SFCPXLibrary
{
/** The library clips go into unless the extension names another. */
inline constexpr const char16_t* kDefaultLibraryName = u"Tunewright Music";

/** The first "<name>.fcpbundle" in ~/Movies, then ~/Documents (found true); else the name (found false). */
SString PathToLibrary(const SString& name, bool& found);

/** "file://" and the percent-escaped path, without a trailing ".fcpbundle"; empty for an empty path. */
SString PrepPathForFCPX(const SString& path);

/** The default library's location as an import document names it: its prepared path when it
    was found, else its plain name. */
SString DefaultLibraryLocation();
} // namespace SFCPXLibrary
