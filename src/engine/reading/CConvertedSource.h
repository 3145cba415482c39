#pragma once
// One audio file converted to one session rate, shared by the regions that play it.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/reading/CRegionResampler.h"

/**
    The samples of one file converted to one session rate, on one grid: the two rates meet on
    a whole file sample once every period() session samples, which is fileStep() file samples;
    the grid's converted frame 0 is the file sample phase(), and its converted frame k × period()
    is the file sample phase() + k × fileStep(). A region whose file start lies on the grid
    reads its converted samples here, so that every region of the file on that grid (a region
    read again, after a locate or a stop, or another region of the same file) reuses what was
    converted instead of converting it once more.

    A few streams (kStreams) convert the file forward, each from a grid point, with libresample
    through a CRegionResampler; each keeps the last kHistoryFrames frames it made. A read is
    served from a stream whose history holds it or that reaches it by converting a little
    further; otherwise a stream its last reader is done with, else the one used longest ago,
    starts again at the grid point at or before the read. The memory is therefore bounded per
    file and rate, whatever the number of regions: two regions of one file that play at once (a
    crossfade) each keep a stream going, regions that follow each other share one.

    Used by one thread at a time (the reader thread, under the session lock).
*/
class CConvertedSource
{
public:
    static constexpr int kStreams = 2;
    static constexpr unsigned kHistoryFrames = 32768;
    /** File samples each conversion step reads. */
    static constexpr unsigned kInputStep = 2048;
    /** Frames a stream makes before the grid point of the read that starts it, and does not serve. */
    static constexpr juce::int64 kPreRollFrames = 4096;
    /** How far past a stream's last frame a read may start and still continue that stream. */
    static constexpr juce::int64 kReachFrames = 16384;

    /** The reader must outlive the source. */
    CConvertedSource(juce::AudioFormatReader& reader, int fileRate, int sessionRate, juce::int64 phase);
    ~CConvertedSource();
    CConvertedSource(const CConvertedSource&) = delete;
    CConvertedSource& operator=(const CConvertedSource&) = delete;

    /** The grid of two rates: session samples and file samples from one meeting to the next. */
    static void Grid(int fileRate, int sessionRate, juce::int64& period, juce::int64& fileStep);

    int fileRate() const noexcept { return m_fileRate; }
    int sessionRate() const noexcept { return m_sessionRate; }
    juce::int64 phase() const noexcept { return m_phase; }
    juce::int64 period() const noexcept { return m_period; }
    juce::int64 fileStep() const noexcept { return m_fileStep; }
    unsigned numChannels() const noexcept { return m_channels; }

    /**
        Delivers count converted frames from the grid's frame index on into out (one array per
        file channel). Returns the number delivered: fewer only when the converter can make no
        more. With last, the reader is done with the stream for now (a region read up to its
        end): the next read that needs a stream of its own starts this one again instead of
        making another, so regions that follow each other keep one stream between them.
    */
    long read(juce::int64 index, float* const* out, long count, bool last = false);

    /** The converted frames made so far, for all streams: each frame of the file once, unless read far apart. */
    juce::int64 framesConverted() const noexcept { return m_framesConverted; }
    /** The streams made so far (at most kStreams). */
    int streams() const noexcept { return static_cast<int>(m_streams.size()); }
    /** The times a stream started converting at a grid point. */
    int restarts() const noexcept { return m_restarts; }

private:
    struct Stream;

    Stream& streamFor(juce::int64 index);
    void restart(Stream& stream, juce::int64 index);
    // Converts more frames at the end of the stream's history; false when none came.
    bool convertMore(Stream& stream);

    juce::AudioFormatReader& m_reader;
    unsigned m_channels;
    int m_fileRate;
    int m_sessionRate;
    juce::int64 m_phase;
    juce::int64 m_period = 1;
    juce::int64 m_fileStep = 1;
    std::vector<std::unique_ptr<Stream>> m_streams;
    juce::uint64 m_clock = 0;
    juce::int64 m_framesConverted = 0;
    int m_restarts = 0;
    std::vector<float*> m_pointers;
};
