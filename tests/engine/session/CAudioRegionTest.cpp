/*
 * Writes audio files from signals known in advance, opens them as regions of a session and
 * compares what the regions deliver with the same signals computed afresh. The helpers Write, Open
 * and Read carry most tests along that path; readSamples is called directly where its return
 * value, its count or the untouched part of a buffer matters. Two scales meet here: positions and
 * len() count samples at the session rate, length() and setLen() samples at the file's rate. They
 * differ once a region is opened at a session rate other than its file's. GoogleTest builds a new
 * fixture for each test, so the reader pool starts anew each time.
 */
#include <cmath>
#include <filesystem>

#include "engine/EngineFixture.h"
#include "engine/session/CEngineTypes.h"

namespace
{
constexpr double kPi = juce::MathConstants<double>::pi;

// Serves only to build file names and failure messages. A kind other than Wav and Aiff comes out
// as sdtw, so a new kind needs its own branch here.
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
            // A quarter of a second at the rate under test: 11025 frames at 44100. The reads of
            // 1000 then end in a partial window, there of 25 samples.
            const long frames = rate / 4;
            // The three kinds share the extension .snd, so the extension cannot tell the reader
            // which format it is opening.
            const std::string path = Write(std::string(KindName(kind)) + std::to_string(rate) + ".snd", kind, rate, 2, frames);
            const auto region = Open(path);
            ASSERT_EQ(2u, region->numChannels());
            EXPECT_EQ(rate, region->sampleRate());
            EXPECT_EQ(static_cast<juce::uint64>(frames), region->len());

            const auto samples = Read(*region, 0, frames, 1000);
            // Mismatches are counted and asserted once, since an assertion per sample would bury
            // the kind and rate under thousands of messages. The tolerance of 1e-4 is a little
            // over three steps of a 16-bit sample (1/32768).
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
        // The ratio is computed first and may round to just under its true value, which would make
        // floor drop a whole sample. The 0.0005 absorbs that: 22050 frames from 44100 to 48000
        // must give 24000, not 23999.
        const juce::uint64 expected = static_cast<juce::uint64>(
            std::floor(static_cast<double>(c.session) / c.file * static_cast<double>(frames) + 0.0005));
        ASSERT_EQ(expected, region->len());

        const long count = static_cast<long>(region->len());
        const auto windowed = Read(*region, 0, count, 512);
        const auto ideal = SineSignal(c.session, 440.0);
        double worst = 0.0;
        // The first and last 200 samples are left out, so the limit applies to the steady middle,
        // away from the converter's start and end.
        for (int ch = 0; ch < 2; ++ch)
            for (long k = 200; k < count - 200; ++k)
                worst = std::max(worst, static_cast<double>(std::fabs(windowed[ch][k] - ideal(k, ch))));
        EXPECT_LT(worst, 0.01) << c.file << " -> " << c.session;

        // Windows that continue each other read the same samples as one long read.
        const auto region2 = Open(path, c.session, 2048);
        // A second region is opened so that this read starts with a converter untouched by the
        // windowed one. The comparison is exact, with no tolerance: converter state must carry
        // over from one window of 512 to the next without a trace.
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
    // The continuous read reaches sample 32000 with history in its converter, the located one
    // starts there without any. The first 64 samples are therefore skipped, and from then on the
    // two must agree.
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
    // The region now plays file samples 1000 to 8999 at session positions 5000 to 12999. Both ends
    // lie inside the 10000-sample file, so the limits tested below are the region's and not the
    // file's.
    ASSERT_TRUE(region->setLen(8000));

    // The value 9.0 lies outside the range of audio samples and marks the places readSamples has
    // not written.
    std::vector<float> left(512, 9.0f), right(512, 9.0f);
    float* out[2] = {left.data(), right.data()};
    long got = 0;
    int error = 0;
    // 100 samples before the region's end.
    EXPECT_EQ(100, region->readSamples(5000 + 8000 - 100, out, 512, got, error));
    EXPECT_EQ(100, got);
    // Position 12900 is 7900 samples into the region, which with the file start of 1000 is file
    // sample 8900.
    EXPECT_NEAR(Staircase(1000 + 7900, 0), left[0], 1e-4);
    EXPECT_EQ(9.0f, left[100]) << "nothing is written past the region's end";
    // Position 13000 is the first one past the region, so the end is exclusive. The window at 4000
    // stops at 4511, still before the start at 5000.
    EXPECT_EQ(0, region->readSamples(13000, out, 512, got, error));
    EXPECT_EQ(0, region->readSamples(4000, out, 512, got, error)) << "a window wholly before the region";

    // A window that begins 12 samples before the region: silence, then the region's start.
    EXPECT_EQ(512, region->readSamples(4988, out, 512, got, error));
    // Index 11 is position 4999, the last silent one, and index 12 is position 5000, where file
    // sample 1000 plays. The 12 silent samples are part of the returned 512.
    EXPECT_EQ(0.0f, left[11]);
    EXPECT_NEAR(Staircase(1000, 1), right[12], 1e-4);
}

