#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/DeviceFixture.h"
#include "engine/device/CAudioDeviceCallback.h"
#include "engine/device/CMixerBase.h"

namespace
{
/** The position and end as the mixer gives them: the device's count from a start position. */
class ClockMixer : public CMixerBase
{
public:
    juce::int64 getPosition() override { return start + (callback != nullptr ? callback->getSamplePosition() : 0); }
    juce::int64 getEndPosition() override { return end; }
    int bufferSizeMultiplier() const override { return 4; }
    void setMixerBufferSizeMultiplier(int) override {}
    void clearEngine(bool) override {}
    bool reinit(bool) override { return true; }

    CAudioDeviceCallback* callback = nullptr;
    juce::int64 start = 0;
    juce::int64 end = 0;
};

class EndListener : public juce::ChangeListener
{
public:
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++messages; }
    int messages = 0;
};

/** Output buffers as a device hands them over: full of what was there before. */
struct Outputs
{
    Outputs(int channels, int samples)
        : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(samples), 8.0f))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    float at(int channel, int frame) const { return data[static_cast<size_t>(channel)][static_cast<size_t>(frame)]; }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

void Call(CAudioDeviceCallback& callback, Outputs& outputs, int samples)
{
    callback.audioDeviceIOCallbackWithContext(nullptr, 0, outputs.pointers.data(),
                                              static_cast<int>(outputs.pointers.size()), samples, {});
}

/** Reads frames off a ring, as a consumer that is not the callback would. */
void Drain(RingBuffer<float>& ring, unsigned frames)
{
    std::vector<float*> nowhere(ring.numChannels(), nullptr);
    ring.read(nowhere.data(), frames);
}

class CallbackTest : public testing::Test
{
protected:
    CallbackTest() : feeder(2, 1024, 4 * 1024), callback(feeder.drained(), &mixer)
    {
        mixer.callback = &callback;
        callback.setSourceOutputBuffers(feeder.rings(), 0);
    }

    RingFeeder feeder;
    ClockMixer mixer;
    CAudioDeviceCallback callback;
};
} // namespace

TEST_F(CallbackTest, ABufferThatOutrunsItsRingTakesTheRestFromTheNextAndWakesTheMixer)
{
    // Ring 0 holds its last 300 frames (Content 724 to 1023), ring 1 is full (1024 on).
    Drain(feeder.ring(0), 724);
    Outputs outputs(2, 512);
    Call(callback, outputs, 512);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ(Content(724 + i, 0), outputs.at(0, i)) << i;
        ASSERT_EQ(Content(724 + i, 1), outputs.at(1, i)) << i;
    }
    EXPECT_EQ(1, callback.currentRing());
    EXPECT_EQ(1024u - 212u, feeder.ring(1).available());
    EXPECT_TRUE(feeder.drained().wait(0)) << "the mixer is woken to refill ring 0";
    EXPECT_EQ(512, callback.getSamplePosition());
}

TEST_F(CallbackTest, AShortRingWhoseSuccessorCannotCoverTheRestPlaysItsFramesThenSilence)
{
    Drain(feeder.ring(0), 724);
    Drain(feeder.ring(1), 1024 - 100);
    Outputs outputs(2, 512);
    Call(callback, outputs, 512);

    EXPECT_EQ(Content(724, 0), outputs.at(0, 0));
    EXPECT_EQ(Content(1023, 1), outputs.at(1, 299));
    for (int i = 300; i < 512; ++i)
        ASSERT_EQ(0.0f, outputs.at(0, i) + outputs.at(1, i)) << i;
    EXPECT_EQ(1, callback.currentRing()) << "ring 0 is empty, ring 1 comes next";
    EXPECT_EQ(100u, feeder.ring(1).available()) << "ring 1 is left alone";
}

