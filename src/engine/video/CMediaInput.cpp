/*
 * Takes a path through a chain of checks before FFmpeg demuxes anything: made absolute, confirmed
 * as a regular file, probed for its container, and compared with the refused formats. Only then is
 * the context opened, with the very demuxer that was probed, and its streams examined. A failing
 * step goes through fail, which leaves the object closed with a reason in m_lastError. The query
 * methods answer with 0, -1 or null while nothing is open.
 */
#include "engine/video/CMediaInput.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
/** The options every open passes: the "file" protocol alone. */
AVDictionary* FileOnlyOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    return options;
}

/** The demuxer FFmpeg would choose for the file, probed from its first bytes and its name. */
const AVInputFormat* Probe(const std::string& path, int& result)
{
    AVDictionary* options = FileOnlyOptions();
    AVIOContext* io = nullptr;
    // FFmpeg removes the options it recognises from the dictionary and leaves the rest, so each
    // open needs a freshly built one, freed afterwards whatever the result.
    result = avio_open2(&io, path.c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return nullptr;
    const AVInputFormat* format = nullptr;
    result = av_probe_input_buffer2(io, &format, path.c_str(), nullptr, 0, 0);
    // The probe has its own handle, closed here on success and failure alike; avformat_open_input
    // later opens the file again by path.
    avio_closep(&io);
    return result < 0 ? nullptr : format;
}
} // namespace

CMediaInput::~CMediaInput()
{
    close();
}

void CMediaInput::close()
{
    if (m_context != nullptr)
        avformat_close_input(&m_context);
}

std::string CMediaInput::localPath(const juce::String& path)
{
    if (path.isEmpty())
        return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path.toStdString()), error);
    return error ? std::string() : absolute.string();
}

bool CMediaInput::isRefusedFormat(const char* name)
{
    if (name == nullptr)
        return true;
    static const char* const refused[] = {"hls", "dash", "concat"};
    // A demuxer can carry several names in one string: "mov,mp4" is split into "mov" and "mp4",
    // and one exact match with a refused name is enough to refuse it.
    for (const auto& part : juce::StringArray::fromTokens(juce::String::fromUTF8(name), ",", ""))
        for (const char* each : refused)
            if (part.trim() == each)
                return true;
    return false;
}

bool CMediaInput::fail(int code, int& error, const juce::String& reason)
{
    // Drops a context that is only partly set up, so isOpen is false after a failed open. The
    // constant false result lets callers return this call directly. The caller's error is written
    // only here, so a successful open leaves it untouched.
    close();
    m_lastError = reason;
    error = code;
    return false;
}

bool CMediaInput::open(const juce::String& path, int& error)
{
    close();
    m_lastError.clear();
    const std::string local = localPath(path);
    std::error_code status;
    if (local.empty() || !fs::is_regular_file(local, status))
        return fail(2, error, "no regular file: " + path);
    // Without FFmpeg nothing can be read: the reason is the library's, not the file's.
    if (const std::string problem = CFFmpegLibraries::Problem(); !problem.empty())
        return fail(1, error, juce::String::fromUTF8(problem.c_str()));

    // The probe may be the program's first FFmpeg call, in which case Problem() was still empty
    // above; ErrorText then supplies the library's reason.
    int result = 0;
    const AVInputFormat* format = Probe(local, result);
    if (format == nullptr)
        return fail(1, error, "not a media file FFmpeg reads (" + juce::String(ffmpeg::ErrorText(result)) + "): " + path);
    if (isRefusedFormat(format->name))
        return fail(1, error, "refused container \"" + juce::String::fromUTF8(format->name) + "\": " + path);

    // The demuxer is the one probed and checked above, whatever the file holds by now.
    AVDictionary* options = FileOnlyOptions();
    result = avformat_open_input(&m_context, local.c_str(), format, &options);
    av_dict_free(&options);
    if (result < 0)
        return fail(1, error, "cannot open (" + juce::String(ffmpeg::ErrorText(result)) + "): " + path);
    // When avformat_open_input fails it frees the context and nulls m_context itself; from here on
    // the context is open and fail has to close it.
    if ((result = avformat_find_stream_info(m_context, nullptr)) < 0)
        return fail(1, error, "no stream information (" + juce::String(ffmpeg::ErrorText(result)) + "): " + path);
    return true;
}

double CMediaInput::durationInSeconds() const
{
    if (m_context == nullptr || m_context->duration == AV_NOPTS_VALUE || m_context->duration <= 0)
        return 0.0;
    // The container counts in units of 1/AV_TIME_BASE second, so 2500000 becomes 2.5.
    return static_cast<double>(m_context->duration) / AV_TIME_BASE;
}

double CMediaInput::startInSeconds() const
{
    if (m_context == nullptr || m_context->start_time == AV_NOPTS_VALUE)
        return 0.0;
    return static_cast<double>(m_context->start_time) / AV_TIME_BASE;
}

int CMediaInput::bestStream(AVMediaType type) const
{
    if (m_context == nullptr)
        return -1;
    const int index = av_find_best_stream(m_context, type, -1, -1, nullptr, 0);
    return index < 0 ? -1 : index;
}

ffmpeg::CodecContextPtr CMediaInput::openDecoder(int streamIndex, int threadCount) const
{
    if (m_context == nullptr || streamIndex < 0 || streamIndex >= static_cast<int>(m_context->nb_streams))
        return nullptr;
    const AVStream* stream = m_context->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return nullptr;
    // The owning pointer frees the decoder on each early return below.
    ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (decoder == nullptr || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return nullptr;
    // Packets carry timestamps in the stream's time base, which the codec parameters do not
    // include, so the decoder is told separately.
    decoder->pkt_timebase = stream->time_base;
    // Has to be set before avcodec_open2, which sets up the decoding threads.
    decoder->thread_count = threadCount;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}
