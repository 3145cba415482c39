#include "engine/reading/CConvertedSource.h"

#include <algorithm>
#include <cstring>
#include <numeric>

/** One conversion running forward from a grid point, with the frames it made last. */
struct CConvertedSource::Stream
{
    CRegionResampler converter;
    juce::int64 from = 0; // the oldest frame the history still holds
    juce::int64 next = 0; // the frame the converter makes next
    juce::uint64 lastUse = 0;
    bool released = false; // its last reader is done with it
    std::vector<std::vector<float>> history; // frame k at k % kHistoryFrames
};

namespace
{
constexpr juce::int64 kMask = CConvertedSource::kHistoryFrames - 1;
static_assert((CConvertedSource::kHistoryFrames & (CConvertedSource::kHistoryFrames - 1)) == 0,
              "the history is indexed by a mask");
} // namespace

CConvertedSource::CConvertedSource(juce::AudioFormatReader& reader, int fileRate, int sessionRate, juce::int64 phase)
    : m_reader(reader), m_channels(reader.numChannels), m_fileRate(fileRate), m_sessionRate(sessionRate), m_phase(phase)
{
    Grid(fileRate, sessionRate, m_period, m_fileStep);
    m_pointers.assign(m_channels, nullptr);
}

CConvertedSource::~CConvertedSource() = default;

void CConvertedSource::Grid(int fileRate, int sessionRate, juce::int64& period, juce::int64& fileStep)
{
    const auto common = std::gcd(static_cast<juce::int64>(sessionRate), static_cast<juce::int64>(fileRate));
    period = common > 0 ? sessionRate / common : 1;
    fileStep = common > 0 ? fileRate / common : 1;
}

void CConvertedSource::restart(Stream& stream, juce::int64 index)
{
    // The converter starts on a grid point and makes the frames from there: a read that starts
    // anywhere is in phase with one that played the file through. A converter that starts
    // knows nothing of the samples before its start, and its first few hundred frames differ a
    // little from those of one that came through; so it starts kPreRollFrames before the grid
    // point of the read (or at the grid's start, as the one that came through did), and the
    // frames it made before that grid point are not served. Every frame is then the same
    // whichever stream made it, and a render the same whatever was played before it.
    const juce::int64 aligned = index - index % m_period;
    const juce::int64 preRoll = (kPreRollFrames + m_period - 1) / m_period * m_period;
    const juce::int64 start = std::max<juce::int64>(0, aligned - preRoll);
    const juce::int64 filePosition = m_phase + start / m_period * m_fileStep;
    const double factor = static_cast<double>(m_sessionRate) / m_fileRate;
    stream.converter.open(m_reader, m_channels, factor, kInputStep, filePosition, 0, 1);
    stream.from = aligned; // the frames before it are made on the way, never served
    stream.next = start;
    if (stream.history.size() != m_channels)
        stream.history.assign(m_channels, std::vector<float>(kHistoryFrames));
    ++m_restarts;
}

CConvertedSource::Stream& CConvertedSource::streamFor(juce::int64 index)
{
    Stream* best = nullptr;
    juce::int64 bestDistance = 0;
    for (const auto& stream : m_streams)
    {
        if (index < stream->from || index > stream->next + kReachFrames)
            continue;
        // A frame the history holds costs nothing; one ahead costs converting up to it.
        const juce::int64 distance = std::max<juce::int64>(0, index - stream->next);
        if (best == nullptr || distance < bestDistance)
        {
            best = stream.get();
            bestDistance = distance;
        }
    }
    if (best == nullptr)
    {
        const auto released = std::find_if(m_streams.begin(), m_streams.end(), [](const auto& s) { return s->released; });
        if (released != m_streams.end())
        {
            best = released->get();
        }
        else if (static_cast<int>(m_streams.size()) < kStreams)
        {
            m_streams.push_back(std::make_unique<Stream>());
            best = m_streams.back().get();
        }
        else
        {
            best = std::min_element(m_streams.begin(), m_streams.end(),
                                    [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; })
                       ->get();
        }
        restart(*best, index);
    }
    best->lastUse = ++m_clock;
    best->released = false;
    return *best;
}

bool CConvertedSource::convertMore(Stream& stream)
{
    // Straight into the history, up to its wrap; the oldest frames give way.
    const juce::int64 at = stream.next & kMask;
    const long room = static_cast<long>(std::min<juce::int64>(kHistoryFrames - at, kHistoryFrames / 4));
    for (unsigned c = 0; c < m_channels; ++c)
        m_pointers[c] = stream.history[c].data() + at;
    const long made = stream.converter.read(m_pointers.data(), room);
    if (made <= 0)
        return false;
    stream.next += made;
    stream.from = std::max(stream.from, stream.next - static_cast<juce::int64>(kHistoryFrames));
    m_framesConverted += made;
    return true;
}

long CConvertedSource::read(juce::int64 index, float* const* out, long count, bool last)
{
    if (count <= 0 || m_channels == 0)
        return 0;
    Stream& stream = streamFor(index);
    long delivered = 0;
    while (delivered < count)
    {
        const juce::int64 at = index + delivered;
        if (at < stream.next)
        {
            // From the history, in up to two pieces across its wrap.
            const long n = static_cast<long>(std::min<juce::int64>(count - delivered, stream.next - at));
            const juce::int64 first = at & kMask;
            const long head = static_cast<long>(std::min<juce::int64>(n, kHistoryFrames - first));
            for (unsigned c = 0; c < m_channels; ++c)
            {
                std::memcpy(out[c] + delivered, stream.history[c].data() + first, static_cast<size_t>(head) * sizeof(float));
                std::memcpy(out[c] + delivered + head, stream.history[c].data(), static_cast<size_t>(n - head) * sizeof(float));
            }
            delivered += n;
        }
        else if (!convertMore(stream))
        {
            break;
        }
    }
    stream.released = last;
    return delivered;
}
