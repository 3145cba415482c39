// The drag base and the drag manager: the threshold each gesture gives, the band, and the one
// live drag that is started, fed, finished or aborted (also from inside its own calls).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "timeline/gestures/STimelineDrag.h"
#include "timeline/gestures/STimelineDragManager.h"

namespace
{
/** A drag that writes down what it was told, in order. */
class LogDrag : public STimelineDrag
{
public:
    // The log is held by reference, so it has to outlive the drag. The tests declare their vectors
    // before the manager, because a manager that ends with a live drag still writes "abort" into
    // one of them.
    LogDrag(Threshold threshold, std::vector<std::string>& log) : STimelineDrag(threshold), m_Log(log) {}
    // Optional hook, run after the motion has been noted, so whatever it logs comes after the
    // "motion" entry. OnThresholdPassed does not run it.
    std::function<void()> onMotion;

protected:
    void OnStart(const SPoint& p) override { Note("start", p); }
    bool OnBelowThreshold(const SPoint& p) override
    {
        Note("below", p);
        return false;
    }
    bool OnThresholdPassed(const SPoint& p) override
    {
        Note("passed", p);
        return true;
    }
    bool OnMotion(const SPoint& p) override
    {
        Note("motion", p);
        if (onMotion)
            onMotion();
        return true;
    }
    void OnFinish(const SPoint& p) override { Note("finish", p); }
    void OnAbort() override { m_Log.push_back("abort"); }

private:
    // Writes one entry as the word and the point, so a press at 10,10 reads "start 10,10". OnAbort
    // is given no point and pushes the bare word instead.
    void Note(const char* what, const SPoint& p)
    {
        m_Log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    std::vector<std::string>& m_Log;
};

using Axes = STimelineDrag::eAxes;

// Asks PassesThreshold directly, without a manager or any motion, so a failure points at the
// distance rule itself. The log is there because LogDrag needs one, and its entries are not
// checked.
TEST(TimelineDrag, EachGesturesThresholdCountsItsOwnAxesFromThePress)
{
    struct Case
    {
        const char* what;
        STimelineDrag::Threshold threshold;
        SPoint to;
        bool passes;
    };
    const SPoint press(100, 50);
    // A distance equal to the threshold passes, and direction does not matter: 95 is 5 px left of
    // 100. With kEither each axis is measured alone: 4 px right and 4 px up neither add up to 8
    // nor count as a diagonal of about 5.7, so a threshold of 5 is not reached.
    const Case cases[] = {
        {"lanes sideways: 4 px is not enough", {5, Axes::kHorizontal}, {104, 50}, false},
        {"lanes sideways: 5 px is", {5, Axes::kHorizontal}, {95, 50}, true},
        {"lanes sideways: height does not count", {5, Axes::kHorizontal}, {100, 80}, false},
        {"a move: 5 px down is enough", {5, Axes::kEither}, {100, 55}, true},
        {"a move: 4 px both ways is not", {5, Axes::kEither}, {104, 46}, false},
        {"headers: 5 px up is not enough", {6, Axes::kVertical}, {100, 45}, false},
        {"headers: 6 px up is", {6, Axes::kVertical}, {100, 44}, true},
        {"headers: sideways does not count", {6, Axes::kVertical}, {300, 50}, false},
        {"no threshold: the press point itself passes", {0, Axes::kHorizontal}, {100, 50}, true},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        LogDrag drag(c.threshold, log);
        // Start supplies the press point that PassesThreshold measures from, so it has to come
        // before the question.
        drag.Start(press, SBitFlags());
        EXPECT_EQ(drag.PassesThreshold(c.to), c.passes) << c.what;
    }
}

TEST(TimelineDrag, TheBandReachesAHundredPixelsBesideTheRows)
{
    // Rows 200 to 259: the band is strictly between 100 and 359.
    EXPECT_FALSE(STimelineDrag::InBand(100, 200, 60));
    // Both limits are excluded: 200 - 100 = 100 and 259 + 100 = 359 fail, while one pixel further
    // in passes on each side.
    EXPECT_TRUE(STimelineDrag::InBand(101, 200, 60));
    EXPECT_TRUE(STimelineDrag::InBand(358, 200, 60));
    EXPECT_FALSE(STimelineDrag::InBand(359, 200, 60));
}

TEST(TimelineDrag, MotionsBelowThenPastTheThresholdThenTheRelease)
{
    std::vector<std::string> log;
    STimelineDragManager drags;
    drags.Begin(std::make_unique<LogDrag>(STimelineDrag::Threshold{5, Axes::kHorizontal}, log), SPoint(10, 10),
                SBitFlags());
    ASSERT_TRUE(drags.IsActive());
    // 3 px sideways stays below 5, and the 30 px of height do not count for a horizontal
    // threshold.
    drags.Motion(SPoint(13, 40), SBitFlags());
    // Exactly 5 px sideways. This motion is reported as "passed" and not as a "motion" as well;
    // plain motions begin with the next one.
    drags.Motion(SPoint(15, 40), SBitFlags());
    drags.Motion(SPoint(12, 40), SBitFlags());   // past once, past for good
    // The drag finishes at the release point, 12,41, and not at the last motion's 12,40. The
    // result tells whether there was a live drag to finish, hence false from the second call.
    EXPECT_TRUE(drags.Finish(SPoint(12, 41), SBitFlags()));
    EXPECT_FALSE(drags.IsActive());
    EXPECT_FALSE(drags.Finish(SPoint(0, 0), SBitFlags())) << "nothing left to finish";
    const std::vector<std::string> expected = {"start 10,10", "below 13,40", "passed 15,40", "motion 12,40",
                                               "finish 12,41"};
    EXPECT_EQ(log, expected);
}

TEST(TimelineDrag, OneLiveDragAtATimeAndDroppingALiveDragAbortsIt)
{
    // Both logs sit outside the inner block, so the manager's destructor can still write to them
    // and the test can read them afterwards.
    std::vector<std::string> first;
    std::vector<std::string> second;
    {
        STimelineDragManager drags;
        drags.Begin(std::make_unique<LogDrag>(STimelineDrag::Threshold{}, first), SPoint(1, 1), SBitFlags());
        drags.Begin(std::make_unique<LogDrag>(STimelineDrag::Threshold{}, second), SPoint(2, 2), SBitFlags());
        EXPECT_EQ(first.back(), "abort") << "a new press aborts the drag still live";
        drags.Motion(SPoint(3, 3), SBitFlags());
        // The two entries are "start 1,1" and "abort"; the motion to 3,3 went to the second drag
        // alone.
        EXPECT_EQ(first.size(), 2u) << "the aborted drag hears nothing more";
    }
    EXPECT_EQ(second.back(), "abort") << "the manager's end aborts its live drag";

    // A finished drag is never aborted; an aborted one never finished.
    std::vector<std::string> log;
    STimelineDragManager drags;
    drags.Begin(std::make_unique<LogDrag>(STimelineDrag::Threshold{}, log), SPoint(1, 1), SBitFlags());
    drags.Abort();
    // With no live drag left, a second Abort and a Finish are harmless: neither adds an entry to
    // the log.
    drags.Abort();
    drags.Finish(SPoint(1, 1), SBitFlags());
    const std::vector<std::string> expected = {"start 1,1", "abort"};
    EXPECT_EQ(log, expected);
}

TEST(TimelineDrag, ADragAbortedFromInsideItsOwnMotionLivesUntilTheMotionReturns)
{
    // What a motion sets off (a host message that closes the document) may abort the drag
    // whose motion is running: it must not be freed under it (the sanitiser would see that).
    std::vector<std::string> log;
    STimelineDragManager drags;
    auto drag = std::make_unique<LogDrag>(STimelineDrag::Threshold{}, log);
    // Begin takes over ownership, so the raw pointer is fetched before the move in order to set
    // the hook.
    LogDrag* held = drag.get();
    held->onMotion = [&] {
        // The hook and its captured references are stored inside the drag. If Abort destroyed the
        // drag at once, the next line would read `log` through freed memory, so the manager has to
        // keep the object until Motion returns.
        drags.Abort();
        log.push_back("after abort");
    };
    drags.Begin(std::move(drag), SPoint(0, 0), SBitFlags());
    // The first motion passes the default threshold and is logged as "passed", which leaves the
    // hook alone. The second one reaches OnMotion and with it the abort.
    drags.Motion(SPoint(1, 0), SBitFlags());
    drags.Motion(SPoint(2, 0), SBitFlags());
    EXPECT_FALSE(drags.IsActive());
    const std::vector<std::string> expected = {"start 0,0", "passed 1,0", "motion 2,0", "abort", "after abort"};
    EXPECT_EQ(log, expected);
}
} // namespace
