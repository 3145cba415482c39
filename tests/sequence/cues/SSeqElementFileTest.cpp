// The audio-file clip: its length and crossfade rules, which part of the file each flag plays,
// the auto fit's crossfade as the engine hears it, the smart razor and the element node.
#include "sequence/SequenceFixture.h"

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "JuceHeader.h"
#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/elements/SElementFactory.h"
#include "sequence/sound/SSoundClipIterator.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
using FileClipTest = SequenceFixture;

// Make sets only the beginning flag, so a test that wants the auto fit must set the ending flag as
// well. Both together play the head and the tail of the file with a crossfade between them; with
// neither, the middle of the file plays.
constexpr unsigned long kBeginning = SSeqElementFile::kBeginningFlag;
constexpr unsigned long kEnding = SSeqElementFile::kEndingFlag;

/** A 60 s file without audio behind it: enough for the clip's arithmetic. */
class SixtySeconds : public SSoundFile
{
public:
    // The length is all the file is given, and the trims, durations and crossfades are bounded by
    // it. Clips get the file as a plain pointer, so each test declares it ahead of its clips and
    // it is destroyed after them.
    SixtySeconds() { SetFileLength(60.0); }
};

// The values are seconds, the first counted in the element and the other two in the file. The end
// in the element follows as destination + sourceEnd - sourceStart. {0, 0, 25} followed by {20, 40,
// 60} therefore sounds until 25 s and overlaps the next clip by 5 s.
struct Played
{
    double destination;
    double sourceStart;
    double sourceEnd;
};

/** The clips the element yields, in element time. */
std::vector<Played> ClipsOf(const SSeqElementFile& clip)
{
    std::vector<Played> played;
    for (long i = 0; i < clip.GetNumSoundClips(); ++i)
    {
        // A new clip for each index, so that nothing filled in for the previous one can show up in
        // this one's times.
        SSoundClip c;
        clip.GetSoundClip(i, c);
        played.push_back({c.GetDestination().GetSeconds(), c.GetSourceRange().GetStart().GetSeconds(),
                          c.GetSourceRange().GetEnd().GetSeconds()});
    }
    return played;
}

// A request of 0.5 s counts as too short and takes the whole 60 s, and one of 90 s is cut to the
// same 60 s. The crossfade starts at half the resulting duration and lasts 5 s unless less
// remains: at 6 s it starts at 3 s and gets min(5, 6 - 3) = 3 s. Without a file there is no clip
// at all.
TEST_F(FileClipTest, MakeTakesTheWholeFileForShortRequestsAndNeverMore)
{
    SixtySeconds file;
    EXPECT_EQ(SSeqElementFile::Make(10.0, nullptr), nullptr);
    const struct
    {
        double request, duration, crossfadeTime;
    } cases[] = {{0.5, 60, 30}, {90, 60, 30}, {40, 40, 20}, {6, 6, 3}};
    for (const auto& c : cases)
    {
        auto clip = SSeqElementFile::Make(c.request, &file);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->GetDuration().GetSeconds(), c.duration, 1e-9) << c.request;
        EXPECT_NEAR(clip->GetCrossfadeTime().GetSeconds(), c.crossfadeTime, 1e-9) << c.request;
        EXPECT_NEAR(clip->GetCrossfadeLength().GetSeconds(), std::min(5.0, c.duration - c.crossfadeTime), 1e-9);
        EXPECT_EQ(clip->GetElementFlags() & (kBeginning | kEnding), kBeginning);
        EXPECT_EQ(clip->GetType(), SElementBase::eElementFile);
    }
}

// The duration is what the test asks for, storedDuration what the clip keeps of it. They differ
// only where the request exceeds the file, as with 70 s asked of a 60 s file.
struct PlayCase
{
    const char* what;
    unsigned long flags;
    double trimStart, trimEnd, duration;
    double storedDuration;
    std::vector<Played> clips;
};

