#pragma once
// libcurl, opened when the program first calls one of its functions.

#include <string>

/**
    The program is not linked against libcurl: the library (with the near thirty libraries it
    brings along: its TLS, LDAP, Kerberos, SSH and HTTP/2 libraries) is opened with dlopen the
    first time one of its functions is called, so a start that downloads nothing and shows no
    store page never loads it. Each libcurl function the program calls is defined in
    SCurlFunctions.cpp with the header's own signature and passes its call on to the library's
    function, found once. The library is opened by the name that carries the ABI version of the
    headers the program was built with ("libcurl.so.4"), and curl_global_init runs once as it
    opens, before any other of its functions. A library that cannot be opened, or lacks a
    function, is no end of the program: from then on its calls fail as libcurl reports a failure
    (no handle, CURLE_FAILED_INIT, CURLM_INTERNAL_ERROR, CURLUE_OUT_OF_MEMORY), and Problem()
    says why, for the caller's box. Any thread.
*/
class SCurlLibrary
{
public:
    /** The library's function of that name, the library opened (and initialised) on the first
        call; null when the library is missing or lacks it (Problem() then says why). */
    static void* Function(const char* name);
    /** Whether the library has been opened in this process. */
    static bool IsLoaded();
    /** The name the library is opened by. */
    static const char* FileName();
    /**
        Why libcurl cannot be used, in words for a box ("the network library libcurl.so.4 could
        not be opened (…)"); empty while no call has found it missing (the question opens nothing).
    */
    static std::string Problem();
};
