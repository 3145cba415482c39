#pragma once
// Owning pointers for the FFmpeg objects the video tools hold, so every path out of a function
// releases them.

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "engine/video/CFFmpegLibraries.h"

namespace ffmpeg
{
struct CodecContextDeleter
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerDeleter
{
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct ScalerDeleter
{
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerDeleter>;

inline FramePtr MakeFrame()
{
    return FramePtr(av_frame_alloc());
}

inline PacketPtr MakePacket()
{
    return PacketPtr(av_packet_alloc());
}

/** FFmpeg's text for an error number; while FFmpeg is missing, why it is. */
inline std::string ErrorText(int error)
{
    if (error == CFFmpegLibraries::UnavailableError())
        if (std::string problem = CFFmpegLibraries::Problem(); !problem.empty())
            return problem;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}
} // namespace ffmpeg