TEST_F(FileClipTest, TheFlagsChooseWhichPartOfTheFilePlays)
{
    // Worked on 40 s of a 60 s file. From the beginning, a start trim of 5 s gives 5 to 45 s. From
    // the ending, an end trim of 5 s makes the clip stop at 55 s and so start at 15 s. With
    // neither flag the clip is centred: (60 - 40) / 2 = 10 s are left out on each side.
    const PlayCase cases[] = {
        {"beginning", kBeginning, 0, 0, 40, 40, {{0, 0, 40}}},
        {"beginning, trimmed", kBeginning, 5, 0, 40, 40, {{0, 5, 45}}},
        {"ending, trimmed", kEnding, 0, 5, 40, 40, {{0, 15, 55}}},
        {"neither", 0, 0, 0, 40, 40, {{0, 10, 50}}},
        {"neither, longer than the file", 0, 0, 0, 70, 60, {{0, 0, 60}}},
        // Head [0, 22.5] faded out over [20, 25]; tail [42.5, 60] at 22.5, slid into the crossfade.
        {"auto fit", kBeginning | kEnding, 0, 0, 40, 40, {{0, 0, 25}, {20, 40, 60}}},
        {"both, as long as the file", kBeginning | kEnding, 0, 0, 60, 60, {{0, 0, 60}}},
    };
    for (const PlayCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SixtySeconds file;
        // A request of zero takes the whole file, which leaves the setters below to shape the
        // clip. Their order matters: trims can shorten the duration, the duration bounds the
        // crossfade time, and that time bounds the crossfade length, so each value is set after
        // the one that limits it.
        auto clip = SSeqElementFile::Make(0.0, &file);
        clip->SetFlags(c.flags);
        clip->SetClipStart(c.trimStart);
        clip->SetClipEnd(c.trimEnd);
        clip->SetDuration(c.duration);
        // Half of the stored duration, not of the requested one: in the 70 s case the clip holds
        // 60 s, so the crossfade time is 30 s and not 35 s.
        clip->SetCrossfadeTime(clip->GetDuration().GetSeconds() / 2.0);
        clip->SetCrossfadeLength(5.0);
        clip->PerformElementChangedTasks();
        EXPECT_NEAR(clip->GetDuration().GetSeconds(), c.storedDuration, 1e-9);
        const std::vector<Played> got = ClipsOf(*clip);
        // This has to stop the test on a mismatch, because the loop below uses the index of the
        // clips found to read the expected ones.
        ASSERT_EQ(got.size(), c.clips.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].destination, c.clips[i].destination, 1e-9) << "clip " << i;
            EXPECT_NEAR(got[i].sourceStart, c.clips[i].sourceStart, 1e-9) << "clip " << i;
            EXPECT_NEAR(got[i].sourceEnd, c.clips[i].sourceEnd, 1e-9) << "clip " << i;
        }
    }
}

