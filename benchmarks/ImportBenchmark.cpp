// Time of importing large editor files as projects, through the project open as the import
// commands do: an Avid marker list of 100,000 markers (about 3.8 MB) and an FCPX 1.8 document
// of 8,000 music placeholders on four lanes (16,000 markers and 8,000 placeholder elements).
// Each iteration opens the file into a fresh project and delivers the queued messages.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/time/STimeParser.h"
#include "foundation/xml/SXMLDatabase.h"
#include "project/document/SProjectData.h"
#include "project/import/SHostLinkControl.h"
#include "project/import/SImporterBase.h"

namespace
{
// Both the number of lines written to the marker file and the count the import must give back, so
// the two can't drift apart.
constexpr int kAvidMarkers = 100000;
constexpr int kPlaceholders = 8000;

/** The host link an FCPX import needs; it does nothing. */
class QuietHostLinks : public SHostLinkControl
{
public:
    // Registers itself for as long as it lives and clears the instance on destruction, so one must
    // stay in scope for the whole import that needs it.
    QuietHostLinks() { SetInstance(this); }
    ~QuietHostLinks() override { SetInstance(nullptr); }
    QuietHostLinks(const QuietHostLinks&) = delete;
    QuietHostLinks& operator=(const QuietHostLinks&) = delete;
    void CreateCommunication(int) override {}
    void CloseConnection(int) override {}
    void SetPluginType(int) override {}
    void SetUsingTimeline(bool) override {}
};

const std::string& Folder()
{
    // Runs on the first call only; later calls return the same path. The process id keeps two runs
    // at the same time out of each other's folder, which main removes at the end.
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("tw-bench-import-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

/** Markers ten frames apart from 01:00:00:00 at 30 frames per second. */
const std::string& AvidFile()
{
    // Written once, on the first call. The stream closes as the lambda returns, so the file is
    // complete before a caller gets its path.
    static const std::string path = [] {
        const std::string file = Folder() + "/markers.txt";
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kAvidMarkers; ++i)
        {
            // Counted in frames, with 108000 to the hour and 1800 to the minute. For i = 3 this is
            // 108030, printed as 01:00:01:00; the last marker, i = 99999, is at 1107990, printed
            // as 10:15:33:00.
            const long frames = 3600L * 30 + i * 10L;
            char line[96];
            std::snprintf(line, sizeof line, "editor\t%02ld:%02ld:%02ld:%02ld\tV1\tred\tMarker %d\t1\n", frames / 108000,
                          frames / 1800 % 60, frames / 30 % 60, frames % 30, i + 1);
            out << line;
        }
        return file;
    }();
    return path;
}

/** Placeholders of 8 s every 10 s, lanes 1 to 4 in turn, inside one gap of the storyline. */
const std::string& FcpxFile()
{
    static const std::string path = [] {
        const std::string file = Folder() + "/edit.fcpxml";
        std::ofstream out(file, std::ios::binary);
        // The raw string is broken off twice to insert the length, 80000 s for both sequence and
        // gap. The last placeholder runs from 79990 s to 79998 s and so stays inside.
        out << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE fcpxml>
<fcpxml version="1.8">
    <resources>
        <format id="r1" name="FFVideoFormat1080p25" frameDuration="100/2500s" width="1920" height="1080"/>
        <effect id="r2" name="Tunewright Music Placeholder" uid="~/Generators.localized/Tunewright/Tunewright Music Placeholder.motn"/>
    </resources>
    <library location="file:///Users/editor/Movies/Long.fcpbundle/">
        <event name="Day 1" uid="8B0C4B8E-6F3E-4D61-A1C2-7E9F5D3A2B14">
            <project name="Long Cut" uid="C1F0E2D3-4A5B-4C6D-8E7F-901A2B3C4D5E">
                <sequence format="r1" duration=")"
            << kPlaceholders * 10 << R"(s" tcStart="0s" tcFormat="NDF">
                    <spine>
                        <gap name="Gap" offset="0s" start="0s" duration=")"
            << kPlaceholders * 10 << "s\">\n";
        // For i = 5 this gives lane 2, offset 50 s and the name "Cue 6"; two placeholders on the
        // same lane start 40 s apart.
        for (int i = 0; i < kPlaceholders; ++i)
            out << "                            <video ref=\"r2\" lane=\"" << (i % 4) + 1 << "\" offset=\"" << i * 10
                << "s\" name=\"Cue " << i + 1 << "\" duration=\"8s\"/>\n";
        out << R"(                        </gap>
                    </spine>
                </sequence>
            </project>
        </event>
    </library>
</fcpxml>
)";
        return file;
    }();
    return path;
}

// The flags say which kind of file Open is to import. The expected count catches an import that
// reports success but yields too few or too many markers.
void Import(benchmark::State& state, const std::string& path, std::uint32_t flags, std::size_t expectedMarkers)
{
    const SFileSpec file = SFileSpec::FromNativePath(path);
    SRunModeInfo silent;
    silent.m_bSilent = true;
    std::size_t markers = 0;
    for (auto _ : state)
    {
        SProjectData project;
        SProjectData::eProjectSaveType type = SProjectData::eSaveTypeNone;
        if (project.Open(file, SBitFlags(flags), type, &silent, nullptr) != 0)
        {
            state.SkipWithError("the import failed");
            break;
        }
        // Inside the timed part, so work that the import defers to queued messages counts as well.
        SBroadcast::Get()->BroadcastAllWaiting();
        // Counting the markers and tearing the project down are not part of the import. Messages
        // still waiting after Destroy are delivered before the clock resumes, so they are not
        // charged to a later import.
        state.PauseTiming();
        markers = project.GetMasterMarkerTrack()->GetElementList().size();
        project.Destroy();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
    // A failed open leaves the count at 0 in a single-iteration run, so it ends up here too.
    if (markers != expectedMarkers)
        state.SkipWithError("the import gave another number of markers");
    state.counters["markers"] = static_cast<double>(markers);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_ImportAvidMarkers(benchmark::State& state)
{
    Import(state, AvidFile(), SImporterBase::kFlagAvid, kAvidMarkers);
}

void BM_ImportFcpxPlaceholders(benchmark::State& state)
{
    const QuietHostLinks links;
    // Two markers are expected for each placeholder, 16,000 in all.
    Import(state, FcpxFile(), SImporterBase::kFlagFCPX, 2 * kPlaceholders);
}
} // namespace

// One import per repetition, timed by the wall clock; only the aggregates over the five
// repetitions are reported.
BENCHMARK(BM_ImportAvidMarkers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportFcpxPlaceholders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Must come before the first import that parses XML; the matching terminate call waits until
    // all benchmarks have run.
    SXMLDatabase::InitializeXMLFramework();
    // Matches the 30 frames per second at which the marker file's timecodes are written.
    STimeParser::SetActualFrameRate(30);
    // Both files are created here so that writing them doesn't fall into the first measurement.
    AvidFile();
    FcpxFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SXMLDatabase::TerminateXMLFramework();
    std::filesystem::remove_all(Folder());
    return 0;
}
