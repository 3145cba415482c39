/*
 * Extracts the sound of a media file into a 16-bit stereo WAV or AIFF file at a chosen rate.
 * extractAudio() first has loadMovieFile() set up the input, decoder and resampler, then run()
 * pulls packets through them and writes the result to a temporary that replaces the output only on
 * commit. With a progress box, run() works on a second thread while the caller stays in watch();
 * the two share the frame count, the exit flag and the done flag, the last guarded by the mutex.
 */
#include "engine/video/VideoSoundExtractor.h"

extern "C"
{
#include <libavutil/channel_layout.h>
}

#include <chrono>
#include <cstdio>
#include <thread>

#include "foundation/files/SFileErrors.h"
#include "foundation/files/SReplacementFile.h"
#include "foundation/jobs/SProgressBoxBase.h"

namespace
{
/** How often the waiting caller updates the box and looks for the user's cancel. */
constexpr auto kWatchInterval = std::chrono::milliseconds(50);
} // namespace

VideoSoundExtractor::~VideoSoundExtractor() = default;

int VideoSoundExtractor::openCodecContext(AVMediaType type)
{
    const int stream = m_input.bestStream(type);
    if (stream < 0)
        return -1;
    m_decoder = m_input.openDecoder(stream, 1);
    return m_decoder == nullptr ? -1 : stream;
}

bool VideoSoundExtractor::loadMovieFile(const juce::String& path, int& error)
{
    if (!m_input.open(path, error))
        return false;
    // Stands for every failure from here on, until the last step clears it.
    error = 1;
    m_dDuration = m_input.durationInSeconds();
    m_nStream = openCodecContext(AVMEDIA_TYPE_AUDIO);
    if (m_nStream < 0)
        return false;
    // Only the sound is read: the demuxer skips the picture and every other stream.
    AVFormatContext* context = m_input.context();
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = static_cast<int>(i) == m_nStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    av_dump_format(context, 0, path.toRawUTF8(), 0);

    // A decoder may know only its number of channels, or give a layout that fails the check. The
    // default layout for that number is used then, for instance stereo for two channels, since the
    // resampler needs a layout to mix from.
    AVChannelLayout in{};
    if (m_decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&m_decoder->ch_layout) == 0)
        av_channel_layout_default(&in, m_decoder->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &m_decoder->ch_layout) < 0)
        return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO; // this FFmpeg takes the layouts without const
    SwrContext* resampler = nullptr;
    const int result = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLTP, m_nRate, &in, m_decoder->sample_fmt,
                                           m_decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    // Taken over before the result is checked, so that a resampler that fails to initialize is
    // freed too.
    m_resampler.reset(resampler);
    if (result < 0 || swr_init(resampler) < 0)
    {
        std::fputs("Resampler has not been properly initialized\n", stderr);
        return false;
    }
    m_frame = ffmpeg::MakeFrame();
    error = 0;
    return true;
}

// Resamples into the buffer from frame `at` on and returns the frames made, 0 on failure. A null
// input with count 0 drains what the resampler holds back.
int VideoSoundExtractor::convert(const uint8_t* const* input, int count, juce::AudioBuffer<float>& buffer, int at)
{
    // Room for the held-back input plus the new, rounded up: 1024 frames from 48000 to 44100 with
    // nothing held back make 940.8, so 941.
    const int room = static_cast<int>(
        av_rescale_rnd(swr_get_delay(m_resampler.get(), m_decoder->sample_rate) + count, m_nRate, m_decoder->sample_rate, AV_ROUND_UP));
    // Growing keeps the content, because earlier frames of the same packet lie before `at`. It may
    // move the data, so the write pointers are taken afterwards.
    if (buffer.getNumSamples() < at + room)
        buffer.setSize(2, at + room, true, false, true);
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(buffer.getWritePointer(0, at)),
                          reinterpret_cast<uint8_t*>(buffer.getWritePointer(1, at))};
    const int made = swr_convert(m_resampler.get(), planes, room, const_cast<const uint8_t**>(input), count);
    return made < 0 ? 0 : made;
}

// Returns the frames now at the start of the buffer, or -1 when the packet is empty or refused. A
// null packet tells the decoder that the input has ended and brings out its remaining frames; an
// empty one is turned away here because the decoder could take it for that same signal.
int VideoSoundExtractor::decodeAudioPacket(const AVPacket* packet, juce::AudioBuffer<float>& buffer)
{
    if ((packet != nullptr && packet->size == 0) || avcodec_send_packet(m_decoder.get(), packet) < 0)
        return -1;
    int converted = 0;
    // One packet can hold several frames; each is placed behind those already converted.
    while (avcodec_receive_frame(m_decoder.get(), m_frame.get()) >= 0)
    {
        if (m_frame->nb_samples > 0)
            converted += convert(m_frame->extended_data, m_frame->nb_samples, buffer, converted);
        av_frame_unref(m_frame.get());
    }
    return converted;
}