// The setters store a limited value and return whether the stored value changed, not whether the
// request was met in full. Asking for 12 s stores 10 s and returns true, while asking for 6 s with
// 4 s stored is limited to 4 s again and returns false.
TEST_F(FileClipTest, CrossfadesAndTrimsAreClampedToWhatTheClipAndTheFileLeave)
{
    SixtySeconds file;
    auto clip = SSeqElementFile::Make(40.0, &file);
    EXPECT_TRUE(clip->SetCrossfadeLength(12.0));
    EXPECT_NEAR(clip->GetCrossfadeLength().GetSeconds(), 10.0, 1e-9);
    EXPECT_FALSE(clip->SetCrossfadeLength(10.0)) << "unchanged";
    // Moving the crossfade shortens it as well: from 36 s only 40 - 36 = 4 s remain in the clip,
    // so the stored 10 s cannot stay.
    EXPECT_TRUE(clip->SetCrossfadeTime(36.0));
    EXPECT_NEAR(clip->GetCrossfadeLength().GetSeconds(), 4.0, 1e-9) << "shortened to what the time leaves";
    EXPECT_FALSE(clip->SetCrossfadeLength(6.0)) << "still 4 s";
    EXPECT_TRUE(clip->SetCrossfadeTime(80.0));
    EXPECT_NEAR(clip->GetCrossfadeTime().GetSeconds(), 40.0, 1e-9) << "at most the duration";

    // The crossfade sits in the middle before and after the change: 20 s of 40 s becomes 3 s of 6
    // s. Left at 20 s it would lie beyond the end of the shortened clip.
    auto moved = SSeqElementFile::Make(40.0, &file);
    moved->SetCrossfadeTime(20.0);
    moved->SetDuration(6.0);
    EXPECT_NEAR(moved->GetCrossfadeTime().GetSeconds(), 3.0, 1e-9);

    // Trims bound each other and shorten a clip that no longer fits.
    auto trimmed = SSeqElementFile::Make(0.0, &file);
    // The start trim of 10 s leaves 50 s of the file, and the clip shrinks to that. An end trim of
    // 55 s is then limited to those 50 s, which leaves a duration of zero but not a negative one.
    // The trim of -3 s still returns true, because the stored start goes from 10 s to 0.
    trimmed->SetFlags(kBeginning | kEnding);
    EXPECT_TRUE(trimmed->SetClipStart(10.0));
    EXPECT_NEAR(trimmed->GetDuration().GetSeconds(), 50.0, 1e-9);
    EXPECT_TRUE(trimmed->SetClipEnd(55.0));
    EXPECT_NEAR(trimmed->GetClipEnd().GetSeconds(), 50.0, 1e-9);
    EXPECT_NEAR(trimmed->GetDuration().GetSeconds(), 0.0, 1e-9);
    EXPECT_FALSE(trimmed->SetClipEnd(50.0));
    EXPECT_TRUE(trimmed->SetClipStart(-3.0)) << "a negative trim is none";
    EXPECT_NEAR(trimmed->GetClipStart().GetSeconds(), 0.0, 1e-9);
}

// The clip lies on the track from 10 s to 40 s. The track time 14 s becomes a start trim of 14 -
// 10 = 4 s, and 35 s an end trim of 40 - 35 = 5 s. A time of 50 s falls outside and leaves the
// earlier trim alone. The 4 s trim does not move the end, as 56 s of file still cover the 30 s.
TEST_F(FileClipTest, TrimsFromTrackTimesApplyOnlyInsideTheClip)
{
    SixtySeconds file;
    SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
    auto clip = SSeqElementFile::Make(30.0, &file);
    track.AddElement(clip, 10.0);
    clip->SetClipStartFromSequenceTime(14.0);
    EXPECT_NEAR(clip->GetClipStart().GetSeconds(), 4.0, 1e-9);
    clip->SetClipStartFromSequenceTime(50.0);
    EXPECT_NEAR(clip->GetClipStart().GetSeconds(), 4.0, 1e-9) << "outside the clip";
    clip->SetClipEndFromSequenceTime(35.0);
    EXPECT_NEAR(clip->GetClipEnd().GetSeconds(), 5.0, 1e-9) << "the last 5 s of the clip";
}

