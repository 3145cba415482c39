/*
 * Checks the decoder from Ogg Vorbis to WAV against what libvorbisfile itself gets from the same
 * files: rates, channels, header fields, error codes, progress and cancelling. The suite makes its
 * sources once with the ffmpeg tool in a shared tree, while each test writes into a tree of its
 * own. ReadWave takes apart what the codec wrote, and ReferenceDecode supplies the samples to
 * compare it with. If a source cannot be made, the fixture's tests are skipped; the header test at
 * the end needs no source and runs anyway.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/SText.h"
#include "media/MediaTools.h"
#include "media/ogg/SOggCodec.h"
#include "support/FakeProgressBox.h"
#include "support/TempTree.h"

namespace
{
/** A decoded WAV file: its header fields and its 16-bit samples. */
struct Wave
{
    std::string riff, wave, fmt, dataId;
    uint32_t riffSize = 0, fmtSize = 0, rate = 0, byteRate = 0, dataSize = 0;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::vector<int16_t> samples;
    std::size_t fileSize = 0;
};

// Puts the value together from single bytes, low byte first, so the host's byte order does not
// matter: 44 AC 00 00 gives 0xAC44, which is 44100. The cast to uint8_t has to come first, because
// a signed char of 0xAC would widen to 0xFFFFFFAC and spoil the upper bits. The caller must keep
// at + 3 inside the string.
uint32_t LE32(const std::string& s, std::size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t LE16(const std::string& s, std::size_t at)
{
    return static_cast<uint16_t>(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// Reads at fixed offsets, which fit only a 44-byte header whose 16-byte fmt chunk is followed
// directly by the data chunk. A shorter file comes back with just fileSize set, so the checks on
// the tags fail instead of a read going past the end.
Wave ReadWave(const std::string& path)
{
    const std::string bytes = TempTree::Read(path);
    Wave w;
    w.fileSize = bytes.size();
    if (bytes.size() < 44)
        return w;
    w.riff = bytes.substr(0, 4);
    w.riffSize = LE32(bytes, 4);
    w.wave = bytes.substr(8, 4);
    w.fmt = bytes.substr(12, 4);
    w.fmtSize = LE32(bytes, 16);
    w.format = LE16(bytes, 20);
    w.channels = LE16(bytes, 22);
    w.rate = LE32(bytes, 24);
    w.byteRate = LE32(bytes, 28);
    w.blockAlign = LE16(bytes, 32);
    w.bits = LE16(bytes, 34);
    w.dataId = bytes.substr(36, 4);
    w.dataSize = LE32(bytes, 40);
    // Runs to the end of the file and not to dataSize, so a wrong size in the header cannot hide
    // missing or extra samples. An odd last byte is dropped.
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
        w.samples.push_back(static_cast<int16_t>(LE16(bytes, at)));
    return w;
}

/** What libvorbisfile itself decodes from a file: interleaved 16-bit samples and the channel count. */
std::vector<int16_t> ReferenceDecode(const std::string& path, int* channels = nullptr)
{
    OggVorbis_File vf;
    std::vector<int16_t> samples;
    // A file that does not open gives an empty vector and leaves the caller's channel count
    // untouched. There is nothing to clear then, as ov_clear belongs to a successful open.
    if (ov_fopen(path.c_str(), &vf) != 0)
        return samples;
    if (channels != nullptr)
        *channels = ov_info(&vf, 0)->channels;
    char buffer[4096];
    int stream = 0;
    long got = 0;
    // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. One call may return
    // less than the buffer holds, 0 at the end and a negative value on an error, so an error ends
    // the loop with the samples read up to there.
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &stream)) > 0)
        for (long at = 0; at + 1 < got; at += 2)
            samples.push_back(static_cast<int16_t>(uint8_t(buffer[at]) | uint8_t(buffer[at + 1]) << 8));
    ov_clear(&vf);
    return samples;
}

// Counts the directory's entries, which include "." and ".." and the descriptor opened for the
// listing itself. That surplus is the same at every call, so two counts can be compared, but one
// alone is not the true number. Without /proc the result is 0.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

