/*
 * Plays sessions through the mixer on a virtual device and compares the captured output, frame by
 * frame, with samples computed from the frame number. The tests share the fixture's mixer, session
 * and device list: a test sets the devices, adds tracks, starts the mixer, plays, then reads the
 * capture. The capture begins anew when playback starts or resumes, so capture frame 0 stands for
 * the session frame playback began at, and the expected signal is shifted by that amount. Where a
 * test changes devices midway, the mixer and the device manager are torn down first, so that the
 * next start sees the new list.
 */
#include <sys/resource.h>

#include <chrono>
#include <algorithm>
#include <cmath>

#include "engine/MixerFixture.h"
#include "engine/device/CDeviceManager.h"
#include "engine/session/CEngineTypes.h"

namespace
{
// One step of a 16-bit sample is 1/32768, about 3.1e-5, so this leaves room for some six steps,
// enough for two rounded channels summed on one output.
constexpr float kMixerTolerance = 2e-4f; // 16-bit files and the mix's anti-denormal offsets

/** Frames of the capture that differ from the expected content from `first` on; the first one found in `at`. */
template <typename Expected>
long Mismatches(const juce::AudioBuffer<float>& capture, int channel, long from, long count, Expected expected,
                long& at)
{
    // The caller sees to it that the capture holds from + count frames, as nothing here checks it.
    // A count of zero or less compares nothing and returns 0. The position is reset on entry, so
    // one variable serves several calls in a row.
    long wrong = 0;
    at = -1;
    for (long i = from; i < from + count; ++i)
        if (std::abs(capture.getSample(channel, static_cast<int>(i)) - expected(i)) > kMixerTolerance)
        {
            // Still negative means that no wrong frame has been met yet; later ones only add to
            // the count.
            if (at < 0)
                at = i;
            ++wrong;
        }
    return wrong;
}

/** Records the mixer's play state at each of its change messages. */
class StateRecorder : public juce::ChangeListener
{
public:
    // Registers itself with the mixer and keeps a reference to it, so a recorder has to be
    // destroyed before its mixer. A recorder local to a test meets this, because the fixture's
    // mixer outlives the test body.
    explicit StateRecorder(CMixer& mixer) : m_mixer(mixer) { mixer.addChangeListener(this); }
    ~StateRecorder() override { m_mixer.removeChangeListener(this); }
    // The state is read when the message arrives, not when it was sent. Change messages that wait
    // on the message loop can be merged, so a short-lived state may be missing from the list.
    void changeListenerCallback(juce::ChangeBroadcaster*) override { states.push_back(m_mixer.playState()); }
    std::vector<int> states;

private:
    CMixer& m_mixer;
};
} // namespace

// Two seconds of a stereo track end to end on every output count: the stereo mix on a stereo
// device, both sides summed on one output, outputs beyond two silent; the last, shorter block
// of the session is heard too.
TEST_F(MixerTest, PlaysTheWholeSessionAtItsOffsetOnEveryOutputCount)
{
    const long frames = 96000; // 46 full rings of 2048 frames and a last one of 1792
    AddTrack(Write("stairs.wav", kRate, 2, frames));
    for (const int outputs : {1, 2, 4})
    {
        SCOPED_TRACE(outputs);
        // The teardown comes before setDevices, so that Start opens the device with this pass's
        // number of outputs and not the one from the pass before.
        Release();
        CDeviceManager::Destroy();
        CVirtualAudioIODeviceType::setDevices({Device(outputs)});
        ASSERT_EQ(0, Start());
        // Without rate conversion the input ring holds the device's buffer times the multiplier,
        // 512 * 4 = 2048 frames. The converting tests below expect eight times as much.
        EXPECT_EQ(2048u, m_Mixer->inputRing(0)->capacity());
        // The mix stays stereo whatever the device has; fitting it to one or four outputs happens
        // after this ring.
        EXPECT_EQ(2u, m_Mixer->outputRing(0)->numChannels());
        PlayToTheEnd();
        EXPECT_GT(m_Mixer->playStartPosition(), frames) << "stopped once the playhead passed the end";

        const juce::AudioBuffer<float> capture = OpenDevice()->capture();
        // The device ran at least one buffer past the end before the mixer stopped it.
        ASSERT_GT(capture.getNumSamples(), frames);
        // At least 1, since the capture was just found longer than the session, and at most 1000,
        // so the silence check never reads past the capture.
        const long after = std::min<long>(1000, capture.getNumSamples() - frames);
        long at = 0;
        for (int c = 0; c < outputs; ++c)
        {
            const auto expected = [&](long i) -> float {
                if (outputs == 1)
                    return Stairs(i, 0) + Stairs(i, 1);
                return c < 2 ? Stairs(i, c) : 0.0f;
            };
            EXPECT_EQ(0, Mismatches(capture, c, 0, frames, expected, at)) << "output " << c << ", first at " << at;
            EXPECT_EQ(0, Mismatches(capture, c, frames, after, [](long) { return 0.0f; }, at))
                << "silence after the end, output " << c << ", first at " << at;
        }
    }
}

