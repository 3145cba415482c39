// Each FFmpeg function the program calls, defined with the signature of FFmpeg's own header: it
// finds the library's function once (CFFmpegLibraries opens the libraries then) and passes the call
// on; while FFmpeg is missing it answers as FFmpeg answers a failure. A signature that differs
// from the header's does not compile.

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <type_traits>

#include "engine/video/CFFmpegLibraries.h"

namespace
{
/**
    What a call answers while FFmpeg is missing: what FFmpeg itself answers for a failure (no
    object, an error number, no codec, nothing), so every caller takes its failing path.
*/
template <typename Result>
Result Unavailable()
{
    // The choice is made at compile time, and only the matching branch is compiled for a given
    // Result; with a plain if, returning nullptr from a function that yields int would not
    // compile. A void call does nothing, the signed int and int64_t results become the error
    // number, and an unsigned one, as from avformat_version, becomes 0. The fraction 0/1 has a
    // denominator other than 0, so turning it into a double gives 0 and not a division by zero.
    // For example, avcodec_find_encoder_by_name answers null here, which encodePCMtoAAC reports as
    // error 4.
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else if constexpr (std::is_same_v<Result, AVRational>)
        return AVRational{0, 1};
    else if constexpr (std::is_enum_v<Result>)
        return static_cast<Result>(0); // AV_CODEC_ID_NONE
    else if constexpr (std::is_signed_v<Result>)
        return static_cast<Result>(CFFmpegLibraries::UnavailableError());
    else
        return Result{};
}
} // namespace

