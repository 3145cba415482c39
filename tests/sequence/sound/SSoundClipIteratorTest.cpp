#include "sequence/SequenceFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

#include "sequence/sound/SSoundClipIterator.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "support/AudioFixture.h"
#include "support/TempTree.h"

namespace
{
constexpr double kFileRate = 44100.0;
constexpr long kSessionRate = 48000;

/**
    An audio kind of element that plays its source file from a given offset for its duration,
    as one clip with fades of its own (the clip's envelope, not the element's).
*/
class Piece : public SElementBase
{
public:
    Piece(double sourceStart, double duration, double fadeIn = 0.0, double fadeOut = 0.0)
        : m_SourceStart(sourceStart)
        , m_FadeIn(fadeIn)
        , m_FadeOut(fadeOut)
    {
        SetDuration(duration);
        SetLength(duration);
    }

    SElementPtr MakeCopy() const override
    {
        auto copy = std::make_shared<Piece>(m_SourceStart, 0.0, m_FadeIn, m_FadeOut);
        copy->Copy(*this);
        return copy;
    }
    eElementType GetType() const override { return eElementFile; }
    long GetNumSoundClips() const override { return GetSourceFile() != nullptr ? 1 : 0; }
    STime GetSoundClipTimings(long, SSoundClip& clip) const override
    {
        clip.SetSourceFile(GetSourceFile());
        clip.SetSourceRange(m_SourceStart, m_SourceStart + GetDuration().GetSeconds());
        clip.SetDestination(0.0);
        clip.GetEnvelope().SetFadeIn(m_FadeIn);
        clip.GetEnvelope().SetFadeOut(m_FadeOut);
        return GetDuration();
    }

private:
    double m_SourceStart;
    double m_FadeIn;
    double m_FadeOut;
};

/** An audio track on one open 44.1 kHz file; its clips are rebuilt by Flush. */
class ClipIteratorTest : public SequenceFixture
{
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        ASSERT_TRUE(WriteAudioFile(m_Tree.Path("tone.wav"), AudioFileKind::Wav, kFileRate, 1, 4410,
                                   SineSignal(kFileRate, 440)));
        ASSERT_EQ(m_File.Open(m_Tree.Spec("tone.wav")), 0);
        ASSERT_EQ(m_File.GetSampleRate(), static_cast<long>(kFileRate));
    }

    /** Places a piece at a time; the clips follow at the next Flush. */
    std::shared_ptr<Piece> Place(double at, double sourceStart, double duration, double fadeIn = 0.0,
                                 double fadeOut = 0.0)
    {
        auto piece = std::make_shared<Piece>(sourceStart, duration, fadeIn, fadeOut);
        piece->SetSourceFile(&m_File);
        m_Track.AddElement(piece, at);
        return piece;
    }

    /** An iterator as the engine bridge sets one up, sought to t. */
    void Start(SSoundClipIterator& iterator, unsigned long rematch = 2, double t = 0.0)
    {
        EXPECT_EQ(iterator.SetAssemblySRate(kSessionRate), 0);
        iterator.Initialize(&m_Track, rematch);
        EXPECT_TRUE(iterator.OnUpdateClips()) << "a fresh iterator must seek";
        iterator.SeekPosition(t);
    }

    /** The destination of the next clip handed out; -1 when none is. */
    static double NextDestination(SSoundClipIterator& iterator)
    {
        SSoundClip* play = nullptr;
        return iterator.GetNextClip(nullptr, &play, nullptr) == SSoundClipIterator::eClipHandedOut
                 ? play->GetDestination().GetSeconds()
                 : -1.0;
    }

    TempTree m_Tree;
    SSoundFile m_File;
    SSeqTrackEdit m_Track{SSeqTrackBase::eUsageAudio};
};

