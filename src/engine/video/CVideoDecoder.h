#pragma once
// The pictures of the reference video, decoded for the video view.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "JuceHeader.h"
#include "engine/video/CFFmpegTypes.h"
#include "engine/video/CMediaInput.h"

/**
    Decodes a video's picture stream into toolkit images: FFmpeg demuxes and decodes on a
    thread of the decoder's own, libswscale converts each picture to an ARGB image. The video's
    sound and every other stream are skipped unread.

    Times are seconds from the video's start. The frame at a time is the last picture that
    starts at or before it (the first picture for times before it). The thread keeps the frames
    after the one last asked for decoded ahead (kFramesAhead of them), so playing forward finds
    them ready; a time before the frames held, or far beyond them, makes the thread seek to the
    key frame before it and decode up to it.

    Call it from one thread (the view's); the decoding thread is its own business.
*/
class CVideoDecoder
{
public:
    /** Pictures decoded ahead of the one last asked for. */
    static constexpr int kFramesAhead = 6;
    /** A time at least this far (seconds) past the frames held is reached by seeking. */
    static constexpr double kSeekDistance = 2.0;
    /** Images the thread keeps for reuse once nobody else holds them. */
    static constexpr size_t kImagePool = kFramesAhead + 4;

    CVideoDecoder() = default;
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    /**
        Opens the video and starts decoding from its start; closes what was open. False with
        error 2 when the file is missing, 1 when it cannot be read or holds no picture stream.
    */
    bool open(const juce::String& path, int& error);
    /** Stops the thread and closes the video. */
    void close();
    bool isOpen() const;

    /** The container's duration in seconds; 0 when closed or unknown. */
    double durationInSeconds() const { return m_dDuration; }
    /** Pictures per second (FFmpeg's guess from the stream); 0 when unknown. */
    double frameRate() const { return m_dFrameRate; }
    /** The picture's size in pixels (0 when closed). */
    int width() const { return m_nWidth; }
    int height() const { return m_nHeight; }

    /**
        The frame at the time (limited to the video's span), waiting for the thread when it is
        not decoded yet; an invalid image when the video is closed or no picture decodes.
    */
    juce::Image frameAt(double seconds);
    /**
        The same without waiting: true with the frame when it is decoded already; else the
        thread is sent towards the time (when it is not on its way there) and false.
    */
    bool tryFrameAt(double seconds, juce::Image& frame);

private:
    struct Frame
    {
        double start = 0.0;
        juce::Image image;
    };

    /** What frameAt finds under the lock: 1 a frame, 0 not yet, -1 none will come. */
    int find(double seconds, juce::Image& frame);
    /** Clears the frames and sends the thread to the time; under the lock. */
    void requestSeek(double seconds);

    // The decoding thread (CVideoDecoderThread.cpp).
    void run();
    /** The next picture in presentation order; null at the end of the stream or on failure. */
    AVFrame* decodeNext();
    void seekTo(double seconds);
    /** Converts the picture to an image; invalid on failure. */
    juce::Image convert(const AVFrame& picture);
    /** An image of the size to write into: a pooled one nobody holds any more, or a new one. */
    juce::Image blankImage(int width, int height);
    /** The picture's start in seconds from the video's start. */
    double startOf(const AVFrame& picture);
    /** Hands a decoded frame to the reader unless a seek made it stale; false then. */
    bool deliver(Frame frame, unsigned generation);

    // Fixed while open.
    CMediaInput m_input;
    ffmpeg::CodecContextPtr m_decoder;
    int m_nStream = -1;
    double m_dOrigin = 0.0;
    double m_dDuration = 0.0;
    double m_dFrameRate = 0.0;
    int m_nWidth = 0;
    int m_nHeight = 0;

    // The decoding thread's own.
    ffmpeg::FramePtr m_picture;
    ffmpeg::PacketPtr m_packet;
    ffmpeg::ScalerPtr m_scaler;
    std::vector<juce::Image> m_Pool; ///< fresh images cost a page fault per 4 KB: they are reused
    bool m_bDraining = false;
    double m_dLastStart = 0.0;

    // Shared, under m_Mutex.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Frame> m_Frames;     ///< frames of the current run, in time order
    double m_dServedFrom = 0.0;     ///< frames of the current run are right from this time on
    double m_dSeekTarget = 0.0;     ///< where the pending seek goes
    unsigned m_nGeneration = 0;     ///< counts seeks: frames of older runs are stale
    bool m_bSeekPending = false;
    bool m_bEnded = false;          ///< the current run reached the end of the stream
    bool m_bExit = false;
    std::thread m_Thread;
};
