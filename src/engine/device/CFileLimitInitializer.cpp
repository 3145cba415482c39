/*
 * Asks for the largest open-file limit first and settles for less as requests are refused; reading
 * and setting go through two functions, so the same steps can run on a limit other than the
 * process's.
 */
#include "engine/device/CFileLimitInitializer.h"

#include <algorithm>

namespace
{
// A step that fails here does not end the stepping.
constexpr rlim_t kForgivenStep = 19 * CFileLimitInitializer::kStep;
// No step goes beyond this many files, whatever the hard value says.
constexpr rlim_t kLastStep = rlim_t{1} << 30;
} // namespace

void CFileLimitInitializer::run()
{
    run(
        [](Limit& limit) {
            rlimit value{};
            if (getrlimit(RLIMIT_NOFILE, &value) != 0)
                return false;
            limit = {value.rlim_cur, value.rlim_max};
            return true;
        },
        [](const Limit& limit) {
            const rlimit value{limit.soft, limit.hard};
            return setrlimit(RLIMIT_NOFILE, &value) == 0;
        });
}

void CFileLimitInitializer::run(const Reader& reader, const Writer& writer)
{
    Limit limit;
    // With both values 0 only the unlimited request is made: the hard-value test fails and the
    // loop's bound is 0.
    if (!reader(limit))
        limit = {};
    if (limit.soft == RLIM_INFINITY && limit.hard == RLIM_INFINITY)
        return;
    if (writer({RLIM_INFINITY, RLIM_INFINITY}))
        return;
    if (limit.soft < limit.hard && limit.hard != RLIM_INFINITY && writer({limit.hard, limit.hard}))
        return;

    const rlim_t last = std::min(limit.hard, kLastStep);
    // With soft 1024 and hard 4096, 800 is skipped, then 1600, 2400, 3200 and 4000 are tried.
    for (rlim_t step = kStep; step <= last; step += kStep)
    {
        if (step <= limit.soft)
            continue;
        if (writer({step, limit.hard}))
            limit.soft = step;
        else if (step != kForgivenStep)
            break;
    }
}
