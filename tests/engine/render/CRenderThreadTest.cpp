// The render thread against rings fed by the test: a ring marked by its producer at the very
// moment the thread looks at its marks, held there by the thread's mark hook.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/DeviceFixture.h"
#include "engine/mixer/CMixer.h"
#include "engine/render/CAudioRenderInfo.h"
#include "engine/render/CRenderThread.h"

namespace
{
constexpr double kSessionRate = 48000.0;
constexpr unsigned kCapacity = 512;

/** Four stereo rings and their events, written the way the mixer or the reader writes them. */
struct Rings
{
    Rings()
    {
        for (size_t i = 0; i < rings.size(); ++i)
        {
            rings[i] = std::make_unique<RingBuffer<float>>(2, kCapacity);
            pointers[i] = rings[i].get();
        }
    }
    /** Writes the next frames of Content into ring i. */
    void write(int i, unsigned frames)
    {
        std::vector<float> left(frames), right(frames);
        for (unsigned f = 0; f < frames; ++f)
        {
            left[f] = Content(given + f, 0);
            right[f] = Content(given + f, 1);
        }
        const float* sides[] = {left.data(), right.data()};
        ring(i).write(sides, frames);
        given += frames;
    }
    RingBuffer<float>& ring(int i) { return *rings[static_cast<size_t>(i)]; }

    std::array<std::unique_ptr<RingBuffer<float>>, 4> rings;
    std::array<RingBuffer<float>*, 4> pointers{};
    juce::WaitableEvent producer; // the thread wakes its producer after each ring
    juce::WaitableEvent ready;    // the producer wakes the thread when a ring gained frames or marks
    juce::int64 given = 0;
};

class RenderThreadTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        m_Mixer = std::make_unique<CMixer>();
    }
    void TearDown() override
    {
        m_Mixer.reset();
        DeviceTest::TearDown();
    }

    static std::unique_ptr<juce::AudioFormatReader> Read(const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
    }

    std::unique_ptr<CMixer> m_Mixer;
};
} // namespace

// The producer marks a ring between the thread's two looks at its marks. The mix's rings are
// handed over whole: the mixer sets the end mark, then the ready one, so a thread that sees a
// ring ready must also see it as the last. The reader marks its ring's end after the frames,
// so a full last ring may already have been taken when its end mark comes. In every case the
// rings bring fewer frames than the range's session part, so only the end mark ends the render;
// one that misses it waits for a ring that never comes.
TEST_F(RenderThreadTest, ARingMarkedWhileTheThreadLooksAtItsMarksEndsTheRender)
{
    struct Case
    {
        const char* what;
        int type;
        int rate;            // the request's; the session runs at 48 kHz
        juce::uint64 frames; // the range, in session frames
        int fullRings;       // rings 0, 1, ... full (and, for the mix, ready) before the thread starts
        int markAt;          // the ring whose first look at its marks the producer marks in
        std::function<void(Rings&)> mark;
        bool success;
        int error;
        juce::int64 fileFrames; // the file's length; for the mix, its frames past the rings' are silent
    };
    // 1424 frames where a 44.1 kHz range of 1561 session frames is 1434: what the mixer's
    // converters may give short of the nominal count, within the render's slack.
    const auto lastMixRing = [](Rings& rings) {
        rings.write(2, 400);
        rings.ring(2).setEnd(true);
        rings.ring(2).setReady(true);
    };
    const Case cases[] = {
        {"a converted mix a few frames short", CAudioRenderInfo::kRenderMix, 44100, 1561, 2, 2, lastMixRing, true, 0,
         1434},
        {"a mix short of its range", CAudioRenderInfo::kRenderMix, 48000, 1434, 2, 2, lastMixRing, false, 1, 0},
        {"a converted track whose full last ring is marked late", CAudioRenderInfo::kRenderTracks, 44100, 1024, 2, 2,
         [](Rings& rings) { rings.ring(1).setEnd(true); }, true, 0, 940},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool mix = c.type == CAudioRenderInfo::kRenderMix;
        Rings rings;
        for (int i = 0; i < c.fullRings; ++i)
        {
            rings.write(i, kCapacity);
            rings.ring(i).setReady(mix);
        }
        const juce::File destination(juce::String::fromUTF8(m_Tree.Path(std::string(c.what) + ".wav").c_str()));
        CAudioRenderInfo request;
        request.setDestination(destination.getFullPathName());
        ASSERT_TRUE(request.setRenderType(c.type));
        ASSERT_TRUE(request.setBitDepth(32, true));
        request.setSampleRate(c.rate);
        request.setStartPosition(0);
        ASSERT_TRUE(request.setStopPosition(c.frames));
        // What the rings were to carry, reckoned as the mixer reckons it.
        const auto pipelineFrames = static_cast<std::uint64_t>(static_cast<double>(c.frames) * c.rate / kSessionRate);

        bool marked = false;
        CRenderThread thread(*m_Mixer, request, pipelineFrames, std::vector<unsigned>{2}, rings.pointers.data(),
                             rings.producer, &rings.ready, kSessionRate);
        thread.setMarkHook([&](int ring) {
            if (ring != c.markAt || marked)
                return;
            marked = true;
            c.mark(rings);
            rings.ready.signal();
        });
        thread.startThread();
        // The thread ends at once in every case; the limit only keeps a thread that missed the
        // end from hanging the test.
        if (!thread.ended().wait(60000))
        {
            ADD_FAILURE() << "the render never ended: it missed the end mark";
            continue; // the thread is cancelled as it goes
        }
        EXPECT_TRUE(marked);
        EXPECT_EQ(c.success, thread.success());
        EXPECT_EQ(c.error, thread.error());
        if (!c.success)
        {
            EXPECT_FALSE(destination.exists()) << "a failed render leaves no file";
            continue;
        }
        auto reader = Read(destination);
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(c.fileFrames, reader->lengthInSamples);
        if (!mix)
            continue; // the track's frames went through the render's own converters
        juce::AudioBuffer<float> samples(2, static_cast<int>(c.fileFrames));
        ASSERT_TRUE(reader->read(&samples, 0, samples.getNumSamples(), 0, true, true));
        for (int f = 0; f < samples.getNumSamples(); ++f)
            for (int side = 0; side < 2; ++side)
                ASSERT_EQ(f < rings.given ? Content(f, side) : 0.0f, samples.getSample(side, f))
                    << "frame " << f << ", side " << side;
    }
}
