// Panned tracks as they are heard: played on the virtual device and rendered offline, each
// channel sample by sample against the pan laws (balance for stereo tracks, spread for mono).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/MixerFixture.h"
#include "engine/render/CAudioRenderInfo.h"

namespace
{
using PanPoints = std::vector<std::pair<juce::uint64, float>>;

// A non-periodic signal per channel that 32-bit float files keep exactly.
float Signal(long frame, int channel)
{
    return static_cast<float>((frame * 37 + channel * 1001) % 4001 - 2000) / 2500.0f;
}

// The pan at a frame: straight lines between the points from the centre at frame 0, the last held.
double PanAt(const PanPoints& points, juce::uint64 frame)
{
    double x0 = 0.0;
    double p0 = 0.0;
    for (const auto& [x, p] : points)
    {
        if (x <= frame)
        {
            x0 = static_cast<double>(x);
            p0 = p;
            continue;
        }
        return p0 + (p - p0) * (static_cast<double>(frame) - x0) / (static_cast<double>(x) - x0);
    }
    return p0;
}

// The gain of a channel: balance on a stereo track, spread on a mono one.
float Gain(double pan, int channel, bool mono)
{
    if (mono)
        return static_cast<float>(channel == 0 ? 0.5 * (1.0 - pan) : 0.5 * (1.0 + pan));
    if (channel == 0)
        return pan > 0.0 ? static_cast<float>(1.0 - pan) : 1.0f;
    return pan < 0.0 ? static_cast<float>(1.0 + pan) : 1.0f;
}

// The mix's anti-denormal offsets and the last bit of a ramp's gain.
constexpr float kTolerance = 1e-6f;

class MixerPanTest : public MixerTest
{
protected:
    static constexpr long kFrames = 12000;

    void SetUp() override
    {
        MixerTest::SetUp();
        CVirtualAudioIODeviceType::setDevices({Device()});
    }

    std::string WriteFloat(const std::string& name, int channels, long frames = kFrames)
    {
        const std::string path = m_Tree.Path(name);
        EXPECT_TRUE(WriteAudioFile(path, AudioFileKind::Wav, kRate, channels, frames, Signal, 32)) << path;
        return path;
    }

    /** Gives the track the curve and lets the mixer lay out the session's channels again. */
    void SetPan(CAudioTrack& track, const PanPoints& points)
    {
        {
            const juce::ScopedLock lock(m_Session.getLock());
            track.destroyPanCurve();
            for (const auto& [position, pan] : points)
                track.panCurve().addPoint(position, pan);
            track.setNumChannels();
        }
        m_Mixer->reinit(true);
    }

    /** Frames [from, from + count) of a channel that miss expected(frame); the first in first. */
    template <typename Expected>
    static long Mismatches(const juce::AudioBuffer<float>& samples, int channel, long from, long count, Expected expected,
                           long& first)
    {
        long wrong = 0;
        first = -1;
        for (long i = from; i < from + count; ++i)
            if (!(std::abs(samples.getSample(channel, static_cast<int>(i)) - expected(i)) <= kTolerance))
            {
                if (first < 0)
                    first = i;
                ++wrong;
            }
        return wrong;
    }

    bool Render(CAudioRenderInfo& request, int& error)
    {
        int ignored = 0;
        if (!m_Mixer->renderAudio(request, ignored))
            return false;
        while (m_Mixer->isRendering())
            m_Mixer->waitForRender(50);
        return m_Mixer->renderResult(error);
    }
};
} // namespace

