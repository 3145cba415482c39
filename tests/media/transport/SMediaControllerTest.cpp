/*
 * Checks the media transport tree: a root that holds engines, and engines that act as groups for
 * member controllers. A member's Play goes up to its group, which drives itself and its members
 * through the Engine methods, and the fakes record those calls. The periodical action looks at an
 * engine's clock, announces moves and changes of play state, checks sync and stops at a stop
 * point. The root is one object for the whole process and holds plain pointers, so an engine on
 * the stack has to leave it before it dies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messaging/SChanges.h"
#include "media/transport/SMediaMgr.h"
#include "media/transport/SSoundEngineBase.h"
#include "support/BroadcastFixture.h"

namespace
{
/** A member with a clock of its own that records its engine calls. */
class FakeMember : public SMediaController
{
public:
    explicit FakeMember(std::vector<std::string>& log, const char* name)
        : SMediaController(kMediaControllerSoundEngine), m_log(log), m_name(name)
    {
    }
    STime GetLength() override { return length; }
    STime GetTime() override { return time; }
    bool IsPlaying() override { return playing; }
    void PlayEngine() override
    {
        playing = true;
        m_log.push_back(m_name + " play");
    }
    void SetTimeEngine(const STime& t, bool) override
    {
        time = t;
        // std::to_string writes six decimals, so 4 seconds is logged as "locate 4.000000", the
        // form the tests compare with.
        m_log.push_back(m_name + " locate " + std::to_string(t.GetSeconds()));
    }
    void StopEngine() override
    {
        playing = false;
        m_log.push_back(m_name + " stop");
    }

    STime time = 0.0;
    STime length = 10.0;
    bool playing = false;

private:
    // Belongs to the test and is shared by its members, so the entries keep the order of calls
    // across all of them. It must outlive the member.
    std::vector<std::string>& m_log;
    std::string m_name;
};

/** A sound-engine node with a settable clock, counting its sync checks. */
class FakeEngine : public SSoundEngineBase
{
public:
    STime GetLength() override { return length; }
    STime GetTime() override { return time; }
    bool IsPlaying() override { return playing; }
    // Overriding this form hides the base's other overloads, so the using declarations below bring
    // them back; the tests call PlayEngine and StopEngine without an argument.
    void PlayEngine(SMediaController* except) override
    {
        playing = true;
        // The fake stands in for the engine's own media only. The base call has to stay, because
        // it carries the request on to the members.
        SSoundEngineBase::PlayEngine(except);
    }
    void SetTimeEngine(const STime& t, SMediaController* except, bool force) override
    {
        time = t;
        SSoundEngineBase::SetTimeEngine(t, except, force);
    }
    void StopEngine(SMediaController* except) override
    {
        playing = false;
        SSoundEngineBase::StopEngine(except);
    }
    // Counts instead of calling the base, so a test sees when a check falls due without any member
    // being moved by it.
    void SyncSubControllers() override { ++syncs; }
    using SSoundEngineBase::PlayEngine;
    using SSoundEngineBase::SetTimeEngine;
    using SSoundEngineBase::StopEngine;

    STime time = 0.0;
    STime length = 10.0;
    bool playing = false;
    int syncs = 0;
};

class MediaControllerTest : public BroadcastFixture
{
protected:
    void TearDown() override
    {
        // The root lives on after the test, so it is emptied here before the next test adds its
        // engines.
        SMediaMgr::Get().RemoveAllSubControllers();
        BroadcastFixture::TearDown();
    }
    std::vector<std::string> m_log;
};
} // namespace