TEST_F(FileClipTest, ParticlesMarkTheEdgesTheFlagsAndTheCrossfade)
{
    SixtySeconds file;
    auto clip = SSeqElementFile::Make(40.0, &file);
    // No track lays this clip out, so the test gives it its length itself; the end particle is
    // expected at these 40 s.
    clip->SetLength(40.0);
    clip->SetFlag(kEnding, true);
    std::vector<std::pair<double, SParticle::eParticleType>> got;
    STime extra = 0.0;
    // Fade particles are left out here, so that the list holds just the marks for the edges, the
    // two flags and the crossfade. The comparison covers the order too: start, beginning and
    // ending share the time 0 and must come in that sequence. The crossfade's particle carries its
    // length as the extra time.
    for (const SParticle& p : clip->GetParticles())
        if (p.m_Type != SParticle::eParticleLeftFade && p.m_Type != SParticle::eParticleRightFade)
        {
            got.emplace_back(p.m_Time.GetSeconds(), p.m_Type);
            if (p.m_Type == SParticle::eParticleCrossfade)
                extra = p.m_ExtraTime;
        }
    const std::vector<std::pair<double, SParticle::eParticleType>> want{
        {0, SParticle::eParticleStart}, {0, SParticle::eParticleBeginning}, {0, SParticle::eParticleEnding},
        {20, SParticle::eParticleCrossfade}, {40, SParticle::eParticleEnd}};
    EXPECT_EQ(got, want);
    EXPECT_NEAR(extra.GetSeconds(), 5.0, 1e-9);

    // A copy (an undo step's, a paste's) shows the same particles, fades included, as soon as
    // it is asked, and again after its own edit.
    clip->SetLeftFadeLength(1.5);
    // Takes the element by non-const reference and includes the extra times, so a fade or
    // crossfade of another length shows as a difference even when its particle stays in place.
    const auto all = [](SElementBase& element) {
        std::vector<std::tuple<double, SParticle::eParticleType, double>> list;
        for (const SParticle& p : element.GetParticles())
            list.emplace_back(p.m_Time.GetSeconds(), p.m_Type, p.m_ExtraTime.GetSeconds());
        return list;
    };
    const auto original = all(*clip);
    // The five marks from above plus one for the left fade just set. The right fade has no
    // particle until it gets a length further down.
    ASSERT_EQ(original.size(), want.size() + 1);
    const SElementPtr copy = clip->MakeCopy();
    EXPECT_EQ(all(*copy), original);
    // The same edit is made on both sides, the copy first. If the copy kept particles from before
    // its edit, or shared them with the original, the last comparison would fail.
    copy->SetRightFadeLength(2.0);
    clip->SetRightFadeLength(2.0);
    EXPECT_EQ(all(*copy), all(*clip));
}

// The cut falls in the middle of the crossfade, 20 + 5 / 2 = 22.5 s. The head block plays the file
// from 0 to 22.5 s, the tail its last 40 - 22.5 = 17.5 s, so from 42.5 s on. The blocks meet
// without overlapping and add up to the clip's 40 s.
TEST_F(FileClipTest, SmartRazorHandsOutTheHeadAndTheTailAsBlocks)
{
    SixtySeconds file;
    file.GetBlockTrack().SetName(SString(u"take"));
    auto clip = SSeqElementFile::Make(40.0, &file);
    clip->SetName(SString(u"Take"));
    clip->SetFlag(kEnding, true);
    clip->PerformElementChangedTasks();
    ASSERT_TRUE(clip->CanSmartRazor());
    EXPECT_TRUE(clip->CanSmartExtend());
    const std::unique_ptr<SSeqTrackEdit> parts = clip->SmartRazor();
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->GetNumElements(), 2u);
    // The casts are unchecked and rely on the razor putting only SSeqElementBlock elements on its
    // track. The references stay valid as long as parts, which owns that track.
    const auto& head = static_cast<const SSeqElementBlock&>(*parts->GetElement(0));
    const auto& tail = static_cast<const SSeqElementBlock&>(*parts->GetElement(1));
    EXPECT_NEAR(head.GetSourceRange().GetStart().GetSeconds(), 0.0, 1e-9);
    EXPECT_NEAR(head.GetSourceRange().GetEnd().GetSeconds(), 22.5, 1e-9);
    EXPECT_NEAR(tail.GetSourceRange().GetStart().GetSeconds(), 42.5, 1e-9);
    EXPECT_NEAR(tail.GetStart().GetSeconds(), 22.5, 1e-9);
    EXPECT_NEAR(parts->GetLength().GetSeconds(), 40.0, 1e-9) << "together as long as the clip";
    // The head takes the clip's own name, \"Take\", and not the block track's lower-case \"take\";
    // the tail gets the same name with a number.
    EXPECT_EQ(Utf8(head.GetName(false)), "Take");
    EXPECT_EQ(Utf8(tail.GetName(false)), "Take 2");
    EXPECT_EQ(head.GetSourceFile(), &file);

    clip->SetFlag(kEnding, false);
    clip->PerformElementChangedTasks();
    // With only the beginning flag left there is a single stretch of file to play, so the razor
    // has one block to hand out.
    EXPECT_EQ(clip->SmartRazor()->GetNumElements(), 1u);
}

