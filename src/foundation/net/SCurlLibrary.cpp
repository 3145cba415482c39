#include "foundation/net/SCurlLibrary.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
// libcurl's ABI has been 4 ("libcurl.so.4") from 7.16.0 on, through the 8 releases; headers of
// another ABI need another name here.
static_assert(LIBCURL_VERSION_NUM >= 0x071000 && LIBCURL_VERSION_MAJOR <= 8,
              "the headers are not those of libcurl's ABI 4");
constexpr const char* kFileName = "libcurl.so.4";

struct OpenLibrary
{
    std::once_flag once;
    void* handle = nullptr;
    std::atomic<bool> loaded{false};
};

OpenLibrary& Library()
{
    static OpenLibrary library;
    return library;
}

[[noreturn]] void Fail(const char* reason)
{
    std::fprintf(stderr, "tunewright: the curl library %s: %s\n", kFileName, reason != nullptr ? reason : "unknown error");
    std::fflush(stderr);
    std::abort();
}

/** The library's handle, opened and initialised once on first need. */
void* Handle()
{
    OpenLibrary& library = Library();
    std::call_once(library.once, [&library] {
        // Held for the life of the process: the functions found in it are kept in statics.
        void* handle = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            Fail(dlerror());
        // Before any other call of the library, once for the process.
        auto* initialise = reinterpret_cast<CURLcode (*)(long)>(dlsym(handle, "curl_global_init"));
        if (initialise == nullptr)
            Fail(dlerror());
        initialise(CURL_GLOBAL_DEFAULT);
        library.handle = handle;
        library.loaded = true;
    });
    return library.handle;
}
} // namespace

void* SCurlLibrary::Function(const char* name)
{
    void* function = dlsym(Handle(), name);
    if (function == nullptr)
        Fail(dlerror());
    return function;
}

bool SCurlLibrary::IsLoaded()
{
    return Library().loaded.load();
}

const char* SCurlLibrary::FileName()
{
    return kFileName;
}
