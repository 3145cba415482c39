#pragma once
// A web page or a folder handed to the desktop, and a box when nothing showed it.

#include "foundation/text/SString.h"

class SFileSpec;

/**
    The answer of the items that open something outside the program (the web help, the account
    page, the maker's site, a file's folder): the address goes to the desktop's opener, and once
    the opener has ended without showing it, a box says so and names the address or folder, so
    the user can open it by hand (the way the help book and the cue sheet answer). A page
    without an address (no store is set up) is told at once.
*/
class SOpenOrTell
{
public:
    /** A web page of the store's host. */
    static void WebPage(const SString& address);
    /** The folder that holds the file (the folder itself for a folder), in the file manager. */
    static void Location(const SFileSpec& file);
};
