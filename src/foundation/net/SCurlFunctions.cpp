// Each libcurl function the program calls, defined with the signature of libcurl's own header: it
// finds the library's function once (SCurlLibrary opens the library then) and passes the call on;
// while the library is missing it answers as libcurl answers a failure.
// A signature that differs from the header's does not compile.

#include <curl/curl.h>

#include <cstdarg>
#include <type_traits>

#include "foundation/net/SCurlLibrary.h"

namespace
{
/** What a call answers while libcurl is missing: what libcurl itself answers for a failure. */
template <typename Result>
Result Unavailable()
{
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_same_v<Result, const char*>)
        return "the network library is missing";
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else if constexpr (std::is_same_v<Result, CURLcode>)
        return CURLE_FAILED_INIT;
    else if constexpr (std::is_same_v<Result, CURLMcode>)
        return CURLM_INTERNAL_ERROR;
    else
        return CURLUE_OUT_OF_MEMORY;
}
} // namespace

// Not exported from an executable: the library's calls among themselves stay inside it.
#define TW_CURL_FUNCTION(result, name, parameters, arguments)                                                  \
    extern "C" __attribute__((visibility("hidden"))) result name parameters                                   \
    {                                                                                                          \
        static const auto function = reinterpret_cast<decltype(&name)>(SCurlLibrary::Function(#name));        \
        if (function == nullptr)                                                                               \
            return Unavailable<result>();                                                                      \
        return function arguments;                                                                             \
    }

TW_CURL_FUNCTION(void, curl_easy_cleanup, (CURL *curl), (curl))
TW_CURL_FUNCTION(CURL*, curl_easy_init, (void), ())
TW_CURL_FUNCTION(const char*, curl_easy_strerror, (CURLcode code), (code))
TW_CURL_FUNCTION(void, curl_free, (void *p), (p))
TW_CURL_FUNCTION(CURLMcode, curl_multi_add_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
TW_CURL_FUNCTION(CURLMcode, curl_multi_cleanup, (CURLM *multi_handle), (multi_handle))
TW_CURL_FUNCTION(CURLMsg*, curl_multi_info_read, (CURLM *multi_handle, int *msgs_in_queue), (multi_handle, msgs_in_queue))
TW_CURL_FUNCTION(CURLM*, curl_multi_init, (void), ())
TW_CURL_FUNCTION(CURLMcode, curl_multi_perform, (CURLM *multi_handle, int *running_handles), (multi_handle, running_handles))
TW_CURL_FUNCTION(CURLMcode, curl_multi_poll, (CURLM *multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int *ret), (multi_handle, extra_fds, extra_nfds, timeout_ms, ret))
TW_CURL_FUNCTION(CURLMcode, curl_multi_remove_handle, (CURLM *multi_handle, CURL *curl_handle), (multi_handle, curl_handle))
TW_CURL_FUNCTION(void, curl_slist_free_all, (struct curl_slist *list), (list))
TW_CURL_FUNCTION(CURLU*, curl_url, (void), ())
TW_CURL_FUNCTION(void, curl_url_cleanup, (CURLU *handle), (handle))
TW_CURL_FUNCTION(CURLUcode, curl_url_get, (CURLU *handle, CURLUPart what, char **part, unsigned int flags), (handle, what, part, flags))
TW_CURL_FUNCTION(CURLUcode, curl_url_set, (CURLU *handle, CURLUPart what, const char *part, unsigned int flags), (handle, what, part, flags))

#undef TW_CURL_FUNCTION

// The two variadic functions take one argument after the option. It is read as libcurl itself
// reads it and passed on through a pointer of the variadic type. (The header's macros of the
// same names are kept out of the definitions by the parentheses.)

extern "C" __attribute__((visibility("hidden"))) CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...)
{
    static const auto function = reinterpret_cast<CURLcode (*)(CURL*, CURLoption, ...)>(
        SCurlLibrary::Function("curl_easy_setopt"));
    if (function == nullptr)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    // The option's number tells the type of its argument.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = function(curl, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = function(curl, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = function(curl, option, va_arg(arguments, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = function(curl, option, va_arg(arguments, curl_off_t));
    else
        result = function(curl, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

extern "C" __attribute__((visibility("hidden"))) CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...)
{
    static const auto function = reinterpret_cast<CURLcode (*)(CURL*, CURLINFO, ...)>(
        SCurlLibrary::Function("curl_easy_getinfo"));
    if (function == nullptr)
        return CURLE_FAILED_INIT;
    // Every kind of information is written through a pointer.
    va_list arguments;
    va_start(arguments, info);
    void* target = va_arg(arguments, void*);
    va_end(arguments);
    return function(curl, info, target);
}
