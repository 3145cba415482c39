/*
 * Writes a container into a temporary file and gives it the destination's name as the last step.
 * create picks the muxer, begin opens the file and writes the header, write feeds packets, and
 * finish writes the trailer, closes and commits. m_bHeaderWritten links these steps: begin sets
 * it, write and finish require it. Failing steps only record a reason; the context and temporary
 * file stay until release runs, from the destructor, abandon or the next create.
 */
#include "engine/video/CMediaOutput.h"

#include "engine/video/CMediaInput.h"
#include "foundation/files/SReplacementFile.h"

CMediaOutput::CMediaOutput() = default;

CMediaOutput::~CMediaOutput()
{
    release();
}

void CMediaOutput::release()
{
    if (m_context != nullptr)
    {
        // Muxers flagged AVFMT_NOFILE do their own input and output, so pb is closed only where
        // begin opened it. This comes before the context that holds pb is freed.
        if (m_context->pb != nullptr && (m_context->oformat->flags & AVFMT_NOFILE) == 0)
            avio_closep(&m_context->pb);
        avformat_free_context(m_context);
        m_context = nullptr;
    }
    m_file.reset(); // removes the temporary file unless it was committed
}

bool CMediaOutput::fail(const juce::String& reason, int code)
{
    // Only negative codes are FFmpeg errors: AVERROR(ENOENT) adds "(No such file or directory)",
    // while the default 0 leaves the reason bare.
    m_lastError = code < 0 ? reason + " (" + juce::String(ffmpeg::ErrorText(code)) + ")" : reason;
    return false;
}

bool CMediaOutput::create(const juce::String& destination, const char* formatName)
{
    release();
    const std::string path = CMediaInput::localPath(destination);
    if (path.empty())
        return fail("no local path: " + destination);
    // Gets the final path, not the temporary one, so a muxer guessed by extension follows the name
    // the caller chose.
    const int result = avformat_alloc_output_context2(&m_context, nullptr, formatName, path.c_str());
    if (result < 0 || m_context == nullptr)
        return fail("no container for " + destination, result);
    m_path = path;
    return true;
}

AVStream* CMediaOutput::addStream()
{
    return m_context == nullptr ? nullptr : avformat_new_stream(m_context, nullptr);
}

bool CMediaOutput::begin()
{
    if (m_context == nullptr || m_path.empty())
        return fail("no container");
    // The temporary file is made here, where the file is opened: a destination whose folder
    // cannot take it is a file that cannot be created.
    m_file = std::make_unique<SReplacementFile>(SFileSpec::FromNativePath(m_path));
    if (!m_file->GetTemporary().IsValid())
        return fail("cannot create the file beside " + juce::String::fromUTF8(m_path.c_str()));
    if ((m_context->oformat->flags & AVFMT_NOFILE) == 0)
    {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int result = avio_open2(&m_context->pb, m_file->GetTemporary().GetNativePath().c_str(), AVIO_FLAG_WRITE,
                                      nullptr, &options);
        av_dict_free(&options);
        if (result < 0)
            return fail("cannot create the file", result);
    }
    // Streams must all be added by now. The muxer may change a stream's time_base here, so packet
    // timestamps are to be scaled to the value found after begin.
    const int result = avformat_write_header(m_context, nullptr);
    if (result < 0)
        return fail("the container refuses these streams", result);
    m_bHeaderWritten = true;
    return true;
}

bool CMediaOutput::write(AVPacket* packet)
{
    if (!m_bHeaderWritten)
        return fail("no header written");
    // Packets may be held back to interleave the streams by decoding time, so an error can concern
    // an earlier packet than this one.
    const int result = av_interleaved_write_frame(m_context, packet);
    if (result < 0)
        return fail("a packet could not be written", result);
    return true;
}

bool CMediaOutput::finish()
{
    if (!m_bHeaderWritten)
        return fail("no header written");
    // Cleared before the trailer is tried, so a second finish is turned away even if this one
    // fails.
    m_bHeaderWritten = false;
    int result = av_write_trailer(m_context);
    if (result < 0)
        return fail("the trailer could not be written", result);
    if (m_context->pb != nullptr && (m_context->oformat->flags & AVFMT_NOFILE) == 0)
    {
        // Written bytes may still sit in the buffer, so a full disk can show up only at this
        // flush. The error is read before avio_closep, which frees pb.
        avio_flush(m_context->pb);
        result = m_context->pb->error;
        const int closed = avio_closep(&m_context->pb);
        if (result < 0 || closed < 0)
            return fail("the file could not be written", result < 0 ? result : closed);
    }
    // Comes after the close, so the file taking the destination's place has all its data written
    // out.
    if (m_file->Commit() != 0)
        return fail("the file could not take its name");
    return true;
}
