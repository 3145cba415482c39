#pragma once
// What the timeline benchmarks share: the fastest of their repetitions as a statistic, and a
// main that runs them with the toolkit up, the look's colours built and the user's settings
// in a folder of their own, and takes the singletons down after.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "JuceHeader.h"
#include "foundation/prefs/SUserPrefs.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace bench
{
/** The fastest of a benchmark's repetitions. */
inline double Fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

/**
    Runs the registered benchmarks; 1 for an argument the library does not know. `beforeTeardown`
    (when given) runs after the benchmarks, before the shared singletons go.
*/
inline int RunTimelineBenchmarks(int argc, char** argv, const std::function<void()>& beforeTeardown = {})
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File config = juce::File::createTempFile("tw-bench-config");
    config.createDirectory();
    ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    SColorMgr::Get().BuildColors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeTeardown)
        beforeTeardown();
    STrackGroup::StaticPurge();
    SImage::Destroy();
    SUserPrefs::Delete();
    SColorMgr::Destroy();
    config.deleteRecursively();
    return 0;
}
} // namespace bench
