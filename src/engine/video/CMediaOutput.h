#pragma once
// Media files written with FFmpeg, whole or not at all.

#include <memory>
#include <string>

#include "JuceHeader.h"
#include "engine/video/CFFmpegTypes.h"

class SReplacementFile;

/**
    A media file written with FFmpeg under a temporary name beside its destination. It takes the
    destination's place only when finish succeeds; a write that fails or is abandoned (the
    object ends without finish) leaves the destination as it was.

    Order: create, addStream for each stream, begin, write the packets, finish.
*/
class CMediaOutput
{
public:
    CMediaOutput();
    ~CMediaOutput();
    CMediaOutput(const CMediaOutput&) = delete;
    CMediaOutput& operator=(const CMediaOutput&) = delete;

    /**
        Prepares the container: the named FFmpeg muxer, or with none the one FFmpeg guesses from
        the destination's name. False when no muxer fits or the destination is no local path.
    */
    bool create(const juce::String& destination, const char* formatName = nullptr);
    AVFormatContext* context() const noexcept { return m_context; }
    /** A new stream of the container; null on failure. */
    AVStream* addStream();
    /** Opens the temporary file and writes the container's header. */
    bool begin();
    /** Writes one packet through FFmpeg's interleaving writer, which takes the packet's data. */
    bool write(AVPacket* packet);
    /** Writes the trailer, closes the file and moves it to the destination. */
    bool finish();
    /** Drops an unfinished file: the destination stays as it was. */
    void abandon() { release(); }
    /** Why the last step failed, for the log. */
    const juce::String& lastError() const noexcept { return m_lastError; }

private:
    bool fail(const juce::String& reason, int code = 0);
    void release();

    AVFormatContext* m_context = nullptr;
    std::string m_path;
    std::unique_ptr<SReplacementFile> m_file;
    bool m_bHeaderWritten = false;
    juce::String m_lastError;
};
