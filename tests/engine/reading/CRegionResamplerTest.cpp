#include <cmath>

#include "engine/EngineFixture.h"
#include "engine/reading/CRegionResampler.h"
#include "engine/reading/CSoundEngineUtil.h"

namespace
{
std::unique_ptr<juce::AudioFormatReader> ReaderFor(const std::string& path)
{
    return std::unique_ptr<juce::AudioFormatReader>(
        CSoundEngineUtil::getFormatManager().createReaderFor(juce::File(juce::String::fromUTF8(path.c_str()))));
}

// count converted frames, read in windows of the given size.
std::vector<std::vector<float>> Convert(CRegionResampler& resampler, unsigned channels, long count, long window)
{
    std::vector<std::vector<float>> out(channels, std::vector<float>(static_cast<size_t>(count)));
    std::vector<float*> at(channels);
    for (long done = 0; done < count;)
    {
        for (unsigned c = 0; c < channels; ++c)
            at[c] = out[c].data() + done;
        const long got = resampler.read(at.data(), std::min(window, count - done));
        if (got <= 0)
            break;
        done += got;
    }
    return out;
}
} // namespace

TEST_F(EngineTest, TheConverterKeepsTheInputItsResamplersDidNotTake)
{
    const std::string path = Write("sine.wav", AudioFileKind::Wav, 44100, 2, 44100, SineSignal(44100, 440.0));
    const auto reader = ReaderFor(path);
    ASSERT_NE(nullptr, reader);
    const double factor = 48000.0 / 44100.0;
    const long count = 40000;
    const auto ideal = SineSignal(48000, 440.0);

    // Output room for a fraction of one step: the resamplers stop early in every step and the
    // rest of their input must wait for the next one, or the sound would skip ahead.
    for (const int room : {0, 300, 1})
    {
        CRegionResampler resampler;
        resampler.open(*reader, 2, factor, 2048, 0, room);
        const auto out = Convert(resampler, 2, count, 700);
        double worst = 0.0;
        for (int c = 0; c < 2; ++c)
            for (long k = 200; k < count; ++k)
                worst = std::max(worst, static_cast<double>(std::fabs(out[c][k] - ideal(k, c))));
        EXPECT_LT(worst, 0.01) << "output room " << room;
        EXPECT_GE(resampler.fileCursor(), static_cast<juce::int64>(count / factor)) << room;
    }

    // Dropped frames are converted all the same: skipping lands on the same samples.
    CRegionResampler whole, skipping;
    whole.open(*reader, 2, factor, 1024, 0);
    skipping.open(*reader, 2, factor, 1024, 0);
    const auto reference = Convert(whole, 2, 5000, 5000);
    EXPECT_EQ(1234, skipping.skip(1234));
    const auto rest = Convert(skipping, 2, 5000 - 1234, 512);
    for (long k = 0; k < 5000 - 1234; k += 97)
        EXPECT_EQ(reference[1][static_cast<size_t>(1234 + k)], rest[1][static_cast<size_t>(k)]) << k;
}