// Mono tracks at half level on both sides, mute and solo, master volume.
TEST_F(MixerTest, MixesMonoAndStereoTracksWithMuteSoloAndMasterVolume)
{
    const long frames = 12000;
    // A constant signal, higher on the second channel: 0.125 gives 0.125 on the left and 0.25 on
    // the right, so swapped sides would show. The mono file holds 0.25 and is heard as 0.125 on
    // both sides.
    const auto level = [](float value) { return [value](long, int channel) { return value * (channel + 1); }; };
    CAudioTrack* mono = AddTrack(Write("mono.wav", kRate, 1, frames, level(0.25f)));
    CAudioTrack* stereo = AddTrack(Write("stereo.wav", kRate, 2, frames, level(0.125f)));
    CVirtualAudioIODeviceType::setDevices({Device()});
    ASSERT_EQ(0, Start());

    struct Case
    {
        const char* name;
        bool muteMono, soloMono, soloStereo;
        float master;
        float left, right;
    };
    // The rows run in order on one mixer, and the last depends on the one before it: 2.5 is
    // refused, so the master stays at 0.5 and the right side is again 0.5 * (0.125 + 0.25) =
    // 0.1875. In the fourth row solo wins over mute, and the stereo track is silent because it is
    // not soloed.
    const Case cases[] = {
        {"both", false, false, false, 1.0f, 0.125f + 0.125f, 0.125f + 0.25f},
        {"mono muted: the stereo track keeps its own channels", true, false, false, 1.0f, 0.125f, 0.25f},
        {"stereo soloed", false, false, true, 1.0f, 0.125f, 0.25f},
        {"muted mono soloed plays", true, true, false, 1.0f, 0.125f, 0.125f},
        {"master at half", false, false, false, 0.5f, 0.125f, 0.1875f},
        {"master out of range is ignored", false, false, false, 2.5f, 0.125f, 0.1875f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The three flags are set anew for every row, so no mute or solo carries over; only the
        // master volume can.
        mono->setMute(test.muteMono);
        mono->setSolo(test.soloMono);
        stereo->setSolo(test.soloStereo);
        m_Mixer->setMasterVolume(test.master);
        PlayToTheEnd();
        const juce::AudioBuffer<float> capture = OpenDevice()->capture();
        long at = 0;
        EXPECT_EQ(0, Mismatches(capture, 0, 0, frames, [&](long) { return test.left; }, at)) << at;
        EXPECT_EQ(0, Mismatches(capture, 1, 0, frames, [&](long) { return test.right; }, at)) << at;
    }
}

TEST_F(MixerTest, LocateStopAndPlayOnPickUpWhereTheyShould)
{
    const long frames = 96000;
    AddTrack(Write("stairs.wav", kRate, 2, frames));
    CVirtualAudioIODeviceType::setDevices({Device()});
    ASSERT_EQ(0, Start());
    long at = 0;

    // Located: the capture begins at the start position.
    PlayToTheEnd(60000);
    // Capture frame 0 is session frame 60000, which leaves 36000 frames to compare.
    EXPECT_EQ(0, Mismatches(OpenDevice()->capture(), 0, 0, frames - 60000, [](long i) { return Stairs(i + 60000, 0); }, at))
        << at;

    // Stopped while playing: the start position is the stop point, and playing on starts there.
    m_Mixer->setStartPosition(0, true);
    m_Mixer->setPlayState(CMixer::playing, false, true);
    ASSERT_TRUE(OpenDevice()->waitForFrames(30000, 60000));
    m_Mixer->setPlayState(CMixer::stopped, false, true);
    // The exact stop point depends on timing, so it is read back rather than assumed. It is at
    // least 30000, the number of frames already waited for.
    const juce::int64 stop = m_Mixer->playStartPosition();
    EXPECT_GE(stop, 30000);
    EXPECT_EQ(stop, m_Mixer->getPosition());
    m_Mixer->setPlayState(CMixer::playing, false, true);
    ASSERT_TRUE(PumpUntil([this] { return m_Mixer->playState() == CMixer::stopped; }));
    // If the stop had lost frames read ahead or played them twice, the signal would be shifted
    // from the first captured frame on.
    EXPECT_EQ(0, Mismatches(OpenDevice()->capture(), 1, 0, frames - stop, [&](long i) { return Stairs(i + stop, 1); }, at))
        << at;

    // A start position set without cue is where the next play starts.
    m_Mixer->setStartPositionNoCue(12345);
    EXPECT_EQ(12345, m_Mixer->getPosition());
    // PlayToTheEnd begins at the position it is given and at 0 without one, so the start position
    // just set is read back and passed on.
    PlayToTheEnd(m_Mixer->playStartPosition());
    EXPECT_EQ(0, Mismatches(OpenDevice()->capture(), 0, 0, 1000, [](long i) { return Stairs(i + 12345, 0); }, at)) << at;
}

// The session laid out again, as after a live edit, while the rings hold frames read ahead:
// the rings of the same shape are kept, and what is heard next is only what the session now
// holds, from its first frame.
TEST_F(MixerTest, LaidOutAgainTheSessionIsHeardAsItNowIsWithNothingLeftFromBefore)
{
    const long frames = 96000;
    AddTrack(Write("stairs.wav", kRate, 2, frames));
    CVirtualAudioIODeviceType::setDevices({Device()});
    ASSERT_EQ(0, Start());
    m_Mixer->setStartPosition(0, true);
    m_Mixer->setPlayState(CMixer::playing, false, true);
    ASSERT_TRUE(OpenDevice()->waitForFrames(30000, 60000));
    m_Mixer->setPlayState(CMixer::stopped, false, true);
    const RingBuffer<float>* ring = m_Mixer->inputRing(0);

    // The old track at half level with its sign turned: a frame left over from before would be off
    // by 1.5 times its value, far beyond the tolerance wherever the signal is not near zero.
    const AudioSignal other = [](long i, int c) { return -0.5f * Stairs(i, c); };
    {
        // One lock spans the removal and the addition, so a thread that takes the session's lock
        // finds either the old track or the new one, never an empty session. The scope ends before
        // reinit, which runs without this lock held here.
        const juce::ScopedLock lock(m_Session.getLock());
        ASSERT_TRUE(m_Session.deleteTrack(nullptr));
        AddTrack(Write("other.wav", kRate, 2, frames, other));
    }
    ASSERT_TRUE(m_Mixer->reinit(true));
    EXPECT_EQ(ring, m_Mixer->inputRing(0)) << "a ring of the shape the session needs is kept";
    PlayToTheEnd();

    const juce::AudioBuffer<float> capture = OpenDevice()->capture();
    ASSERT_GT(capture.getNumSamples(), frames);
    long at = 0;
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(0, Mismatches(capture, c, 0, frames, [&](long i) { return other(i, c); }, at))
            << "channel " << c << ", first at " << at;
}

TEST_F(MixerTest, PausedThePlayheadStandsAndPlayingOnContinuesSeamlessly)
{
    const long frames = 96000;
    AddTrack(Write("stairs.wav", kRate, 2, frames));
    CVirtualAudioIODeviceType::setDevices({Device()});
    ASSERT_EQ(0, Start());
    StateRecorder recorder(*m_Mixer);

    m_Mixer->setStartPosition(0, true);
    m_Mixer->setPlayState(CMixer::playing, false, true);
    ASSERT_TRUE(OpenDevice()->waitForFrames(20000, 60000));
    m_Mixer->setPlayState(CMixer::paused, false, true);
    const juce::int64 paused = m_Mixer->getPosition();
    EXPECT_GE(paused, 20000);
    // Playback began at 0, so the playhead must equal the frames the device has taken. Frames that
    // were only read ahead into the rings do not count.
    EXPECT_EQ(OpenDevice()->framesDelivered(), paused);
    // Gives a thread that still moved the playhead time to show it, and lets waiting change
    // messages reach the recorder.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(paused, m_Mixer->getPosition()) << "the playhead stands while paused";

    m_Mixer->setPlayState(CMixer::playing, false, true);
    ASSERT_TRUE(PumpUntil([this] { return m_Mixer->playState() == CMixer::stopped; }));
    long at = 0;
    // Capture frame i is session frame i + paused. One frame skipped or repeated at the resume
    // would displace everything after it.
    EXPECT_EQ(0, Mismatches(OpenDevice()->capture(), 0, 0, frames - paused, [&](long i) { return Stairs(i + paused, 0); }, at))
        << "the capture restarts at the resume; first wrong frame " << at;
    EXPECT_FALSE(recorder.states.empty()) << "every change of play state is announced";
}

TEST_F(MixerTest, WithLoopTheEndLocatesZeroAndPlaysAgain)
{
    const long frames = 9000;
    AddTrack(Write("stairs.wav", kRate, 2, frames));
    CVirtualAudioIODeviceType::setDevices({Device()});
    ASSERT_EQ(0, Start());
    m_Mixer->setLoop(true);
    // Starting at 3000 matters: the wait below looks for a start position of 0, which would hold
    // at once had playback begun there. From 3000, only the loop can bring it about.
    m_Mixer->setStartPosition(3000, true);
    m_Mixer->setPlayState(CMixer::playing, false, true);
    // The end stops, locates 0 and plays again.
    ASSERT_TRUE(PumpUntil([&] { return m_Mixer->playStartPosition() == 0; }));
    EXPECT_EQ(CMixer::playing, m_Mixer->playState());
    ASSERT_TRUE(OpenDevice()->waitForFrames(frames, 60000));
    long at = 0;
    EXPECT_EQ(0, Mismatches(OpenDevice()->capture(), 0, 0, frames, [](long i) { return Stairs(i, 0); }, at))
        << "the second pass plays from 0; first wrong frame " << at;
    m_Mixer->setLoop(false);
    m_Mixer->setPlayState(CMixer::stopped, false, true);
}

// A device that runs at 44.1 kHz only: the mixer converts the 48 kHz session itself.
TEST_F(MixerTest, ADeviceThatCannotRunAtTheSessionRateGetsTheMixConverted)
{
    const long frames = 96000;
    const double frequency = 441.0;
    AddTrack(Write("sine.wav", kRate, 2, frames, SineSignal(kRate, frequency)));
    CVirtualDeviceConfig config = Device();
    config.sampleRates = {44100.0};
    CVirtualAudioIODeviceType::setDevices({config});
    ASSERT_EQ(0, Start());
    EXPECT_EQ(44100, m_Mixer->deviceRate());
    EXPECT_TRUE(m_Mixer->isConverting());
    EXPECT_EQ(512 * 4 * 8, m_Mixer->inputRingSize());
    // The factor is 44100 / 48000 = 0.91875. An input ring of 16384 frames becomes 15052.8, so the
    // output ring needs at least 15053.
    EXPECT_GE(m_Mixer->outputRingSize(), static_cast<int>(std::ceil(m_Mixer->inputRing(0)->capacity() * 0.91875)))
        << "an output ring takes a whole input ring, converted";
    PlayToTheEnd();
    EXPECT_GT(m_Mixer->playStartPosition(), frames) << "the playhead counts session samples";

    // The capture is the same sine at the device rate: left at 441 Hz, right at 882 Hz.
    const juce::AudioBuffer<float> capture = OpenDevice()->capture();
    const long converted = static_cast<long>(frames * 44100.0 / kRate);
    long at = 0;
    for (int c = 0; c < 2; ++c)
    {
        const auto sine = [&](long i) {
            return 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * (c + 1) * i / 44100.0));
        };
        // Counted here and not with Mismatches, whose tolerance is too tight for converted audio.
        // The 200 frames at either end are left out, as a converter lacks neighbouring samples
        // there. The limit of 0.02 still catches a shift of one frame: at 441 Hz the left sine
        // moves by up to 0.5 * 2 * pi / 100, about 0.031, per frame.
        const long wrong = [&] {
            long count = 0;
            for (long i = 200; i < converted - 200; ++i)
                if (std::abs(capture.getSample(c, static_cast<int>(i)) - sine(i)) > 0.02f)
                    ++count;
            return count;
        }();
        EXPECT_EQ(0, wrong) << "channel " << c;
        const long tail = std::max<long>(0, capture.getNumSamples() - (converted + 100));
        EXPECT_EQ(0, Mismatches(capture, c, converted + 100, tail, [](long) { return 0.0f; }, at)) << at;
    }
}