TEST_F(MediaControllerTest, LocatingClampsNegativeTimesBeyondTheTolerance)
{
    struct Case
    {
        double asked, located;
    };
    // Half a second below zero is clamped to 0, while a microsecond below zero lies within the
    // tolerance and is passed on unchanged.
    for (const Case test : {Case{-0.5, 0.0}, Case{-0.000001, -0.000001}, Case{2.5, 2.5}})
    {
        FakeEngine engine;
        // Differs from every time asked for, so each row is a real move and not the case of
        // locating to the current time.
        engine.time = 1.0;
        EXPECT_TRUE(engine.SetTime(test.asked, false));
        EXPECT_DOUBLE_EQ(test.located, engine.time.GetSeconds()) << test.asked;
    }
}

TEST_F(MediaControllerTest, LocatingToTheCurrentTimeOnlyAnnouncesItAndForceRunsTheFullLocate)
{
    RecordingListener listener;
    FakeEngine engine;
    engine.time = 2.0;
    engine.OnPeriodicalAction(); // the playhead at 2 s is announced once
    EXPECT_EQ((std::vector<int>{kMsgPlayheadPosChanged}), listener.Numbers());

    listener.m_Seen.clear();
    engine.SetTime(2.0, false);
    EXPECT_EQ((std::vector<int>{kMsgPlayheadLocate}), listener.Numbers());

    listener.m_Seen.clear();
    engine.SetTime(2.0, true);
    EXPECT_EQ((std::vector<int>{kMsgPlayheadLocate}), listener.Numbers()) << "not moved: no message 19";

    listener.m_Seen.clear();
    engine.SetTime(3.0, false);
    // The order counts: the new position is announced before the locate. The assertion also makes
    // the two indexes below valid.
    ASSERT_EQ((std::vector<int>{kMsgPlayheadPosChanged, kMsgPlayheadLocate}), listener.Numbers());
    EXPECT_DOUBLE_EQ(3.0, static_cast<const STime*>(listener.m_Seen[0].m_pParam1)->GetSeconds());
    EXPECT_DOUBLE_EQ(3.0, static_cast<const STime*>(listener.m_Seen[1].m_pParam1)->GetSeconds());
}

TEST_F(MediaControllerTest, OnlyOneEngineUnderTheRootPlays)
{
    FakeEngine first;
    FakeEngine second;
    SMediaMgr::Get().AddSubController(&first);
    SMediaMgr::Get().AddSubController(&second);
    EXPECT_TRUE(first.Play());
    EXPECT_TRUE(first.playing);
    EXPECT_TRUE(second.Play());
    EXPECT_FALSE(first.playing) << "the root stopped the first engine";
    EXPECT_TRUE(second.playing);
    EXPECT_TRUE(second.Stop());
    EXPECT_FALSE(second.playing);
    // Taken out by hand while both engines still exist, so that the check on the empty root can
    // follow.
    first.SetSuperController(nullptr, true);
    second.SetSuperController(nullptr, true);
    EXPECT_TRUE(SMediaMgr::Get().SubControllers().empty());
}

TEST_F(MediaControllerTest, AnEngineThatGoesWhileTheProgramEndsLeavesTheRoot)
{
    // The root outlives every test and program end; a member destroyed then must not stay in it.
    FakeEngine survivor;
    SMediaMgr::Get().AddSubController(&survivor);
    {
        // The sound engine's own destructor leaves the tree first, then the base's runs.
        FakeEngine leaving;
        FakeEngine gone;
        SMediaMgr::Get().AddSubController(&leaving);
        SMediaMgr::Get().AddSubController(&gone);
        // Raised while both engines are still in the root. One then leaves by the explicit call
        // and the other through its destructor at the closing brace, both with the flag up.
        SChanges::s_bDestructionInProgress = true;
        leaving.SetSuperController(nullptr, true);
    }
    // The flag is shared by the process, so it is lowered before anything else runs.
    SChanges::s_bDestructionInProgress = false;
    // Ends the test if a pointer to a dead engine is left, because the Play below makes the root
    // go through its members to stop the others.
    ASSERT_EQ(SMediaMgr::Get().SubControllers(), std::vector<SMediaController*>{&survivor});
    EXPECT_TRUE(survivor.Play()) << "the root stops only members that live";
    survivor.SetSuperController(nullptr, true);
}

