// Releases kept for the toolkit's shutdown: registered once per key, and a process that ends
// without the shutdown runs its release itself and leaves nothing on the toolkit's list (the
// leak check at the end of this test process finds any entry left behind).

#include <gtest/gtest.h>

#include "foundation/system/SToolkitShutdown.h"

TEST(ToolkitShutdownTest, AReleaseRunNowRunsOnceLeavesTheToolkitsListAndMayBeRegisteredAgain)
{
    static const int key = 0;
    int runs = 0;
    SToolkitShutdown::AtShutdown(&key, [&runs] { ++runs; });
    SToolkitShutdown::AtShutdown(&key, [&runs] { runs += 100; }); // the same key: kept as it was
    EXPECT_EQ(runs, 0) << "nothing runs before the shutdown";

    SToolkitShutdown::ReleaseNow(&key);
    EXPECT_EQ(runs, 1);
    SToolkitShutdown::ReleaseNow(&key);
    EXPECT_EQ(runs, 1) << "a release that has run is not run again";

    // Once run, the key may be registered again, and released again.
    SToolkitShutdown::AtShutdown(&key, [&runs] { runs += 10; });
    SToolkitShutdown::ReleaseNow(&key);
    EXPECT_EQ(runs, 11);

    static const int unknown = 0;
    SToolkitShutdown::ReleaseNow(&unknown);
    EXPECT_EQ(runs, 11);
}