TEST_F(ClipIteratorTest, NothingIsHandedOutBeforeASeek)
{
    SSoundClipIterator fresh;
    EXPECT_EQ(fresh.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eSeekNeeded);
    EXPECT_FALSE(fresh.OnUpdateClips()) << "no track";
    EXPECT_FALSE(fresh.SeekPosition(0.0)) << "no list to seek in";
    EXPECT_EQ(fresh.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eSeekNeeded);

    const struct
    {
        long rate;
        short result;
    } rates[] = {{21000, 1}, {22049, 1}, {22050, 0}, {96000, 0}, {192000, 0}, {192001, 1}, {0, 1}, {-48000, 1}};
    for (const auto& r : rates)
    {
        SSoundClipIterator iterator;
        EXPECT_EQ(iterator.SetAssemblySRate(r.rate), r.result) << r.rate;
    }

    Place(1.0, 0.0, 2.0);
    Place(5.0, 0.0, 2.0);
    Flush();
    SSoundClipIterator iterator;
    iterator.Initialize(&m_Track, 2);
    EXPECT_TRUE(iterator.OnUpdateClips());
    EXPECT_EQ(iterator.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eSeekNeeded)
        << "still no seek after the update";
    EXPECT_TRUE(iterator.SeekPosition(0.0));
    SSoundClip* list = nullptr;
    SSoundClip* play = nullptr;
    ASSERT_EQ(iterator.GetNextClip(&list, &play, nullptr), SSoundClipIterator::eClipHandedOut);
    EXPECT_EQ(*list, m_Track.GetSoundClips()[0]);
    EXPECT_NE(list, play) << "the play clip is the iterator's own";
    EXPECT_EQ(NextDestination(iterator), 5.0);
    EXPECT_EQ(iterator.GetNextClip(&list, &play, nullptr), SSoundClipIterator::eNoMoreClips);
    EXPECT_EQ(iterator.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eNoMoreClips);
}

TEST_F(ClipIteratorTest, SeekingFindsTheFirstClipThatStopsAfterTheTime)
{
    Place(0.0, 0.0, 4.0);
    Place(4.0, 0.0, 4.0);
    Place(10.0, 0.0, 2.0);
    Flush();
    const struct
    {
        double seek;
        bool remains;
        double first; ///< destination of the first clip handed out; -1 none
    } cases[] = {
        {0.0, true, 0.0},   {3.99, true, 0.0},    {4.0, true, 4.0}, {4.000005, true, 4.0}, {5.0, true, 4.0},
        {8.0, true, 10.0},  {9.0, true, 10.0},    {11.99999, false, -1.0}, {12.0, false, -1.0}, {30.0, false, -1.0},
    };
    for (const auto& c : cases)
    {
        SSoundClipIterator iterator;
        Start(iterator);
        EXPECT_EQ(iterator.SeekPosition(c.seek), c.remains) << c.seek;
        // A seek into the middle of a clip hands out the whole clip, from its own start.
        EXPECT_DOUBLE_EQ(NextDestination(iterator), c.first) << c.seek;
    }
}

