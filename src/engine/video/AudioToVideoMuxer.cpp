/*
 * Copies the packets of one picture stream and one sound stream into a new container without
 * decoding them. init opens the inputs and the output, and createStreams picks the streams, copies
 * their parameters and works out the sound's offset. muxSynchronous then keeps one waiting packet
 * per Source: videoFirst chooses which goes next, and readNext refills the side that was used.
 * m_bReadFailed tells a read error from a normal end, as readNext returns false for both.
 * m_bCopied, set only after a complete copy, makes close finish the output instead of just
 * abandoning it.
 */
#include "engine/video/AudioToVideoMuxer.h"

#include <algorithm>

namespace
{
/** The time a packet is ordered by: its decoding time, else its presentation time. */
int64_t OrderTime(const AVPacket& packet)
{
    // Still AV_NOPTS_VALUE when the packet carries neither time; videoFirst handles that case.
    return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

/** Whether the container takes the input's codec tag as it is (it knows no other for the codec). */
bool TakesTag(const AVOutputFormat& format, const AVCodecParameters& in)
{
    unsigned tag = 0;
    // True in three cases: the container lists no tags at all, its list gives this tag to the same
    // codec, or its list has no tag for the codec.
    return format.codec_tag == nullptr || av_codec_get_id(format.codec_tag, in.codec_tag) == in.codec_id
           || av_codec_get_tag2(format.codec_tag, in.codec_id, &tag) == 0;
}

/**
    A copy of the input stream's parameters, side data (the picture's rotation) and time base.
    The codec tag is the container's own choice unless the input's is to be kept and the
    container takes it.
*/
bool CopyStream(const AVStream& in, AVStream& out, const AVOutputFormat& format, bool keepCodecTag)
{
    // Must come before the tag is touched, because it overwrites all parameters, the tag included.
    if (avcodec_parameters_copy(out.codecpar, in.codecpar) < 0)
        return false;
    // A tag of 0 lets the container pick its own. createStreams asks to keep the tag for the sound
    // only.
    if (!keepCodecTag || !TakesTag(format, *in.codecpar))
        out.codecpar->codec_tag = 0;
    out.time_base = in.time_base;    // a hint: most containers keep it, so the times stay exact
    out.avg_frame_rate = in.avg_frame_rate;
    out.r_frame_rate = in.r_frame_rate;
    out.sample_aspect_ratio = in.sample_aspect_ratio;
    for (int i = 0; i < in.nb_side_data; ++i)
    {
        const AVPacketSideData& side = in.side_data[i];
        // The new block belongs to the output stream, so the bytes are copied and the input can be
        // closed independently.
        uint8_t* data = av_stream_new_side_data(&out, side.type, side.size);
        if (data == nullptr)
            return false;
        memcpy(data, side.data, side.size);
    }
    return true;
}
} // namespace

AudioToVideoMuxer::~AudioToVideoMuxer()
{
    // After an explicit close this finds m_bCopied false and finishes nothing again. Without one,
    // a complete copy is still finished here, but its result is lost.
    close();
}

bool AudioToVideoMuxer::takesPcmAudio(const juce::String& videoPath)
{
    const juce::String extension = videoPath.fromLastOccurrenceOf(".", false, false).toLowerCase();
    // Without a dot fromLastOccurrenceOf returns the whole string, so a file named just "avi"
    // would pass but for the first test. "clip.AVI" gives "avi" and passes.
    return videoPath.containsChar('.') && (extension == "avi" || extension == "wmv");
}

// Records the reason and hands the code back, so a caller can do both in its return statement.
int AudioToVideoMuxer::fail(int code, const juce::String& reason)
{
    m_lastError = reason;
    return code;
}

// Opens the inputs before creating the output, so an unreadable input fails first. After a failure
// the inputs may remain open until close.
int AudioToVideoMuxer::init(const juce::String& audio, const juce::String& video, const juce::String& output)
{
    m_outputPath = output;
    m_bCopied = false;
    int error = 0;
    if (!m_video.input.open(video, error))
        return fail(kVideoUnreadable, m_video.input.lastError());
    if (!m_audio.input.open(audio, error))
        return fail(kAudioUnreadable, m_audio.input.lastError());
    if (!m_output.create(output))
        return fail(kNoContainer, m_output.lastError());
    // A duration of 0 or less turns off both the cut of the sound and the progress calls in
    // muxSynchronous.
    m_dVideoDuration = m_video.input.durationInSeconds();
    return createStreams();
}

int AudioToVideoMuxer::createStreams()
{
    m_video.streamIndex = m_video.input.bestStream(AVMEDIA_TYPE_VIDEO);
    m_audio.streamIndex = m_audio.input.bestStream(AVMEDIA_TYPE_AUDIO);
    if (m_video.streamIndex < 0)
        return fail(kNoVideoStream, "the video has no picture stream");
    if (m_audio.streamIndex < 0)
        return fail(kNoAudioStream, "the sound file has no audio stream");

    // The demuxers skip what is not copied (the video's own sound, subtitles, data streams).
    for (Source* source : {&m_video, &m_audio})
    {
        AVFormatContext* context = source->input.context();
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = static_cast<int>(i) == source->streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    const AVStream* videoIn = m_video.input.context()->streams[m_video.streamIndex];
    const AVStream* audioIn = m_audio.input.context()->streams[m_audio.streamIndex];
    m_video.output = m_output.addStream();
    m_audio.output = m_output.addStream();
    const AVOutputFormat& format = *m_output.context()->oformat;
    if (m_video.output == nullptr || m_audio.output == nullptr || !CopyStream(*videoIn, *m_video.output, format, false)
        || !CopyStream(*audioIn, *m_audio.output, format, true))
        return fail(kOutputRefused, "the streams cannot be copied");
    if (!m_output.begin())
        return fail(kOutputRefused, m_output.lastError());

    // The sound's time 0 is the picture's first moment.
    m_audioOffset = videoIn->start_time == AV_NOPTS_VALUE
                        ? 0
                        : av_rescale_q(videoIn->start_time, videoIn->time_base, audioIn->time_base);
    // Made last: muxSynchronous takes a missing packet as the sign that init did not get this far.
    m_video.next = ffmpeg::MakePacket();
    m_audio.next = ffmpeg::MakePacket();
    m_video.ended = m_audio.ended = false;
    return kDone;
}

// Once a source has ended it stays so, and further calls return false without touching the file.
bool AudioToVideoMuxer::readNext(Source& source)
{
    while (!source.ended)
    {
        const int result = av_read_frame(source.input.context(), source.next.get());
        if (result < 0)
        {
            // An error ends the source just like the end of the file, but it also sets
            // m_bReadFailed, which stops the whole copy.
            source.ended = true;
            if (result != AVERROR_EOF)
            {
                m_bReadFailed = true;
                m_lastError = "a packet could not be read (" + juce::String(ffmpeg::ErrorText(result)) + ")";
            }
            return false;
        }
        if (source.next->stream_index == source.streamIndex)
            return true;
        // Frees the skipped packet's data before the same object is filled again.
        av_packet_unref(source.next.get());
    }
    return false;
}

bool AudioToVideoMuxer::videoFirst() const
{
    // With one side ended the other goes unconditionally, as the ended side holds no packet to
    // compare.
    if (m_audio.ended)
        return true;
    if (m_video.ended)
        return false;
    const int64_t video = OrderTime(*m_video.next);
    int64_t audio = OrderTime(*m_audio.next);
    // Without a time on both sides there is nothing to compare, and the picture goes first.
    if (video == AV_NOPTS_VALUE || audio == AV_NOPTS_VALUE)
        return true;
    // Moves the sound to the picture's start. If the picture starts at 9000 in units of 1/90000 s
    // (0.1 s), the offset for a sound counted in 1/44100 s is 4410.
    audio += m_audioOffset;
    const AVRational videoBase = m_video.input.context()->streams[m_video.streamIndex]->time_base;
    const AVRational audioBase = m_audio.input.context()->streams[m_audio.streamIndex]->time_base;
    // Compares times in different units, and a tie goes to the picture. A picture at 3600/90000 s
    // (0.04) goes before a sound at 2048/44100 s (about 0.046).
    return av_compare_ts(video, videoBase, audio, audioBase) <= 0;
}

int AudioToVideoMuxer::muxSynchronous(const Progress& progress)
{
    if (m_video.next == nullptr || m_audio.next == nullptr)
        return fail(kCopyFailed, "not initialised");
    const AVRational videoBase = m_video.input.context()->streams[m_video.streamIndex]->time_base;
    const AVRational audioBase = m_audio.input.context()->streams[m_audio.streamIndex]->time_base;
    // Both sides need a waiting packet before videoFirst can compare them.
    bool videoReady = readNext(m_video);
    bool audioReady = readNext(m_audio);
    while (!m_bReadFailed && (videoReady || audioReady))
    {
        if (videoFirst())
        {
            AVPacket* packet = m_video.next.get();
            // The output stream may use another time base than the input, as the container has the
            // final say.
            av_packet_rescale_ts(packet, videoBase, m_video.output->time_base);
            packet->stream_index = m_video.output->index;
            // The byte position belongs to the input file and means nothing in the output, so it
            // is marked unknown.
            packet->pos = -1;
            // The picture's time tells how far the copy is.
            const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // Worked out before the packet is handed to write. A time of 45000 in units of 1/90000
            // s is 0.5 s, a share of 0.05 for a video of 10 s.
            const double seconds = at != AV_NOPTS_VALUE ? static_cast<double>(at) * av_q2d(m_video.output->time_base) : 0.0;
            if (!m_output.write(packet))
                return fail(kCopyFailed, m_output.lastError());
            // The clamp is needed because a picture's time can lie outside 0 to the duration, for
            // instance when the stream does not start at 0.
            if (progress && m_dVideoDuration > 0.0 && !progress(std::clamp(seconds / m_dVideoDuration, 0.0, 1.0)))
                return fail(kCancelled, "the copy was stopped");
            videoReady = readNext(m_video);
            continue;
        }
        AVPacket* packet = m_audio.next.get();
        if (m_dVideoDuration > 0.0)
        {
            // The sound ends with the last packet that ends within the video.
            const int64_t start = packet->pts != AV_NOPTS_VALUE ? packet->pts : m_audioTime;
            // Measured on the sound's own clock, before the offset is added. For a 10 s video and
            // packets of 1024 samples at 44100 Hz, the one ending at sample 440320 (9.985 s) is
            // kept and the next, ending at 441344 (10.008 s), is dropped.
            const double end = static_cast<double>(start + packet->duration) * av_q2d(audioBase);
            // Serves as the start of the next packet if that one carries no presentation time.
            m_audioTime = start + packet->duration;
            if (end >= m_dVideoDuration)
            {
                av_packet_unref(packet);
                // From here videoFirst always chooses the picture, so the loop runs on until the
                // video ends.
                m_audio.ended = true;
                audioReady = false;
                continue;
            }
        }
        // AV_NOPTS_VALUE is a marker, and adding to it would turn it into a false time. The shift
        // comes before the rescaling because the offset is in the input's time base.
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts += m_audioOffset;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts += m_audioOffset;
        av_packet_rescale_ts(packet, audioBase, m_audio.output->time_base);
        packet->stream_index = m_audio.output->index;
        packet->pos = -1;
        if (!m_output.write(packet))
            return fail(kCopyFailed, m_output.lastError());
        audioReady = readNext(m_audio);
    }
    // readNext has already stored the reason, so it is not overwritten here.
    if (m_bReadFailed)
        return kCopyFailed;
    m_bCopied = true;
    return kDone;
}

// Puts the object back to where init can be called again. The duration and the last error are
// kept, so both can still be read afterwards.
int AudioToVideoMuxer::close()
{
    int result = kDone;
    // Finishing depends on m_bCopied alone, so a stopped or failed copy never gets its final name.
    if (m_bCopied && !m_output.finish())
        result = fail(kOutputUnfinished, m_output.lastError());
    m_bCopied = false;
    m_bReadFailed = false;
    m_audioTime = 0;
    m_output.abandon();
    for (Source* source : {&m_video, &m_audio})
    {
        source->next.reset();
        source->input.close();
        source->streamIndex = -1;
        // The stream belongs to the output's context, so the pointer is only dropped, not freed.
        source->output = nullptr;
        source->ended = false;
    }
    return result;
}