TEST_F(FileClipTest, AClipShortenedUnderItsCrossfadeSavesTheCrossfadeItPlaysAndReadsItBack)
{
    SixtySeconds file;
    // The map ties the id \"1\" to the file. Saving and reading use the same map, so the element
    // that is read finds its way back to this very file.
    SSoundFileMap files{{SString(u"1"), &file}};
    auto clip = SSeqElementFile::Make(40.0, &file);
    clip->SetCrossfadeTime(20.0);
    clip->SetCrossfadeLength(5.0);
    ASSERT_TRUE(clip->SetDuration(6.0));
    EXPECT_NEAR(clip->GetCrossfadeTime().GetSeconds(), 3.0, 1e-9);
    EXPECT_NEAR(clip->GetCrossfadeLength().GetSeconds(), 3.0, 1e-9) << "what the middle leaves";

    // Serialize writes when its first argument is false and reads when it is true. The factory
    // supplies a bare element of the type for the read to fill. Saving that element again and
    // comparing the whole text covers every value in the node, not just those checked one by one.
    XmlDocument doc;
    ASSERT_TRUE(clip->Serialize(false, &doc.Db(), doc.Root(), files, 101));
    const SElementPtr loaded = SElementFactory::Create_static(SElementBase::eElementFile);
    ASSERT_TRUE(loaded->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    XmlDocument again;
    ASSERT_TRUE(loaded->Serialize(false, &again.Db(), again.Root(), files, 101));
    EXPECT_EQ(again.Text(), doc.Text()) << "read back, saved again: the same node";
    EXPECT_NEAR(static_cast<const SSeqElementFile&>(*loaded).GetCrossfadeLength().GetSeconds(), 3.0, 1e-9);
}

TEST_F(FileClipTest, ACrossfadeToTheClipsEndSavesTheSameAfterARead)
{
    // The node's numbers are written to ten places, so a crossfade from the middle to the end
    // of a clip can read back a unit of the last place longer than what the read length leaves.
    SixtySeconds file;
    SSoundFileMap files{{SString(u"1"), &file}};
    // For 1.77994319672 the length is written as 1.7799431967, while the half, 0.88997159836, is
    // rounded up to 0.8899715984. Time and length of the crossfade then add up to 1.7799431968,
    // one unit of the last place too long. For 1.77994319668 the half is rounded down and the sum
    // falls one unit short. 6.0 has no rounding at all.
    for (const double duration : {1.77994319672, 1.77994319668, 2.30000000003, 7.12345678905, 6.0})
    {
        SCOPED_TRACE(duration);
        auto clip = SSeqElementFile::Make(duration, &file);
        ASSERT_NEAR(clip->GetCrossfadeTime().GetSeconds(), duration / 2.0, 1e-12);
        XmlDocument doc;
        ASSERT_TRUE(clip->Serialize(false, &doc.Db(), doc.Root(), files, 101));
        const SElementPtr loaded = SElementFactory::Create_static(SElementBase::eElementFile);
        ASSERT_TRUE(loaded->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
        // Setting the duration to its own value and running the change tasks sends the values
        // through their limits once more. A crossfade that is too long by just the rounding must
        // not be shortened by this, or the second save would differ.
        loaded->SetDuration(loaded->GetDuration());
        loaded->PerformElementChangedTasks();
        XmlDocument again;
        ASSERT_TRUE(loaded->Serialize(false, &again.Db(), again.Root(), files, 101));
        EXPECT_EQ(again.Text(), doc.Text()) << "read back, saved again: the same node";
        const auto& read = static_cast<const SSeqElementFile&>(*loaded);
        EXPECT_LE(read.GetCrossfadeTime().GetSeconds() + read.GetCrossfadeLength().GetSeconds(),
                  read.GetDuration().GetSeconds() + 1e-9);
    }
}

TEST_F(FileClipTest, TheElementNodeRoundTripsThroughTheFactory)
{
    XmlDocument doc;
    SixtySeconds file;
    SSoundFileMap files{{SString(u"1"), &file}};
    // The crossfade values differ from the 20 s and 5 s that Make would give, so a value lost in
    // the node cannot be mistaken for one read back. They also fit: 18 + 7 stays below 40 s, and
    // the trims leave 55 s of file, so no setter changes them.
    auto clip = SSeqElementFile::Make(40.0, &file);
    clip->SetFlag(kEnding, true);
    clip->SetClipStart(2.0);
    clip->SetClipEnd(3.0);
    clip->SetCrossfadeTime(18.0);
    clip->SetCrossfadeLength(7.0);
    clip->SetStart(12.0);
    clip->SetLength(40.0);
    ASSERT_TRUE(clip->Serialize(false, &doc.Db(), doc.Root(), files, 101));
    const std::string text = doc.Text();
    // The text itself is checked because a reader and a writer that share the same mistake would
    // still pass a round trip. This pins the node names and the ten decimal places; the crossfade
    // time is stored as CrossFadeStart.
    for (const char* node : {"<CrossFadeStart>18.0000000000</CrossFadeStart>",
                             "<CrossFadeLength>7.0000000000</CrossFadeLength>", "<TrimStart>2.0000000000</TrimStart>",
                             "<TrimEnd>3.0000000000</TrimEnd>", "type=\"FileBlock\""})
        EXPECT_NE(text.find(node), std::string::npos) << node << "\n" << text;
    EXPECT_LT(text.find("CrossFadeStart"), text.find("TrimEnd")) << "written in order";

    const SElementPtr loaded = SElementFactory::Create_static(SElementBase::eElementFile);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), files, 101));
    const auto& read = static_cast<const SSeqElementFile&>(*loaded);
    EXPECT_NEAR(read.GetDuration().GetSeconds(), 40.0, 1e-9);
    EXPECT_NEAR(read.GetCrossfadeTime().GetSeconds(), 18.0, 1e-9);
    EXPECT_NEAR(read.GetCrossfadeLength().GetSeconds(), 7.0, 1e-9);
    EXPECT_NEAR(read.GetClipStart().GetSeconds(), 2.0, 1e-9);
    EXPECT_NEAR(read.GetClipEnd().GetSeconds(), 3.0, 1e-9);
    // Two clips show that both flags came back, since a single flag would play one stretch.
    EXPECT_EQ(read.GetNumSoundClips(), 2);
    EXPECT_EQ(ClipsOf(read).size(), 2u);
    EXPECT_EQ(read.GetHeadPart().GetSourceFile(), &file);

    // Without its file the trims are kept as stored, for the save before the file is found.
    SSoundFileMap none;
    const SElementPtr orphan = SElementFactory::Create_static(SElementBase::eElementFile);
    ASSERT_TRUE(orphan->Serialize(true, &doc.Db(), doc.Find(u"/Project/Element"), none, 101));
    EXPECT_NEAR(static_cast<const SSeqElementFile&>(*orphan).GetClipStart().GetSeconds(), 2.0, 1e-9);
    EXPECT_NEAR(static_cast<const SSeqElementFile&>(*orphan).GetClipEnd().GetSeconds(), 3.0, 1e-9);
}

