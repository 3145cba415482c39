#include "engine/video/CFFmpegLibraries.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C"
{
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/log.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace
{
#define TW_FFMPEG_STRING2(x) #x
#define TW_FFMPEG_STRING(x) TW_FFMPEG_STRING2(x)

constexpr std::array<const char*, 5> kFileNames{
    "libavutil.so." TW_FFMPEG_STRING(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." TW_FFMPEG_STRING(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." TW_FFMPEG_STRING(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." TW_FFMPEG_STRING(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." TW_FFMPEG_STRING(LIBAVFORMAT_VERSION_MAJOR)};

#undef TW_FFMPEG_STRING
#undef TW_FFMPEG_STRING2

/** No level asked for yet. */
constexpr int kNoLogLevel = -1000;

struct OpenLibraries
{
    std::mutex mutex;
    std::array<void*, kFileNames.size()> handles{};
    std::array<std::atomic<bool>, kFileNames.size()> loaded{};
    std::atomic<int> logLevel{kNoLogLevel};
};

OpenLibraries& Libraries()
{
    static OpenLibraries libraries;
    return libraries;
}

[[noreturn]] void Fail(const char* what, const char* reason)
{
    std::fprintf(stderr, "tunewright: the FFmpeg library %s: %s\n", what, reason != nullptr ? reason : "unknown error");
    std::fflush(stderr);
    std::abort();
}

std::size_t IndexOf(CFFmpegLibraries::Library library)
{
    return static_cast<std::size_t>(library);
}

/** libavutil's own av_log_set_level, on the open library. */
void ApplyLogLevel(void* avutil, int level)
{
    if (level == kNoLogLevel)
        return;
    if (auto* set = reinterpret_cast<void (*)(int)>(dlsym(avutil, "av_log_set_level")))
        set(level);
}

/** The library's handle, opened under the lock on first need. */
void* Handle(CFFmpegLibraries::Library library)
{
    OpenLibraries& libraries = Libraries();
    const std::size_t index = IndexOf(library);
    std::lock_guard<std::mutex> lock(libraries.mutex);
    if (libraries.handles[index] == nullptr)
    {
        // Held for the life of the process: the functions found in it are kept in statics.
        void* handle = dlopen(kFileNames[index], RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            Fail(kFileNames[index], dlerror());
        libraries.handles[index] = handle;
        libraries.loaded[index] = true;
        if (library == CFFmpegLibraries::Library::avutil)
            ApplyLogLevel(handle, libraries.logLevel.load());
    }
    return libraries.handles[index];
}
} // namespace

void* CFFmpegLibraries::Function(Library library, const char* name)
{
    // Every library brings libavutil along: it is opened first, so the log level holds before
    // any other library's first call.
    Handle(Library::avutil);
    void* function = dlsym(Handle(library), name);
    if (function == nullptr)
        Fail(FileName(library), dlerror());
    return function;
}

bool CFFmpegLibraries::IsLoaded(Library library)
{
    return Libraries().loaded[IndexOf(library)].load();
}

const char* CFFmpegLibraries::FileName(Library library)
{
    return kFileNames[IndexOf(library)];
}

void CFFmpegLibraries::SetLogLevel(int level)
{
    OpenLibraries& libraries = Libraries();
    std::lock_guard<std::mutex> lock(libraries.mutex);
    libraries.logLevel = level;
    if (void* avutil = libraries.handles[IndexOf(Library::avutil)])
        ApplyLogLevel(avutil, level);
}
