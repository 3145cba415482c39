// The decoding thread of CVideoDecoder: it reads and decodes the picture stream, converts the
// pictures it delivers, and seeks when the reader asks for a time it does not hold.
//
// After a seek to a time T the thread lands on the key frame before T and decodes forward,
// keeping only the latest picture that starts at or before T (it is the frame at T); that one
// is converted and delivered once the next picture shows it is the last before T, or at the
// end of the stream. From there every picture is delivered, up to kFramesAhead ahead of the
// one the reader last asked for.
#include "engine/video/CVideoDecoder.h"

namespace
{
constexpr double kVideoDecoderThreadEpsilon = 1e-6;
} // namespace

void CVideoDecoder::run()
{
    unsigned generation = 0;
    double target = 0.0;
    bool skipping = false;
    ffmpeg::FramePtr held;
    double heldStart = 0.0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [this] {
                return m_bExit || m_bSeekPending || (m_Frames.size() < static_cast<size_t>(kFramesAhead) && !m_bEnded);
            });
            if (m_bExit)
                return;
            if (m_bSeekPending)
            {
                m_bSeekPending = false;
                target = m_dSeekTarget;
                generation = m_nGeneration;
                lock.unlock();
                seekTo(target);
                held.reset();
                skipping = true;
                continue;
            }
        }

        AVFrame* picture = decodeNext();
        if (picture == nullptr)
        {
            // The end of the stream: a picture still held is the last frame.
            if (held != nullptr)
                deliver({heldStart, convert(*held)}, generation);
            held.reset();
            const std::lock_guard<std::mutex> lock(m_Mutex);
            if (generation == m_nGeneration && !m_bSeekPending)
            {
                m_bEnded = true;
                m_Changed.notify_all();
            }
            continue;
        }
        const double start = startOf(*picture);
        if (skipping)
        {
            if (start <= target + kVideoDecoderThreadEpsilon)
            {
                if (held == nullptr)
                    held = ffmpeg::MakeFrame();
                av_frame_unref(held.get());
                av_frame_move_ref(held.get(), picture);
                heldStart = start;
                continue;
            }
            skipping = false;
            if (held != nullptr && !deliver({heldStart, convert(*held)}, generation))
            {
                av_frame_unref(picture);
                continue;
            }
            held.reset();
        }
        deliver({start, convert(*picture)}, generation);
        av_frame_unref(picture);
    }
}

AVFrame* CVideoDecoder::decodeNext()
{
    for (;;)
    {
        const int received = avcodec_receive_frame(m_decoder.get(), m_picture.get());
        if (received == 0)
            return m_picture.get();
        if (received != AVERROR(EAGAIN) || m_bDraining)
            return nullptr; // the end, or a decoder that cannot go on
        if (av_read_frame(m_input.context(), m_packet.get()) < 0)
        {
            // The end of the input: the decoder gives back the pictures it still holds.
            m_bDraining = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        // A damaged packet is skipped; the decoder carries on with the next.
        if (m_packet->stream_index == m_nStream)
            avcodec_send_packet(m_decoder.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

void CVideoDecoder::seekTo(double seconds)
{
    AVFormatContext* context = m_input.context();
    const AVStream* stream = context->streams[m_nStream];
    const int64_t time = static_cast<int64_t>(std::llround((seconds + m_dOrigin) / av_q2d(stream->time_base)));
    if (av_seek_frame(context, m_nStream, time, AVSEEK_FLAG_BACKWARD) < 0)
    {
        // Containers that cannot seek to a time are read again from their start.
        const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        if (av_seek_frame(context, m_nStream, first, AVSEEK_FLAG_BACKWARD) < 0 && context->pb != nullptr)
        {
            avio_seek(context->pb, 0, SEEK_SET);
            avformat_flush(context);
        }
    }
    avcodec_flush_buffers(m_decoder.get());
    m_bDraining = false;
    m_dLastStart = seconds;
}

double CVideoDecoder::startOf(const AVFrame& picture)
{
    const int64_t time = picture.best_effort_timestamp;
    if (time == AV_NOPTS_VALUE)
        m_dLastStart += m_dFrameRate > 0.0 ? 1.0 / m_dFrameRate : 0.04;
    else
        m_dLastStart = static_cast<double>(time) * av_q2d(m_input.context()->streams[m_nStream]->time_base) - m_dOrigin;
    return m_dLastStart;
}

juce::Image CVideoDecoder::convert(const AVFrame& picture)
{
    if (picture.width <= 0 || picture.height <= 0)
        return {};
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), picture.width, picture.height,
                                        static_cast<AVPixelFormat>(picture.format), picture.width, picture.height,
                                        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (m_scaler == nullptr)
        return {};
    // The toolkit's ARGB pixels lie in memory as B, G, R, A on this platform's byte order.
    juce::Image image = blankImage(picture.width, picture.height);
    {
        const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);
        uint8_t* planes[4] = {bits.data, nullptr, nullptr, nullptr};
        int strides[4] = {bits.lineStride, 0, 0, 0};
        if (sws_scale(m_scaler.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) <= 0)
            return {};
    }
    return image;
}

juce::Image CVideoDecoder::blankImage(int width, int height)
{
    // An image only the pool refers to is in no frame and with no reader, and nobody can take
    // a new reference to it but this thread.
    for (const juce::Image& pooled : m_Pool)
        if (pooled.getReferenceCount() == 1 && pooled.getWidth() == width && pooled.getHeight() == height)
            return pooled;
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    if (m_Pool.size() >= kImagePool)
        m_Pool.erase(m_Pool.begin()); // the oldest; whoever still holds it keeps it alive
    m_Pool.push_back(image);
    return image;
}

bool CVideoDecoder::deliver(Frame frame, unsigned generation)
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    if (generation != m_nGeneration || m_bSeekPending)
        return false;
    if (m_Frames.empty() && frame.start < m_dServedFrom)
        m_dServedFrom = frame.start; // the frame at the seek's time started a little before it
    m_Frames.push_back(std::move(frame));
    m_Changed.notify_all();
    return true;
}
