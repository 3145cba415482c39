#pragma once

#include <filesystem>
#include <string>
#include <vector>

class SFileDownloader;

/**
    The store's session cookie and the one cookie jar that holds it: a Netscape-format file
    "store-cookies.txt" in the per-user data folder, readable by the user only (0600). The
    store transport loads it before each page and writes it back after. Cookie values are
    never logged.
*/
class SBrowserCookie
{
public:
    /** True: this client never refuses the store's cookies. */
    static bool CheckCookiesAllowed() { return true; }
    /** Whether the jar holds the store's "PHPSESSID" cookie for the store host. */
    static bool IsCookiePresent();
    /** Deletes that cookie from the jar. */
    static void DeleteLoginCookie();

    /** Where the jar lives. */
    static std::filesystem::path JarFile();
    /** The jar's cookie lines (comments and blank lines left out); empty when there is none. */
    static std::vector<std::string> ReadJar();
    /** Replaces the jar with these cookie lines, written to a 0600 file that takes the jar's place. */
    static bool WriteJar(const std::vector<std::string>& lines);
    /** Lets a download send the store host's cookies of the jar (and so fetch https only). */
    static void AttachJar(SFileDownloader& downloader);
    /** Whether a jar line is the login cookie of the store host. */
    static bool IsLoginCookieLine(const std::string& line);
};
