// Media files other than movies: their streams, read with FFmpeg, become the movie's tracks.

#include "media/movie/SMovie.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <algorithm>

#include "platform/files/FolderTypes.h"

using platform::FourCC;

namespace
{
struct FormatCloser
{
    // FFmpeg takes the address of the pointer so that it can null it; here that is only the local
    // copy.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

// The media type a movie gives a track of that kind; 0 for kinds a movie has no track for.
uint32_t MediaTypeOf(AVMediaType type)
{
    switch (type)
    {
    case AVMEDIA_TYPE_AUDIO: return FourCC("soun");
    case AVMEDIA_TYPE_VIDEO: return FourCC("vide");
    case AVMEDIA_TYPE_SUBTITLE: return FourCC("sbtl");
    case AVMEDIA_TYPE_DATA: return FourCC("meta");
    default: return 0;
    }
}
} // namespace

int SMovie::ReadMedia(const std::string& path, std::shared_ptr<SMovie>& movie)
{
    movie.reset();
    AVDictionary* options = nullptr;
    // Plain files only: no network, and nothing a playlist inside the file points at elsewhere.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    const int error = avformat_open_input(&opened, path.c_str(), nullptr, &options);
    // The dictionary stays the caller's whether or not the open worked, so it is freed before the
    // error is looked at.
    av_dict_free(&options);
    if (error < 0)
        return kNoMovieFound;
    // Ownership starts only after a successful open, since FFmpeg frees the context itself when
    // opening fails. From here each return closes the file.
    const FormatContext context(opened);
    // Some formats do not state their stream parameters in a header, so FFmpeg reads some packets
    // to fill them in before the loop uses them.
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return kNoMovieFound;

    auto result = std::make_shared<SMovie>();
    for (unsigned i = 0; i < context->nb_streams; ++i)
    {
        const AVStream* stream = context->streams[i];
        const uint32_t type = MediaTypeOf(stream->codecpar->codec_type);
        // An attached picture, such as cover art in a sound file, is reported as a video stream
        // but must not count as a video track.
        if (type == 0 || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
            continue;
        STrackInfo track;
        track.mediaType = type;
        // Sound takes its sample rate even when the stream's time base is finer or coarser. Other
        // streams use the time base if it is one over a whole number: 1/25 gives 25, while
        // 1001/30000 leaves the scale at 0.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->codecpar->sample_rate > 0)
            track.mediaTimeScale = stream->codecpar->sample_rate;
        else if (stream->time_base.num == 1)
            track.mediaTimeScale = stream->time_base.den;
        // The duration is in units of the time base, not of mediaTimeScale: 441000 units of
        // 1/44100 make 10 seconds. An unknown duration stays 0.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            track.durationSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        result->m_DurationSeconds = std::max(result->m_DurationSeconds, track.durationSeconds);
        result->m_Tracks.push_back(std::move(track));
    }
    if (result->m_Tracks.empty())
        return kNoMovieFound;
    // The container's own duration, in microseconds, replaces the longest track's length when it
    // is known.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        result->m_DurationSeconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    result->m_TimeScale = 1000;
    movie = std::move(result);
    return kNoErr;
}
