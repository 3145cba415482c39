/*
 * Exports a test tone to WAV and AIFF through CSourceRenderer and CExportWriters and checks the
 * files left on disk. A row of kFormats pairs the option choices with what sox, ffprobe or JUCE's
 * reader should find, and Export turns a row into one export. Further tests break the export off,
 * by a source that runs dry or a limit on the file size, or let it finish over an older file. The
 * path must then hold either the untouched older file or the new one, with nothing left beside it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/export/CExportWriters.h"
#include "engine/export/CSourceRenderer.h"
#include "engine/ExportSourceFixture.h"
#include "support/ExternalTool.h"
#include "support/FileSizeLimit.h"
#include "support/TempTree.h"

namespace
{
struct Written
{
    const char* name;
    int fileType;
    // 0 gives 16-bit integer samples, 1 gives 32-bit float ones.
    long depthChoice;
    // Selects the rate and must agree with the rate field: in the rows below 2 means 44100, 3
    // means 48000 and 4 means 96000.
    int quality;
    int rate;
    const char* soxBits;
    const char* codec; // as ffprobe names it
};

const Written kFormats[] = {
    {"a.wav", CExportFormat::kWav, 0, 2, 44100, "16", "pcm_s16le"},
    {"b.wav", CExportFormat::kWav, 1, 3, 48000, "32", "pcm_f32le"},
    {"c.aiff", CExportFormat::kAiff, 0, 3, 48000, "16", "pcm_s16be"},
    {"d.aiff", CExportFormat::kAiff, 1, 4, 96000, "32", "pcm_f32be"},
};

constexpr std::uint64_t kFrames = 70001; // not a multiple of the block size

short Export(const std::string& path, const Written& format, CExportSampleSource& source)
{
    CSourceRenderer renderer(source);
    CExportOptions options;
    options.fileType = format.fileType;
    options.bitDepthChoice = format.depthChoice;
    options.quality = format.quality;
    // Left edge and range start are both 0, so frame i of the file is frame i of the source; the
    // read-back test relies on this.
    return CExportWriters(renderer, {0, 0, kFrames}).exportFile(SFileSpec::FromNativePath(path), options);
}

TEST(CExportFileWriterTest, OtherReadersSeeTheRateChannelsDepthAndLengthToTheSample)
{
    if (!HaveTool("sox") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "sox or ffprobe is not installed";
    TempTree tree;
    for (const Written& format : kFormats)
    {
        const std::string path = tree.Path(format.name);
        TestToneSource source;
        ASSERT_EQ(Export(path, format, source), 0) << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-r", path}), juce::String(format.rate)) << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-c", path}), "2") << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-b", path}), format.soxBits) << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-s", path}), juce::String(static_cast<juce::int64>(kFrames))) << format.name;
        // The answer is one CSV line, "pcm_s16le,44100,2,70001" for a.wav. duration_ts counts in
        // ticks of one sample here, so it equals the frame count.
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels,duration_ts",
                           "-of", "csv=p=0", path}),
                  juce::String(format.codec) + "," + juce::String(format.rate) + ",2," +
                      juce::String(static_cast<juce::int64>(kFrames)))
            << format.name;
    }
}

TEST(CExportFileWriterTest, TheSamplesReadBackAsTheSourceGaveThem)
{
    TempTree tree;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const Written& format : kFormats)
    {
        const std::string path = tree.Path(format.name);
        TestToneSource source;
        ASSERT_EQ(Export(path, format, source), 0) << format.name;
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(path)));
        ASSERT_NE(reader, nullptr) << format.name;
        ASSERT_EQ(reader->lengthInSamples, static_cast<juce::int64>(kFrames));
        juce::AudioBuffer<float> read(2, static_cast<int>(kFrames));
        ASSERT_TRUE(reader->read(&read, 0, static_cast<int>(kFrames), 0, true, true));
        // Float samples must come back exactly. 16-bit ones may be off by slightly more than one
        // step, 1/32000 against 1/32768.
        const float tolerance = format.depthChoice == 1 ? 0.0f : 1.0f / 32000.0f;
        float worst = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < static_cast<int>(kFrames); ++i)
                worst = std::max(worst, std::abs(read.getSample(channel, i) - TestToneSource::Value(static_cast<std::uint64_t>(i), channel)));
        // The largest error among all 140002 samples is judged once, so a bad file gives one
        // failure and not thousands.
        EXPECT_LE(worst, tolerance) << format.name;
    }
}

TEST(CExportFileWriterTest, ASourceThatRunsDryFailsAndKeepsTheOlderFile)
{
    TempTree tree;
    const std::string path = tree.Write("old.wav", "an older export");
    // Half of 70001 rounds down to 35000 frames, so the source ends in the middle of the render.
    TestToneSource source(kFrames / 2);
    EXPECT_EQ(Export(path, kFormats[0], source), 1);
    EXPECT_EQ(TempTree::Read(path), "an older export");
    // A single name in the folder shows that no partly written file stays beside the older one.
    EXPECT_EQ(TempTree::Entries(tree.Path()), std::vector<std::string>{"old.wav"});
}

TEST(CExportFileWriterTest, ACompleteRenderReplacesTheOlderFile)
{
    TempTree tree;
    const std::string path = tree.Write("old.wav", "an older export");
    TestToneSource source;
    EXPECT_EQ(Export(path, kFormats[0], source), 0);
    // A WAV file begins with these four bytes, so the older text is gone.
    EXPECT_EQ(TempTree::Read(path).substr(0, 4), "RIFF");
    EXPECT_EQ(TempTree::Entries(tree.Path()), std::vector<std::string>{"old.wav"});
}
} // namespace

namespace
{
/** The size of the file an unlimited export of the format writes. */
std::uintmax_t WholeSize(const TempTree& tree, const Written& format)
{
    const std::string path = tree.Path(std::string("whole-") + format.name);
    TestToneSource source;
    EXPECT_EQ(Export(path, format, source), 0) << format.name;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The caller expects the folder to hold a single file, so the measured one has to go.
    std::filesystem::remove(path, error);
    return size;
}
} // namespace

