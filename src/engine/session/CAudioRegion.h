#pragma once
// One stretch of an audio file placed on an engine track.

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/reading/CReaderPool.h"

class CAudioSession;

/**
    A region plays samples of one audio file from its file start, placed at its track start on
    the session timeline, with linear fade-in and fade-out ramps.

    File start and stored length count samples of the file at the file's own rate; the track
    start, len() and the fades count samples at the session rate. When the two rates differ the
    region reads the file converted to the session rate (CConvertedSource), which its reader
    keeps for every region of the file whose file start lies on the same grid of the two rates:
    what one region converted serves the others, and the region itself when it is read again
    after a locate or a stop. Positions are computed in 64-bit integers, so they stay exact
    however far into the session the region lies.

    The file is opened through the session's reader pool, so all regions of one file share one
    reader. A region without a reader reads nothing (silence) and counts as 0 channels.
*/
class CAudioRegion
{
public:
    explicit CAudioRegion(CAudioSession* session);
    virtual ~CAudioRegion();
    CAudioRegion(const CAudioRegion&) = delete;
    CAudioRegion& operator=(const CAudioRegion&) = delete;

    /**
        Stores the path and opens its reader (initReader). On success the region's length
        becomes the file's length and the region knows the file's channel count and rate; false
        with error 1 when no reader reads the file or it holds no samples, 2 for an empty path.
    */
    bool setFilepath(const juce::String& path, int& err, bool = false);
    /**
        Takes the pool's reader for the stored path. A stored length of 0 or beyond the file
        becomes the file's length; a session rate not yet set becomes the file's rate.
    */
    bool initReader(int& err, bool = false);

    bool setFileStart(juce::uint64 start);
    /** Also where the converter expects the next read. */
    bool setTrackStart(juce::uint64 start);
    /** With an open reader, a length beyond the file's is refused (the file's length stays). */
    bool setLen(juce::uint64 length);
    /** Stores min(n, length − fade-out length). */
    bool setFadeInLen(juce::uint64 n);
    /** Stores min(n, length − fade-in length). */
    bool setFadeOutLen(juce::uint64 n);
    bool setXFadeIn(bool on);
    bool setXFadeOut(bool on);
    /** The rate the region delivers; only the accepted engine rates (else error 4, unchanged). */
    bool setSampleRate(int rate, int& err);
    void setBlockSize(unsigned blockSize);
    void resetPlayback(juce::uint64) {}

    /**
        Replaces text with the region's "AudioRegion" element: File, FileStart, TrackStart,
        Length, FadeInLength, FadeOutLength, XFadeIn, XFadeOut. Always true.
    */
    virtual bool saveXml(juce::String& text, int& err);
    /**
        Fills the region from an "AudioRegion" element (error 3 when the text is no such
        element). A relative File is looked for in the asset folder first. A file that cannot
        be opened does not fail the load: its path is added to missingFiles, err keeps the
        reader's error and the region stays silent with the positions it was given.
    */
    virtual bool loadXml(juce::String& text, int& err, std::vector<juce::String>& missingFiles);
    /** The element saveXml writes. */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** loadXml on an element already parsed. */
    bool loadXmlElement(const juce::XmlElement& element, int& err, std::vector<juce::String>& missingFiles);

    /** The length in session samples: floor(session rate ÷ file rate × length + 0.0005). */
    juce::uint64 len() const;
    /** The stored length in file samples. */
    juce::uint64 length() const noexcept { return m_length; }
    juce::uint64 fileStart() const noexcept { return m_fileStart; }
    juce::uint64 trackStart() const noexcept { return m_trackStart; }
    juce::uint64 fadeInLen() const noexcept { return m_fadeInLength; }
    juce::uint64 fadeOutLen() const noexcept { return m_fadeOutLength; }
    bool xFadeIn() const noexcept { return m_xFadeIn; }
    bool xFadeOut() const noexcept { return m_xFadeOut; }
    /** The open file's channel count; 0 without a reader. */
    unsigned numChannels() const noexcept { return m_numChannels; }
    /** The file's rate; -1 before a file was opened. */
    int sampleRate() const noexcept { return m_fileRate; }
    /** The rate the region delivers; -1 until set or a file was opened. */
    int sessionRate() const noexcept { return m_sessionRate; }
    const juce::String& filepath() const noexcept { return m_filePath; }
    /** The open file's length in file samples; 0 without a reader. */
    juce::uint64 fileLength() const;
    unsigned blockSize() const noexcept { return m_blockSize; }
    bool hasReader() const noexcept { return m_reader != nullptr; }

    const juce::String& assetFolder() const noexcept { return m_assetFolder; }
    void setAssetFolder(const juce::String& folder) { m_assetFolder = folder; }
    /** The caller's handle for the region (the bridge keeps the clip it came from). */
    void* ownerKey() const noexcept { return m_ownerKey; }
    void setOwnerKey(void* key) noexcept { m_ownerKey = key; }
    CAudioSession* session() const noexcept { return m_session; }

    /**
        Reads the part of the window [pos, pos + count) that the region covers into out, one
        array per file channel, each starting at the window position pos; samples of the window
        before the region's start are set to 0. Returns the number of window samples written
        (counted from pos), which got receives too; 0 when the window lies outside the region.
    */
    int readSamples(juce::uint64 pos, float** out, long count, long& got, int& err);

    /** The fade-in ramp over n samples of the buffer that start at session sample pos. */
    void fadeIn(juce::uint64 pos, juce::AudioBuffer<float>& buffer, long n) const;
    /** Whether the n samples from pos reach into the fade-out. */
    bool doFadeOut(juce::uint64 pos, long n) const;
    /** The fade-out ramp over n samples of the buffer that start at session sample pos. */
    void fadeOut(juce::uint64 pos, juce::AudioBuffer<float>& buffer, long n) const;

protected:
    /** The converted file this region reads, and the converted frame of its file start. */
    CConvertedSource& initSRC(juce::int64& fileStartFrame);
    /** Delivers up to count converted samples of session position pos on into out. */
    int readSamplesAndSRC(juce::uint64 pos, float** out, long count, long& got, int& err);
    /** The converted file belongs to the reader: nothing of it is the region's to free. */
    void destroySrcBuffers() {}

private:
    void dropConverter() { destroySrcBuffers(); }
    // Reads n file samples from the file position into the arrays; samples past the end are 0.
    void readFile(juce::int64 filePosition, float* const* destination, int n) const;
    // The file sample that session position pos (at or after the track start) plays, rates equal.
    juce::int64 filePositionFor(juce::uint64 pos) const;

    juce::String m_filePath;
    juce::String m_assetFolder;
    juce::uint64 m_fileStart = 0;
    juce::uint64 m_trackStart = 0;
    juce::uint64 m_length = 0;
    juce::uint64 m_fadeInLength = 0;
    juce::uint64 m_fadeOutLength = 0;
    bool m_xFadeIn = false;
    bool m_xFadeOut = false;
    CReaderFile::Ptr m_reader;
    unsigned m_numChannels = 0;
    int m_fileRate = -1;
    int m_sessionRate = -1;

    // One pointer per file channel, made with the reader, so that reading allocates nothing.
    std::vector<float*> m_destination;

    unsigned m_blockSize = 0;
    void* m_ownerKey = nullptr;
    CAudioSession* m_session;
};