TEST_F(CallbackTest, EmptyRingsGiveSilenceWhileThePositionRunsOnToTheEndMessage)
{
    for (int i = 0; i < 4; ++i)
        feeder.ring(i).clear();
    EndListener listener;
    callback.addChangeListener(&listener);
    mixer.start = 1000;
    mixer.end = 2000;

    Outputs outputs(2, 512);
    Call(callback, outputs, 512); // 1512
    Call(callback, outputs, 512); // 2024: past the end
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(0.0f, outputs.at(0, i) + outputs.at(1, i)) << i;
    EXPECT_EQ(1024, callback.getSamplePosition());
    EXPECT_EQ(0, callback.currentRing()) << "a ring found empty is still the one to read";
    EXPECT_FALSE(feeder.drained().wait(0)) << "nothing was drained";

    // The mixer catches up: ring 0 is played first.
    const std::vector<float> left(256, 0.25f), right(256, 0.75f);
    const float* sources[] = {left.data(), right.data()};
    feeder.ring(0).write(sources, 256);
    feeder.ring(1).write(sources, 256);
    Call(callback, outputs, 512);
    EXPECT_EQ(0.25f, outputs.at(0, 0));
    EXPECT_EQ(0.75f, outputs.at(1, 511));
    EXPECT_EQ(1, callback.currentRing());

    callback.dispatchPendingMessages();
    EXPECT_EQ(1, listener.messages);
    callback.removeChangeListener(&listener);
}

TEST_F(CallbackTest, AnEndAtZeroOrAheadSendsNoMessage)
{
    EndListener listener;
    callback.addChangeListener(&listener);
    Outputs outputs(2, 512);
    mixer.end = 0; // nothing to play
    for (int i = 0; i < 12; ++i)
        Call(callback, outputs, 512);
    mixer.end = 1 << 20;
    Call(callback, outputs, 512);
    callback.dispatchPendingMessages();
    EXPECT_EQ(0, listener.messages);
    callback.removeChangeListener(&listener);
}

TEST(AudioDeviceCallback, ThePositionWaitsForTheOutputLatency)
{
    CVirtualDeviceConfig config = VirtualDevice("Late");
    config.outputLatency = 700;
    CVirtualAudioIODevice device(config);
    ASSERT_EQ("", device.open({}, 3, 48000.0, 256).toStdString());

    RingFeeder silent(2, 1024, 0);
    CAudioDeviceCallback callback(silent.drained(), nullptr);
    callback.setSourceOutputBuffers(silent.rings(), 0);
    callback.audioDeviceAboutToStart(&device);
    Outputs outputs(2, 256);
    Call(callback, outputs, 256);
    Call(callback, outputs, 256);
    EXPECT_EQ(0, callback.getSamplePosition()) << "512 samples given, 700 still in the device";
    Call(callback, outputs, 256);
    EXPECT_EQ(68, callback.getSamplePosition());
    callback.audioDeviceStopped();
    EXPECT_EQ(0, callback.getSamplePosition());
}

TEST(AudioDeviceCallback, WithoutRingsTheDevicePlaysSilenceAndThePositionStands)
{
    juce::WaitableEvent drained;
    CAudioDeviceCallback callback(drained, nullptr);
    Outputs outputs(2, 64);
    Call(callback, outputs, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0.0f, outputs.at(0, i) + outputs.at(1, i)) << i;
    EXPECT_EQ(0, callback.getSamplePosition());
}