// A volume that fills up during the render: the writes fail part way, or only the last bytes
// held in the stream's buffer and the header's final sizes, written when the file closes. In
// every case the export fails with the disk-full error, and the older file of the name stays.
TEST(CExportFileWriterTest, AFileTheDiskHasNoRoomForFailsWithDiskFullAndKeepsTheOlderFile)
{
    TempTree tree;
    for (const Written& format : kFormats)
    {
        const std::uintmax_t whole = WholeSize(tree, format);
        // Keeps 65536 below the whole size, so that each of the three limits is too small. The
        // samples of a 16-bit file alone take 70001 * 4 = 280004 bytes.
        ASSERT_GT(whole, 100000u) << format.name;
        for (const std::uintmax_t limit : {std::uintmax_t{65536}, whole / 2, whole - 10})
        {
            SCOPED_TRACE(std::string(format.name) + " limited to " + std::to_string(limit) + " of " + std::to_string(whole));
            const std::string path = tree.Write(format.name, "an older export");
            TestToneSource source;
            short code = 0;
            {
                // Lives only inside the block, since WholeSize must be able to write the next
                // format without a limit.
                FileSizeLimit full(static_cast<rlim_t>(limit));
                ASSERT_TRUE(full.IsSet());
                code = Export(path, format, source);
            }
            // Not the 1 that a dry source gives, so a caller can tell the two failures apart.
            EXPECT_EQ(code, -34);
            EXPECT_EQ(TempTree::Read(path), "an older export");
            EXPECT_EQ(TempTree::Entries(tree.Path()), std::vector<std::string>{format.name});
            // Without this the next format's check would list this file as well as its own.
            std::filesystem::remove(path);
        }
    }
}
