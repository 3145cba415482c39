// The converted file shared by the regions that play it: each part of the file is converted
// once per session rate, whichever region reads it, however often.
#include "engine/EngineFixture.h"
#include "engine/reading/CConvertedSource.h"

namespace
{
const CConvertedSource* OnlySource(CAudioRegion& region)
{
    CReaderFile* entry = region.session()->readerPool().createReaderFor(region.filepath());
    return entry != nullptr && entry->convertedSources().size() == 1 ? entry->convertedSources()[0].get() : nullptr;
}
} // namespace

TEST_F(EngineTest, RegionsOfOneFileAndOneGridShareWhatWasConverted)
{
    // 22.05 kHz into 48 kHz: the rates meet every 147 file samples (320 session samples).
    const std::string path = Write("layer.wav", AudioFileKind::Wav, 22050, 2, 22050, SineSignal(22050, 300.0));
    const auto whole = Open(path, 48000);
    const auto second = Open(path, 48000);
    second->setFileStart(147 * 100); // the last third of the file, on the same grid
    second->setTrackStart(96000);
    ASSERT_TRUE(second->setLen(22050 - 147 * 100));

    const auto first = Read(*whole, 0, 48000, 1000);
    const CConvertedSource* source = OnlySource(*whole);
    ASSERT_NE(nullptr, source);
    const juce::int64 converted = source->framesConverted();
    EXPECT_GE(converted, 48000);
    EXPECT_LT(converted, 48000 + 8192) << "the file once, and a step ahead";

    // The other region's part was converted already: it is read, not converted again, and it
    // is the same samples as the first region's.
    const auto later = Read(*second, 96000, 16000, 512);
    EXPECT_EQ(converted, source->framesConverted());
    EXPECT_EQ(1, source->restarts());
    for (int c = 0; c < 2; ++c)
        for (long k = 0; k < 16000; ++k)
            ASSERT_EQ(first[static_cast<size_t>(c)][static_cast<size_t>(32000 + k)], later[static_cast<size_t>(c)][static_cast<size_t>(k)])
                << "channel " << c << " frame " << k;

    // Read again from a little earlier, as after a stop: nothing is converted once more.
    const auto again = Read(*whole, 30000, 18000, 4096);
    EXPECT_EQ(converted, source->framesConverted());
    EXPECT_EQ(first[0][30000], again[0][0]);
    EXPECT_EQ(first[1][47999], again[1][17999]);
}

TEST_F(EngineTest, ManyRegionsOfOneFileKeepTheMemoryOfOneFile)
{
    // Forty regions over one 44.1 kHz file, playing one after the other and two at a time in
    // crossfades: the converted file keeps at most its few streams, not one per region.
    const std::string path = Write("long.wav", AudioFileKind::Wav, 44100, 1, 441000, SineSignal(44100, 220.0));
    std::vector<std::unique_ptr<CAudioRegion>> regions;
    for (int k = 0; k < 40; ++k)
    {
        regions.push_back(Open(path, 48000));
        regions.back()->setFileStart(static_cast<juce::uint64>(147 * 70 * k));
        regions.back()->setTrackStart(static_cast<juce::uint64>(12000 * k));
        ASSERT_TRUE(regions.back()->setLen(147 * 100));
    }
    for (int k = 0; k < 40; ++k)
    {
        // The window where region k fades into region k + 1: both are read.
        Read(*regions[static_cast<size_t>(k)], static_cast<juce::uint64>(12000 * k), 16000, 2048);
        if (k + 1 < 40)
            Read(*regions[static_cast<size_t>(k + 1)], static_cast<juce::uint64>(12000 * (k + 1)), 4000, 2048);
    }
    const CConvertedSource* source = OnlySource(*regions[0]);
    ASSERT_NE(nullptr, source);
    EXPECT_LE(source->streams(), CConvertedSource::kStreams);
    EXPECT_EQ(1, source->restarts()) << "the regions continue each other on one stream";
    EXPECT_LT(source->framesConverted(), 48000 * 10 + 16384) << "each part of the file converted once";

    // A region far from the others starts a stream of its own at its grid point, in phase.
    const auto far = Open(path, 48000);
    far->setFileStart(147 * 2000);
    ASSERT_TRUE(far->setLen(4410));
    const auto read = Read(*far, 0, 4000, 1000);
    double worst = 0.0;
    for (long k = 64; k < 4000; ++k)
    {
        const double ideal = 0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * (147.0 * 2000.0 / 44100.0 + static_cast<double>(k) / 48000.0));
        worst = std::max(worst, std::fabs(read[0][static_cast<size_t>(k)] - ideal));
    }
    EXPECT_LT(worst, 0.005);
    EXPECT_LE(source->streams(), CConvertedSource::kStreams);
}

TEST_F(EngineTest, AReadThatStartsAStreamAnywhereGivesTheFramesOfTheFileConvertedThrough)
{
    // A region read after a locate, or a render after a playback, starts a stream where it
    // reads: its frames are those of a stream that came through from the grid's start, bit for
    // bit, so that what was played before never changes what is heard or rendered.
    struct Rates
    {
        int file;
        int session;
    };
    for (const Rates rates : {Rates{44100, 48000}, Rates{48000, 44100}, Rates{96000, 48000}, Rates{22050, 48000}})
    {
        SCOPED_TRACE(std::to_string(rates.file) + " into " + std::to_string(rates.session));
        const long seconds = 8;
        const std::string name = std::to_string(rates.file) + "-" + std::to_string(rates.session);
        const std::string path = Write(name + ".wav", AudioFileKind::Wav, rates.file, 1, rates.file * seconds,
                                       SineSignal(rates.file, 220.0));
        const auto through = Open(path, rates.session);
        const long total = rates.session * (seconds - 1);
        const auto all = Read(*through, 0, total, 2048);
        for (const long start : {100L, 5000L, static_cast<long>(rates.session) * 6, static_cast<long>(rates.session) * 6 + 77})
        {
            SCOPED_TRACE(start);
            // A file of its own, so that the stream starts here and is not one of the first region's.
            const std::string alone = Write(name + "-" + std::to_string(start) + ".wav", AudioFileKind::Wav, rates.file, 1,
                                            rates.file * seconds, SineSignal(rates.file, 220.0));
            const auto region = Open(alone, rates.session);
            const long count = std::min<long>(8000, total - start);
            const auto part = Read(*region, static_cast<juce::uint64>(start), count, 2048);
            long differing = 0;
            for (long k = 0; k < count; ++k)
                differing += all[0][static_cast<size_t>(start + k)] != part[0][static_cast<size_t>(k)] ? 1 : 0;
            EXPECT_EQ(differing, 0);
        }
    }
}
