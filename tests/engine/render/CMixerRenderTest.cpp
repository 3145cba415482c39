// The mixer's offline render: formats and rates judged by sox and ffprobe, the samples of the
// mix and of each track, ranges past the session, cancels and unwritable destinations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/MixerFixture.h"
#include "engine/mixer/CMixerThread.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/video/CVideoPlayer.h"
#include "support/ExternalTool.h"
#include "support/FileSizeLimit.h"

namespace
{
class MixerRenderTest : public MixerTest
{
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        CVirtualAudioIODeviceType::setDevices({Device()});
    }
    void TearDown() override
    {
        MixerTest::TearDown();
        CMixerThread::s_readHook = nullptr; // no mixer thread runs any more
    }

    /** A request over [start, stop) into the temporary folder. */
    CAudioRenderInfo Request(const std::string& name, juce::uint64 start, juce::uint64 stop, int type = 0)
    {
        CAudioRenderInfo request;
        request.setDestination(juce::String::fromUTF8(m_Tree.Path(name).c_str()));
        EXPECT_TRUE(request.setRenderType(type));
        request.setStartPosition(start);
        EXPECT_TRUE(request.setStopPosition(stop));
        return request;
    }

    /** Renders and waits for the end; the render's success, its error in error. */
    bool Render(CAudioRenderInfo& request, int& error)
    {
        int ignored = 0;
        if (!m_Mixer->renderAudio(request, ignored))
            return false;
        while (m_Mixer->isRendering())
            m_Mixer->waitForRender(50);
        return m_Mixer->renderResult(error);
    }

    static std::unique_ptr<juce::AudioFormatReader> Read(const juce::String& path)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(juce::File(path)));
    }

    /**
        Render with a guard: a render that has not ended after a generous time is cancelled
        and fails the test, instead of hanging it.
    */
    bool RenderOrGiveUp(CAudioRenderInfo& request, int& error)
    {
        int ignored = 0;
        if (!m_Mixer->renderAudio(request, ignored))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (m_Mixer->isRendering())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "the render never ended";
                m_Mixer->cancelRender();
                return false;
            }
            m_Mixer->waitForRender(50);
        }
        return m_Mixer->renderResult(error);
    }

    /** A group of layers, each one region of a whole mono file of that many frames. */
    CAudioGroupTrack* AddGroup(int layers, long frames, bool muted)
    {
        CAudioGroupTrack* group = m_Session.createGroupTrack(nullptr);
        for (int k = 0; k < layers; ++k)
        {
            const std::string path = Write("g" + std::to_string(m_Session.numTracks()) + "layer" + std::to_string(k) + ".wav",
                                           kRate, 1, frames, [](long, int) { return 0.5f; });
            CAudioTrack* child = group->createTrack(nullptr);
            auto region = std::make_unique<CAudioRegion>(&m_Session);
            int error = 0;
            region->setSampleRate(48000, error);
            EXPECT_TRUE(region->setFilepath(juce::String::fromUTF8(path.c_str()), error));
            region->setLen(region->fileLength());
            child->addRegion(std::move(region));
            child->setNumChannels();
            child->setMute(muted);
        }
        group->setNumChannels();
        return group;
    }

    /** The files of the temporary folder. */
    int FilesInFolder() const
    {
        return juce::File(juce::String::fromUTF8(m_Tree.Path("").c_str()))
            .getNumberOfChildFiles(juce::File::findFiles);
    }
};

struct RenderFormat
{
    const char* name;
    int fileType;
    int bits;
    bool isFloat;
    int rate;
    const char* soxBits;
    const char* codec; // as ffprobe names it
};

const RenderFormat kMixerRenderFormats[] = {
    {"a.wav", CAudioRenderInfo::kWav, 16, false, 48000, "16", "pcm_s16le"},
    {"b.wav", CAudioRenderInfo::kWav, 24, false, 44100, "24", "pcm_s24le"},
    {"c.wav", CAudioRenderInfo::kWav, 32, true, 48000, "32", "pcm_f32le"},
    {"d.aif", CAudioRenderInfo::kAiff, 16, false, 44100, "16", "pcm_s16be"},
    {"e.aif", CAudioRenderInfo::kAiff, 24, false, 48000, "24", "pcm_s24be"},
    {"f.aif", CAudioRenderInfo::kAiff, 32, true, 44100, "32", "pcm_f32be"},
};
} // namespace

