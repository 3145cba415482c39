#pragma once
// The one way the program opens a media file for reading with FFmpeg.

#include "JuceHeader.h"
#include "engine/video/CFFmpegTypes.h"

/**
    A media file open for reading: a local regular file, read through FFmpeg's "file" protocol
    alone. The protocol white list ("file") also binds every file a demuxer opens by itself, and
    the container is probed before any demuxer starts, so that those which read files or
    addresses named inside the file (the playlists "hls" and "dash", the list of files "concat")
    are refused before they read anything. A crafted path or file therefore cannot make FFmpeg
    fetch a URL or read another file.

    Error codes are the engine's: 2 no regular file at the path, 1 a file FFmpeg cannot read (or
    a refused container).
*/
class CMediaInput
{
public:
    CMediaInput() = default;
    ~CMediaInput();
    CMediaInput(const CMediaInput&) = delete;
    CMediaInput& operator=(const CMediaInput&) = delete;

    /** Opens the file and reads its stream information; closes what was open before. */
    bool open(const juce::String& path, int& error);
    void close();

    bool isOpen() const noexcept { return m_context != nullptr; }
    AVFormatContext* context() const noexcept { return m_context; }
    /** The container's duration in seconds; 0 when it is unknown. */
    double durationInSeconds() const;
    /** The container's start time in seconds (0 when unknown): time 0 of the file. */
    double startInSeconds() const;
    /** The index of FFmpeg's best stream of the type, -1 when there is none. */
    int bestStream(AVMediaType type) const;
    /**
        An opened decoder for one stream, with the given number of decoding threads (0: as many
        as FFmpeg chooses); null when the stream's codec has no decoder or it does not open.
    */
    ffmpeg::CodecContextPtr openDecoder(int streamIndex, int threadCount) const;
    /** Why the last open failed, for the log. */
    const juce::String& lastError() const noexcept { return m_lastError; }

    /** Whether a demuxer of that name (or list of names, "mov,mp4,...") is refused. */
    static bool isRefusedFormat(const char* name);
    /** The local path FFmpeg is given: absolute, symbolic links kept; "" when none is usable. */
    static std::string localPath(const juce::String& path);

private:
    bool fail(int code, int& error, const juce::String& reason);

    AVFormatContext* m_context = nullptr;
    juce::String m_lastError;
};
