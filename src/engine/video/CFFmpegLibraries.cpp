#include "engine/video/CFFmpegLibraries.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

extern "C"
{
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/error.h>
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
    bool tried = false; // guarded by the mutex
    std::array<void*, kFileNames.size()> handles{};
    std::array<std::atomic<bool>, kFileNames.size()> loaded{};
    std::atomic<bool> available{false};
    std::string problem; // guarded by the mutex
    std::atomic<int> logLevel{kNoLogLevel};
};

OpenLibraries& Libraries()
{
    static OpenLibraries libraries;
    return libraries;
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

std::string Reason(const char* reason)
{
    return reason != nullptr ? std::string(reason) : std::string("unknown error");
}

/**
    Opens the five libraries once, under the lock, libavutil first (every other brings it
    along), so the log level holds before any other library's first call. A library that does
    not open is remembered with the loader's reason; the program goes on without FFmpeg.
*/
void OpenAll(OpenLibraries& libraries)
{
    if (libraries.tried)
        return;
    libraries.tried = true;
    for (std::size_t index = 0; index < kFileNames.size(); ++index)
    {
        // Held for the life of the process: the functions found in it are kept in statics.
        void* handle = dlopen(kFileNames[index], RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            libraries.problem = std::string("the video library ") + kFileNames[index] + " could not be opened (" +
                                Reason(dlerror()) + ")";
            std::fprintf(stderr, "tunewright: %s\n", libraries.problem.c_str());
            return;
        }
        libraries.handles[index] = handle;
        libraries.loaded[index] = true;
        if (index == IndexOf(CFFmpegLibraries::Library::avutil))
            ApplyLogLevel(handle, libraries.logLevel.load());
    }
    libraries.available = true;
}
} // namespace

int CFFmpegLibraries::UnavailableError()
{
    return AVERROR(ELIBACC);
}

void* CFFmpegLibraries::Function(Library library, const char* name)
{
    OpenLibraries& libraries = Libraries();
    const std::lock_guard<std::mutex> lock(libraries.mutex);
    OpenAll(libraries);
    if (!libraries.available)
        return nullptr;
    dlerror();
    void* function = dlsym(libraries.handles[IndexOf(library)], name);
    if (function == nullptr && libraries.problem.empty())
    {
        libraries.problem = std::string("the video library ") + FileName(library) + " lacks the function " + name +
                            " (" + Reason(dlerror()) + ")";
        std::fprintf(stderr, "tunewright: %s\n", libraries.problem.c_str());
    }
    return function;
}

std::string CFFmpegLibraries::Problem()
{
    OpenLibraries& libraries = Libraries();
    const std::lock_guard<std::mutex> lock(libraries.mutex);
    return libraries.problem;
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
