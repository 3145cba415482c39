/*
 * Runs CVirtualAudioIODevice through the calls a JUCE audio device gets: open, start, a wait for
 * frames, then stop or close. The capture test puts a CAudioDeviceCallback behind it, with a
 * RingFeeder filling the rings, and compares each captured frame with the content expected at that
 * position. The others need no source: they look at the rate and buffer size an open settles on,
 * the start and stop notices a callback gets, and the wall time a paced or free-running device
 * takes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/DeviceFixture.h"
#include "engine/device/CAudioDeviceCallback.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 60000; // only a broken device takes this long

/** Counts the buffers it is given and writes silence. */
class CountingCallback : public juce::AudioIODeviceCallback
{
public:
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int numOutputs,
                                          int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::clear(outputs[c], numSamples);
        ++buffers;
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    std::atomic<int> buffers{0};
    int starts = 0;
    int stops = 0;
};

/** Wall time a device takes to hand over `frames` frames from its start. */
double SecondsFor(CVirtualAudioIODevice& device, juce::int64 frames)
{
    CountingCallback callback;
    // Taken before start, so the time spent inside start counts too.
    const auto begin = Clock::now();
    device.start(&callback);
    // EXPECT, since a fatal ASSERT needs a void function. After a timeout the device is still
    // stopped before callback goes out of scope.
    EXPECT_TRUE(device.waitForFrames(frames, kWaitMs));
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    device.stop();
    return seconds;
}
} // namespace

// The device plays what the callback takes from rings that a feeder keeps filling, frame for
// frame at its place, for every output count and for buffers that do and do not divide the rings.
TEST(VirtualAudioDevice, CapturesTheRingsAtTheirOffsetsOnEveryOutputCount)
{
    struct Case
    {
        int outputs;
        int bufferSize;
    };
    const Case cases[] = {{1, 512}, {2, 300}, {2, 512}, {4, 256}};
    constexpr juce::int64 kTotal = 10 * 1024 + 333; // the last ring is partial

    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.outputs << " outputs, buffer " << test.bufferSize);
        RingFeeder feeder(2, 1024, kTotal);
        CAudioDeviceCallback callback(feeder.drained(), nullptr);
        callback.setSourceOutputBuffers(feeder.rings(), 0);

        CVirtualDeviceConfig config = VirtualDevice("Capture", test.outputs);
        config.realTime = false;
        // Four buffers more than the content, so the capture also shows the silence after the end:
        // with 512-frame buffers 10573 + 2048 = 12621 frames.
        config.captureFrames = static_cast<int>(kTotal) + 4 * test.bufferSize;
        // The gate has to be in config before the device is built from it, so it finds the device
        // through this pointer. While the pointer is null the gate stays shut.
        std::atomic<CVirtualAudioIODevice*> running{nullptr};
        // Never ahead of the feeder: the offsets must not depend on how the threads are scheduled.
        config.gate = [&] {
            const CVirtualAudioIODevice* device = running;
            // Opens when a whole buffer lies ready: with 512-frame buffers, 1024 written and 512
            // delivered open it, 1024 and 1024 do not. Once the feeder is done it stays open, or
            // the last partial buffer and the silence after it could not pass.
            return device != nullptr &&
                   (feeder.done() || feeder.written() - device->framesDelivered() >= test.bufferSize);
        };
        CVirtualAudioIODevice device(config);
        juce::BigInteger outputs;
        outputs.setRange(0, test.outputs, true);
        ASSERT_EQ("", device.open({}, outputs, 48000.0, test.bufferSize).toStdString());
        running = &device;
        feeder.start();
        device.start(&callback);
        ASSERT_TRUE(device.waitForFrames(config.captureFrames, kWaitMs));
        device.stop();
        feeder.stop();

        const juce::AudioBuffer<float> capture = device.capture();
        ASSERT_EQ(test.outputs, capture.getNumChannels());
        ASSERT_EQ(config.captureFrames, capture.getNumSamples());
        for (int i = 0; i < capture.getNumSamples(); ++i)
        {
            const bool playing = i < kTotal;
            const float left = playing ? Content(i, 0) : 0.0f;
            const float right = playing ? Content(i, 1) : 0.0f;
            if (test.outputs == 1)
            {
                // A single output carries the plain sum of both sides, not their mean.
                ASSERT_EQ(left + right, capture.getSample(0, i)) << "frame " << i;
                continue;
            }
            ASSERT_EQ(left, capture.getSample(0, i)) << "frame " << i;
            ASSERT_EQ(right, capture.getSample(1, i)) << "frame " << i;
            // Only the first two outputs carry sound; of four, outputs 2 and 3 must stay at
            // exactly zero.
            for (int c = 2; c < test.outputs; ++c)
                ASSERT_EQ(0.0f, capture.getSample(c, i)) << "output " << c << ", frame " << i;
        }
    }
}

