/*
 * Reports the login cookie as absent and deletes nothing.
 */
#include "store/SBrowserCookie.h"

bool SBrowserCookie::IsCookiePresent()
{
    return false;
}

void SBrowserCookie::DeleteLoginCookie()
{
}
