#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/video/CVideoExport.h"
#include "engine/video/VideoFixture.h"
#include "engine/video/VideoSoundExtractor.h"
#include "support/FakeProgressBox.h"
#include "support/FileSizeLimit.h"
#include "support/TempTree.h"

namespace
{
juce::String VideoSoundExtractorText(const std::string& path)
{
    return juce::String::fromUTF8(path.c_str());
}

/** A fake box that also records its title and whether its bar had no end. */
class TitledProgressBox : public FakeProgressBox
{
public:
    using FakeProgressBox::FakeProgressBox;
    void SetTitle(const SString& text) override { title = text.GetJuceString(); }
    void SetIndeterminate(bool on) override { indeterminate.push_back(on); }
    juce::String title;
    std::vector<bool> indeterminate;
};

/** A fake box whose updates can be waited for from another thread. */
class CountingProgressBox : public FakeProgressBox
{
public:
    using FakeProgressBox::FakeProgressBox;
    void SetCurrentValue(long value) override
    {
        FakeProgressBox::SetCurrentValue(value);
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // The user's cancel, once armed, comes with the next update, on the thread that updates.
        if (m_bArmed)
            m_bCancelled = true;
        ++m_Updates;
        m_Updated.notify_all();
    }
    /**
        Arms the cancel and returns after two more updates: the first one cancels, and by the
        second the extraction has seen it.
    */
    void CancelAndWait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_bArmed = true;
        const int target = m_Updates + 2;
        m_Updated.wait(lock, [&] { return m_Updates >= target; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Updated;
    int m_Updates = 0;
    bool m_bArmed = false;
};

/** The level of each two-second part of one channel of a decoded stereo file. */
std::vector<double> PartLevels(const std::vector<float>& samples, int channel)
{
    return Envelope(samples, 2, channel, 2 * 48000);
}
} // namespace

// Each video's 5.1 sound becomes 16-bit stereo at 48 kHz of the video's length: the front left
// and surround left channels go left, the right ones right, the centre to both; the LFE is left
// out of the mix-down.
TEST(VideoSoundExtractorTest, ExtractsTheSurroundSoundOfEachVideoAsStereo)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    for (const std::string& video : {files.mov, files.mp4, files.avi, files.unknown})
    {
        const std::string out = tree.Path("sound.wav");
        CVideoExport exporter(nullptr, nullptr);
        int error = 0;
        ASSERT_TRUE(exporter.extractAudio(VideoSoundExtractorText(video), VideoSoundExtractorText(out), 48000, error)) << video << " error " << error;
        EXPECT_EQ("pcm_s16le", Probe(out, "stream=codec_name"));
        EXPECT_EQ("48000", Probe(out, "stream=sample_rate"));
        EXPECT_EQ("2", Probe(out, "stream=channels"));
        EXPECT_NEAR(480000.0, ProbeNumber(out, "stream=duration_ts"), 48000 * 0.03) << video;

        const std::vector<float> samples = DecodeAudio(out, 48000, 2);
        const std::vector<double> left = PartLevels(samples, 0);
        const std::vector<double> right = PartLevels(samples, 1);
        ASSERT_EQ(5u, left.size()) << video;
        // Parts: FL, FR, C, SL, SR.
        const bool leftHears[] = {true, false, true, true, false};
        const bool rightHears[] = {false, true, true, false, true};
        for (size_t part = 0; part < 5; ++part)
        {
            EXPECT_EQ(leftHears[part], left[part] > 0.05) << video << " left part " << part << " level " << left[part];
            EXPECT_EQ(rightHears[part], right[part] > 0.05) << video << " right part " << part << " level " << right[part];
        }
    }
}

TEST(VideoSoundExtractorTest, FailsWithoutSoundOrFileAndLeavesNoOutput)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    const struct
    {
        std::string video;
        int error;
    } cases[] = {
        {files.silent, 1},
        {tree.Write("text.mov", "not a movie"), 1},
        {tree.Path("missing.mov"), 2},
    };
    for (const auto& each : cases)
    {
        const std::string out = tree.Path("sound.wav");
        CVideoExport exporter(nullptr, nullptr);
        int error = 0;
        EXPECT_FALSE(exporter.extractAudio(VideoSoundExtractorText(each.video), VideoSoundExtractorText(out), 48000, error)) << each.video;
        EXPECT_EQ(each.error, error) << each.video;
        EXPECT_FALSE(std::filesystem::exists(out)) << each.video;
    }
    // An output that cannot be made (its folder is missing).
    CVideoExport exporter(nullptr, nullptr);
    int error = 0;
    EXPECT_FALSE(exporter.extractAudio(VideoSoundExtractorText(files.mov), VideoSoundExtractorText(tree.Path("no/such/folder/sound.wav")), 48000, error));
    EXPECT_EQ(2, error);
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(tree.Root()), {})) << "only text.mov";
}

TEST(VideoSoundExtractorTest, ShowsProgressInTheBoxItIsGiven)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    TitledProgressBox box;
    const std::string out = tree.Path("sound.wav");
    CVideoExport exporter(nullptr, nullptr);
    int error = 0;
    ASSERT_TRUE(exporter.extractAudio(VideoSoundExtractorText(files.mp4), VideoSoundExtractorText(out), 48000, error, &box)) << error;
    EXPECT_EQ("Extracting Video's Audio...", box.title);
    EXPECT_TRUE(box.CanCancel());
    EXPECT_EQ(1, box.begun);
    EXPECT_EQ(1, box.finished);
    EXPECT_EQ(100, box.maximum);
    ASSERT_FALSE(box.indeterminate.empty());
    EXPECT_TRUE(box.indeterminate.front());
    ASSERT_FALSE(box.values.empty());
    for (size_t i = 1; i < box.values.size(); ++i)
        EXPECT_LE(box.values[i - 1], box.values[i]);
    EXPECT_LE(box.values.back(), 100);
}

