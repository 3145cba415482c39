#pragma once

/** The store's login cookie in the web views. */
class SBrowserCookie
{
public:
    /** Whether the web views hold the login cookie; they hold none yet. */
    static bool IsCookiePresent();
    /** Deletes the login cookie. */
    static void DeleteLoginCookie();
};
