/*
 * Checks tempo tapping against a clock moved by hand, which replaces the timer's own while a
 * HandClock lives, so the tests choose the gaps between taps and need not wait.
 */
#include <gtest/gtest.h>

#include "assembly/kelo/STapTempo.h"
#include "foundation/time/STimer.h"

namespace
{
/** A clock the test moves by hand. */
struct HandClock
{
    double now = 100.0;
    STimer::ScopedClock scope{[this] { return now; }};
};
} // namespace

TEST(STapTempo, EveryFourthAcceptedIntervalAnnouncesTheirAverage)
{
    HandClock clock;
    STapTempo tap;
    tap.Init(60.0f);

    clock.now += 5.0;
    EXPECT_FALSE(tap.Tap()) << "a tap after a long pause only restarts";
    const bool expected[] = {false, false, false, true};
    for (bool ready : expected)
    {
        clock.now += 0.5;
        EXPECT_EQ(tap.Tap(), ready);
    }
    EXPECT_EQ(tap.GetTempo(), 120);
    EXPECT_EQ(tap.GetCount(), 0);

    // Taps 0.1 s apart or closer are ignored; they do not count toward the next tempo.
    clock.now += 0.1;
    EXPECT_FALSE(tap.Tap());
    EXPECT_EQ(tap.GetCount(), 0);
    clock.now += 0.05;
    EXPECT_FALSE(tap.Tap());

    // An ignored tap still becomes the point the next interval is measured from. Four gaps of 0.4
    // s give 60 / 0.4 = 150; measured from the last accepted tap, the first would be 0.55 s.
    for (int i = 0; i < 3; ++i)
    {
        clock.now += 0.4;
        EXPECT_FALSE(tap.Tap());
    }
    clock.now += 0.4;
    EXPECT_TRUE(tap.Tap());
    EXPECT_EQ(tap.GetTempo(), 150);
}

TEST(STapTempo, APauseKeepsTheLastMean)
{
    HandClock clock;
    STapTempo tap;
    tap.Init(100.0f);
    clock.now += 3.0;
    EXPECT_FALSE(tap.Tap());
    EXPECT_FLOAT_EQ(tap.GetMeanInterval(), 0.6f);
    EXPECT_EQ(tap.GetTempo(), 100);
}
