/*
 * Reads a sound file through an engine region and hands out its samples as two-channel float
 * packages at the loader's rate. LoadSource builds the session and region and settles rate and
 * length; LoadSegmentData then turns a time range into frame numbers and copies those frames. The
 * region is made on the session, so both are rebuilt and dropped together.
 */
#include "assembly/sound/SSoundDataLoaderJuce.h"

#include <algorithm>
#include <cstring>

#include "assembly/sound/SSoundPackageFloat.h"
#include "engine/session/CAudioRegion.h"
#include "engine/session/CAudioSession.h"

SSoundDataLoaderJuce::SSoundDataLoaderJuce(const SFileSpec& file, long sampleRate) : SSoundDataLoader(file)
{
    m_lSampleRate = sampleRate;
}

SSoundDataLoaderJuce::~SSoundDataLoaderJuce()
{
    m_Region.reset();
    m_Session.reset();
}

unsigned SSoundDataLoaderJuce::GetFileChannels() const
{
    return m_Region != nullptr ? m_Region->numChannels() : 0;
}

bool SSoundDataLoaderJuce::LoadSource()
{
    // The region goes before the session it was made on; dropping both lets a second call start
    // over.
    m_Region.reset();
    m_Session.reset();
    m_bLoaded = false;
    m_Length = STime(0.0);
    if (!IsFileUseable())
        return false;

    m_Session = std::make_unique<CAudioSession>();
    m_Region = std::make_unique<CAudioRegion>(m_Session.get());
    int error = 0;
    if (!m_Region->setFilepath(juce::String::fromUTF8(m_File.GetNativePath().c_str()), error))
    {
        m_Region.reset();
        m_Session.reset();
        return false;
    }
    m_lFileSampleRate = m_Region->sampleRate();
    if (m_lSampleRate == 0)
        m_lSampleRate = m_lFileSampleRate;
    if (!m_Region->setSampleRate(static_cast<int>(m_lSampleRate), error))
        m_lSampleRate = m_Region->sessionRate();
    // Taken after the rate is settled, because the frame count is divided by the loader's rate:
    // 441000 frames at 44100 are 10 s.
    m_Length = STime(static_cast<double>(m_Region->len()) / static_cast<double>(m_lSampleRate));
    m_Region->setBlockSize(static_cast<unsigned>(10 * m_lFileSampleRate));
    m_bLoaded = true;
    return true;
}

double SSoundDataLoaderJuce::LoadSegmentData(SSoundPackageFloat& package, const SRangeTime& range)
{
    if (m_Region == nullptr || m_lSampleRate <= 0)
        return 0.0;
    const juce::uint64 length = m_Region->len();
    // Times before the start become frame 0, which also keeps the unsigned comparisons below
    // valid.
    const long first = std::max(0L, range.GetStart().GetNearestSample(m_lSampleRate));
    long end = std::max(0L, range.GetEnd().GetNearestSample(m_lSampleRate));
    if (static_cast<juce::uint64>(first) >= length)
        return 0.0;
    // With 1000 frames in the sound, a request for 800 to 1200 becomes 800 to 1000, a count of
    // 200.
    end = static_cast<long>(std::min<juce::uint64>(static_cast<juce::uint64>(end), length));
    if (end <= first)
        return 0.0;
    const long count = end - first;
    package.Allocate(static_cast<unsigned long>(count));

    const unsigned channels = m_Region->numChannels();
    std::vector<float*> out{package.GetLeft(), package.GetRight()};
    if (channels > 2)
    {
        // The outer vector gets its size before pointers are taken, so those in out stay valid
        // while the inner buffers are sized.
        m_ExtraChannels.resize(channels - 2);
        for (auto& extra : m_ExtraChannels)
        {
            extra.resize(static_cast<size_t>(count));
            out.push_back(extra.data());
        }
    }
    long got = 0;
    int error = 0;
    m_Region->readSamples(static_cast<juce::uint64>(first), out.data(), count, got, error);
    // The whole count is taken as read: what the region did not deliver is silence.
    for (unsigned c = 0; c < std::min(channels, 2u); ++c)
        if (got < count)
            std::fill(out[c] + std::max(0L, got), out[c] + count, 0.0f);
    // Done after the silence fill, so the right channel receives the filled tail as well.
    if (channels == 1)
        std::memcpy(package.GetRight(), package.GetLeft(), static_cast<size_t>(count) * sizeof(float));
    package.SetUsed(static_cast<unsigned long>(count));
    return static_cast<double>(count) / static_cast<double>(m_lSampleRate);
}
