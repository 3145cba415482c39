#pragma once
// The FFmpeg libraries, opened when the program first calls one of their functions.

/**
    The program is not linked against FFmpeg: its libraries (with the near hundred libraries they
    bring along) are opened with dlopen the first time one of their functions is called, so a
    start that plays no video and exports no movie never loads them. Each FFmpeg function the
    program calls is defined in CFFmpegFunctions.cpp with the header's own signature and passes
    its call on to the library's function, found once. Each library is opened by the name that
    carries the major version of the headers the program was built with ("libavformat.so.59"),
    so the interface the code was compiled against is the one it gets. A library that cannot be
    opened, or lacks a function, ends the program with the loader's reason on standard error, as
    a missing library would have ended its start before. Any thread.
*/
class CFFmpegLibraries
{
public:
    enum class Library
    {
        avutil,
        swresample,
        swscale,
        avcodec,
        avformat
    };

    /** The library's function of that name, the library opened on the first call. */
    static void* Function(Library library, const char* name);
    /** Whether the library has been opened in this process. */
    static bool IsLoaded(Library library);
    /** The name the library is opened by. */
    static const char* FileName(Library library);
    /** The level of FFmpeg's log from now on: set at once when libavutil is open, else as it opens. */
    static void SetLogLevel(int level);
};
