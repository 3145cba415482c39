/*
 * Runs the reader's side of the video decoder: it starts and stops the decoding thread and hands
 * finished pictures to the caller. open prepares the FFmpeg state before the thread exists, and
 * close joins the thread before freeing that state, so neither locks for it. In between, both
 * sides meet in the frame queue and the seek fields under m_Mutex. frameAt and tryFrameAt both ask
 * find, which drops past frames, reports what is held or requests a seek; m_Changed wakes the side
 * that waits.
 */
#include "engine/video/CVideoDecoder.h"

namespace
{
/** Two times closer than this are one time. */
constexpr double kEpsilon = 1e-6;
} // namespace

CVideoDecoder::~CVideoDecoder()
{
    close();
}

bool CVideoDecoder::isOpen() const
{
    return m_Thread.joinable();
}

void CVideoDecoder::close()
{
    if (m_Thread.joinable())
    {
        {
            // The flag is set under the lock so that the thread cannot miss the wake-up between
            // testing its wait condition and going to sleep.
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_bExit = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    m_Frames.clear();
    m_decoder.reset();
    m_scaler.reset();
    m_Pool.clear();
    m_picture.reset();
    m_packet.reset();
    m_input.close();
    m_nStream = -1;
    m_dDuration = m_dFrameRate = 0.0;
    m_nWidth = m_nHeight = 0;
}

bool CVideoDecoder::open(const juce::String& path, int& error)
{
    close();
    if (!m_input.open(path, error))
        return false;
    m_nStream = m_input.bestStream(AVMEDIA_TYPE_VIDEO);
    // A still picture attached to a sound file (cover art) is no video.
    if (m_nStream >= 0 && (m_input.context()->streams[m_nStream]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
        m_nStream = -1;
    if (m_nStream >= 0)
        m_decoder = m_input.openDecoder(m_nStream, 0);
    if (m_decoder == nullptr)
    {
        close();
        error = 1;
        return false;
    }
    AVFormatContext* context = m_input.context();
    AVStream* stream = context->streams[m_nStream];
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = static_cast<int>(i) == m_nStream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    m_dOrigin = m_input.startInSeconds();
    m_dDuration = m_input.durationInSeconds();
    // Falls back on the stream's own length in ticks: 900000 ticks of 1/90000 s make 10 s.
    if (m_dDuration <= 0.0 && stream->duration != AV_NOPTS_VALUE)
        m_dDuration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    const AVRational rate = av_guess_frame_rate(context, stream, nullptr);
    m_dFrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    m_nWidth = stream->codecpar->width;
    m_nHeight = stream->codecpar->height;
    m_picture = ffmpeg::MakeFrame();
    m_packet = ffmpeg::MakePacket();
    m_bDraining = false;
    m_dLastStart = 0.0;

    // The first run starts at the beginning.
    m_bExit = false;
    m_bEnded = false;
    m_nGeneration = 0;
    m_dServedFrom = 0.0;
    m_dSeekTarget = 0.0;
    m_bSeekPending = true;
    m_Thread = std::thread([this] { run(); });
    error = 0;
    return true;
}

void CVideoDecoder::requestSeek(double seconds)
{
    m_Frames.clear();
    m_dServedFrom = seconds;
    m_dSeekTarget = seconds;
    m_bSeekPending = true;
    m_bEnded = false;
    ++m_nGeneration;
    m_Changed.notify_all();
}

int CVideoDecoder::find(double seconds, juce::Image& frame)
{
    if (!m_Thread.joinable())
        return -1;
    seconds = m_dDuration > 0.0 ? juce::jlimit(0.0, m_dDuration, seconds) : std::max(0.0, seconds);
    // A pending seek to this same time is left alone, so asking again does not restart it.
    if (seconds < m_dServedFrom - kEpsilon || (m_bSeekPending && std::abs(seconds - m_dSeekTarget) > kEpsilon))
    {
        requestSeek(seconds);
        return 0;
    }
    // Frames that are over make room for the thread to decode further ahead.
    bool dropped = false;
    // With frames at 0, 0.04 and 0.08, a time of 0.05 drops only the first: the one at 0.04 stays
    // because its successor starts later.
    while (m_Frames.size() >= 2 && m_Frames[1].start <= seconds + kEpsilon)
    {
        m_Frames.pop_front();
        m_dServedFrom = m_Frames.front().start;
        dropped = true;
    }
    if (dropped)
        m_Changed.notify_all();
    if (m_Frames.empty())
        return m_bEnded ? -1 : 0;
    const Frame& front = m_Frames.front();
    // The front is the frame at the time when the time is before it (nothing earlier belongs to
    // this run), when the next frame starts after the time, or when no other frame follows.
    if (front.start > seconds + kEpsilon || m_Frames.size() >= 2 || m_bEnded)
    {
        frame = front.image;
        return frame.isValid() ? 1 : -1;
    }
    // One frame is held and its successor is not decoded yet. From a frame at 1.0, a time of 2.5
    // waits for decoding to get there, while 3.5 is 2.5 s ahead and seeks.
    if (seconds - front.start >= kSeekDistance)
        requestSeek(seconds);
    return 0;
}

juce::Image CVideoDecoder::frameAt(double seconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    juce::Image frame;
    for (;;)
    {
        const int found = find(seconds, frame);
        if (found != 0)
            return found > 0 ? frame : juce::Image();
        // The wait releases the lock so the thread can deliver; find runs again after each
        // wake-up, as one delivery may not reach the time yet.
        m_Changed.wait(lock);
    }
}

bool CVideoDecoder::tryFrameAt(double seconds, juce::Image& frame)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    juce::Image found;
    if (find(seconds, found) <= 0)
        return false;
    frame = found;
    return true;
}
