#pragma once
// The sound of a video (or of any media file FFmpeg reads) decoded into a stereo WAV or AIFF file.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "JuceHeader.h"
#include "engine/video/CFFmpegTypes.h"
#include "engine/video/CMediaInput.h"

class SProgressBoxBase;

/**
    Decodes the best audio stream of a media file into a 16-bit stereo file at a given rate, AIFF
    when the output's name ends ".aif" or ".aiff" (any case), WAV otherwise:
    every channel layout is mixed down to stereo and converted to the rate with libswresample.

    The decoding runs on a thread of its own while the calling thread waits and keeps the
    progress box (when one is given) up to date: titled "Extracting Video's Audio..." unless told
    otherwise, with Cancel; the bar runs without an end until the first sound is written, then shows the share
    of the expected length. Cancel stops the thread at the next packet.

    The file is written under a temporary name beside the output and takes the output's name
    only when the extraction ended without cancel or failure; an old output is replaced then.
*/
class VideoSoundExtractor
{
public:
    /** The title of the progress box. */
    static constexpr const char* kProgressTitle = "Extracting Video's Audio...";

    VideoSoundExtractor() = default;
    ~VideoSoundExtractor();
    VideoSoundExtractor(const VideoSoundExtractor&) = delete;
    VideoSoundExtractor& operator=(const VideoSoundExtractor&) = delete;

    /**
        The box to report to (not owned; none: no progress is shown) and the title to give it
        (empty: the box keeps its own).
    */
    void setProgressBox(SProgressBoxBase* progress, const juce::String& title = kProgressTitle)
    {
        m_pProgress = progress;
        m_Title = title;
    }

    /**
        A function the decoding thread calls after each packet, before it looks for a cancel
        again; for tests, which hold the extraction there to cancel it at a known point.
    */
    void setPacketHook(std::function<void()> hook) { m_PacketHook = std::move(hook); }

    /**
        Extracts in's sound into out at rate. False when in cannot be read (error 1, or 2 when
        it is missing), holds no sound that decodes (1), the resampler does not start (1), the
        output cannot be written (2; -34 when the disk or the file-size limit left no room for
        all of it) or the user cancelled (-128); no output is left then, and an earlier file of
        that name stays as it was.
    */
    bool extractAudio(const juce::String& in, const juce::String& out, int rate, int& error);

private:
    /** Opens the input and its best audio stream's decoder, and the resampler to stereo. */
    bool loadMovieFile(const juce::String& path, int& error);
    /** Opens the decoder of the best stream of the type; the stream's index, or -1. */
    int openCodecContext(AVMediaType type);
    /**
        Decodes one packet (null: the decoder's end) and converts every frame it yields into
        buffer from its start, growing it as needed; the frames converted, or -1 when the decoder
        refuses the packet.
    */
    int decodeAudioPacket(const AVPacket* packet, juce::AudioBuffer<float>& buffer);
    /** Converts count frames (0 with no input: what the resampler still holds) behind at. */
    int convert(const uint8_t* const* input, int count, juce::AudioBuffer<float>& buffer, int at);
    /** The decoding thread's work: 0, or the error code. */
    int run();
    /** The caller's side while the thread runs: the progress box and the user's cancel. */
    void watch();

    SProgressBoxBase* m_pProgress = nullptr;
    juce::String m_Title{kProgressTitle};
    std::function<void()> m_PacketHook;
    juce::String m_outPath;
    int m_nRate = 48000;
    CMediaInput m_input;
    ffmpeg::CodecContextPtr m_decoder;
    ffmpeg::ResamplerPtr m_resampler;
    ffmpeg::FramePtr m_frame;
    int m_nStream = -1;
    double m_dDuration = 0.0;

    std::atomic<bool> m_bExit{false};
    std::atomic<juce::int64> m_nFramesWritten{0};
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_bDone = false;
};