TEST(VirtualAudioDevice, OpensAtItsRatesOnlyAndAtTheNearestBufferSize)
{
    CVirtualDeviceConfig config = VirtualDevice("Rates");
    config.sampleRates = {44100.0};
    config.bufferSizes = {256, 1024};
    CVirtualAudioIODevice device(config);

    // The 3 is a channel mask, bits 0 and 1. 48000 is not among the rates, so the open fails
    // instead of falling back to 44100.
    EXPECT_NE("", device.open({}, 3, 48000.0, 256).toStdString());
    EXPECT_FALSE(device.isOpen());
    EXPECT_NE("", device.getLastError().toStdString());

    // 700 lies 444 above 256 but only 324 below 1024, so 1024 is chosen. The success also has to
    // clear the error the failed open left.
    EXPECT_EQ("", device.open({}, 3, 44100.0, 700).toStdString());
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(44100.0, device.getCurrentSampleRate());
    EXPECT_EQ(1024, device.getCurrentBufferSizeSamples());
    EXPECT_EQ("", device.getLastError().toStdString());

    juce::BigInteger beyond;
    // Six mask bits for a device with two outputs, asked while it is still open from the call
    // before.
    beyond.setRange(0, 6, true);
    EXPECT_EQ("", device.open({}, beyond, 0.0, 0).toStdString());
    EXPECT_EQ(3, device.getActiveOutputChannels().toInteger()) << "only the outputs it has";
    EXPECT_EQ(44100.0, device.getCurrentSampleRate()) << "its own rate when none is asked for";
}

TEST(VirtualAudioDevice, ASwitchedOffDeviceFailsToOpen)
{
    CVirtualDeviceConfig config = VirtualDevice("Broken");
    config.failOpen = true;
    CVirtualAudioIODevice device(config);
    EXPECT_NE("", device.open({}, 3, 48000.0, 512).toStdString());
    EXPECT_FALSE(device.isOpen());
    CountingCallback callback;
    // Starting a device that is not open must leave the callback alone, without even the
    // about-to-start call.
    device.start(&callback);
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(0, callback.starts);
}

TEST(VirtualAudioDevice, ACallbackTakingOverHearsThatItStartsAndTheOldOneThatItStopped)
{
    CVirtualDeviceConfig config = VirtualDevice("Swap");
    config.realTime = false;
    CVirtualAudioIODevice device(config);
    ASSERT_EQ("", device.open({}, 3, 48000.0, 512).toStdString());
    CountingCallback first;
    CountingCallback second;
    device.start(&first);
    ASSERT_TRUE(device.waitForFrames(512, kWaitMs));
    // No stop in between: start itself has to tell first that it is over and second that it
    // begins.
    device.start(&second);
    ASSERT_TRUE(device.waitForFrames(512, kWaitMs));
    EXPECT_EQ(1, first.stops);
    EXPECT_EQ(1, second.starts);
    EXPECT_TRUE(device.isPlaying());
    // Closing without a stop must deliver the stop notice before close returns, as the count is
    // read right after it.
    device.close();
    EXPECT_EQ(1, second.stops);
    EXPECT_FALSE(device.isPlaying());
}

TEST(VirtualAudioDevice, APacedDeviceKeepsToRealTime)
{
    CVirtualDeviceConfig config = VirtualDevice("Paced");
    CVirtualAudioIODevice device(config);
    ASSERT_EQ("", device.open({}, 3, 48000.0, 512).toStdString());
    // Half a second: the first buffer comes at once, each further one a buffer's time later.
    const double seconds = SecondsFor(device, 24000);
    // 24000 frames are 46.875 buffers; less the one that comes at once, 45.875 * 512 / 48000 gives
    // about 0.489 seconds.
    const double least = (24000.0 / 512.0 - 1.0) * 512.0 / 48000.0;
    EXPECT_GE(seconds, least * 0.99);
    EXPECT_LT(seconds, 20.0);
}

TEST(VirtualAudioDevice, AFreeRunningDeviceIsFarFasterThanRealTime)
{
    CVirtualDeviceConfig config = VirtualDevice("Fast");
    // Without pacing, the 960000 frames below, 1875 buffers, must pass at more than twice real
    // time to stay under ten seconds.
    config.realTime = false;
    CVirtualAudioIODevice device(config);
    ASSERT_EQ("", device.open({}, 3, 48000.0, 512).toStdString());
    // Twenty seconds of sound.
    EXPECT_LT(SecondsFor(device, 20 * 48000), 10.0);
}