TEST_F(MixerRenderTest, TheMixIsWrittenInEachFormatAndRateWithTheRangesFrames)
{
    if (!HaveTool("sox") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "sox or ffprobe is not installed";
    AddTrack(Write("stairs.wav", kRate, 2, 48000));
    ASSERT_EQ(0, Start());
    const juce::uint64 start = 6000;
    const juce::uint64 stop = 42000;
    for (const RenderFormat& format : kMixerRenderFormats)
    {
        CAudioRenderInfo request = Request(format.name, start, stop);
        ASSERT_TRUE(request.setRenderFileType(format.fileType));
        ASSERT_TRUE(request.setBitDepth(format.bits, format.isFloat));
        request.setSampleRate(format.rate);
        int error = -1;
        ASSERT_TRUE(Render(request, error)) << format.name << " error " << error;
        EXPECT_EQ(0, error);
        const juce::int64 frames = format.rate == 48000 ? static_cast<juce::int64>(stop - start)
                                                         : static_cast<juce::int64>((stop - start) * 44100 / 48000);
        const std::string path = m_Tree.Path(format.name);
        EXPECT_EQ(RunTool({"sox", "--i", "-r", path}), juce::String(format.rate)) << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-c", path}), "2") << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-b", path}), format.soxBits) << format.name;
        EXPECT_EQ(RunTool({"sox", "--i", "-s", path}), juce::String(frames)) << format.name;
        EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of",
                           "csv=p=0", path}),
                  juce::String(format.codec) + "," + juce::String(format.rate) + ",2")
            << format.name;
    }
    EXPECT_EQ(static_cast<int>(std::size(kMixerRenderFormats)) + 1, FilesInFolder()) << "no temporary file stays";

    // At the session rate the file holds the mix frame for frame from the range's start.
    auto reader = Read(juce::String::fromUTF8(m_Tree.Path("c.wav").c_str()));
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> samples(2, static_cast<int>(stop - start));
    ASSERT_TRUE(reader->read(&samples, 0, samples.getNumSamples(), 0, true, true));
    for (int i = 0; i < samples.getNumSamples(); i += 331)
    {
        ASSERT_NEAR(Stairs(static_cast<long>(start) + i, 0), samples.getSample(0, i), 2e-4) << i;
        ASSERT_NEAR(Stairs(static_cast<long>(start) + i, 1), samples.getSample(1, i), 2e-4) << i;
    }

    // The mixer plays again afterwards.
    EXPECT_NE(nullptr, m_Mixer->deviceCallback());
    PlayToTheEnd(0);
}

