#include "foundation/net/SCurlLibrary.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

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
    std::mutex mutex;
    std::string problem; // guarded by the mutex
};

OpenLibrary& Library()
{
    static OpenLibrary library;
    return library;
}

std::string Reason(const char* reason)
{
    return reason != nullptr ? std::string(reason) : std::string("unknown error");
}

/** Keeps the first reason the library cannot be used, and says it on standard error. */
void Fail(OpenLibrary& library, const std::string& problem)
{
    const std::lock_guard<std::mutex> lock(library.mutex);
    if (!library.problem.empty())
        return;
    library.problem = problem;
    std::fprintf(stderr, "tunewright: %s\n", problem.c_str());
}

/** The library's handle, opened and initialised once on first need; null when it cannot be. */
void* Handle()
{
    OpenLibrary& library = Library();
    std::call_once(library.once, [&library] {
        // Held for the life of the process: the functions found in it are kept in statics.
        void* handle = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            Fail(library, std::string("the network library ") + kFileName + " could not be opened (" +
                              Reason(dlerror()) + ")");
            return;
        }
        // Before any other call of the library, once for the process.
        auto* initialise = reinterpret_cast<CURLcode (*)(long)>(dlsym(handle, "curl_global_init"));
        if (initialise == nullptr || initialise(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        {
            Fail(library, std::string("the network library ") + kFileName + " could not be started");
            return;
        }
        library.handle = handle;
        library.loaded = true;
    });
    return library.handle;
}
} // namespace

void* SCurlLibrary::Function(const char* name)
{
    void* handle = Handle();
    if (handle == nullptr)
        return nullptr;
    dlerror();
    void* function = dlsym(handle, name);
    if (function == nullptr)
        Fail(Library(), std::string("the network library ") + kFileName + " lacks the function " + name + " (" +
                            Reason(dlerror()) + ")");
    return function;
}

std::string SCurlLibrary::Problem()
{
    OpenLibrary& library = Library();
    const std::lock_guard<std::mutex> lock(library.mutex);
    return library.problem;
}

bool SCurlLibrary::IsLoaded()
{
    return Library().loaded.load();
}

const char* SCurlLibrary::FileName()
{
    return kFileName;
}
