#pragma once
// The FFmpeg libraries, opened when the program first calls one of their functions.

#include <string>

/**
    The program is not linked against FFmpeg: its libraries (with the near hundred libraries they
    bring along) are opened with dlopen the first time one of their functions is called, so a
    start that plays no video and exports no movie never loads them. Each FFmpeg function the
    program calls is defined in CFFmpegFunctions.cpp with the header's own signature and passes
    its call on to the library's function, found once. Each library is opened by the name that
    carries the major version of the headers the program was built with ("libavformat.so.59"),
    so the interface the code was compiled against is the one it gets.

    The five libraries open together, at the first call of any of them: either all are there or
    the program has no FFmpeg. A library that cannot be opened, or lacks a function, is no end
    of the program: from then on every FFmpeg call fails as FFmpeg reports a failure (a null
    object, a negative error number, AVERROR(ELIBACC) where it gives an error number), so each
    tool fails as it does for a file it cannot read, and Problem() says why, for the caller's
    box. Any thread.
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

    /** The error number an FFmpeg call answers while FFmpeg is missing: AVERROR(ELIBACC). */
    static int UnavailableError();

    /** The library's function of that name, the libraries opened on the first call; null when
        FFmpeg is missing or lacks it (Problem() then says why). */
    static void* Function(Library library, const char* name);
    /** Whether the library has been opened in this process. */
    static bool IsLoaded(Library library);
    /** The name the library is opened by. */
    static const char* FileName(Library library);
    /**
        Why FFmpeg cannot be used, in words for a box ("the video library libavformat.so.59 could
        not be opened (…)"); empty while no call has found it missing (the question opens nothing).
    */
    static std::string Problem();
    /** The level of FFmpeg's log from now on: set at once when libavutil is open, else as it opens. */
    static void SetLogLevel(int level);
};