// The rings carry stereo; each device plays it on the outputs it has.
TEST_F(CallbackTest, EveryOutputCountPlaysTheStereoMix)
{
    struct Case
    {
        int outputs;
        float (*expected)(juce::int64 frame, int output);
    };
    const Case cases[] = {
        {1, [](juce::int64 f, int) { return Content(f, 0) + Content(f, 1); }},
        {2, [](juce::int64 f, int c) { return Content(f, c); }},
        {4, [](juce::int64 f, int c) { return c < 2 ? Content(f, c) : 0.0f; }},
    };
    juce::int64 frame = 0;
    for (const Case& test : cases)
    {
        Outputs outputs(test.outputs, 256);
        Call(callback, outputs, 256);
        for (int c = 0; c < test.outputs; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(test.expected(frame + i, c), outputs.at(c, i))
                    << test.outputs << " outputs, output " << c << ", frame " << i;
        frame += 256;
    }
}

TEST_F(CallbackTest, MetersShowThePeaksOfTheBufferAndAOneChannelDeviceOnBothSides)
{
    // Frames 0 to 99: left up to 99/8192, right up to 0.5 + 99/8192.
    float peak[2] = {-1.0f, -1.0f};
    float hold[2] = {-1.0f, -1.0f};
    Outputs stereo(2, 100);
    Call(callback, stereo, 100);
    callback.getMeters(peak, hold);
    EXPECT_EQ(Content(99, 0), peak[0]);
    EXPECT_EQ(Content(99, 1), peak[1]);
    EXPECT_EQ(0.0f, hold[0]);
    EXPECT_EQ(0.0f, hold[1]);

    // One channel: the sum of frames 100 to 199, read from channel 0 only.
    Outputs mono(1, 100);
    Call(callback, mono, 100);
    callback.getMeters(peak, hold);
    EXPECT_EQ(Content(199, 0) + Content(199, 1), peak[0]);
    EXPECT_EQ(peak[0], peak[1]);

    callback.audioDeviceStopped();
    callback.getMeters(peak, hold);
    EXPECT_EQ(0.0f, peak[0] + peak[1]);
}

TEST_F(CallbackTest, HandingOverNewRingsStartsAgainAtRingZero)
{
    Outputs outputs(2, 1024);
    Call(callback, outputs, 1024);
    ASSERT_EQ(1, callback.currentRing());

    RingFeeder other(2, 1024, 1024);
    callback.setSourceOutputBuffers(other.rings(), 0);
    EXPECT_EQ(0, callback.currentRing());
    EXPECT_EQ(0, callback.getSamplePosition());
    Call(callback, outputs, 512);
    EXPECT_EQ(512u, other.ring(0).available());
    EXPECT_EQ(1024u, feeder.ring(1).available()) << "the old rings are no longer read";
}

// The mixer refills an output ring as soon as it is empty, and may do so between the callback's
// read of the ring and its judgement of whether that read drained it. The refill is the ring's
// next round, which plays after the three other rings: the callback moves on all the same.
TEST(AudioDeviceCallback, ARingRefilledJustAfterItsReadPlaysAfterTheOtherRings)
{
    struct Case
    {
        const char* what;
        unsigned left; // the frames ring 0 still holds
        int samples;   // the device buffer that empties it
    };
    const Case cases[] = {{"a buffer of the ring's last frames", 1024, 1024},
                          {"a buffer that outruns the ring", 300, 512}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RingFeeder feeder(2, 1024, 4 * 1024); // rings 0 to 3 hold frames 0 to 4095
        CAudioDeviceCallback callback(feeder.drained(), nullptr);
        callback.setSourceOutputBuffers(feeder.rings(), 0);
        const juce::int64 first = 1024 - c.left;
        Drain(feeder.ring(0), static_cast<unsigned>(first));

        // The refill comes while the callback holds at its read of ring 0.
        bool refilled = false;
        callback.setReadHook([&](RingBuffer<float>& ring) {
            if (refilled || &ring != &feeder.ring(0) || ring.available() != 0)
                return;
            refilled = true;
            std::vector<float> left(1024), right(1024);
            for (int f = 0; f < 1024; ++f)
            {
                left[static_cast<size_t>(f)] = Content(4096 + f, 0);
                right[static_cast<size_t>(f)] = Content(4096 + f, 1);
            }
            const float* sides[] = {left.data(), right.data()};
            ring.write(sides, 1024);
        });

        Outputs outputs(2, c.samples);
        Call(callback, outputs, c.samples);
        EXPECT_TRUE(refilled);
        EXPECT_EQ(1, callback.currentRing());
        EXPECT_TRUE(feeder.drained().wait(0)) << "the mixer is woken for ring 0's next round";

        // The next buffer goes on with ring 1, whose frames follow the ones just played.
        Outputs next(2, 512);
        Call(callback, next, 512);
        int wrong = -1; // the first frame that is not the one that follows
        for (int i = 0; i < 512 && wrong < 0; ++i)
        {
            const juce::int64 frame = first + c.samples + i;
            if (next.at(0, i) != Content(frame, 0) || next.at(1, i) != Content(frame, 1))
                wrong = i;
        }
        EXPECT_EQ(-1, wrong) << "frame " << wrong << " holds " << next.at(0, std::max(wrong, 0)) << " instead of "
                             << Content(first + c.samples + std::max(wrong, 0), 0);
        EXPECT_EQ(1024u, feeder.ring(0).available()) << "ring 0's next round waits for its turn";
    }
}