// Cancel stops the extraction: the result is -128 and an earlier output stays as it was. The
// box cancels at its first update; the decoding thread is held after its first packet until
// the box has had a second update, by which time the cancel has been seen, so the extraction
// is cancelled in its middle however fast the machine decodes.
TEST(VideoSoundExtractorTest, CancelLeavesTheEarlierOutputAlone)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    const std::string out = tree.Write("sound.wav", "the earlier sound");
    // The user cancels while the first packet is held, however soon the box's first update comes.
    CountingProgressBox box;
    VideoSoundExtractor extractor;
    extractor.setProgressBox(&box);
    int packets = 0;
    extractor.setPacketHook([&] {
        if (packets++ == 0)
            box.CancelAndWait();
    });
    int error = 0;
    EXPECT_FALSE(extractor.extractAudio(VideoSoundExtractorText(files.mov), VideoSoundExtractorText(out), 48000, error));
    EXPECT_EQ(-128, error);
    EXPECT_EQ(1, packets) << "the extraction stopped at the packet it was held at";
    EXPECT_EQ(1, box.finished);
    std::ifstream in(out);
    EXPECT_EQ("the earlier sound", std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(tree.Root()), {})) << "no temporary file is left";
}

TEST(VideoSoundExtractorTest, ConvertsToTheRateAskedFor)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    const std::string out = tree.Path("sound.wav");
    VideoSoundExtractor extractor;
    int error = 0;
    ASSERT_TRUE(extractor.extractAudio(VideoSoundExtractorText(files.mov), VideoSoundExtractorText(out), 44100, error)) << error;
    EXPECT_EQ("44100", Probe(out, "stream=sample_rate"));
    EXPECT_NEAR(441000.0, ProbeNumber(out, "stream=duration_ts"), 44100 * 0.03);
}

// The output's extension names its format: an ".aiff" or ".aif" file is AIFF (big-endian PCM),
// any other WAV, as ffprobe and sox see them.
TEST(VideoSoundExtractorTest, TheOutputsExtensionNamesItsFormat)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    struct Case
    {
        const char* name;
        const char* format; ///< ffprobe's format name
        const char* codec;
        const char* soxType;
    };
    const Case cases[] = {
        {"sound.aiff", "aiff", "pcm_s16be", "aiff"},
        {"Sound.AIF", "aiff", "pcm_s16be", "aiff"},
        {"sound.wav", "wav", "pcm_s16le", "wav"},
        {"sound", "wav", "pcm_s16le", "wav"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = tree.Path(c.name);
        VideoSoundExtractor extractor;
        int error = 0;
        ASSERT_TRUE(extractor.extractAudio(VideoSoundExtractorText(files.mov), VideoSoundExtractorText(out), 48000, error)) << error;
        EXPECT_EQ(c.format, Probe(out, "format=format_name"));
        EXPECT_EQ(c.codec, Probe(out, "stream=codec_name"));
        EXPECT_EQ("2", Probe(out, "stream=channels"));
        // sox takes the type from the extension and reads the file only when its header is one
        // of that type; without an extension it finds the type from the header.
        const std::string type = c.soxType;
        std::string said = RunTool("/usr/bin/sox", {"--i", "-t", out});
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
            said.pop_back();
        EXPECT_EQ(type, said);
        EXPECT_NEAR(480000.0, ProbeNumber(out, "stream=duration_ts"), 48000 * 0.03);
    }
}

// A volume that fills up while the sound is written, part way or only at the last buffered
// bytes and the header written when the file closes: the extraction fails with the disk-full
// error and an earlier output of that name stays as it was.
TEST(VideoSoundExtractorTest, AnOutputTheDiskHasNoRoomForFailsWithDiskFullAndKeepsTheEarlierOutput)
{
    const VideoFiles& files = VideoFiles::Get();
    TempTree tree;
    const std::string whole = tree.Path("whole.wav");
    {
        VideoSoundExtractor extractor;
        int error = 0;
        ASSERT_TRUE(extractor.extractAudio(VideoSoundExtractorText(files.mov), VideoSoundExtractorText(whole), 48000, error)) << error;
    }
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(whole));
    std::filesystem::remove(whole);
    for (const rlim_t limit : {rlim_t{65536}, size - 10})
    {
        SCOPED_TRACE("limited to " + std::to_string(limit) + " of " + std::to_string(size));
        const std::string out = tree.Write("sound.wav", "the earlier sound");
        VideoSoundExtractor extractor;
        int error = 0;
        bool extracted = true;
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.IsSet());
            extracted = extractor.extractAudio(VideoSoundExtractorText(files.mov), VideoSoundExtractorText(out), 48000, error);
        }
        EXPECT_FALSE(extracted);
        EXPECT_EQ(-34, error);
        EXPECT_EQ("the earlier sound", TempTree::Read(out));
        EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(tree.Root()), {})) << "no temporary file is left";
    }
}
