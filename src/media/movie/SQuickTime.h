#pragma once
// Start and stop of the media framework. The program reads, converts and writes media with
// FFmpeg; this is where the core services start it and check that it is recent enough.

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

    /**
        Starts the framework once; later calls return true at once. When the framework is older
        than minimumVersion it shows error 202 (context "OLQT") when showMessages is set, stays
        stopped and returns false. The third argument is not consulted.
    */
    static bool Initialize_QuickTime(bool showMessages, long minimumVersion = kMinimumFrameworkVersion, bool = false);
    /** Stops the framework: clears the started mark. */
    static void Terminate_QuickTime();

    /** Whether the framework is started. */
    static bool IsInitialized();
    /** The running framework's version word. */
    static long FrameworkVersion();
};