TEST_F(MediaControllerTest, MembersFollowTheirGroupAndStopAtItsTime)
{
    FakeEngine engine;
    FakeMember video(m_log, "video");
    // Set before the member joins, whose own clock stands at 0, so the locate in the log can only
    // come from joining.
    engine.time = 4.0;
    engine.AddSubController(&video);
    EXPECT_EQ((std::vector<std::string>{"video locate 4.000000"}), m_log) << "a newcomer starts at the group's time";
    EXPECT_EQ(&engine, video.GetSuperController());

    // The member asks to play: the group plays every other member and itself.
    m_log.clear();
    EXPECT_TRUE(video.Play());
    EXPECT_TRUE(engine.playing);
    // A single entry: the member that asked is started once and not a second time by its group.
    EXPECT_EQ((std::vector<std::string>{"video play"}), m_log);

    // Adding to a playing group stops it first.
    m_log.clear();
    FakeMember second(m_log, "second");
    engine.AddSubController(&second);
    EXPECT_FALSE(engine.playing);
    EXPECT_EQ((std::vector<std::string>{"video stop", "second locate 4.000000"}), m_log);

    // After a stop, a member that drifted is located back to the group's time.
    m_log.clear();
    // Set directly and not through Play, so the log holds nothing but what StopEngine causes.
    engine.playing = true;
    engine.time = 6.0;
    video.time = 6.5;
    // One microsecond off is within the tolerance, so this member is left alone, while the video
    // at 6.5 is half a second off and goes back to 6. Neither member is playing, and no stop is
    // logged for them.
    second.time = 6.000001;
    engine.StopEngine();
    EXPECT_EQ((std::vector<std::string>{"video locate 6.000000"}), m_log);
    engine.RemoveAllSubControllers();
    EXPECT_EQ(nullptr, video.GetSuperController());
}

TEST_F(MediaControllerTest, AMembersEndStopsTheEngineOnlyAfterItsOwnEnd)
{
    FakeEngine engine;
    FakeMember video(m_log, "video");
    engine.AddSubController(&video);
    engine.playing = true;
    video.playing = true;

    // The first argument names the member that ended, and nullptr stands for the engine's own
    // media. The engine stops once its own end has been reported and no member plays any more, so
    // this first report alone changes nothing.
    engine.WillFinish(&video, 5.0);
    EXPECT_TRUE(engine.playing) << "the engine's own media has not ended";

    engine.WillFinish(nullptr, 10.0);
    EXPECT_TRUE(engine.playing) << "the video still plays";
    // The fake's state is changed by hand, because WillFinish only reports an end and does not
    // stop the member.
    video.playing = false;
    engine.WillFinish(&video, 10.0);
    EXPECT_FALSE(engine.playing);

    // Playing again forgets the end.
    engine.PlayEngine();
    video.playing = true;
    engine.WillFinish(&video, 10.0);
    EXPECT_TRUE(engine.playing);
    engine.RemoveAllSubControllers();
}

