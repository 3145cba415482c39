/*
 * Renders stretched and pitch-shifted copies of a three-second sine and checks the written file,
 * the progress calls and what remains in the target folder. The fixture keeps the source in one
 * folder and the target in another that starts empty, so a listing shows any working file left
 * behind. A render either puts a complete copy at the target or fails and leaves the earlier file
 * as it was; the failing cases first write a known text there to see this.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "JuceHeader.h"
#include "assembly/sound/SSoundStretch.h"
#include "support/AudioFixture.h"
#include "support/FakeProgressBox.h"
#include "support/FileSizeLimit.h"
#include "support/TempTree.h"

namespace
{
/** The rate, channels, bits and length of a WAV file; frames -1 when it cannot be read. */
struct WavFacts
{
    double rate = 0;
    int channels = 0;
    int bits = 0;
    long frames = -1;
    float peak = 0.0f;
};

WavFacts Inspect(const std::string& path)
{
    WavFacts facts;
    juce::WavAudioFormat wav;
    // createReaderFor takes over the raw stream, hence release(); the true has the stream deleted
    // if it cannot be opened as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(juce::File(juce::String::fromUTF8(path.c_str())).createInputStream().release(), true));
    if (reader == nullptr)
        return facts;
    facts.rate = reader->sampleRate;
    facts.channels = static_cast<int>(reader->numChannels);
    facts.bits = static_cast<int>(reader->bitsPerSample);
    facts.frames = static_cast<long>(reader->lengthInSamples);
    juce::Range<float> levels[2];
    reader->readMaxLevels(0, reader->lengthInSamples, levels, 2);
    facts.peak = std::max(levels[0].getEnd(), levels[1].getEnd());
    return facts;
}

/** The names in a folder, hidden ones too. */
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

class SSoundStretchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Source = m_Tree.Path("in/cue.wav");
        m_Tree.Folder("in");
        m_Tree.Folder("out");
        ASSERT_TRUE(WriteAudioFile(m_Source, AudioFileKind::Sdtw, 44100, 2, 3 * 44100, SineSignal(44100, 220.0)));
    }

    SSoundStretch Stretcher(float ratio, long pitch)
    {
        SSoundStretch stretch;
        stretch.SetSource(SFileSpec::FromNativePath(m_Source));
        stretch.SetTarget(SFileSpec::FromNativePath(Target()));
        stretch.SetTempoRatio(ratio);
        stretch.SetPitchShift(pitch);
        return stretch;
    }

    std::string Target() const { return m_Tree.Path("out/1250[-2].wav"); }

    TempTree m_Tree;
    std::string m_Source;
};
} // namespace

TEST_F(SSoundStretchTest, CopiesHaveTheLengthTheRatioImplies)
{
    const struct
    {
        float ratio;
        long pitch;
        float rateChange;
    } cases[] = {{1.25f, -2, 0.0f}, {0.8f, 0, 0.0f}, {1.0f, 3, 0.0f}, {1.0f, 0, 25.0f}};
    // Each pass writes over the copy of the pass before. Neighbouring cases differ in length, 2.4,
    // 3.75, 3.0 and 2.4 s, so a copy that was not replaced would show.
    for (const auto& c : cases)
    {
        SSoundStretch stretch = Stretcher(c.ratio, c.pitch);
        stretch.SetRateChange(c.rateChange);
        FakeProgressBox progress;
        stretch.SetProgressBox(&progress);
        ASSERT_TRUE(stretch.Stretch(nullptr, false)) << c.ratio;

        const WavFacts facts = Inspect(Target());
        EXPECT_EQ(44100.0, facts.rate);
        EXPECT_EQ(2, facts.channels);
        EXPECT_EQ(16, facts.bits);
        // Pitch is left out because it must not change the length. A ratio of 1.25 and a rate
        // change of 25 percent both give 3 / 1.25 = 2.4 s.
        const double speed = c.ratio * (1.0 + c.rateChange / 100.0);
        EXPECT_NEAR(3.0 / speed, facts.frames / 44100.0, 0.02) << c.ratio << " " << c.pitch << " " << c.rateChange;
        EXPECT_GT(facts.peak, 0.3f) << "the copy holds the sound";
        EXPECT_EQ(1, progress.begun);
        EXPECT_EQ(1, progress.finished);
        // Whole segments of the float 0.1 in 3 s: 29 (a remainder is not counted); 30 are read.
        EXPECT_EQ(29, progress.maximum);
        EXPECT_EQ(30, progress.steps);
        EXPECT_EQ(std::vector<std::string>{"1250[-2].wav"}, Listing(m_Tree.Path("out")));
        EXPECT_EQ("SDTW", FileMagic(m_Source)) << "the source stays as it is";
    }
}

