/*
 * Checks which limits CFileLimitInitializer::run asks for, in what order, and the soft value a
 * process is left with. The tests on FakeLimit hand it a reader and a writer of their own, so no
 * kernel limit is touched and the whole list of requests can be compared as text such as
 * "1600/inf". The last test calls run without arguments and measures the real process with
 * getrlimit before and after.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "engine/device/CFileLimitInitializer.h"

namespace
{
using Limit = CFileLimitInitializer::Limit;

/** A process limit that refuses what its rule refuses and writes down every request. */
struct FakeLimit
{
    Limit limit;
    bool readable = true;
    std::function<bool(const Limit&)> allows;
    std::vector<std::string> requests;

    void Run()
    {
        CFileLimitInitializer::run(
            [this](Limit& out) {
                out = limit;
                return readable;
            },
            [this](const Limit& asked) {
                // Recorded before the rule decides, so a refused request shows in the list too.
                // limit changes only on an accepted one, so it ends as the last accepted pair.
                requests.push_back(Text(asked));
                if (!allows(asked))
                    return false;
                limit = asked;
                return true;
            });
    }
    static std::string Text(const Limit& value)
    {
        const auto one = [](rlim_t v) { return v == RLIM_INFINITY ? std::string("inf") : std::to_string(v); };
        return one(value.soft) + "/" + one(value.hard);
    }
};
} // namespace

TEST(FileLimitInitializer, NothingIsAskedWhenBothValuesAreUnlimited)
{
    FakeLimit fake{{RLIM_INFINITY, RLIM_INFINITY}, true, [](const Limit&) { return true; }, {}};
    fake.Run();
    EXPECT_TRUE(fake.requests.empty());
}

TEST(FileLimitInitializer, APrivilegedProcessGetsUnlimitedValues)
{
    FakeLimit fake{{1024, 4096}, true, [](const Limit&) { return true; }, {}};
    fake.Run();
    EXPECT_EQ((std::vector<std::string>{"inf/inf"}), fake.requests);
}

TEST(FileLimitInitializer, AnOrdinaryProcessRaisesItsSoftValueToTheHardOne)
{
    // The unlimited pair is above 524288, so the rule refuses it and the hard value becomes the
    // next request.
    FakeLimit fake{{1024, 524288}, true, [](const Limit& asked) { return asked.hard <= 524288; }, {}};
    fake.Run();
    EXPECT_EQ((std::vector<std::string>{"inf/inf", "524288/524288"}), fake.requests);
    EXPECT_EQ(524288u, fake.limit.soft);
}

TEST(FileLimitInitializer, BelowAnUnlimitedHardValueItStepsUpUntilAStepIsRefused)
{
    // The kernel caps the soft value at 5000 whatever the hard value says.
    FakeLimit fake{{1000, RLIM_INFINITY}, true, [](const Limit& asked) { return asked.soft <= 5000; }, {}};
    fake.Run();
    EXPECT_EQ((std::vector<std::string>{"inf/inf", "1600/inf", "2400/inf", "3200/inf", "4000/inf",
                                        "4800/inf", "5600/inf"}),
              fake.requests)
        << "800 is not above 1000 and is skipped";
    EXPECT_EQ(4800u, fake.limit.soft);
}

TEST(FileLimitInitializer, ARefusalAt15200DoesNotEndTheSteps)
{
    // The steps are multiples of 800. 15200 is refused, yet 16000 is still tried and granted; the
    // refusal of 16800 then ends the run with 16000 kept.
    FakeLimit fake{{15000, RLIM_INFINITY}, true,
                   [](const Limit& asked) { return asked.soft != RLIM_INFINITY && asked.soft != 15200 && asked.soft <= 16000; },
                   {}};
    fake.Run();
    EXPECT_EQ((std::vector<std::string>{"inf/inf", "15200/inf", "16000/inf", "16800/inf"}), fake.requests);
    EXPECT_EQ(16000u, fake.limit.soft);
}

TEST(FileLimitInitializer, AnUnreadableLimitCountsAsZero)
{
    // The reader fills in 4096/8192 but reports failure. Had the hard value been used, 8192/8192
    // would have followed the refused inf/inf.
    FakeLimit fake{{4096, 8192}, false, [](const Limit&) { return false; }, {}};
    fake.Run();
    EXPECT_EQ((std::vector<std::string>{"inf/inf"}), fake.requests) << "no hard value to step below";
}

TEST(FileLimitInitializer, ThisProcessEndsWithItsSoftValueAtTheHardOne)
{
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &before));
    CFileLimitInitializer::run();
    rlimit after{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &after));
    EXPECT_EQ(before.rlim_max, after.rlim_max) << "the hard value stays";
    EXPECT_GE(after.rlim_cur, before.rlim_cur);
    // Under an unlimited hard value the soft one depends on where the kernel stops granting, so
    // only a finite hard value gives an exact figure to compare.
    if (after.rlim_max != RLIM_INFINITY)
    {
            EXPECT_EQ(after.rlim_max, after.rlim_cur);
    }
}