// Rates the device cannot run at, with ring sizes that are not powers of two: the converted
// mix of every pass fits the mixer's buffers as they were built, nothing is written past them,
// and the last frames the converters held come out at the end of playback.
TEST_F(MixerTest, ConvertedPlaybackFitsTheRingsAsBuiltAndEndsWithEveryFrame)
{
    // The input rings come to 512 * 5 * 8 = 20480 and 544 * 4 * 8 = 17408 frames. The factors run
    // from 48000 / 88200, about 0.54, to 44100 / 32000, about 1.38. In the first row 529200
    // session frames become 576000 device frames, and the last input ring is only partly full.
    const struct
    {
        int session;
        double device;
        int buffer;
        int multiplier;
        double seconds;
    } cases[] = {{44100, 48000.0, 512, 5, 12.0}, // factor above 1: more out than in
                 {32000, 44100.0, 544, 4, 4.0},
                 {48000, 44100.0, 544, 4, 4.0},  // factor below 1
                 {88200, 48000.0, 544, 4, 7.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.session) + " Hz on a " + std::to_string(static_cast<int>(c.device)) + " Hz device");
        Release();
        CDeviceManager::Destroy();
        // A session of its own for each row, because the rate differs from row to row; the track
        // and region are therefore built by hand.
        CAudioSession session;
        int error = 0;
        ASSERT_TRUE(session.setSampleRate(c.session, error));
        const long frames = static_cast<long>(c.seconds * c.session);
        const double frequency = 441.0;
        const std::string path = Write("sine" + std::to_string(c.session) + ".wav", c.session, 2, frames,
                                       SineSignal(c.session, frequency));
        // Declared after the session, so it runs first when the scope is left, also when an ASSERT
        // returns early.
        const juce::ScopeGuard released{[this] { Release(); }}; // the mixer goes before its session
        CAudioTrack* track = session.createTrack(nullptr);
        auto region = std::make_unique<CAudioRegion>(&session);
        region->setSampleRate(c.session, error);
        ASSERT_TRUE(region->setFilepath(juce::String::fromUTF8(path.c_str()), error));
        track->addRegion(std::move(region));
        track->setNumChannels();

        const long converted = static_cast<long>(static_cast<double>(frames) * c.device / c.session);
        // Asks for 48000 frames beyond the converted length, so that the end of the sound and the
        // silence after it both fit.
        CVirtualDeviceConfig config = Device(2, converted + 48000);
        config.sampleRates = {c.device};
        config.bufferSizes = {c.buffer};
        config.defaultBufferSize = c.buffer;
        m_GateFrames = c.buffer;
        CVirtualAudioIODeviceType::setDevices({config});
        m_Mixer = std::make_unique<CMixer>();
        // Set before init and setSession, so that the buffers are built for this row's multiplier
        // from the start.
        m_Mixer->setMixerBufferSizeMultiplier(c.multiplier);
        m_Mixer->init(true);
        m_Mixer->setSession(&session, error);
        m_Live = m_Mixer.get();
        ASSERT_TRUE(m_Mixer->isConverting());
        ASSERT_EQ(static_cast<int>(c.device), m_Mixer->deviceRate());
        ASSERT_EQ(c.buffer * c.multiplier * 8, m_Mixer->inputRingSize());
        PlayToTheEnd();

        // The capture is the same sine at the device's rate to within the converter's last
        // few frames, and silence after.
        const juce::AudioBuffer<float> capture = OpenDevice()->capture();
        ASSERT_GE(capture.getNumSamples(), converted);
        for (int ch = 0; ch < 2; ++ch)
        {
            long wrong = 0;
            long first = -1;
            // The check runs to 12 frames before the end, much closer than the 200 of the test
            // above, so frames left behind in the converter at the end of playback would be
            // counted as wrong.
            for (long i = 200; i < converted - 12; ++i)
            {
                const double ideal =
                    0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * frequency * (ch + 1) * i / c.device);
                if (std::abs(capture.getSample(ch, static_cast<int>(i)) - ideal) > 0.02)
                {
                    first = first < 0 ? i : first;
                    ++wrong;
                }
            }
            EXPECT_EQ(0, wrong) << "channel " << ch << ", first wrong frame " << first << " of " << converted;
            long at = 0;
            // A capture that ends early gives a tail of 0, and nothing is compared.
            const long tail = std::max<long>(0, capture.getNumSamples() - (converted + 100));
            EXPECT_EQ(0, Mismatches(capture, ch, converted + 100, tail, [](long) { return 0.0f; }, at)) << at;
        }
    }
}

