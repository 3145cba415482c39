#include <cmath>

#include "engine/EngineFixture.h"
#include "engine/session/CEngineTypes.h"

namespace
{
constexpr double kPi = juce::MathConstants<double>::pi;

const char* KindName(AudioFileKind kind)
{
    return kind == AudioFileKind::Wav ? "wav" : kind == AudioFileKind::Aiff ? "aiff" : "sdtw";
}
} // namespace

TEST_F(EngineTest, RegionsReadWavAiffAndLibraryFilesAtEveryAcceptedRate)
{
    for (const AudioFileKind kind : {AudioFileKind::Wav, AudioFileKind::Aiff, AudioFileKind::Sdtw})
        for (const int rate : CEngine::kAcceptedSampleRates)
        {
            const long frames = rate / 4;
            const std::string path = Write(std::string(KindName(kind)) + std::to_string(rate) + ".snd", kind, rate, 2, frames);
            const auto region = Open(path);
            ASSERT_EQ(2u, region->numChannels());
            EXPECT_EQ(rate, region->sampleRate());
            EXPECT_EQ(static_cast<juce::uint64>(frames), region->len());

            const auto samples = Read(*region, 0, frames, 1000);
            long wrong = 0;
            for (int c = 0; c < 2; ++c)
                for (long k = 0; k < frames; ++k)
                    wrong += std::fabs(samples[c][k] - Staircase(k, c)) > 1e-4f;
            EXPECT_EQ(0, wrong) << KindName(kind) << " at " << rate;
            if (kind == AudioFileKind::Sdtw)
            {
                EXPECT_EQ("SDTW", FileMagic(path)) << "the library file must stay as it is on disk";
            }
        }
}

TEST_F(EngineTest, RegionsConvertEveryAcceptedFileRateToTheSessionRate)
{
    const struct
    {
        int file;
        int session;
    } cases[] = {{32000, 48000}, {44100, 48000}, {88200, 48000}, {96000, 48000},  {192000, 48000},
                 {48000, 44100}, {192000, 32000}, {32000, 192000}, {44100, 88200}};
    for (const auto& c : cases)
    {
        const long frames = c.file / 2;
        const std::string path = Write("sine" + std::to_string(c.file) + ".wav", AudioFileKind::Wav, c.file, 2, frames,
                                       SineSignal(c.file, 440.0));
        const auto region = Open(path, c.session, 2048);
        const juce::uint64 expected = static_cast<juce::uint64>(
            std::floor(static_cast<double>(c.session) / c.file * static_cast<double>(frames) + 0.0005));
        ASSERT_EQ(expected, region->len());

        const long count = static_cast<long>(region->len());
        const auto windowed = Read(*region, 0, count, 512);
        const auto ideal = SineSignal(c.session, 440.0);
        double worst = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (long k = 200; k < count - 200; ++k)
                worst = std::max(worst, static_cast<double>(std::fabs(windowed[ch][k] - ideal(k, ch))));
        EXPECT_LT(worst, 0.01) << c.file << " -> " << c.session;

        // Windows that continue each other read the same samples as one long read.
        const auto region2 = Open(path, c.session, 2048);
        const auto whole = Read(*region2, 0, count, count);
        EXPECT_EQ(whole, windowed) << c.file << " -> " << c.session;
    }
}

TEST_F(EngineTest, ALocateRestartsTheConverterAtTheMatchingFilePosition)
{
    const std::string path = Write("sine.wav", AudioFileKind::Wav, 44100, 2, 44100, SineSignal(44100, 300.0));
    const auto region = Open(path, 48000, 1024);
    const auto continuous = Read(*region, 0, 48000, 480);
    // 32000 session samples are 29400 file samples: the restarted converter lines up exactly.
    const auto located = Read(*region, 32000, 4000, 480);
    double worst = 0.0;
    for (long k = 64; k < 4000; ++k)
        worst = std::max(worst, static_cast<double>(std::fabs(located[0][k] - continuous[0][32000 + k])));
    EXPECT_LT(worst, 0.005);
}

TEST_F(EngineTest, AWindowDeliversOnlyThePartTheRegionCovers)
{
    const std::string path = Write("a.wav", AudioFileKind::Wav, 48000, 2, 10000);
    const auto region = Open(path);
    region->setTrackStart(5000);
    region->setFileStart(1000);
    ASSERT_TRUE(region->setLen(8000));

    std::vector<float> left(512, 9.0f), right(512, 9.0f);
    float* out[2] = {left.data(), right.data()};
    long got = 0;
    int error = 0;
    // 100 samples before the region's end.
    EXPECT_EQ(100, region->readSamples(5000 + 8000 - 100, out, 512, got, error));
    EXPECT_EQ(100, got);
    EXPECT_NEAR(Staircase(1000 + 7900, 0), left[0], 1e-4);
    EXPECT_EQ(9.0f, left[100]) << "nothing is written past the region's end";
    EXPECT_EQ(0, region->readSamples(13000, out, 512, got, error));
    EXPECT_EQ(0, region->readSamples(4000, out, 512, got, error)) << "a window wholly before the region";

    // A window that begins 12 samples before the region: silence, then the region's start.
    EXPECT_EQ(512, region->readSamples(4988, out, 512, got, error));
    EXPECT_EQ(0.0f, left[11]);
    EXPECT_NEAR(Staircase(1000, 1), right[12], 1e-4);
}