TEST_F(MixerRenderTest, ARangePastTheSessionEndsInSilenceAndTracksAndLayersGetAFileEach)
{
    // A stereo track and a group of two mono layers.
    AddTrack(Write("stairs.wav", kRate, 2, 24000));
    CAudioGroupTrack* group = m_Session.createGroupTrack(nullptr);
    for (int k = 0; k < 2; ++k)
    {
        const std::string path = Write("layer" + std::to_string(k) + ".wav", kRate, 1, 12000,
                                       [k](long, int) { return 0.25f * static_cast<float>(k + 1); });
        CAudioTrack* child = group->createTrack(nullptr);
        auto region = std::make_unique<CAudioRegion>(&m_Session);
        int error = 0;
        region->setSampleRate(48000, error);
        ASSERT_TRUE(region->setFilepath(juce::String::fromUTF8(path.c_str()), error));
        region->setLen(region->fileLength());
        child->addRegion(std::move(region));
        child->setNumChannels();
    }
    group->setNumChannels();
    ASSERT_EQ(0, Start());

    // The mix of 1.5 s: the second after the session's end is silence, and the file is whole.
    {
        CAudioRenderInfo request = Request("mix.wav", 0, 72000);
        ASSERT_TRUE(request.setBitDepth(32, true));
        int error = -1;
        ASSERT_TRUE(Render(request, error)) << error;
        auto reader = Read(request.destination());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(72000, reader->lengthInSamples);
        juce::AudioBuffer<float> samples(2, 72000);
        reader->read(&samples, 0, 72000, 0, true, true);
        EXPECT_NEAR(Stairs(100, 0) + 0.5f * 0.75f, samples.getSample(0, 100), 2e-4) << "track and both layers";
        EXPECT_NEAR(Stairs(20000, 1), samples.getSample(1, 20000), 2e-4) << "the layers ended";
        EXPECT_EQ(0.0f, samples.getMagnitude(30000, 42000)) << "past the session";
    }

    // Tracks: the stereo track and the group's mix; layers: the track and each layer.
    struct Case
    {
        int type;
        std::vector<float> first; // the left sample at frame 100 of each file
    };
    const Case cases[] = {{CAudioRenderInfo::kRenderTracks, {Stairs(100, 0), 0.5f * 0.75f}},
                          {CAudioRenderInfo::kRenderLayers, {Stairs(100, 0), 0.5f * 0.25f, 0.5f * 0.5f}}};
    for (const Case& c : cases)
    {
        const std::string name = "type" + std::to_string(c.type);
        CAudioRenderInfo request = Request(name + ".wav", 0, 24000, c.type);
        ASSERT_TRUE(request.setBitDepth(32, true));
        int error = -1;
        ASSERT_TRUE(Render(request, error)) << c.type << " error " << error;
        for (size_t f = 0; f < c.first.size(); ++f)
        {
            const std::string file = f == 0 ? name + ".wav" : name + " " + std::to_string(f + 1) + ".wav";
            auto reader = Read(juce::String::fromUTF8(m_Tree.Path(file).c_str()));
            ASSERT_NE(reader, nullptr) << file;
            EXPECT_EQ(24000, reader->lengthInSamples) << file;
            juce::AudioBuffer<float> samples(2, 200);
            reader->read(&samples, 0, 200, 0, true, true);
            EXPECT_NEAR(c.first[f], samples.getSample(0, 100), 2e-4) << file;
        }
        EXPECT_FALSE(juce::File(juce::String::fromUTF8(m_Tree.Path(name + " " + std::to_string(c.first.size() + 1) +
                                                                  ".wav").c_str()))
                         .exists());
    }
}