TEST_F(MixerTest, WithoutADeviceNothingStartsAndTheErrorsSaySo)
{
    AddTrack(Write("stairs.wav", kRate, 2, 4800));
    CVirtualDeviceConfig config = Device();
    config.failOpen = true;
    CVirtualAudioIODeviceType::setDevices({config});
    m_Mixer = std::make_unique<CMixer>();
    m_Mixer->init(true);
    EXPECT_EQ(CEngine::noDevice, m_Mixer->deviceError());
    int error = 0;
    EXPECT_FALSE(m_Mixer->setSession(&m_Session, error));
    // With no device open there is no rate to run the session at, so the failure is reported as a
    // bad sample rate and not as a missing device.
    EXPECT_EQ(CEngine::badSampleRate, error);
    EXPECT_EQ(nullptr, m_Mixer->inputRing(0)) << "no threads, no input rings";
    // Play and stop have to be harmless in this state: no device takes frames, so the playhead
    // stays at 0.
    m_Mixer->setPlayState(CMixer::playing, false, true);
    EXPECT_EQ(0, m_Mixer->getPosition());
    m_Mixer->setPlayState(CMixer::stopped, false, true);

    // A session without channels gets no threads either.
    CAudioSession empty;
    ASSERT_TRUE(empty.setSampleRate(48000, error));
    Release();
    CDeviceManager::Destroy();
    CVirtualAudioIODeviceType::setDevices({Device()});
    m_Mixer = std::make_unique<CMixer>();
    m_Mixer->init(true);
    EXPECT_EQ(0, m_Mixer->deviceError());
    // Cleared so that the code checked next comes from this call. The call returns true and still
    // sets an error, so the result alone does not tell whether the session can play.
    error = 0;
    EXPECT_TRUE(m_Mixer->setSession(&empty, error));
    EXPECT_EQ(CEngine::badSampleRate, error);
    // The local session is destroyed at the end of this test while the fixture's mixer lives on,
    // so the mixer has to let go of it first.
    m_Mixer->setSession(nullptr, error);
}