/** Ogg Vorbis files made with FFmpeg once for the whole suite: one second of tone each. */
class SOggCodecTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Tree = std::make_unique<TempTree>();
        // The chain stops at the first failure. MakeChained has to come after t44.ogg is made,
        // because it reads that file back.
        s_bHaveFiles = HaveTool("ffmpeg") && MakeTone("t44.ogg", 44100, 2) && MakeTone("t22.ogg", 22050, 2) &&
                       MakeTone("t48.ogg", 48000, 2) && MakeTone("mono.ogg", 44100, 1) && MakeEmpty() && MakeChained();
    }
    static void TearDownTestSuite() { s_Tree.reset(); }

    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!s_bHaveFiles)
            GTEST_SKIP() << "ffmpeg with libvorbis is needed to make the Ogg files";
    }
    void TearDown() override { SText::Get()->Close(); }

    // Static because the suite's set-up calls it through the Make functions, before any test
    // object exists.
    static std::string Source(const std::string& name) { return s_Tree->Path(name); }
    SFileSpec Out(const std::string& name) const { return m_Tree.Spec(name); }

    TempTree m_Tree;

private:
    static bool MakeTone(const std::string& name, int rate, int channels, const std::string& extra = "")
    {
        std::vector<std::string> command = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "sine=frequency=441:sample_rate=" + std::to_string(rate) + ":duration=1",
                                            "-ac", std::to_string(channels), "-c:a", "libvorbis"};
        // The offset changes the serial number of the Ogg stream, which two streams joined in one
        // file must not share.
        if (!extra.empty())
            command.insert(command.end(), {"-serial_offset", extra});
        command.push_back(Source(name));
        return RunTool(command);
    }
    static bool MakeEmpty()
    {
        // A duration of 0 leaves a stream that has its Vorbis headers but no samples.
        return RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "0",
                        "-c:a", "libvorbis", Source("empty.ogg")});
    }
    static bool MakeChained()
    {
        if (!MakeTone("link2.ogg", 22050, 2, "77"))
            return false;
        // Two whole Ogg streams one after the other form a chained file. Here the second link also
        // changes the rate, from 44100 to 22050.
        s_Tree->Write("chained.ogg", TempTree::Read(Source("t44.ogg")) + TempTree::Read(Source("link2.ogg")));
        return true;
    }

    inline static std::unique_ptr<TempTree> s_Tree;
    inline static bool s_bHaveFiles = false;
};
} // namespace

TEST_F(SOggCodecTest, WritesA16BitStereoWaveAtTheRateTheQualityAsksFor)
{
    struct Case
    {
        const char* source;
        int quality;
        uint32_t rate;
        // Output frames for each decoded frame: 0.5 when the rate is halved, 2.0 when it is
        // doubled, 1.0 when it stays.
        double framesPerSourceFrame;
    };
    // Conversion happens only between 22050 and 44100; the 48000 source keeps its rate at every
    // quality listed.
    const Case cases[] = {
        {"t44.ogg", SOggCodec::eOutputQuality22k, 22050, 0.5}, {"t44.ogg", SOggCodec::eOutputQuality44k, 44100, 1.0},
        {"t44.ogg", SOggCodec::eOutputQualityNative, 44100, 1.0}, {"t22.ogg", SOggCodec::eOutputQuality44k, 44100, 2.0},
        {"t22.ogg", SOggCodec::eOutputQuality22k, 22050, 1.0}, {"t48.ogg", SOggCodec::eOutputQuality22k, 48000, 1.0},
        {"t48.ogg", SOggCodec::eOutputQuality44k, 48000, 1.0}, {"t48.ogg", SOggCodec::eOutputQualityNative, 48000, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.source) + " at quality " + std::to_string(c.quality));
        // Every row writes to the same name, so from the second row on the decoder also has to
        // replace an existing file.
        const SFileSpec out = Out("out.wav");
        ASSERT_EQ(0, SOggCodec::OGG_Decompress_Helper(c.quality, SFileSpec::FromNativePath(Source(c.source)), out, nullptr));
        const Wave w = ReadWave(out.GetNativePath());
        const std::vector<int16_t> reference = ReferenceDecode(Source(c.source));
        const std::size_t sourceFrames = reference.size() / 2;
        // An almost empty reference would let the sample loop pass with next to nothing compared.
        ASSERT_GT(sourceFrames, 10000u);

        EXPECT_EQ("RIFF", w.riff);
        EXPECT_EQ("WAVE", w.wave);
        EXPECT_EQ("fmt ", w.fmt);
        EXPECT_EQ("data", w.dataId);
        EXPECT_EQ(16u, w.fmtSize);
        EXPECT_EQ(1u, w.format);
        EXPECT_EQ(2u, w.channels);
        EXPECT_EQ(16u, w.bits);
        EXPECT_EQ(4u, w.blockAlign);
        EXPECT_EQ(c.rate, w.rate);
        EXPECT_EQ(c.rate * 4, w.byteRate);
        // The data size is the file without its 44 header bytes. The RIFF size also leaves out its
        // own tag and size field, 8 bytes, hence 44 - 8 = 36 on top of the data.
        EXPECT_EQ(w.fileSize - 44, w.dataSize);
        EXPECT_EQ(w.dataSize + 36, w.riffSize);
        // The cast cuts off a half frame: 44101 source frames at 0.5 give 22050, so an odd last
        // frame has no output.
        EXPECT_EQ(static_cast<std::size_t>(sourceFrames * c.framesPerSourceFrame), w.samples.size() / 2);

        // The samples: the decoded ones, each pair averaged, or each frame twice.
        bool same = true;
        // Ends at the first wrong frame, since one shifted sample would otherwise report a failure
        // for nearly every frame after it.
        for (std::size_t f = 0; f < w.samples.size() / 2 && same; ++f)
            for (std::size_t ch = 0; ch < 2; ++ch)
            {
                int expected = 0;
                // Halving, frame 3 on the right channel averages reference[13] and reference[15],
                // the right samples of source frames 6 and 7; the sum is an int, so it cannot
                // overflow 16 bits, and the division rounds towards zero. Doubling, f / 2 is an
                // integer division, so output frames 6 and 7 both take source frame 3.
                if (c.framesPerSourceFrame == 0.5)
                    expected = (reference[4 * f + ch] + reference[4 * f + 2 + ch]) / 2;
                else if (c.framesPerSourceFrame == 2.0)
                    expected = reference[2 * (f / 2) + ch];
                else
                    expected = reference[2 * f + ch];
                if (w.samples[2 * f + ch] != expected)
                {
                    ADD_FAILURE() << "frame " << f << " channel " << ch << ": " << w.samples[2 * f + ch] << " not " << expected;
                    same = false;
                }
            }
    }
}