// A group whose layers are all muted, or that has none, has nothing to read: it is silence to
// its end, and its render ends with the range's frames.
TEST_F(MixerRenderTest, AGroupWithNothingToReadRendersAsSilenceToItsEnd)
{
    AddGroup(0, 0, false);
    AddGroup(2, 48000, true);
    ASSERT_EQ(48000u, m_Session.numSamples());
    ASSERT_EQ(0, Start());
    const struct
    {
        const char* name;
        int type;
        int files;
    } cases[] = {{"mix.wav", CAudioRenderInfo::kRenderMix, 1},
                 {"tracks.wav", CAudioRenderInfo::kRenderTracks, 2},
                 {"layers.wav", CAudioRenderInfo::kRenderLayers, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAudioRenderInfo request = Request(c.name, 0, 48000, c.type);
        ASSERT_TRUE(request.setBitDepth(32, true));
        int error = -1;
        ASSERT_TRUE(RenderOrGiveUp(request, error)) << "error " << error;
        EXPECT_EQ(0, error);
        for (int f = 0; f < c.files; ++f)
        {
            const juce::File file = f == 0 ? juce::File(request.destination())
                                           : juce::File(request.destination()).getSiblingFile(
                                                 juce::File(request.destination()).getFileNameWithoutExtension() + " " +
                                                 juce::String(f + 1) + ".wav");
            auto reader = Read(file.getFullPathName());
            ASSERT_NE(reader, nullptr) << file.getFullPathName();
            EXPECT_EQ(48000, reader->lengthInSamples);
            juce::AudioBuffer<float> samples(2, 48000);
            reader->read(&samples, 0, 48000, 0, true, true);
            EXPECT_LT(samples.getMagnitude(0, 48000), 1e-20f) << "silence: every layer is muted";
        }
    }
    // Unmuted, the same group plays. The reader thread runs again: the edit goes under the
    // session's lock, as the bridge's edits do.
    {
        const juce::ScopedLock lock(m_Session.getLock());
        static_cast<CAudioGroupTrack*>(m_Session.getTrack(1))->getChild(0)->setMute(false);
    }
    CAudioRenderInfo request = Request("heard.wav", 0, 48000);
    ASSERT_TRUE(request.setBitDepth(32, true));
    int error = -1;
    ASSERT_TRUE(RenderOrGiveUp(request, error)) << error;
    auto reader = Read(request.destination());
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> samples(2, 100);
    reader->read(&samples, 0, 100, 24000, true, true);
    EXPECT_NEAR(0.25f, samples.getSample(0, 50), 1e-4) << "a mono layer at half level on each side";
}

TEST_F(MixerRenderTest, ACancelledOrFailedRenderLeavesNoFile)
{
    AddTrack(Write("long.wav", kRate, 2, 48000 * 30));
    ASSERT_EQ(0, Start());
    const int before = FilesInFolder();

    // Cancelled at once: no file, and the writers' temporary file is gone too.
    CAudioRenderInfo request = Request("cancelled.wav", 0, 48000 * 30);
    int error = 0;
    ASSERT_TRUE(m_Mixer->renderAudio(request, error));
    m_Mixer->cancelRender();
    EXPECT_FALSE(m_Mixer->isRendering());
    EXPECT_FALSE(juce::File(request.destination()).exists());
    EXPECT_EQ(before, FilesInFolder());

    // A destination in a folder that does not exist: error 2 and nothing written.
    CAudioRenderInfo nowhere = Request("missing/folder/x.wav", 0, 4800);
    EXPECT_FALSE(Render(nowhere, error));
    EXPECT_EQ(2, error);
    EXPECT_EQ(before, FilesInFolder());

    // Nothing to render: an empty range is refused before anything starts.
    CAudioRenderInfo empty = Request("empty.wav", 4800, 4800);
    EXPECT_FALSE(m_Mixer->renderAudio(empty, error));
}

TEST_F(MixerRenderTest, WithAVideoOpenTheRenderStillEndsAtTheRangesEnd)
{
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string video = m_Tree.Path("picture.mp4");
    RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=3:size=64x48:rate=10",
             juce::String::fromUTF8(video.c_str())});
    ASSERT_TRUE(juce::File(juce::String::fromUTF8(video.c_str())).existsAsFile());
    AddTrack(Write("stairs.wav", kRate, 2, 48000));
    ASSERT_EQ(0, Start());
    int error = 0;
    juce::Component host;
    host.setSize(320, 240);
    m_Mixer->videoPlayer().setParentComponent(&host);
    ASSERT_TRUE(m_Mixer->videoPlayer().setFile(juce::String::fromUTF8(video.c_str()), error)) << error;
    ASSERT_GT(m_Mixer->getEndPosition(), 2 * 48000) << "the video lengthens the mixer's end";

    CAudioRenderInfo request = Request("range.wav", 12000, 36000);
    ASSERT_TRUE(request.setBitDepth(32, true));
    ASSERT_TRUE(Render(request, error)) << error;
    auto reader = Read(request.destination());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(24000, reader->lengthInSamples);
    juce::AudioBuffer<float> samples(2, 24000);
    reader->read(&samples, 0, 24000, 0, true, true);
    EXPECT_NEAR(Stairs(12000 + 23999, 0), samples.getSample(0, 23999), 2e-4);
    m_Mixer->videoPlayer().close();
}

