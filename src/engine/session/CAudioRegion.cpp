/*
 * Sets up a region: which file it plays, from where, how long, with what fades and at which rate.
 * setFilepath and initReader take a shared reader from the session's pool and copy the file's
 * channel count and rate, which len() then uses to express the stored length in session samples.
 * The fade setters limit themselves by the length held at that moment, so the length has to be set
 * before the fades.
 */
#include "engine/session/CAudioRegion.h"

#include <algorithm>
#include <cmath>

#include "engine/session/CAudioSession.h"
#include "engine/session/CEngineTypes.h"

using juce::uint64;

CAudioRegion::CAudioRegion(CAudioSession* session) : m_session(session) {}

CAudioRegion::~CAudioRegion()
{
    dropConverter();
    m_reader = nullptr;
}

bool CAudioRegion::setFilepath(const juce::String& path, int& err, bool)
{
    m_filePath = path;
    // Zero makes initReader take the new file's length instead of keeping the old one. If opening
    // fails, the path stays stored and the length stays 0.
    m_length = 0;
    if (!initReader(err))
        return false;
    m_length = fileLength();
    return true;
}

// Lets go of the old reader and channel count first, so a failed open leaves a region with 0
// channels, but with its stored length kept.
bool CAudioRegion::initReader(int& err, bool)
{
    err = CEngine::noError;
    m_reader = nullptr;
    m_numChannels = 0;
    dropConverter();
    if (m_filePath.isEmpty())
    {
        err = CEngine::noFilePath;
        return false;
    }
    CReaderFile* entry = m_session != nullptr ? m_session->readerPool().createReaderFor(m_filePath) : nullptr;
    if (entry == nullptr || entry->reader() == nullptr || entry->reader()->lengthInSamples <= 0)
    {
        err = CEngine::fileUnreadable;
        return false;
    }
    m_reader = entry;
    const juce::AudioFormatReader& reader = *entry->reader();
    m_numChannels = reader.numChannels;
    m_destination.assign(m_numChannels, nullptr);
    m_fileRate = static_cast<int>(reader.sampleRate);
    if (m_length == 0 || m_length > fileLength())
        m_length = fileLength();
    // Only fills in a rate that was never set, so a later file with another rate does not change
    // the session rate.
    if (m_sessionRate == -1)
        m_sessionRate = m_fileRate;
    return true;
}

juce::uint64 CAudioRegion::fileLength() const
{
    return m_reader != nullptr ? static_cast<uint64>(m_reader->reader()->lengthInSamples) : 0;
}

bool CAudioRegion::setFileStart(juce::uint64 start)
{
    if (start != m_fileStart)
        dropConverter(); // it reads from the old file position
    m_fileStart = start;
    return true;
}

bool CAudioRegion::setTrackStart(juce::uint64 start)
{
    if (start != m_trackStart)
        dropConverter();
    m_trackStart = start;
    return true;
}

bool CAudioRegion::setLen(juce::uint64 length)
{
    if (m_reader != nullptr)
    {
        // Set before the test, so a refusal leaves the file's full length: asking for 50000 of a
        // 48000 sample file returns false and stores 48000.
        m_length = fileLength();
        if (length > m_length)
            return false;
    }
    m_length = length;
    return true;
}

bool CAudioRegion::setFadeInLen(juce::uint64 n)
{
    // The inner min keeps the unsigned subtraction from wrapping when the other fade exceeds the
    // length. With length 1000 and fade-out 300, asking for 900 stores 700.
    m_fadeInLength = std::min(n, m_length - std::min(m_length, m_fadeOutLength));
    return true;
}

bool CAudioRegion::setFadeOutLen(juce::uint64 n)
{
    m_fadeOutLength = std::min(n, m_length - std::min(m_length, m_fadeInLength));
    return true;
}

bool CAudioRegion::setXFadeIn(bool on)
{
    m_xFadeIn = on;
    return true;
}

bool CAudioRegion::setXFadeOut(bool on)
{
    m_xFadeOut = on;
    return true;
}

bool CAudioRegion::setSampleRate(int rate, int& err)
{
    if (!CEngine::isAcceptedSampleRate(rate))
    {
        err = CEngine::badSampleRate;
        return false;
    }
    if (rate != m_sessionRate)
        dropConverter(); // its factor no longer holds
    m_sessionRate = rate;
    return true;
}

void CAudioRegion::setBlockSize(unsigned blockSize)
{
    if (blockSize != m_blockSize)
        dropConverter();
    m_blockSize = blockSize;
}

juce::uint64 CAudioRegion::len() const
{
    if (m_length == 0 || m_fileRate <= 0 || m_sessionRate <= 0 || m_sessionRate == m_fileRate)
        return m_length;
    // The small addend lifts a product that rounding left just under a whole number. 100 samples
    // at 44100 played at 48000 give 108.84, so 108.
    return static_cast<uint64>(std::floor(static_cast<double>(m_sessionRate) / m_fileRate * static_cast<double>(m_length) + 0.0005));
}