TEST_F(EngineTest, FadesAreLinearRampsOnTheSessionTimeline)
{
    // With a constant signal of 0.5 a sample divided by 0.5 is the fade's gain at that point, so
    // the ramps can be read off directly.
    const std::string path = Write("flat.wav", AudioFileKind::Wav, 48000, 2, 10000, [](long, int) { return 0.5f; });
    const auto region = Open(path);
    region->setTrackStart(1000);
    ASSERT_TRUE(region->setLen(4000));
    region->setFadeOutLen(1000);

    // A fade-out that began before the window: the last 300 samples ramp on to 0 at the end.
    const auto tail = Read(*region, 1000 + 4000 - 300, 512, 512);
    // With 300 of the 1000 fade samples left the gain is 0.3, giving 0.15; 150 samples later it is
    // 0.15, giving 0.075. A fade measured from the window's start instead of the region's end
    // would fail here.
    EXPECT_NEAR(0.5f * 0.3f, tail[0][0], 1e-3);
    EXPECT_NEAR(0.5f * (0.3f * 150 / 300), tail[1][150], 1e-3);
    EXPECT_LT(tail[0][299], 0.002f);

    // No fade-in: the region starts at full level; past the fade-in nothing is ramped either.
    EXPECT_NEAR(0.5f, Read(*region, 1000, 10, 10)[0][0], 1e-4);
    region->setFadeInLen(200);
    // The ramp is 200 long, so sample 100 has gain 0.5 and reads 0.25, and sample 250 is past it
    // at full level. The read at 1300 starts beyond the fade, so a window without any ramp is
    // covered too.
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

    // The limit is the file's own 44100 samples, although len() has just given 48000: setLen takes
    // file samples. A refused length leaves the old one in place.
    EXPECT_FALSE(region->setLen(44101));
    EXPECT_EQ(44100u, region->length());
    EXPECT_TRUE(region->setLen(20000));
    region->setFadeOutLen(5000);
    region->setFadeInLen(30000);
    // The fades may not overlap: of 20000 samples the fade-out holds 5000, so the 30000 asked for
    // are cut to 15000. The fade-out must be set first for this result to follow.
    EXPECT_EQ(15000u, region->fadeInLen());

    int error = 0;
    EXPECT_FALSE(region->setSampleRate(22050, error));
    EXPECT_EQ(CEngine::badSampleRate, error);
    EXPECT_EQ(48000, region->sessionRate());
}

TEST_F(EngineTest, RegionsWithoutAReadableFileReportWhyAndStaySilent)
{
    const std::string text = m_Tree.Write("notes.wav", "not audio at all");
    // This file is a WAV without a single frame. It must be refused like one that is not audio, so
    // an opened region has at least one sample.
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
        // The count starts at 5 so that the 0 expected below has to be written by readSamples,
        // even for a region without a file.
        long got = 5;
        EXPECT_EQ(0, region.readSamples(0, out, 1, got, error));
        EXPECT_EQ(0, got);
    }
}

TEST_F(EngineTest, RegionsOfOneFileShareOneReader)
{
    // The test needs a file system that tells upper from lower case. On another one the second
    // Write would replace the first file's content.
    const std::string path = Write("drums.wav", AudioFileKind::Wav, 48000, 2, 4800);
    // A file whose name differs only in letter case is another file here, with its own content.
    const std::string other = Write("Drums.wav", AudioFileKind::Wav, 48000, 2, 4800, [](long, int) { return 0.25f; });
    const auto first = Open(path);
    const auto second = Open(path);
    const auto third = Open(other);
    // Three regions are open on two files, so a count of 2 shows that first and second share a
    // reader.
    EXPECT_EQ(2, m_Session.readerPool().size());
    EXPECT_NEAR(0.25f, Read(*third, 10, 1, 1)[0][0], 1e-4);
    EXPECT_NEAR(Staircase(10, 0), Read(*second, 10, 1, 1)[0][0], 1e-4);

    // Released from the pool, the reader lives on while a region holds it.
    m_Session.readerPool().releaseReaderFor(juce::String::fromUTF8(path.c_str()));
    // The release removes the pool's entry at once, though two regions still use the reader. The
    // read that follows must work without the pool.
    EXPECT_EQ(1, m_Session.readerPool().size());
    EXPECT_NEAR(Staircase(20, 1), Read(*first, 20, 1, 1)[1][0], 1e-4);
}

