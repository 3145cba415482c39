/*
 * Turns a sound file into an AAC file in one pass. encodePCMtoAAC opens the source, sets up the
 * output, encoder, resampler and sample queue, and lends them to an Encoding, whose run drives the
 * rest. Each block goes through convert into the queue, encodeQueued cuts the queue into
 * encoder-sized frames, and send passes a frame on and writes the packets that come back. The
 * encoder must be open before its parameters are copied to the stream, and the output begins only
 * after that. It is finished only when run returned 0.
 */
#include "engine/video/AAC_Encoder.h"

extern "C"
{
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <memory>
#include <vector>

#include "engine/reading/CAudioFileProbe.h"
#include "engine/video/CFFmpegTypes.h"
#include "engine/video/CMediaOutput.h"

namespace
{
/** Frames read from the source at a time. */
constexpr int kReadFrames = 32768;

// Lets a unique_ptr own the queue, so every early return of encodePCMtoAAC frees it.
struct FifoDeleter
{
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

/** Whether the encoder takes the rate (it lists the rates it supports). */
bool SupportsRate(const AVCodec* codec, int rate)
{
    // A codec without a list states no limit, so any positive rate passes here and avcodec_open2
    // has the last word.
    if (codec->supported_samplerates == nullptr)
        return rate > 0;
    // The list ends with a 0, so a requested rate of 0 matches nothing and is refused.
    for (const int* each = codec->supported_samplerates; *each != 0; ++each)
        if (*each == rate)
            return true;
    return false;
}

/** One encoding: the reader, the resampler, the frame queue, the encoder and the file. */
class Encoding
{
public:
    // Keeps references only: the caller's objects, the progress included, must outlive run. An
    // Encoding serves one run, because the encoder accepts no more frames once it was sent the
    // null frame.
    Encoding(juce::AudioFormatReader& reader, AVCodecContext& encoder, SwrContext& resampler, AVAudioFifo& fifo,
             CMediaOutput& output, AVStream& stream, const AAC_Encoder::Progress& progress)
        : m_reader(reader), m_encoder(encoder), m_resampler(resampler), m_fifo(fifo), m_output(output), m_stream(stream),
          m_progress(progress)
    {
    }

    /** Reads, converts and encodes the whole source; 0, or at the first failure 1 (the source
        stopped reading) or 2 (conversion, encoding or writing), or kCancelled when the
        progress stopped it. */
    int run()
    {
        juce::AudioBuffer<float> block(2, kReadFrames);
        // Room for one converted block, rounded up, with 256 spare source frames for samples the
        // resampler held back earlier. From 44100 to 48000 Hz, 33024 source frames need 35944.49,
        // so 35945.
        const int outCapacity = static_cast<int>(
            av_rescale_rnd(kReadFrames + 256, m_encoder.sample_rate, static_cast<int64_t>(m_reader.sampleRate), AV_ROUND_UP));
        juce::AudioBuffer<float> converted(2, outCapacity);
        for (juce::int64 at = 0; at < m_reader.lengthInSamples; at += kReadFrames)
        {
            // The last block is shorter: a source of 100000 frames is read as three blocks of
            // 32768 and one of 1696.
            const int n = static_cast<int>(std::min<juce::int64>(kReadFrames, m_reader.lengthInSamples - at));
            // The toolkit reads the first two channels, and a mono channel into both.
            if (!m_reader.read(&block, 0, n, at, true, true))
                return 1;
            // FFmpeg takes planes as byte pointers whatever the sample type. The data stays 32-bit
            // float, one plane per channel, as the resampler was told.
            const uint8_t* in[2] = {reinterpret_cast<const uint8_t*>(block.getReadPointer(0)),
                                    reinterpret_cast<const uint8_t*>(block.getReadPointer(1))};
            if (!convert(in, n, converted))
                return 2;
            // Counts the block just converted, so the last call gets exactly 1, before the remains
            // are flushed. An empty progress is skipped.
            if (m_progress && !m_progress(static_cast<double>(at + n) / static_cast<double>(m_reader.lengthInSamples)))
                return AAC_Encoder::kCancelled;
        }
        // What the resampler still holds, then the last partial frame, then the encoder's delay.
        return convert(nullptr, 0, converted) && encodeQueued(true) && send(nullptr) ? 0 : 2;
    }

private:
    // Resamples one block into out, which is scratch space overwritten by each call, then queues
    // the result and encodes what fills whole frames. Null input with 0 frames makes the resampler
    // give up the samples it still holds.
    bool convert(const uint8_t** in, int frames, juce::AudioBuffer<float>& out)
    {
        uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(out.getWritePointer(0)),
                              reinterpret_cast<uint8_t*>(out.getWritePointer(1))};
        // The count returned is what was really made. It differs from the input count when the
        // rates differ and may be 0, so the queue is given this number and not frames.
        const int made = swr_convert(&m_resampler, planes, out.getNumSamples(), in, frames);
        if (made < 0)
            return false;
        // The queue grows by itself when a block exceeds its free space, so a short write means a
        // failure.
        if (made > 0 && av_audio_fifo_write(&m_fifo, reinterpret_cast<void**>(planes), made) < made)
            return false;
        // Encoding after every block leaves less than one frame in the queue, which keeps memory
        // flat.
        return encodeQueued(false);
    }

    /** Encodes whole frames from the queue; at the end also the short rest. */
    bool encodeQueued(bool atEnd)
    {
        // An encoder that reports 0 takes frames of any size; 1024 is used then.
        const int frameSize = m_encoder.frame_size > 0 ? m_encoder.frame_size : 1024;
        // With 3000 samples queued and frames of 1024, two frames go out and 952 samples wait for
        // the next block. At the end these 952 go out as one short frame.
        while (av_audio_fifo_size(&m_fifo) >= frameSize || (atEnd && av_audio_fifo_size(&m_fifo) > 0))
        {
            ffmpeg::FramePtr frame = ffmpeg::MakeFrame();
            frame->nb_samples = std::min(frameSize, av_audio_fifo_size(&m_fifo));
            frame->format = m_encoder.sample_fmt;
            frame->sample_rate = m_encoder.sample_rate;
            // av_frame_get_buffer sizes the planes from the sample count, format and layout, so
            // all three must be set before it.
            if (av_channel_layout_copy(&frame->ch_layout, &m_encoder.ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
                return false;
            if (av_audio_fifo_read(&m_fifo, reinterpret_cast<void**>(frame->data), frame->nb_samples) < frame->nb_samples)
                return false;
            // The encoder's time base is one sample, so times are sample counts: frames of 1024
            // start at 0, 1024, 2048.
            frame->pts = m_nextPts;
            m_nextPts += frame->nb_samples;
            if (!send(frame.get()))
                return false;
        }
        return true;
    }

    /** Hands a frame (null: the end) to the encoder and writes every packet it gives back. */
    bool send(const AVFrame* frame)
    {
        if (avcodec_send_frame(&m_encoder, frame) < 0)
            return false;
        // One packet object serves the whole loop; avcodec_receive_packet clears it before filling
        // it again.
        ffmpeg::PacketPtr packet = ffmpeg::MakePacket();
        for (;;)
        {
            const int result = avcodec_receive_packet(&m_encoder, packet.get());
            // EAGAIN means the encoder wants more input, EOF that it is empty after the null
            // frame. Both are normal ends. Draining to this point each time leaves the encoder
            // ready to take the next frame.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
                return false;
            // The container may have replaced the time base suggested for the stream, so the times
            // are converted to the one it uses now.
            av_packet_rescale_ts(packet.get(), m_encoder.time_base, m_stream.time_base);
            packet->stream_index = m_stream.index;
            if (!m_output.write(packet.get()))
                return false;
        }
    }

    juce::AudioFormatReader& m_reader;
    AVCodecContext& m_encoder;
    SwrContext& m_resampler;
    AVAudioFifo& m_fifo;
    CMediaOutput& m_output;
    AVStream& m_stream;
    const AAC_Encoder::Progress& m_progress;
    // Presentation time of the next frame, in samples at the encoder's rate.
    int64_t m_nextPts = 0;
};
} // namespace

// Sets error on every path. The local objects own all resources, so each early return releases
// what was set up so far.
bool AAC_Encoder::encodePCMtoAAC(const juce::File& source, const juce::File& destination, double sampleRate, int& error,
                                 const Progress& progress)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over ownership of the reader, or gives null when no registered format
    // recognises the file.
    const std::unique_ptr<juce::AudioFormatReader> reader(CAudioFileProbe::isRegularFile(source) ? formats.createReaderFor(source) : nullptr);
    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0)
    {
        error = 1;
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    // The encoder takes whole hertz only, so the rate is rounded before it is looked up.
    const int rate = juce::roundToInt(sampleRate);
    if (codec == nullptr || !SupportsRate(codec, rate))
    {
        error = 4;
        return false;
    }

    // Stands for every plain return false below; only a failure from run replaces it, and success
    // clears it.
    error = 2;
    CMediaOutput output;
    // "ipod" is FFmpeg's name for its M4A container, used for every extension but mp4.
    if (!output.create(destination.getFullPathName(), destination.hasFileExtension("mp4") ? "mp4" : "ipod"))
        return false;
    ffmpeg::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    AVStream* stream = output.addStream();
    if (encoder == nullptr || stream == nullptr)
        return false;
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = rate;
    encoder->time_base = AVRational{1, rate};
    // Releases whatever the layout may hold before the plain assignment overwrites it.
    av_channel_layout_uninit(&encoder->ch_layout);
    encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    // Such containers keep the codec's setup data in their header. The flag must be set before
    // avcodec_open2, which then puts that data where avcodec_parameters_from_context copies it
    // from.
    if ((output.context()->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return false;
    stream->time_base = encoder->time_base;

    SwrContext* resampler = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO; // this FFmpeg takes the layouts without const
    // Layout and sample format are the same on both sides, so only the rate is converted.
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, rate, &stereo, AV_SAMPLE_FMT_FLTP,
                            juce::roundToInt(reader->sampleRate), 0, nullptr)
        < 0)
        return false;
    const ffmpeg::ResamplerPtr ownedResampler(resampler);
    // 4096 is only the starting size, since a larger write enlarges the queue.
    const std::unique_ptr<AVAudioFifo, FifoDeleter> fifo(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096));
    if (swr_init(resampler) < 0 || fifo == nullptr || !output.begin())
        return false;

    Encoding encoding(*reader, *encoder, *resampler, *fifo, output, *stream, progress);
    if (const int failure = encoding.run(); failure != 0)
    {
        error = failure;
        return false;
    }
    // Reached only after a complete encoding; a failure here leaves error at 2.
    if (!output.finish())
        return false;
    error = 0;
    return true;
}
