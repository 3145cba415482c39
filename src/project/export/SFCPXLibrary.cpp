/*
 * Looks for a library bundle in two folders under the home folder and turns a path that was found
 * into the file URL an import document carries. DefaultLibraryLocation chains the two: a found
 * path is prepared, a bare name passes through as it is.
 */
#include "project/export/SFCPXLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/files/FileURL.h"

namespace SFCPXLibrary
{
SString PathToLibrary(const SString& name, bool& found)
{
    if (name.IsEmpty())
        return SString();
    const char* homeVariable = std::getenv("HOME");
    const std::string home = homeVariable != nullptr ? homeVariable : "";
    for (const char* folder : {"/Movies", "/Documents"})
    {
        const std::string candidate = home + folder + "/" + Utf8(name) + ".fcpbundle";
        std::error_code error;
        // An unset or empty HOME skips both candidates, so nothing is looked up from the root.
        // With the error_code a failed check counts as not there instead of throwing.
        if (!home.empty() && std::filesystem::exists(candidate, error))
        {
            found = true;
            return FromUtf8(candidate);
        }
    }
    found = false;
    return name;
}

SString PrepPathForFCPX(const SString& path)
{
    if (path.IsEmpty())
        return SString();
    std::string bytes = Utf8(path);
    const std::string ending = ".fcpbundle";
    if (bytes.size() >= ending.size() && bytes.compare(bytes.size() - ending.size(), ending.size(), ending) == 0)
        bytes.erase(bytes.size() - ending.size());
    return FromUtf8("file://" + FileURL::EncodePath(bytes));
}

SString DefaultLibraryLocation()
{
    bool found = false;
    const SString library = PathToLibrary(SString(kDefaultLibraryName), found);
    return found ? PrepPathForFCPX(library) : library;
}
} // namespace SFCPXLibrary