// Not exported from an executable: the libraries' calls among themselves stay inside them.
#define TW_FFMPEG_FUNCTION(library, result, name, parameters, arguments)                                        \
    extern "C" __attribute__((visibility("hidden"))) result name parameters                                   \
    {                                                                                                          \
        static const auto function = reinterpret_cast<decltype(&name)>(                                       \
            CFFmpegLibraries::Function(CFFmpegLibraries::Library::library, #name));                            \
        if (function == nullptr)                                                                               \
            return Unavailable<result>();                                                                      \
        return function arguments;                                                                             \
    }

// libavutil
TW_FFMPEG_FUNCTION(avutil, AVAudioFifo*, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
TW_FFMPEG_FUNCTION(avutil, void, av_audio_fifo_free, (AVAudioFifo *af), (af))
TW_FFMPEG_FUNCTION(avutil, int, av_audio_fifo_read, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
TW_FFMPEG_FUNCTION(avutil, int, av_audio_fifo_size, (AVAudioFifo *af), (af))
TW_FFMPEG_FUNCTION(avutil, int, av_audio_fifo_write, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples))
TW_FFMPEG_FUNCTION(avutil, int, av_channel_layout_check, (const AVChannelLayout *channel_layout), (channel_layout))
TW_FFMPEG_FUNCTION(avutil, int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src))
TW_FFMPEG_FUNCTION(avutil, void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels))
TW_FFMPEG_FUNCTION(avutil, void, av_channel_layout_uninit, (AVChannelLayout *channel_layout), (channel_layout))
TW_FFMPEG_FUNCTION(avutil, int, av_compare_ts, (int64_t ts_a, AVRational tb_a, int64_t ts_b, AVRational tb_b), (ts_a, tb_a, ts_b, tb_b))
TW_FFMPEG_FUNCTION(avutil, void, av_dict_free, (AVDictionary **m), (m))
TW_FFMPEG_FUNCTION(avutil, int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags))
TW_FFMPEG_FUNCTION(avutil, AVFrame*, av_frame_alloc, (void), ())
TW_FFMPEG_FUNCTION(avutil, void, av_frame_free, (AVFrame **frame), (frame))
TW_FFMPEG_FUNCTION(avutil, int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align))
TW_FFMPEG_FUNCTION(avutil, void, av_frame_move_ref, (AVFrame *dst, AVFrame *src), (dst, src))
TW_FFMPEG_FUNCTION(avutil, void, av_frame_unref, (AVFrame *frame), (frame))
TW_FFMPEG_FUNCTION(avutil, void, av_log_set_level, (int level), (level))
TW_FFMPEG_FUNCTION(avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
TW_FFMPEG_FUNCTION(avutil, int64_t, av_rescale_rnd, (int64_t a, int64_t b, int64_t c, enum AVRounding rnd), (a, b, c, rnd))
TW_FFMPEG_FUNCTION(avutil, int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
// libswresample
TW_FFMPEG_FUNCTION(swresample, int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
TW_FFMPEG_FUNCTION(swresample, int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in, int in_count), (s, out, out_count, in, in_count))
TW_FFMPEG_FUNCTION(swresample, void, swr_free, (struct SwrContext **s), (s))
TW_FFMPEG_FUNCTION(swresample, int64_t, swr_get_delay, (struct SwrContext *s, int64_t base), (s, base))
TW_FFMPEG_FUNCTION(swresample, int, swr_init, (struct SwrContext *s), (s))
// libswscale
TW_FFMPEG_FUNCTION(swscale, void, sws_freeContext, (struct SwsContext *swsContext), (swsContext))
TW_FFMPEG_FUNCTION(swscale, struct SwsContext*, sws_getCachedContext, (struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
TW_FFMPEG_FUNCTION(swscale, int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
// libavcodec
TW_FFMPEG_FUNCTION(avcodec, AVPacket*, av_packet_alloc, (void), ())
TW_FFMPEG_FUNCTION(avcodec, void, av_packet_free, (AVPacket **pkt), (pkt))
TW_FFMPEG_FUNCTION(avcodec, void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
TW_FFMPEG_FUNCTION(avcodec, void, av_packet_unref, (AVPacket *pkt), (pkt))
TW_FFMPEG_FUNCTION(avcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec *codec), (codec))
TW_FFMPEG_FUNCTION(avcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
TW_FFMPEG_FUNCTION(avcodec, const AVCodec*, avcodec_find_encoder_by_name, (const char *name), (name))
TW_FFMPEG_FUNCTION(avcodec, void, avcodec_flush_buffers, (AVCodecContext *avctx), (avctx))
TW_FFMPEG_FUNCTION(avcodec, void, avcodec_free_context, (AVCodecContext **avctx), (avctx))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_parameters_copy, (AVCodecParameters *dst, const AVCodecParameters *src), (dst, src))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_parameters_to_context, (AVCodecContext *codec, const AVCodecParameters *par), (codec, par))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_receive_frame, (AVCodecContext *avctx, AVFrame *frame), (avctx, frame))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame))
TW_FFMPEG_FUNCTION(avcodec, int, avcodec_send_packet, (AVCodecContext *avctx, const AVPacket *avpkt), (avctx, avpkt))
// libavformat
TW_FFMPEG_FUNCTION(avformat, enum AVCodecID, av_codec_get_id, (const struct AVCodecTag * const *tags, unsigned int tag), (tags, tag))
TW_FFMPEG_FUNCTION(avformat, int, av_codec_get_tag2, (const struct AVCodecTag * const *tags, enum AVCodecID id, unsigned int *tag), (tags, id, tag))
TW_FFMPEG_FUNCTION(avformat, void, av_dump_format, (AVFormatContext *ic, int index, const char *url, int is_output), (ic, index, url, is_output))
TW_FFMPEG_FUNCTION(avformat, int, av_find_best_stream, (AVFormatContext *ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec **decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
TW_FFMPEG_FUNCTION(avformat, AVRational, av_guess_frame_rate, (AVFormatContext *ctx, AVStream *stream, AVFrame *frame), (ctx, stream, frame))
TW_FFMPEG_FUNCTION(avformat, int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
TW_FFMPEG_FUNCTION(avformat, int, av_probe_input_buffer2, (AVIOContext *pb, const AVInputFormat **fmt, const char *url, void *logctx, unsigned int offset, unsigned int max_probe_size), (pb, fmt, url, logctx, offset, max_probe_size))
TW_FFMPEG_FUNCTION(avformat, int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt))
TW_FFMPEG_FUNCTION(avformat, int, av_seek_frame, (AVFormatContext *s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags))
TW_FFMPEG_FUNCTION(avformat, uint8_t*, av_stream_new_side_data, (AVStream *stream, enum AVPacketSideDataType type, size_t size), (stream, type, size))
TW_FFMPEG_FUNCTION(avformat, int, av_write_trailer, (AVFormatContext *s), (s))
TW_FFMPEG_FUNCTION(avformat, int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename))
TW_FFMPEG_FUNCTION(avformat, void, avformat_close_input, (AVFormatContext **s), (s))
TW_FFMPEG_FUNCTION(avformat, int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options))
TW_FFMPEG_FUNCTION(avformat, int, avformat_flush, (AVFormatContext *s), (s))
TW_FFMPEG_FUNCTION(avformat, void, avformat_free_context, (AVFormatContext *s), (s))
TW_FFMPEG_FUNCTION(avformat, AVStream*, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c))
TW_FFMPEG_FUNCTION(avformat, int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options))
TW_FFMPEG_FUNCTION(avformat, unsigned, avformat_version, (void), ())
TW_FFMPEG_FUNCTION(avformat, int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options))
TW_FFMPEG_FUNCTION(avformat, int, avio_closep, (AVIOContext **s), (s))
TW_FFMPEG_FUNCTION(avformat, void, avio_flush, (AVIOContext *s), (s))
TW_FFMPEG_FUNCTION(avformat, int, avio_open2, (AVIOContext **s, const char *url, int flags, const AVIOInterruptCB *int_cb, AVDictionary **options), (s, url, flags, int_cb, options))
TW_FFMPEG_FUNCTION(avformat, int64_t, avio_seek, (AVIOContext *s, int64_t offset, int whence), (s, offset, whence))

#undef TW_FFMPEG_FUNCTION