TEST_F(EngineTest, FadesAreLinearRampsOnTheSessionTimeline)
{
    const std::string path = Write("flat.wav", AudioFileKind::Wav, 48000, 2, 10000, [](long, int) { return 0.5f; });
    const auto region = Open(path);
    region->setTrackStart(1000);
    ASSERT_TRUE(region->setLen(4000));
    region->setFadeOutLen(1000);

    // A fade-out that began before the window: the last 300 samples ramp on to 0 at the end.
    const auto tail = Read(*region, 1000 + 4000 - 300, 512, 512);
    EXPECT_NEAR(0.5f * 0.3f, tail[0][0], 1e-3);
    EXPECT_NEAR(0.5f * (0.3f * 150 / 300), tail[1][150], 1e-3);
    EXPECT_LT(tail[0][299], 0.002f);

    // No fade-in: the region starts at full level; past the fade-in nothing is ramped either.
    EXPECT_NEAR(0.5f, Read(*region, 1000, 10, 10)[0][0], 1e-4);
    region->setFadeInLen(200);
    const auto head = Read(*region, 1000, 400, 400);
    EXPECT_NEAR(0.0f, head[0][0], 1e-6);
    EXPECT_NEAR(0.25f, head[0][100], 1e-3);
    EXPECT_NEAR(0.5f, head[1][250], 1e-4);
    EXPECT_NEAR(0.5f, Read(*region, 1300, 10, 10)[0][0], 1e-4);
}

TEST_F(EngineTest, RegionSettersKeepTheirLimits)
{
    const std::string path = Write("b.wav", AudioFileKind::Wav, 44100, 1, 44100);
    const auto region = Open(path, 48000);
    EXPECT_EQ(48000u, region->len()) << "44100 samples at 44.1 kHz last 48000 at 48 kHz";
    EXPECT_EQ(1u, region->numChannels());

    EXPECT_FALSE(region->setLen(44101));
    EXPECT_EQ(44100u, region->length());
    EXPECT_TRUE(region->setLen(20000));
    region->setFadeOutLen(5000);
    region->setFadeInLen(30000);
    EXPECT_EQ(15000u, region->fadeInLen());

    int error = 0;
    EXPECT_FALSE(region->setSampleRate(22050, error));
    EXPECT_EQ(CEngine::badSampleRate, error);
    EXPECT_EQ(48000, region->sessionRate());
}

TEST_F(EngineTest, RegionsWithoutAReadableFileReportWhyAndStaySilent)
{
    const std::string text = m_Tree.Write("notes.wav", "not audio at all");
    const std::string empty = Write("empty.wav", AudioFileKind::Wav, 48000, 2, 0);
    const struct
    {
        std::string path;
        int error;
    } cases[] = {{"", CEngine::noFilePath},
                 {text, CEngine::fileUnreadable},
                 {empty, CEngine::fileUnreadable},
                 {m_Tree.Path("missing.wav"), CEngine::fileUnreadable},
                 {"relative.wav", CEngine::fileUnreadable}};
    for (const auto& c : cases)
    {
        CAudioRegion region(&m_Session);
        int error = 0;
        EXPECT_FALSE(region.setFilepath(juce::String::fromUTF8(c.path.c_str()), error)) << c.path;
        EXPECT_EQ(c.error, error) << c.path;
        EXPECT_EQ(0u, region.numChannels());
        float sample = 1.0f;
        float* out[1] = {&sample};
        long got = 5;
        EXPECT_EQ(0, region.readSamples(0, out, 1, got, error));
        EXPECT_EQ(0, got);
    }
}

TEST_F(EngineTest, RegionsOfOneFileShareOneReader)
{
    const std::string path = Write("drums.wav", AudioFileKind::Wav, 48000, 2, 4800);
    // A file whose name differs only in letter case is another file here, with its own content.
    const std::string other = Write("Drums.wav", AudioFileKind::Wav, 48000, 2, 4800, [](long, int) { return 0.25f; });
    const auto first = Open(path);
    const auto second = Open(path);
    const auto third = Open(other);
    EXPECT_EQ(2, m_Session.readerPool().size());
    EXPECT_NEAR(0.25f, Read(*third, 10, 1, 1)[0][0], 1e-4);
    EXPECT_NEAR(Staircase(10, 0), Read(*second, 10, 1, 1)[0][0], 1e-4);

    // Released from the pool, the reader lives on while a region holds it.
    m_Session.readerPool().releaseReaderFor(juce::String::fromUTF8(path.c_str()));
    EXPECT_EQ(1, m_Session.readerPool().size());
    EXPECT_NEAR(Staircase(20, 1), Read(*first, 20, 1, 1)[1][0], 1e-4);
}