TEST_F(SSoundStretchTest, ARangeOfTheSourceIsRenderedAlone)
{
    SSoundStretch stretch = Stretcher(1.25f, 0);
    // 2.05 s is no whole number of 0.1 s segments, so a shorter last piece has to be rendered too.
    // Losing its 0.05 s would shorten the copy by 0.04 s, more than the 0.02 allowed.
    stretch.SetRange(SRangeTime(STime(0.5), STime(2.55)));
    ASSERT_TRUE(stretch.Stretch(nullptr, true));
    EXPECT_NEAR(2.05 / 1.25, Inspect(Target()).frames / 44100.0, 0.02);
}

TEST_F(SSoundStretchTest, CancelledOrUnfinishedRendersLeaveNothingBehind)
{
    // An earlier copy stays untouched when a new render fails.
    m_Tree.Write("out/1250[-2].wav", "earlier copy");
    {
        SSoundStretch stretch = Stretcher(1.25f, -2);
        // This box ends the render early, and even then it must be finished exactly once.
        FakeProgressBox progress(5);
        stretch.SetProgressBox(&progress);
        EXPECT_FALSE(stretch.Stretch(nullptr, false));
        EXPECT_EQ(1, progress.finished);
    }
    {
        // The range runs past the sound's end: the reads stop early.
        SSoundStretch stretch = Stretcher(1.25f, -2);
        // The sound is 3 s long, so only 2 of the 19 s asked for exist.
        stretch.SetRange(SRangeTime(STime(1.0), STime(20.0)));
        EXPECT_FALSE(stretch.Stretch(nullptr, true));
    }
    {
        const std::string empty = m_Tree.Path("in/empty.wav");
        ASSERT_TRUE(WriteAudioFile(empty, AudioFileKind::Wav, 44100, 2, 0, SineSignal(44100, 220.0)));
        SSoundStretch stretch = Stretcher(1.25f, -2);
        stretch.SetSource(SFileSpec::FromNativePath(empty));
        EXPECT_FALSE(stretch.Stretch(nullptr, true));
    }
    {
        SSoundStretch stretch = Stretcher(1.25f, -2);
        stretch.SetSource(SFileSpec());
        EXPECT_FALSE(stretch.Stretch(nullptr, true));
        // The source is put back so that the missing target folder is the only reason left to
        // fail.
        stretch.SetSource(SFileSpec::FromNativePath(m_Source));
        stretch.SetTarget(SFileSpec::FromNativePath(m_Tree.Path("no such folder/copy.wav")));
        EXPECT_FALSE(stretch.Stretch(nullptr, true));
    }
    EXPECT_EQ(std::vector<std::string>{"1250[-2].wav"}, Listing(m_Tree.Path("out")));
    EXPECT_EQ("earlier copy", TempTree::Read(Target()));
}

// A disk that fills up while the copy is written, part way or only at its last buffered bytes
// and the header written when it closes: the render fails and the earlier copy stays.
TEST_F(SSoundStretchTest, ACopyTheDiskHasNoRoomForFailsAndLeavesTheEarlierCopy)
{
    ASSERT_TRUE(Stretcher(1.25f, -2).Stretch(nullptr, true));
    // Taken from a whole render, before the text replaces it. At 2.4 s of 44100 four-byte frames a
    // second the copy has about 423360 bytes, so a limit of 65536 stops it part way, and one 10
    // bytes short of the whole stops it only at the end.
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(Target()));
    for (const rlim_t limit : {rlim_t{65536}, size - 10})
    {
        SCOPED_TRACE(limit);
        m_Tree.Write("out/1250[-2].wav", "earlier copy");
        SSoundStretch stretch = Stretcher(1.25f, -2);
        bool stretched = true;
        {
            // The limit holds only inside this block, so writing the earlier copy and reading the
            // results back are not subject to it.
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.IsSet());
            stretched = stretch.Stretch(nullptr, true);
        }
        EXPECT_FALSE(stretched);
        EXPECT_EQ("earlier copy", TempTree::Read(Target()));
        EXPECT_EQ(std::vector<std::string>{"1250[-2].wav"}, Listing(m_Tree.Path("out")));
    }
}