TEST_F(MixerTest, TheDeviceChosenAndTheMultiplierAreRestoredByTheNextMixer)
{
    AddTrack(Write("stairs.wav", kRate, 2, 4800));
    CVirtualDeviceConfig first = Device();
    first.name = "First";
    CVirtualDeviceConfig second = Device();
    second.name = "Second";
    CVirtualAudioIODeviceType::setDevices({first, second});
    ASSERT_EQ(0, Start());
    ASSERT_EQ("First", OpenDevice()->getName());

    // A borrowed pointer: the device manager owns the devices, so it must not be used after the
    // manager is destroyed below.
    CDevice* chosen = nullptr;
    for (const auto& device : m_Mixer->deviceManager().devices())
        if (device->name() == "Second")
            chosen = device.get();
    ASSERT_NE(nullptr, chosen);
    // Both sizes are set before the device is made current, so the rebuild that follows already
    // uses 256 * 2 = 512 frames.
    chosen->setBufferSize(256);
    chosen->setBufferSizeMultiplier(2);
    int error = 0;
    juce::String message;
    ASSERT_TRUE(m_Mixer->deviceManager().setCurrentDevice(chosen, error, message)) << message;
    EXPECT_EQ("Second", OpenDevice()->getName());
    EXPECT_EQ(256 * 2, m_Mixer->inputRingSize()) << "rebuilt for the new device";
    PlayToTheEnd();

    // After this teardown the next mixer can learn the choice only from what was stored. \"First\"
    // still leads the device list and was opened by default before, so getting \"Second\" shows
    // that the choice was restored.
    Release();
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    ASSERT_EQ(0, Start());
    EXPECT_EQ("Second", OpenDevice()->getName());
    EXPECT_EQ(2, m_Mixer->bufferSizeMultiplier());
    EXPECT_EQ(256 * 2, m_Mixer->inputRingSize());
}