TEST_F(SOggCodecTest, AMonoFileBecomesStereoWithBothChannelsAlike)
{
    const SFileSpec out = Out("mono.wav");
    ASSERT_EQ(0, SOggCodec::DecodeFile(SOggCodec::eOutputQualityNative, SFileSpec::FromNativePath(Source("mono.ogg")), out, nullptr));
    int channels = 0;
    const std::vector<int16_t> reference = ReferenceDecode(Source("mono.ogg"), &channels);
    // Makes sure the source really is mono; a stereo one would make the factor of two below
    // meaningless.
    ASSERT_EQ(1, channels);
    const Wave w = ReadWave(out.GetNativePath());
    EXPECT_EQ(2u, w.channels);
    // The reference has one sample per frame and the output two. As an assertion it also keeps the
    // index 2 * f + 1 in range.
    ASSERT_EQ(reference.size() * 2, w.samples.size());
    for (std::size_t f = 0; f < reference.size(); ++f)
    {
        ASSERT_EQ(reference[f], w.samples[2 * f]) << f;
        ASSERT_EQ(reference[f], w.samples[2 * f + 1]) << f;
    }
}

TEST_F(SOggCodecTest, AnEmptyStreamGivesAHeaderOnly)
{
    const SFileSpec out = Out("empty.wav");
    ASSERT_EQ(0, SOggCodec::DecodeFile(SOggCodec::eOutputQuality44k, SFileSpec::FromNativePath(Source("empty.ogg")), out, nullptr));
    const Wave w = ReadWave(out.GetNativePath());
    EXPECT_EQ(44u, w.fileSize);
    EXPECT_EQ(0u, w.dataSize);
    EXPECT_EQ(36u, w.riffSize);
}

TEST_F(SOggCodecTest, FailuresLeaveNoFileBehindAndTheOldDestinationAsItWas)
{
    const std::string notOgg = m_Tree.Write("in/notes.ogg", "this is not an Ogg stream at all, just some words");
    const std::string destination = m_Tree.Write("out/Cue.wav", "the old file");
    // Taken before the first decoding, so each failing call has to come back to this number.
    const int descriptors = OpenDescriptors();
    struct Case
    {
        std::string source;
        int16_t code;
    };
    // The chained file is refused with a decoding error although its first part, t44.ogg, decodes
    // without one when it stands alone.
    const Case cases[] = {
        {Source("chained.ogg"), SOggCodec::kDecodeErr},
        {notOgg, SOggCodec::kNotOggVorbis},
        {m_Tree.Path("in/missing.ogg"), SOggCodec::kFileNotFound},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.code, SOggCodec::OGG_Decompress_Helper(SOggCodec::eOutputQuality44k, SFileSpec::FromNativePath(c.source),
                                                          SFileSpec::FromNativePath(destination), nullptr))
            << c.source;
        EXPECT_EQ("the old file", TempTree::Read(destination)) << c.source;
        // Lists the destination's folder, where a partial file under any other name would show up.
        EXPECT_EQ(std::vector<std::string>{"Cue.wav"}, TempTree::Entries(m_Tree.Path("out"))) << "no temporary file left";
        EXPECT_EQ(descriptors, OpenDescriptors()) << "no file left open";
    }
    // A missing destination folder gives the same code as a missing source, even though the source
    // is there.
    EXPECT_EQ(SOggCodec::kFileNotFound,
              SOggCodec::DecodeFile(2, SFileSpec::FromNativePath(Source("t44.ogg")), m_Tree.Spec("no such folder/x.wav"), nullptr));
}