// Returns 0 on success, 1 when no sound came out, 2 when the output cannot be written, the
// disk-full code, or -128 after a cancel. Every return before the commit leaves the earlier output
// as it was.
int VideoSoundExtractor::run()
{
    SReplacementFile file(SFileSpec::FromNativePath(CMediaInput::localPath(m_outPath)));
    if (!file.GetTemporary().IsValid())
        return 2;
    // Written through the temporary's own descriptor, so that no failed write goes unseen.
    std::unique_ptr<juce::OutputStream> stream = file.CreateOutputStream(32768);
    if (stream == nullptr)
        return 2;
    // The destination's extension names the format: AIFF for ".aif" and ".aiff", else WAV.
    const juce::String extension = juce::File(CMediaInput::localPath(m_outPath)).getFileExtension().toLowerCase();
    const bool aiff = extension == ".aif" || extension == ".aiff";
    std::unique_ptr<juce::AudioFormat> format;
    if (aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    // If no writer is made the stream still belongs to its unique_ptr, which deletes it; ownership
    // is given up only once the writer exists.
    std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(stream.get(), m_nRate, 2, 16, {}, 0));
    if (writer == nullptr)
        return 2;
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer(2, 8192);
    ffmpeg::PacketPtr packet = ffmpeg::MakePacket();
    const auto write = [&](int frames) {
        // A refused packet arrives here as -1 and counts as nothing to write, so one bad packet
        // does not end the extraction.
        if (frames <= 0)
            return true;
        m_nFramesWritten += frames;
        return writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    };
    while (!m_bExit)
    {
        if (av_read_frame(m_input.context(), packet.get()) < 0)
            break; // the end of the input, or a part that cannot be read: the sound ends there
        const bool ours = packet->stream_index == m_nStream;
        const int frames = ours ? decodeAudioPacket(packet.get(), buffer) : 0;
        av_packet_unref(packet.get());
        if (!write(frames))
            return file.GetWriteError() == SFileError::kDiskFull ? SFileError::kDiskFull : 2;
        if (m_PacketHook)
            m_PacketHook();
    }
    if (m_bExit)
        return -128;
    // What the decoder and the resampler still hold.
    if (!write(decodeAudioPacket(nullptr, buffer)) || !write(convert(nullptr, 0, buffer, 0)))
        return file.GetWriteError() == SFileError::kDiskFull ? SFileError::kDiskFull : 2;
    if (m_nFramesWritten == 0)
        return 1;
    // The toolkit's AIFF writer has no flush: its header is written when it closes, and a
    // failed write of it shows in the commit below.
    if (!aiff && !writer->flush())
        return 2;
    // Must come before the commit, or the temporary would be put in place without its final header
    // and last bytes.
    writer.reset(); // completes the header and writes the last buffered bytes
    // A file cut short (a full disk, a size limit) never replaces the earlier output.
    const int committed = file.Commit();
    return committed == 0 ? 0 : committed == SFileError::kDiskFull ? committed : 2;
}

void VideoSoundExtractor::watch()
{
    // The frames to expect, used for the percentage: 10 s at 44100 make 441000, so 110250 written
    // show as 25. Until the first frames arrive, the box stays indeterminate.
    const double expected = m_nRate * m_dDuration;
    bool indeterminate = true;
    if (m_Title.isNotEmpty())
        m_pProgress->SetTitle(SString(m_Title));
    m_pProgress->SetCanCancel(true);
    m_pProgress->Begin();
    m_pProgress->SetMaximumValue(100);
    m_pProgress->SetIndeterminate(true);
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_bDone)
    {
        m_Done.wait_for(lock, kWatchInterval, [this] { return m_bDone; });
        // The box is updated without the lock, so that the worker can report its end meanwhile.
        lock.unlock();
        const juce::int64 written = m_nFramesWritten;
        if (written > 0 && indeterminate)
        {
            indeterminate = false;
            m_pProgress->SetIndeterminate(false);
        }
        if (!indeterminate && expected > 0.0)
            m_pProgress->SetCurrentValue(juce::jlimit(0L, 100L, static_cast<long>(100.0 * written / expected)));
        else
            m_pProgress->SetCurrentValue(0);
        // A cancel only asks the worker to stop; the loop goes on until it reports that it has.
        if (m_pProgress->IsCancelled())
            m_bExit = true;
        lock.lock();
    }
    lock.unlock();
    m_pProgress->Finish();
}

bool VideoSoundExtractor::extractAudio(const juce::String& in, const juce::String& out, int rate, int& error)
{
    m_outPath = out;
    m_nRate = rate;
    m_bExit = false;
    m_nFramesWritten = 0;
    m_bDone = false;
    if (rate <= 0 || CMediaInput::localPath(out).empty())
    {
        error = 2;
        return false;
    }
    if (!loadMovieFile(in, error))
        return false;

    int result = 0;
    if (m_pProgress == nullptr)
        result = run();
    else
    {
        std::thread worker([this, &result] {
            const int code = run();
            // Setting the flag under the lock keeps the watcher from missing the wake-up between
            // its test and its wait.
            const std::lock_guard<std::mutex> lock(m_Mutex);
            result = code;
            m_bDone = true;
            m_Done.notify_all();
        });
        watch();
        worker.join();
    }
    // Only after the worker has been joined, since run() uses all three to its end.
    m_input.close();
    m_decoder.reset();
    m_resampler.reset();
    if (result != 0)
    {
        error = result;
        return false;
    }
    return true;
}