// Paced at real time, eight tracks play on a fraction of one core: the mixer waits, it never spins.
TEST_F(MixerTest, PacedPlaybackOfEightTracksUsesLittleProcessorTime)
{
    // Three seconds of sound, while the test waits for 4800 + 96000 = 100800 frames, about 2.1
    // seconds; the session's end does not fall into the measurement.
    const long frames = 3 * 48000;
    for (int t = 0; t < 8; ++t)
        AddTrack(Write("track" + std::to_string(t) + ".wav", kRate, 2, frames, SineSignal(kRate, 100.0 * (t + 1), 0.1f)));
    CVirtualDeviceConfig config = VirtualDevice("Paced");
    config.realTime = true;
    config.captureFrames = 0;
    CVirtualAudioIODeviceType::setDevices({config});
    ASSERT_EQ(0, Start());
    m_Mixer->setStartPosition(0, true);
    m_Mixer->setPlayState(CMixer::playing, false, true);
    // The first tenth of a second is left out, so the cost of starting up does not count.
    ASSERT_TRUE(OpenDevice()->waitForFrames(4800, 60000));

    // RUSAGE_SELF covers all threads of the process, so the mixer's own threads are included. User
    // and system time are added, with the microseconds turned into seconds.
    const auto cpuSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    // The device counts frames from the start of playback, so the 4800 already waited for are
    // added to the target.
    ASSERT_TRUE(OpenDevice()->waitForFrames(4800 + 96000, 60000)); // two seconds of playback
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    m_Mixer->setPlayState(CMixer::stopped, false, true);
    RecordProperty("cpu_seconds", std::to_string(cpu));
    RecordProperty("wall_seconds", std::to_string(wall));
    std::cout << "8 tracks paced: " << cpu << " s of processor time in " << wall << " s\n";
    // About two seconds of wall time allow about half a second of processor time. A single thread
    // spinning throughout would use close to the full two seconds and fail.
    EXPECT_LT(cpu, wall / 4.0);
}