// ----- the auto fit as it sounds -----

constexpr double kRate = 22050.0;
// At the rate above this makes 1,323,000 frames. The length matches the file used in the
// arithmetic tests, so their times hold here too.
constexpr double kSeconds = 60.0;
/** Off a whole number of cycles per 20 s, so that head and tail meet out of phase. */
constexpr double kFrequency = 220.13;

/** A 60 s mono sine file, the track that plays a clip of it, and a mix of what the track yields. */
class AutoFitSoundTest : public SequenceFixture
{
protected:
    // The samples to compare with are decoded from the file by JUCE and not through m_File, so a
    // wrong length or offset on that side cannot hide in both. The reader takes over the input
    // stream, and the true makes JUCE delete the stream if no reader can be made.
    void SetUp() override
    {
        SequenceFixture::SetUp();
        const auto frames = static_cast<long>(kRate * kSeconds);
        ASSERT_TRUE(WriteAudioFile(m_Tree.Path("take.wav"), AudioFileKind::Wav, kRate, 1, frames,
                                   SineSignal(kRate, kFrequency, 0.5f)));
        ASSERT_EQ(m_File.Open(m_Tree.Spec("take.wav")), 0);
        ASSERT_NEAR(m_File.GetFileLength().GetSeconds(), kSeconds, 1e-6);

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(new juce::FileInputStream(juce::File(m_Tree.Path("take.wav"))), true));
        ASSERT_NE(reader, nullptr);
        juce::AudioBuffer<float> buffer(1, static_cast<int>(reader->lengthInSamples));
        reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, false);
        m_Source.assign(buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples());
    }

    /** The track's clips through the iterator, mixed at the file's rate with their envelopes. */
    std::vector<float> Mix(double length)
    {
        // Adding 0.5 before the cast rounds to the nearest frame, so a product just below a whole
        // number does not lose one: 40 s gives 882,000 frames.
        std::vector<float> out(static_cast<std::size_t>(length * kRate + 0.5), 0.0f);
        SSoundClipIterator iterator;
        EXPECT_EQ(iterator.SetAssemblySRate(static_cast<long>(kRate)), 0);
        iterator.Initialize(&m_Track, 2);
        iterator.OnUpdateClips();
        iterator.SeekPosition(0.0);
        SSoundClip* play = nullptr;
        m_ClipCount = 0;
        // The iterator is set up with its rate, the track and the current clips and then moved to
        // 0 before it is asked for clips. The loop ends at the first answer other than a clip
        // handed out.
        while (iterator.GetNextClip(nullptr, &play, nullptr) == SSoundClipIterator::eClipHandedOut)
        {
            ++m_ClipCount;
            // Track and file times are each rounded to the nearest frame, so a clip at 20 s that
            // starts 40 s into the file runs from frame 441,000 with source frame 882,000.
            const auto from = static_cast<long>(std::floor(play->GetDestination().GetSeconds() * kRate + 0.5));
            const auto to = static_cast<long>(std::floor(play->GetStop().GetSeconds() * kRate + 0.5));
            const auto source = static_cast<long>(std::floor(play->GetSourceRange().GetStart().GetSeconds() * kRate + 0.5));
            for (long n = from; n < to && n < static_cast<long>(out.size()); ++n)
            {
                const long s = source + (n - from);
                if (s < 0 || s >= static_cast<long>(m_Source.size()))
                    continue;
                // Adding instead of assigning lets two overlapping clips sum up in the crossfade.
                // The envelope is asked at the time on the track, n / kRate, and not at the time
                // since the clip began.
                out[static_cast<std::size_t>(n)] +=
                    m_Source[static_cast<std::size_t>(s)] * play->GetEnvelope().GetValueAtTime(static_cast<double>(n) / kRate);
            }
        }
        return out;
    }

    /** The largest step from one sample to the next over [from, to) seconds. */
    static float LargestStep(const std::vector<float>& samples, double from, double to)
    {
        // Starts one frame after the beginning because each sample is compared with the one before
        // it. The end is limited to the samples there are, and a range of fewer than two samples
        // gives 0.
        float largest = 0.0f;
        const auto a = static_cast<std::size_t>(from * kRate);
        const auto b = std::min(samples.size(), static_cast<std::size_t>(to * kRate));
        for (std::size_t n = a + 1; n < b; ++n)
            largest = std::max(largest, std::fabs(samples[n] - samples[n - 1]));
        return largest;
    }

    // Members are destroyed from the last to the first, so the track with its clips goes before
    // the file they point to, and the file before the directory it lies in.
    TempTree m_Tree;
    SSoundFile m_File;
    SSeqTrackEdit m_Track{SSeqTrackBase::eUsageAudio};
    std::vector<float> m_Source;
    int m_ClipCount = 0;
};

