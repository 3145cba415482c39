// Export engines for tests: the sound of each range is computed from the track the engine was
// made for (each audio element a sine of its own over its range), so a project reopened from
// an export renders the same samples again. They stand in for the sound engine's render.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "engine/export/CExportSampleSource.h"
#include "engine/export/CSourceRenderer.h"
#include "foundation/files/SFileSpec.h"
#include "project/exporter/SExportEngine.h"
#include "project/exporter/SWriterExportEngine.h"
#include "sequence/tracks/SSeqTrack.h"

namespace exporttest
{
/** One element as the test's engine plays it: a sine over its range. */
struct SToneSpan
{
    double start = 0.0;
    double end = 0.0;
    double frequency = 0.0;
};

/** The sound of a track: every enabled audio element of its tree a sine of its own, in time order. */
inline std::vector<SToneSpan> TonesOf(const SSeqTrack& track)
{
    std::vector<SToneSpan> tones;
    SSeqTrack::TrackList tracks;
    track.GetChildTracks(tracks, static_cast<SSeqTrackBase::eTrackUsage>(0x3), SSeqTrackBase::eTrackSearchEnabled, true);
    for (const auto& child : tracks)
    {
        SElementList elements;
        child->GetElements(elements, SElementBase::eElementAudio, SElementBase::eSearchEnabled);
        for (const SElementPtr& element : elements)
            tones.push_back({element->GetStart().GetSeconds(), element->GetEnd().GetSeconds(),
                             220.0 + 110.0 * static_cast<double>(tones.size())});
    }
    return tones;
}

/** Renders the tones of the request's frames (session frames at 48000 Hz) at its rate, in stereo. */
class SToneSource : public CExportSampleSource
{
public:
    explicit SToneSource(std::vector<SToneSpan> tones, bool holdUntilCancelled = false)
        : m_Tones(std::move(tones)), m_Hold(holdUntilCancelled)
    {
    }

    bool prepareToRender(const CExportRequest& request, int&) override
    {
        m_Rate = request.format.sampleRate;
        m_Start = static_cast<double>(request.startFrame) / 48000.0;
        m_Total = static_cast<std::uint64_t>(std::llround(
            static_cast<double>(request.stopFrame - request.startFrame) * m_Rate / 48000.0));
        m_Next = 0;
        return true;
    }
    int getNumChannels() const override { return 2; }
    std::uint64_t getTotalFrames() const override { return m_Total; }
    int readFrames(juce::AudioBuffer<float>& buffer, int numFrames) override
    {
        // A held render gives nothing until it is cancelled: it cannot end before its box
        // has cancelled it, however busy the machine.
        if (m_Hold)
        {
            while (!juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep(1);
            return 0;
        }
        const int count = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(numFrames), m_Total - m_Next));
        for (int i = 0; i < count; ++i)
        {
            const double t = m_Start + static_cast<double>(m_Next + static_cast<std::uint64_t>(i)) / m_Rate;
            float value = 0.0f;
            for (const SToneSpan& tone : m_Tones)
                if (t >= tone.start && t < tone.end)
                    value += 0.25f * static_cast<float>(std::sin(2.0 * M_PI * tone.frequency * (t - tone.start)));
            buffer.setSample(0, i, value);
            buffer.setSample(1, i, -value);
        }
        m_Next += static_cast<std::uint64_t>(count);
        return count;
    }

private:
    std::vector<SToneSpan> m_Tones;
    double m_Rate = 48000.0;
    double m_Start = 0.0;
    std::uint64_t m_Total = 0;
    std::uint64_t m_Next = 0;
    bool m_Hold = false;
};

/** A tone source with its renderer, kept together for one engine. */
struct SToneRenderer
{
    SToneRenderer(std::vector<SToneSpan> tones, bool hold) : source(std::move(tones), hold), renderer(source) {}
    SToneSource source;
    CSourceRenderer renderer;
};

/** Makes one engine per range over the tones of its track, and records each setup. */
class SToneEngineFactory : public SExportEngineFactory
{
public:
    std::unique_ptr<SExportEngine> MakeEngine(const SExportEngineSetup& setup) override
    {
        setups.push_back(setup);
        auto tones = std::make_shared<SToneRenderer>(TonesOf(*setup.track), holdUntilCancelled);
        return std::make_unique<SWriterExportEngine>(setup, std::shared_ptr<CExportRenderer>(tones, &tones->renderer));
    }
    std::vector<SExportEngineSetup> setups;
    bool holdUntilCancelled = false; ///< renders that only a cancel ends, for the cancel tests
};

/** The samples of a sound file, channel after channel; empty when it does not read. */
inline std::vector<float> ReadSamples(const SFileSpec& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file.GetJuceFile()));
    if (!reader)
        return {};
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<float> samples;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        samples.insert(samples.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + buffer.getNumSamples());
    return samples;
}
} // namespace exporttest
