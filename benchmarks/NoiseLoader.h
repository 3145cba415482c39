#pragma once
// A sound of noise under a slow swell at 44.1 kHz, made on demand, for the benchmarks that
// draw waveforms: its overview loads like a real file's without one on disk.

#include <algorithm>
#include <cmath>

#include "JuceHeader.h"
#include "assembly/sound/SSoundDataLoader.h"
#include "assembly/sound/SSoundPackageFloat.h"

class NoiseLoader : public SSoundDataLoader
{
public:
    /** Seconds of sound; the swell's period in samples (divided by 2π). */
    explicit NoiseLoader(double seconds, double swellSamples = 30000.0)
        : m_dSeconds(seconds), m_dSwellSamples(swellSamples)
    {
    }
    bool LoadSource() override
    {
        m_Length = STime(m_dSeconds);
        m_bLoaded = true;
        return true;
    }
    double LoadSegmentData(SSoundPackageFloat& package, const SRangeTime& range) override
    {
        const long total = static_cast<long>(m_dSeconds * m_lSampleRate);
        const long first = range.GetStart().GetNearestSample(m_lSampleRate);
        const long end = std::min(total, range.GetEnd().GetNearestSample(m_lSampleRate));
        if (first >= end)
            return 0.0;
        package.Allocate(static_cast<unsigned long>(end - first));
        juce::Random random(first);
        for (long k = first; k < end; ++k)
        {
            const float swell =
                0.2f + 0.6f * static_cast<float>(std::abs(std::sin(static_cast<double>(k) / m_dSwellSamples)));
            package.GetLeft()[k - first] = package.GetRight()[k - first] = swell * (random.nextFloat() * 2.0f - 1.0f);
        }
        package.SetUsed(static_cast<unsigned long>(end - first));
        return static_cast<double>(end - first) / m_lSampleRate;
    }

private:
    double m_dSeconds;
    double m_dSwellSamples;
};