TEST_F(AutoFitSoundTest, FortySecondsJoinHeadAndTailWithoutAClick)
{
    auto clip = SSeqElementFile::Make(40.0, &m_File);
    clip->SetFlag(kEnding, true);
    m_Track.AddElement(clip, 0.0);
    Flush();
    ASSERT_NEAR(clip->GetLength().GetSeconds(), 40.0, 1e-9);

    const std::vector<float> out = Mix(40.0);
    EXPECT_EQ(m_ClipCount, 2);
    const float sourceStep = LargestStep(m_Source, 0.0, kSeconds);
    // A silent source would make each limit below zero and each sample equal, and the test would
    // pass without having heard anything.
    ASSERT_GT(sourceStep, 0.0f);

    // Across the crossfade (20 s to 25 s) and its edges the steps stay within the source's own.
    EXPECT_LE(LargestStep(out, 19.0, 26.0), sourceStep * 1.01f);

    // Before the crossfade the head of the file plays as it is, after it the tail.
    const auto at = [](double t) { return static_cast<std::size_t>(t * kRate); };
    for (double t : {1.0, 10.0, 19.9})
        EXPECT_NEAR(out[at(t)], m_Source[at(t)], 1e-6) << t;
    // The tail of a 40 s clip lies 60 - 40 = 20 s further on in the file. The offset is added as
    // whole frames, 441,000, so that rounding t + 20 cannot pick a neighbouring sample.
    for (double t : {25.1, 30.0, 39.9})
        EXPECT_NEAR(out[at(t)], m_Source[at(t) + at(20.0)], 1e-6) << t;

    // A hard cut at the middle of the crossfade would click: the test can tell.
    const float cut = std::fabs(m_Source[at(42.5)] - m_Source[at(22.5) - 1]);
    // Head and tail are 20 s apart in the file, which is 220.13 * 20 = 4402.6 cycles of the sine.
    // The 0.6 of a cycle left over makes the samples on both sides of a hard cut differ by more
    // than the limit used above.
    EXPECT_GT(cut, sourceStep * 2.0f);
}

// Both flags are set, yet head and tail would be the same 60 s, so there is no auto fit and no
// crossfade. The request is limited twice, once by Make and once by SetDuration.
TEST_F(AutoFitSoundTest, NinetySecondsPlayTheWholeFileAsOneClip)
{
    auto clip = SSeqElementFile::Make(90.0, &m_File);
    clip->SetFlag(kEnding, true);
    clip->SetDuration(90.0);
    m_Track.AddElement(clip, 0.0);
    Flush();
    EXPECT_NEAR(clip->GetLength().GetSeconds(), kSeconds, 1e-6) << "no clip is longer than its file";
    EXPECT_FALSE(clip->DoAutoFit());

    const std::vector<float> out = Mix(kSeconds);
    EXPECT_EQ(m_ClipCount, 1);
    float largest = 0.0f;
    // Runs over the whole mix except its last frame and stops early if the source is shorter.
    for (std::size_t n = 0; n + 1 < out.size() && n < m_Source.size(); ++n)
        largest = std::max(largest, std::fabs(out[n] - m_Source[n]));
    EXPECT_LT(largest, 1e-6f) << "the file as it is";
}
} // namespace
