#pragma once
// Start and stop of the media framework. The program reads, converts and writes media with
// FFmpeg; this is where the core services start it and check that it is recent enough. The
// movie layer also keeps here the count of open movies, the progress box its long operations
// report to, and the resolution of alias records.

#include <atomic>

#include "foundation/text/SString.h"

class SDataBlock;
class SFileSpec;
class SProgressBoxBase;

/**
    The media framework's start and stop, called by core start-up and shut-down on the main
    thread. The framework's version is FFmpeg's libavformat version word
    (major << 16 | minor << 8 | micro, as avformat_version() gives it).
*/
class SQuickTime
{
public:
    /**
        The lowest libavformat the program runs with: 59.27.100, that of FFmpeg 5.1, the first
        release with the channel-layout interface (AVChannelLayout) that the audio writers and
        the video sound extraction use. Core start-up passes it as the minimum version.
    */
    static constexpr long kMinimumFrameworkVersion = (59L << 16) | (27L << 8) | 100L;

    /** The progress procedure's messages: the operation opens, advances, closes. */
    enum eProgressMessage : short
    {
        kProgressOpen = 0,
        kProgressUpdate = 1,
        kProgressClose = 2,
    };

    /**
        Starts the framework once; later calls return true at once. When the framework
        (StartVersion) is older
        than minimumVersion it shows error 202 (context "OLQT") when showMessages is set, stays
        stopped and returns false. The third argument is not consulted.
    */
    static bool Initialize_QuickTime(bool showMessages, long minimumVersion = kMinimumFrameworkVersion, bool = false);
    /** Stops the framework: forgets the progress box and clears the started mark. */
    static void Terminate_QuickTime();

    /** Whether the framework is started. */
    static bool IsInitialized();
    /** The running framework's version word (FFmpeg's libraries opened for it). */
    static long FrameworkVersion();
    /**
        The version word the start checks: the running framework's once FFmpeg is open, before
        that the version the program was built with, whose major version names the library it
        opens (the start leaves FFmpeg closed until its first use).
    */
    static long StartVersion();

    /** Counts a movie opened (SMovieEdit) and one disposed of. */
    static void IncrementMovieCount();
    static void DecrementMovieCount();
    /** The movies opened and not yet disposed of. */
    static long GetMovieCount();

    /** The box the movie layer's long operations report to; null clears it. */
    static void RegisterProgressBox(SProgressBoxBase* box);
    static SProgressBoxBase* GetProgressBox();
    /** The message the progress procedure shows. */
    static void SetProgressString(const SString& text);
    /**
        Reports a long operation to the registered box (0 without one). Open: the box begins,
        titled with the application's name, showing the progress string (this module's
        "DEFAULT_PROGRESS_MESSAGE" when it is empty), with a maximum of 100. Update: the value
        becomes percent (16.16 fixed, 0x10000 = 100 %) × 100 ÷ 0x10000; -128 when the user has
        cancelled. Close: the box finishes. An exception inside gives -1.
    */
    static int CustomProgressProc(short message, long percent);

    /**
        Points the file at the target of an alias record without mounting anything: the
        record's stored path when it leads to an existing file here, else that path as it was
        stored (SAliasRecord). 0; -50 for no record or bytes that are no alias record; -43 when
        the record stores no path.
    */
    static int SetAlias(SFileSpec& file, const SDataBlock* alias);

private:
    inline static std::atomic<long> s_nMovieCreateCount{0};
    inline static SProgressBoxBase* s_pProgressBox = nullptr;
    inline static SString s_sProgressString;
};