// One track at a time, stereo then mono, at each steady pan and along a ramp that holds the
// centre, goes hard left, then hard right: each output follows the law frame by frame.
TEST_F(MixerPanTest, ThePanOfATrackIsHeardOnEachSideAsTheLawSays)
{
    const PanPoints ramp = {{0, 0.0f}, {1000, 0.0f}, {5000, -1.0f}, {9000, 1.0f}};
    const std::vector<PanPoints> curves = {{{0, -1.0f}}, {{0, -0.5f}}, {{0, 0.0f}}, {{0, 0.5f}}, {{0, 1.0f}}, ramp};
    for (const int channels : {2, 1})
    {
        SCOPED_TRACE(channels == 2 ? "stereo" : "mono");
        const bool mono = channels == 1;
        Release();
        m_Session.deleteTrack(nullptr);
        CAudioTrack* track = AddTrack(WriteFloat(mono ? "mono.wav" : "stereo.wav", channels));
        ASSERT_EQ(0, Start());
        PlayToTheEnd();
        const juce::AudioBuffer<float> unpanned = OpenDevice()->capture();
        ASSERT_GE(unpanned.getNumSamples(), kFrames);

        for (const PanPoints& curve : curves)
        {
            SCOPED_TRACE(curve.size() == 1 ? std::to_string(curve[0].second) : "ramp");
            SetPan(*track, curve);
            EXPECT_EQ(mono && curve.size() == 1 && curve[0].second == 0.0f ? 1u : 2u, m_Session.numChannels());
            PlayToTheEnd();
            const juce::AudioBuffer<float> capture = OpenDevice()->capture();
            ASSERT_GE(capture.getNumSamples(), kFrames);
            for (int c = 0; c < 2; ++c)
            {
                const auto expected = [&](long i) {
                    const double pan = PanAt(curve, static_cast<juce::uint64>(i));
                    return Signal(i, mono ? 0 : c) * Gain(pan, c, mono);
                };
                long first = 0;
                EXPECT_EQ(0, Mismatches(capture, c, 0, kFrames, expected, first)) << "output " << c << ", first at " << first;
                // Where the curve is at the centre the device gets the same bits as without it.
                const long centre = curve.size() == 1 ? (curve[0].second == 0.0f ? kFrames : 0) : 1000;
                EXPECT_EQ(0, std::memcmp(capture.getReadPointer(c), unpanned.getReadPointer(c),
                                         static_cast<size_t>(centre) * sizeof(float)))
                    << "output " << c;
            }
        }
    }
}

// An offline mix of a stereo track ramping from hard left to hard right and, after it, a mono
// track held half left: the file holds each side by the laws.
TEST_F(MixerPanTest, AnOfflineRenderHoldsThePannedMix)
{
    CAudioTrack* stereo = AddTrack(WriteFloat("stereo.wav", 2, 24000));
    CAudioTrack* mono = AddTrack(WriteFloat("mono.wav", 1), 24000);
    ASSERT_EQ(0, Start());
    const PanPoints ramp = {{0, -1.0f}, {24000, 1.0f}};
    const PanPoints halfLeft = {{0, -0.5f}};
    SetPan(*stereo, ramp);
    SetPan(*mono, halfLeft);
    ASSERT_EQ(4u, m_Session.numChannels());

    const long total = 24000 + kFrames;
    CAudioRenderInfo request;
    request.setDestination(juce::String::fromUTF8(m_Tree.Path("mix.wav").c_str()));
    ASSERT_TRUE(request.setRenderType(CAudioRenderInfo::kRenderMix));
    request.setStartPosition(0);
    ASSERT_TRUE(request.setStopPosition(static_cast<juce::uint64>(total)));
    ASSERT_TRUE(request.setBitDepth(32, true));
    int error = -1;
    ASSERT_TRUE(Render(request, error)) << error;
    EXPECT_EQ(0, error);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(request.destination())));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(total, reader->lengthInSamples);
    juce::AudioBuffer<float> samples(2, static_cast<int>(total));
    ASSERT_TRUE(reader->read(&samples, 0, static_cast<int>(total), 0, true, true));
    for (int c = 0; c < 2; ++c)
    {
        const auto expected = [&](long i) {
            if (i < 24000)
                return Signal(i, c) * Gain(PanAt(ramp, static_cast<juce::uint64>(i)), c, false);
            return Signal(i - 24000, 0) * Gain(-0.5, c, true);
        };
        long first = 0;
        EXPECT_EQ(0, Mismatches(samples, c, 0, total, expected, first)) << "channel " << c << ", first at " << first;
    }
}