TEST_F(ClipIteratorTest, ClipsAreSnappedToFrames)
{
    // At 48 kHz and a 44.1 kHz file, one frame of either rate is longer than the 1e-5 s
    // tolerance, so every snap below is visible.
    const double r = static_cast<double>(kSessionRate);
    const double f = kFileRate;
    const struct
    {
        const char* name;
        long assemblyRate; ///< 0 leaves the file's rate
        double at, sourceStart, duration;
        bool withSourceTime;
        double destination, sourceFrom, sourceTo, sourceTime; ///< sourceTime -1: not asked
    } cases[] = {
        // 1.00001 s rounds down to 1 s: the source start moves back with it, then to the
        // nearest file frame (0.250005 s is frame 11025; unmoved it would be 11026).
        {"destination rounds down", kSessionRate, 1.00001, 0.250015, 2.0, false, 1.0, 0.25, 2.25, -1.0},
        {"destination rounds down, source time", kSessionRate, 1.00001, 0.250015, 2.0, true, 1.0, 11026 / f,
         2.0 + 11026 / f, 1.0},
        // 1.00002 s rounds up a frame: with a source time the start is one file frame earlier.
        {"destination rounds up, source time", kSessionRate, 1.00002, 0.250015, 2.0, true, 48001 / r, 0.25,
         144001 / r - 48001 / r + 0.25, 1.0},
        {"no frame before the file's start", kSessionRate, 1.00002, 0.0, 2.0, true, 48001 / r, 0.0,
         144001 / r - 48001 / r, 44101 / f},
        {"moved start before the file's start", kSessionRate, 1.00001, 0.0, 2.0, false, 1.0, 0.0, 2.0, -1.0},
        {"the file's own rate", 0, 1.00001, 0.5, 1.0, false, 44100 / f, 0.5, 1.5, -1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
        auto piece = std::make_shared<Piece>(c.sourceStart, c.duration);
        piece->SetSourceFile(&m_File);
        track.AddElement(piece, c.at);
        Flush();
        SSoundClipIterator iterator;
        if (c.assemblyRate != 0)
        {
            ASSERT_EQ(iterator.SetAssemblySRate(c.assemblyRate), 0);
        }
        iterator.Initialize(&track, 2);
        iterator.OnUpdateClips();
        ASSERT_TRUE(iterator.SeekPosition(0.0));
        SSoundClip* list = nullptr;
        SSoundClip* play = nullptr;
        STime sourceTime = -1.0;
        ASSERT_EQ(iterator.GetNextClip(&list, &play, c.withSourceTime ? &sourceTime : nullptr),
                  SSoundClipIterator::eClipHandedOut);
        EXPECT_NEAR(play->GetDestination().GetSeconds(), c.destination, 1e-9);
        EXPECT_NEAR(play->GetSourceRange().GetStart().GetSeconds(), c.sourceFrom, 1e-9);
        EXPECT_NEAR(play->GetSourceRange().GetEnd().GetSeconds(), c.sourceTo, 1e-9);
        EXPECT_NEAR(sourceTime.GetSeconds(), c.sourceTime, 1e-9);
        EXPECT_EQ(play->GetSourceFile(), &m_File);
        EXPECT_NEAR(list->GetDestination().GetSeconds(), c.at, 1e-9) << "the list clip is left as it was";
    }
}

TEST_F(ClipIteratorTest, FadesAreCutToTheClip)
{
    const struct
    {
        double fadeIn, fadeOut;
        double cutIn, cutOut;
    } cases[] = {
        {5.0, 1.0, 2.0, 0.0}, // a fade-in longer than the clip takes all of it
        {0.5, 3.0, 0.5, 1.5}, // the fade-out gets what the fade-in leaves
        {0.5, 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases)
    {
        SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
        auto piece = std::make_shared<Piece>(0.0, 2.0, c.fadeIn, c.fadeOut);
        piece->SetSourceFile(&m_File);
        track.AddElement(piece, 3.0);
        Flush();
        SSoundClipIterator iterator;
        iterator.SetAssemblySRate(kSessionRate);
        iterator.Initialize(&track, 2);
        iterator.OnUpdateClips();
        iterator.SeekPosition(0.0);
        SSoundClip* play = nullptr;
        ASSERT_EQ(iterator.GetNextClip(nullptr, &play, nullptr), SSoundClipIterator::eClipHandedOut);
        const SEnvelope& envelope = play->GetEnvelope();
        EXPECT_NEAR(envelope.GetFadeIn().GetSeconds(), c.cutIn, 1e-9) << c.fadeIn;
        EXPECT_NEAR(envelope.GetFadeOut().GetSeconds(), c.cutOut, 1e-9) << c.fadeOut;
        EXPECT_TRUE(envelope.IsActive());
        EXPECT_EQ(envelope.GetRange().GetStart(), STime(3.0)) << "the envelope lies over the play clip";
        EXPECT_EQ(envelope.GetRange().GetEnd(), STime(5.0));
    }
}

/*
    Four 2 s clips at 0, 3, 6 and 9 s; three are handed out, then the track changes and the
    iterator copies its clips again. The position carries over only while the last clips
    handed out (as many as the re-match count) are found again.
*/
TEST_F(ClipIteratorTest, ARebuildKeepsThePositionWhileTheClipsHandedOutMatch)
{
    const struct
    {
        const char* name;
        unsigned long rematch;
        int pulls;       ///< clips handed out before the change
        int moved;       ///< which piece moves (-1 none)
        double to;       ///< where it moves
        bool seekNeeded; ///< what OnUpdateClips answers
        double next;     ///< destination of the next clip when no seek is needed
    } cases[] = {
        {"nothing changed", 2, 3, -1, 0.0, false, 9.0},
        {"a clip after the third changed", 2, 3, 3, 9.5, false, 9.5},
        {"the second pulled clip changed", 2, 3, 1, 3.5, true, -1.0},
        {"the third pulled clip changed", 2, 3, 2, 6.5, true, -1.0},
        {"the first pulled clip lies beyond the re-match count", 2, 3, 0, 0.5, false, 9.0},
        {"a re-match count of 0 always seeks", 0, 3, -1, 0.0, true, -1.0},
        {"fewer handed out than the re-match count", 2, 1, -1, 0.0, false, 3.0},
        {"fewer handed out, and that one changed", 2, 1, 0, 0.5, true, -1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSeqTrackEdit track(SSeqTrackBase::eUsageAudio);
        std::vector<std::shared_ptr<Piece>> pieces;
        for (double at : {0.0, 3.0, 6.0, 9.0})
        {
            pieces.push_back(std::make_shared<Piece>(0.0, 2.0));
            pieces.back()->SetSourceFile(&m_File);
            track.AddElement(pieces.back(), at);
        }
        Flush();
        SSoundClipIterator iterator;
        iterator.SetAssemblySRate(kSessionRate);
        iterator.Initialize(&track, c.rematch);
        iterator.OnUpdateClips();
        ASSERT_TRUE(iterator.SeekPosition(0.0));
        for (int i = 0; i < c.pulls; ++i)
            ASSERT_EQ(iterator.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eClipHandedOut);

        if (c.moved >= 0)
        {
            pieces[static_cast<std::size_t>(c.moved)]->SetStart(c.to);
            Flush();
        }
        EXPECT_EQ(iterator.OnUpdateClips(), c.seekNeeded);
        if (c.seekNeeded)
            EXPECT_EQ(iterator.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eSeekNeeded);
        else
            EXPECT_NEAR(NextDestination(iterator), c.next, 1e-9);
    }
}

TEST_F(ClipIteratorTest, ClipsAddedBehindTheEndNeedASeek)
{
    Place(0.0, 0.0, 2.0);
    Place(3.0, 0.0, 2.0);
    Flush();
    SSoundClipIterator iterator;
    Start(iterator);
    EXPECT_EQ(NextDestination(iterator), 0.0);
    EXPECT_EQ(NextDestination(iterator), 3.0);
    EXPECT_EQ(NextDestination(iterator), -1.0) << "at the end";
    EXPECT_FALSE(iterator.OnUpdateClips()) << "nothing new: still at the end";
    EXPECT_EQ(iterator.GetNextClip(nullptr, nullptr, nullptr), SSoundClipIterator::eNoMoreClips);

    Place(8.0, 0.0, 2.0);
    Flush();
    EXPECT_TRUE(iterator.OnUpdateClips());
    EXPECT_TRUE(iterator.SeekPosition(6.0));
    EXPECT_EQ(NextDestination(iterator), 8.0);
}

TEST_F(ClipIteratorTest, AnUpdateOnTheModelsThreadAndPullsOnAnotherExcludeEachOther)
{
    for (int i = 0; i < 20; ++i)
        Place(3.0 * i, 0.0, 2.0);
    Flush();
    ASSERT_EQ(m_Track.GetSoundClips().size(), 20u);

    SSoundClipIterator iterator;
    Start(iterator);
    std::atomic<bool> done{false};
    std::atomic<int> foreign{0};
    std::atomic<int> handedOut{0};
    std::thread puller([&] {
        while (!done.load())
        {
            iterator.SeekPosition(0.0);
            // Only the play clip is read here: the list clip is the iterator's until the
            // next update, which the other thread may run at any moment.
            SSoundClip* play = nullptr;
            while (iterator.GetNextClip(nullptr, &play, nullptr) == SSoundClipIterator::eClipHandedOut)
            {
                ++handedOut;
                const double at = play->GetDestination().GetSeconds();
                if (play->GetSourceFile() != &m_File || std::fabs(at / 3.0 - std::round(at / 3.0)) > 1e-9
                    || play->GetStop() != STime(at + 2.0))
                    ++foreign;
            }
        }
    });
    // The model's thread copies the track again and again while the puller reads.
    for (int i = 0; (i < 500 || handedOut.load() < 100) && i < 10000000; ++i)
        iterator.OnUpdateClips();
    done = true;
    puller.join();
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_GE(handedOut.load(), 100);
}
} // namespace