// The reader refills an input ring as soon as it is empty, and may do so between the mixer's
// read of the ring and its judgement of whether that read emptied it. The refill is the ring's
// next round, which comes after the three other rings: the mix keeps the session's order and
// the render ends.
TEST_F(MixerRenderTest, AnInputRingRefilledJustAfterItsReadIsMixedAfterTheOtherRings)
{
    AddTrack(Write("stairs.wav", kRate, 2, 48000));
    // The hook is set while no mixer thread runs, and acts only once armed; it may outlive the
    // test's body, so what it keeps it owns.
    struct Hold
    {
        std::atomic<bool> armed{false};
        std::atomic<bool> refilled{false};
    };
    const auto hold = std::make_shared<Hold>();
    CMixerThread::s_readHook = [hold](int ring, RingBuffer<float>& input, juce::WaitableEvent& reader) {
        if (!hold->armed || hold->refilled || ring != 0 || input.available() != 0)
            return;
        // The mixer holds here until the reader, woken as the mixer would wake it, has refilled
        // the ring; the session is long enough for it to come.
        reader.signal();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (input.available() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        hold->refilled = input.available() != 0;
    };
    ASSERT_EQ(0, Start());
    // The playback pipeline fills its four output rings and rests, as the device does not play:
    // only the render's mixer thread reads on once the hook is armed.
    ASSERT_TRUE(PumpUntil([this] {
        for (int k = 0; k < CMixer::kRings; ++k)
            if (m_Mixer->outputRing(k)->available() != m_Mixer->outputRing(k)->capacity())
                return false;
        return true;
    }));
    hold->armed = true;
    CAudioRenderInfo request = Request("order.wav", 0, 48000);
    ASSERT_TRUE(request.setBitDepth(32, true));
    int error = -1;
    const bool rendered = RenderOrGiveUp(request, error);
    ASSERT_TRUE(hold->refilled) << "the reader never refilled the ring";
    ASSERT_TRUE(rendered) << "error " << error;

    auto reader = Read(request.destination());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(48000, reader->lengthInSamples);
    juce::AudioBuffer<float> samples(2, 48000);
    ASSERT_TRUE(reader->read(&samples, 0, 48000, 0, true, true));
    int wrong = -1; // the first frame out of place
    for (int f = 0; f < 48000 && wrong < 0; ++f)
        if (std::abs(samples.getSample(0, f) - Stairs(f, 0)) > 2e-4f ||
            std::abs(samples.getSample(1, f) - Stairs(f, 1)) > 2e-4f)
            wrong = f;
    EXPECT_EQ(-1, wrong) << "the mix's frames are out of the session's order from frame " << wrong << " on (rings of "
                         << m_Mixer->inputRingSize() << " frames)";
}

TEST(AudioRenderInfo, SettersRefuseValuesOutsideTheirRange)
{
    CAudioRenderInfo info;
    EXPECT_FALSE(info.setRenderType(5));
    EXPECT_EQ(0, info.renderType());
    EXPECT_FALSE(info.setRenderFileType(2));
    EXPECT_FALSE(info.setBitDepth(8, false));
    EXPECT_EQ(16, info.bitDepth());
    EXPECT_TRUE(info.setBitDepth(24, true));
    EXPECT_FALSE(info.isFloat()) << "float only with 32 bits";
    EXPECT_TRUE(info.setBitDepth(32, true));
    EXPECT_TRUE(info.isFloat());
    EXPECT_FALSE(info.setStopPosition(0));
    EXPECT_EQ(0u, info.stopPosition());
}

// A volume that fills up during the render, part way or only at the end (the last buffered
// bytes and the header written when the file closes): the mix and the tracks renders fail with
// the disk-full error and the older file of the name stays.
TEST_F(MixerRenderTest, ARenderTheDiskHasNoRoomForFailsWithDiskFullAndKeepsTheOlderFile)
{
    AddTrack(Write("tone.wav", kRate, 2, 48000));
    ASSERT_EQ(0, Start());
    for (const int type : {0, 2})
    {
        int error = 0;
        CAudioRenderInfo whole = Request("whole.wav", 0, 48000, type);
        ASSERT_TRUE(Render(whole, error)) << error;
        const auto size = static_cast<rlim_t>(juce::File(whole.destination()).getSize());
        ASSERT_GT(size, 100000u);
        ASSERT_TRUE(juce::File(whole.destination()).deleteFile());
        for (const rlim_t limit : {rlim_t{65536}, size - 10})
        {
            SCOPED_TRACE("type " + std::to_string(type) + " limited to " + std::to_string(limit));
            const std::string older = m_Tree.Write("out.wav", "an older render");
            const int before = FilesInFolder();
            CAudioRenderInfo request = Request("out.wav", 0, 48000, type);
            bool rendered = true;
            {
                FileSizeLimit full(limit);
                ASSERT_TRUE(full.IsSet());
                rendered = Render(request, error);
            }
            EXPECT_FALSE(rendered);
            EXPECT_EQ(-34, error);
            EXPECT_EQ(TempTree::Read(older), "an older render");
            EXPECT_EQ(before, FilesInFolder()) << "no temporary file is left";
        }
    }
}