TEST_F(SOggCodecTest, ReportsProgressAndStopsWhenCancelled)
{
    ASSERT_TRUE(SText::Get()->OpenApplicationStringDatabase(eLanguageEnglish, SString(u"CuesmithPro.sxl")));
    FakeProgressBox box;
    const SFileSpec out = Out("Cue.wav");
    ASSERT_EQ(0, SOggCodec::OGG_Decompress_Helper(2, SFileSpec::FromNativePath(Source("t44.ogg")), out, &box));
    EXPECT_EQ("Saving Cue.wav", Str(box.task));
    EXPECT_TRUE(box.CanCancel());
    EXPECT_EQ(1, box.begun);
    EXPECT_EQ(1, box.finished);
    EXPECT_EQ(100, box.maximum);
    // Stops the test on an empty list, for which the loop would pass without a check and back()
    // would be undefined.
    ASSERT_FALSE(box.values.empty());
    for (std::size_t i = 1; i < box.values.size(); ++i)
        EXPECT_GT(box.values[i], box.values[i - 1]) << "only rising values are shown";
    EXPECT_EQ(100, box.values.back());

    // The registered box stands in when the caller gives none; cancelling removes the partial file.
    FakeProgressBox cancelling(1);
    // This pointer is shared by the process and the box is a local, so it is reset right after the
    // call. The EXPECT in between does not leave the function on a failure, so the reset is
    // reached.
    SOggCodec::s_pProgBox = &cancelling;
    const SFileSpec cancelled = Out("Cancelled.wav");
    EXPECT_EQ(SOggCodec::kUserCancelled,
              SOggCodec::OGG_Decompress_Helper(2, SFileSpec::FromNativePath(Source("t44.ogg")), cancelled, nullptr));
    SOggCodec::s_pProgBox = nullptr;
    EXPECT_EQ(1, cancelling.begun);
    EXPECT_EQ(1, cancelling.finished);
    // The box cancels at its first value, and no second one may follow.
    EXPECT_EQ(1u, cancelling.values.size());
    EXPECT_FALSE(cancelled.Exists());
    // Cue.wav is left from the first half of the test; neither the cancelled file nor a temporary
    // one may stand beside it.
    EXPECT_EQ(std::vector<std::string>{"Cue.wav"}, TempTree::Entries(m_Tree.Path()));
}

TEST(SOggCodecHeader, IsWrittenWithPlaceholdersThenWithTheSizes)
{
    TempTree tree;
    const std::string path = tree.Path("h.wav");
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, SOggCodec::WritePrelimHeader(file, 22050));
    // The header may still sit in the stdio buffer, and ReadWave opens the path anew, so without
    // the flush it could find an empty file.
    std::fflush(file);
    Wave w = ReadWave(path);
    // The two placeholders differ by 0x24, which is 36, just as the real sizes do.
    EXPECT_EQ(0x7FFFFFF7u, w.riffSize);
    EXPECT_EQ(0x7FFFFFD3u, w.dataSize);
    EXPECT_EQ(22050u, w.rate);
    EXPECT_EQ(88200u, w.byteRate);
    // The size is taken as given, though no samples were written: 1000 + 36 = 1036. The file must
    // stay at 44 bytes, which shows that the header was overwritten in place and not appended.
    ASSERT_EQ(0, SOggCodec::RewriteHeader(file, 22050, 1000));
    std::fclose(file);
    w = ReadWave(path);
    EXPECT_EQ(44u, w.fileSize);
    EXPECT_EQ(1036u, w.riffSize);
    EXPECT_EQ(1000u, w.dataSize);

    // A stream opened for reading refuses every write, which brings out the error code without a
    // full disk.
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, readOnly);
    EXPECT_EQ(SOggCodec::kWriteErr, SOggCodec::WritePrelimHeader(readOnly, 44100));
    std::fclose(readOnly);
}
