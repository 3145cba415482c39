#pragma once
// A copy of a video whose sound is replaced by a rendered sound file, neither re-encoded.

#include <functional>

#include "JuceHeader.h"
#include "engine/video/CFFmpegTypes.h"
#include "engine/video/CMediaInput.h"
#include "engine/video/CMediaOutput.h"

/**
    Writes a copy of a video file with a new sound: the video's best picture stream and the
    sound file's best audio stream are copied packet by packet into a container of the kind the
    output's name asks for; the video's own sound and its other streams are left out. The output's
    stream 0 is the picture, stream 1 the sound. The sound starts where the picture starts and is
    cut at the video's end: the packet that would end past the video's duration, and every later
    one, are left out.

    The two inputs are read side by side, the next packet always taken from whichever input is
    earlier in time, so the container's interleaving writer holds only a few packets and memory
    stays flat whatever the video's length.

    The output is written under a temporary name and takes its name only when every packet and
    the trailer were written: a failure at any step is reported and leaves no output behind.

    Order: init; when it returned 0, muxSynchronous; then close in every case. The export has
    succeeded only when all three returned 0.
*/
class AudioToVideoMuxer
{
public:
    /** Results of init, muxSynchronous and close. */
    enum Result : int
    {
        kDone = 0,
        kVideoUnreadable = -1,    ///< the video is no local file FFmpeg reads
        kAudioUnreadable = -3,    ///< the same of the sound file
        kNoContainer = -5,        ///< the output's name names no container FFmpeg writes
        kNoVideoStream = -6,      ///< the video holds no picture stream
        kNoAudioStream = -7,      ///< the sound file holds no audio stream
        kOutputRefused = -8,      ///< the output cannot be created, or its container refuses the streams
        kCopyFailed = -9,         ///< a packet could not be read or written
        kOutputUnfinished = -10,  ///< the trailer or the file's final name could not be written
        kCancelled = -128,        ///< the progress stopped the copy
    };

    /** Told the share of the video copied so far (0 to 1) as the copy goes on; false stops it. */
    using Progress = std::function<bool(double share)>;

    AudioToVideoMuxer() = default;
    ~AudioToVideoMuxer();
    AudioToVideoMuxer(const AudioToVideoMuxer&) = delete;
    AudioToVideoMuxer& operator=(const AudioToVideoMuxer&) = delete;

    /** Opens both inputs and prepares the output with its two streams and its header. */
    int init(const juce::String& audio, const juce::String& video, const juce::String& output);
    /** Copies every packet, interleaved by time; a stopped copy leaves no output. */
    int muxSynchronous(const Progress& progress = {});
    /** Finishes the output after a complete copy, else abandons it; releases everything. */
    int close();

    /** The video's duration in seconds (the container's), known after init. */
    double videoDuration() const noexcept { return m_dVideoDuration; }
    /** Why the last step failed, for the log. */
    const juce::String& lastError() const noexcept { return m_lastError; }

    /**
        Whether a video of this kind takes its new sound as PCM in WAV rather than AAC: AVI
        and Windows Media videos (extension "avi" or "wmv", letter case ignored).
    */
    static bool takesPcmAudio(const juce::String& videoPath);

private:
    /** One input stream and its next packet. */
    struct Source
    {
        CMediaInput input;
        int streamIndex = -1;
        AVStream* output = nullptr;
        ffmpeg::PacketPtr next;
        bool ended = false;
    };

    int createStreams();
    /** Reads the source's next packet of its stream into next; false at its end or on error. */
    bool readNext(Source& source);
    /** Whether the video's next packet goes before the sound's. */
    bool videoFirst() const;
    int fail(int code, const juce::String& reason);

    Source m_video;
    Source m_audio;
    CMediaOutput m_output;
    juce::String m_outputPath;
    double m_dVideoDuration = 0.0;
    int64_t m_audioOffset = 0; ///< added to the sound's times, in its stream's time base
    int64_t m_audioTime = 0;   ///< the end of the sound copied so far, in its stream's time base
    bool m_bCopied = false;
    bool m_bReadFailed = false;
    juce::String m_lastError;
};