TEST_F(MediaControllerTest, TheTickAnnouncesPlayheadAndPlayStateAndChecksSyncOnJumpsAndEvery30Seconds)
{
    RecordingListener listener;
    FakeEngine engine;
    EXPECT_DOUBLE_EQ(30.0, engine.GetSyncPeriod());

    engine.OnPeriodicalAction();
    EXPECT_TRUE(QueuedNumbers().empty()) << "at 0 and stopped nothing is announced";
    EXPECT_TRUE(listener.Numbers().empty());

    engine.playing = true;
    engine.time = 0.00001 / 2;
    engine.OnPeriodicalAction();
    // The two messages travel differently: a change of play state waits in the queue, while a
    // playhead move reaches the listener at once.
    EXPECT_EQ((std::vector<int>{kMsgPlayStateChanged}), QueuedNumbers()) << "message 18 is queued";
    EXPECT_TRUE(listener.Numbers().empty()) << "a move within 1e-5 s is no move";

    struct Step
    {
        double time;
        // The running total after this step, not the number of checks made in it.
        int syncs;
    };
    // Forwards the check fires every 30 s; a jump back (a loop) fires it at once.
    const Step steps[] = {{10.0, 0}, {30.0, 0}, {30.1, 1}, {45.0, 1}, {60.2, 2}, {1.0, 3}, {2.0, 3}};
    // The check is not yet due at 30.0 but is at 30.1. The next comes at 60.2, which is 30.1 s
    // later, and not at 45.0. The jump from 60.2 back to 1.0 checks at once, and 2.0 follows too
    // soon for another.
    for (const Step& step : steps)
    {
        engine.time = step.time;
        engine.OnPeriodicalAction();
        EXPECT_EQ(step.syncs, engine.syncs) << step.time;
    }
    EXPECT_EQ(std::size(steps), listener.Numbers().size()) << "message 19 at every move";
    // Empties the queue, so that the stop below is the only message left in it.
    SBroadcast::Get()->BroadcastAllWaiting();

    engine.playing = false;
    engine.OnPeriodicalAction();
    EXPECT_EQ((std::vector<int>{kMsgPlayStateChanged}), QueuedNumbers()) << "the stop is announced";
}

TEST_F(MediaControllerTest, TheTickStopsPlaybackAtTheStopPointAndPutsThePlayheadThere)
{
    struct Row
    {
        double stop;     // < 0: no stop point
        double time;     // where the playhead is at the tick
        bool stillPlaying;
        double playhead; // after the tick
    };
    // Reaching the stop point exactly already stops: 4.99 plays on and 5.0 does not. A tick that
    // comes late, at 5.02, puts the playhead back to 5.0.
    const Row rows[] = {
        {5.0, 4.99, true, 4.99}, {5.0, 5.0, false, 5.0}, {5.0, 5.02, false, 5.0}, {-1.0, 50.0, true, 50.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.time);
        FakeEngine engine;
        // Long enough for the last row's 50.0 to lie well inside the media, so that its end plays
        // no part.
        engine.length = 100.0;
        if (row.stop >= 0.0)
            engine.SetPlayStop(row.stop);
        ASSERT_TRUE(engine.Play());
        engine.time = row.time;
        engine.OnPeriodicalAction();
        EXPECT_EQ(engine.playing, row.stillPlaying);
        EXPECT_DOUBLE_EQ(engine.time.GetSeconds(), row.playhead);
        // Sends what this row queued while its engine still lives, so that nothing is carried into
        // the next row.
        SBroadcast::Get()->BroadcastAllWaiting();
    }
}

TEST_F(MediaControllerTest, TheRootRefusesNothingAndDoesNothingItself)
{
    SMediaMgr& root = SMediaMgr::Get();
    EXPECT_EQ(&root, &SMediaMgr::Get());
    EXPECT_EQ(kMediaControllerMgr, root.GetControllerType());
    // The root has no media of its own: requests return false, and its time and length read -1.
    EXPECT_FALSE(root.Play());
    EXPECT_FALSE(root.SetTime(1.0, true));
    EXPECT_FALSE(root.Skip(1.0));
    EXPECT_DOUBLE_EQ(-1.0, root.GetTime().GetSeconds());
    EXPECT_DOUBLE_EQ(-1.0, root.GetLength().GetSeconds());
    EXPECT_EQ(nullptr, root.GetSuperController());
    FakeEngine engine;
    engine.SetPlayStop(3.0);
    EXPECT_TRUE(engine.IsPlayStopSet());
    engine.ClearPlayStop();
    // After clearing, -1 stands for no stop point.
    EXPECT_DOUBLE_EQ(-1.0, engine.GetPlayStop().GetSeconds());
}
