#pragma once

#include <string>

/**
    The URL text that file references hold. A reference keeps one absolute URL: "file://" and a
    percent-encoded POSIX path for local objects (a folder's URL ends with "/"), or any other
    absolute URL ("https://host/a/b.zip"). These helpers split and join such texts; all take and
    give UTF-8.
*/
namespace FileURL
{
/** The parts of a URL text: prefix (scheme and authority), path, and suffix (query, fragment). */
struct Parts
{
    std::string prefix; ///< "file://", "https://host"
    std::string path;   ///< percent-encoded, starts with "/" (may be empty for "https://host")
    std::string suffix; ///< "?query#fragment" or ""
};

/** Percent-encodes a POSIX path for a file URL (every byte outside the URL path set). */
std::string EncodePath(const std::string& path);

/** Decodes percent escapes; an escape that is not two hex digits stays as it is. */
std::string Decode(const std::string& text);

/** The file URL of an absolute POSIX path; a folder's URL ends with "/". */
std::string FromPath(const std::string& path, bool isFolder);

/**
    Checks and normalises URL text: a scheme, ":" and at least one more character, no blanks or
    control characters; bytes outside ASCII are percent-encoded. Returns "" when the text is no
    absolute URL.
*/
std::string FromURLText(const std::string& text);

/** Splits a URL that FromPath or FromURLText made. */
Parts Split(const std::string& url);

/** True for a URL with the file scheme (any letter case). */
bool IsFileURL(const std::string& url);

/** The decoded path of the URL, without a trailing "/" except for the root. */
std::string PathOf(const std::string& url);

/** True when the URL's path ends with "/". */
bool HasDirectoryPath(const std::string& url);

/** The decoded last path component ("" for the root). */
std::string LastComponent(const std::string& url);

/** The URL without its last component, as a directory URL ("file:///" stays). */
std::string DeletingLastComponent(const std::string& url);

/** The URL with one more component (encoded here), a directory URL when isFolder. */
std::string AppendingComponent(const std::string& url, const std::string& name, bool isFolder);

/** The extension of a name: the text after its last ".", "" when the dot leads or ends it. */
std::string ExtensionOf(const std::string& name);

/** Folds ASCII letters to upper case. */
std::string UpperASCII(std::string text);
} // namespace FileURL
