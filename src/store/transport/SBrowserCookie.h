#pragma once

#include <filesystem>
#include <string>
#include <vector>

class SFileDownloader;

/**
    The store's session cookie and the one cookie jar that holds it: a Netscape-format file
    "store-cookies.txt" in the per-user data folder, readable by the user only (0600). The
    store transport loads it before each page and afterwards merges into it only what that page
    changed, cookie by cookie, so requests that overlap never undo each other's cookies. Cookie
    values are never logged.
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
    /**
        Merges one request's cookie changes into the jar, all under the jar's lock: "before" is
        what the request started with, "after" what it ended with. A cookie that is new or
        changed in "after" is set, one of "before" missing from "after" is removed; every other
        cookie of the jar, one another request set meanwhile among them, stays as it is.
    */
    static bool MergeJar(const std::vector<std::string>& before, const std::vector<std::string>& after);
    /** What names one cookie of the jar: its domain (lower-cased, without "#HttpOnly_"), path and name. */
    static std::string CookieKey(const std::string& line);
    /** Lets a download send the store host's cookies of the jar (and so fetch https only). */
    static void AttachJar(SFileDownloader& downloader);
    /** Whether a jar line is the login cookie of the store host. */
    static bool IsLoginCookieLine(const std::string& line);
};