namespace
{
// A mono 16-bit WAV file of frames samples at the rate, silent except for a sine of the
// frequency over [from, to), written sparsely so that a file of hours takes no room.
void WriteSparseSine(const std::string& path, int rate, juce::int64 frames, juce::int64 from, juce::int64 to, double frequency)
{
    juce::File file(juce::String::fromUTF8(path.c_str()));
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        // The WAV size fields are 32 bits wide, which limits frames to what fits once doubled. The
        // 19000000 frames used below make 38000000 bytes.
        const auto dataBytes = static_cast<juce::uint32>(frames * 2);
        out.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 36 of
        // them count along with the data.
        out.writeInt(static_cast<int>(36 + dataBytes));
        out.write("WAVEfmt ", 8);
        out.writeInt(16);
        out.writeShort(1);
        out.writeShort(1);
        out.writeInt(rate);
        out.writeInt(rate * 2);
        out.writeShort(2);
        out.writeShort(16);
        out.write("data", 4);
        out.writeInt(static_cast<int>(dataBytes));
        // The header takes 44 bytes and a mono 16-bit frame takes 2. Seeking past the end leaves a
        // gap that reads as zeros, which is silence.
        ASSERT_TRUE(out.setPosition(44 + from * 2));
        for (juce::int64 k = from; k < to; ++k)
            out.writeShort(static_cast<short>(std::lround(16384.0 * std::sin(2.0 * kPi * frequency * static_cast<double>(k) / rate))));
    }
    // Extends the file to the length its header promises; the added bytes read as zeros.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(44 + frames * 2));
}
} // namespace

TEST_F(EngineTest, RegionsReadEveryFormatDepthAndLayoutAtTheirSamples)
{
    const struct
    {
        AudioFileKind kind;
        int rate;
        int channels;
        int bits;
    } cases[] = {{AudioFileKind::Wav, 44100, 1, 16},  {AudioFileKind::Wav, 48000, 2, 24},  {AudioFileKind::Wav, 96000, 1, 24},
                 {AudioFileKind::Aiff, 44100, 2, 24}, {AudioFileKind::Aiff, 48000, 1, 16}, {AudioFileKind::Aiff, 96000, 2, 16},
                 {AudioFileKind::Sdtw, 44100, 2, 16}, {AudioFileKind::Sdtw, 48000, 1, 24}, {AudioFileKind::Sdtw, 96000, 2, 24}};
    for (const auto& c : cases)
    {
        const std::string name = std::string(KindName(c.kind)) + std::to_string(c.rate) + "-" + std::to_string(c.channels) + "-"
            + std::to_string(c.bits) + ".snd";
        const auto signal = SineSignal(c.rate, 997.0, 0.75f);
        const std::string path = m_Tree.Path(name);
        ASSERT_TRUE(WriteAudioFile(path, c.kind, c.rate, c.channels, c.rate, signal, c.bits)) << name;
        const auto region = Open(path);
        ASSERT_EQ(static_cast<unsigned>(c.channels), region->numChannels()) << name;
        region->setTrackStart(1000);
        region->setFileStart(500);
        ASSERT_TRUE(region->setLen(static_cast<juce::uint64>(c.rate - 500)));

        // The sine's phase at chosen positions: the region plays file sample 500 at 1000.
        const double tolerance = c.bits == 24 ? 1e-6 : 4e-5;
        // Position 1000 plays file sample 500, and rate + 499 plays rate - 1, the file's last
        // sample. The tolerances sit just above one step of each depth: about 3.1e-5 for 16 bits
        // and 1.2e-7 for 24.
        for (const juce::uint64 pos : {juce::uint64{1000}, juce::uint64{1001}, juce::uint64{1777}, static_cast<juce::uint64>(c.rate + 499)})
        {
            const auto samples = Read(*region, pos, 1, 1);
            for (int ch = 0; ch < c.channels; ++ch)
                EXPECT_NEAR(signal(static_cast<long>(pos - 1000 + 500), ch), samples[ch][0], tolerance) << name << " at " << pos;
        }
        EXPECT_EQ(0, Read(*region, static_cast<juce::uint64>(c.rate + 500), 1, 1)[0][0]) << "past the region's end";
    }
}

TEST_F(EngineTest, AConvertedRegionLocatedFarIntoTheSessionStaysInPhase)
{
    // About 7 minutes into a 44.1 kHz file in a 48 kHz session: past 2^24 session samples a
    // single-precision position is off by whole samples, putting layers out of phase.
    const juce::uint64 target = 20000037;
    const juce::int64 fileFrames = 19000000;
    // The product exceeds 32 bits and relies on target being 64 bits wide. It gives file sample
    // 18375033; the 4000 session samples read need about 3675 file samples, well within the 20000
    // written on either side.
    const juce::int64 around = static_cast<juce::int64>(target * 44100 / 48000);
    const std::string path = m_Tree.Path("long.wav");
    WriteSparseSine(path, 44100, fileFrames, around - 20000, around + 20000, 441.0);
    const auto region = Open(path, 48000, 4096);
    ASSERT_EQ(static_cast<juce::uint64>(fileFrames), region->length());

    const auto located = Read(*region, target, 4000, 512);
    double worst = 0.0;
    for (long k = 64; k < 4000; ++k)
    {
        // The sine's phase is counted from the start of the file, so the ideal value follows from
        // the session position alone. The factor 0.5 is the 16384 written, out of 32768.
        const double ideal = 0.5 * std::sin(2.0 * kPi * 441.0 * static_cast<double>(target + static_cast<juce::uint64>(k)) / 48000.0);
        worst = std::max(worst, std::fabs(located[0][k] - ideal));
    }
    // One session sample of offset shifts the phase by 0.058 radians, an error of up to 0.029 at
    // this amplitude. The limit of 0.004 therefore catches even a fraction of a sample.
    EXPECT_LT(worst, 0.004);
}
