// Time of reading a marker track's node of 20,000 and 200,000 markers that all stand at one
// time, against the floor of the same count at distinct times. The document is parsed once
// beforehand; each run reads the track afresh (its elements made, read and added in order), and
// the change messages the read leaves are delivered outside the timing. Each read is one
// iteration; run with --benchmark_repetitions=N for the median of N reads.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/types/SDataBlock.h"
#include "foundation/xml/SXMLDatabase.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"

namespace
{
/** A project with one marker track of count markers: all at 60 s, or one a second from 60 s. */
std::unique_ptr<SXMLDatabase> MarkerDocument(long count, bool coincident)
{
    std::string text = R"(<Project><SeqTrack class="Edit" name="Markers"><usage>Markers</usage>)";
    text.reserve(static_cast<std::size_t>(count) * 80 + 200);
    for (long i = 0; i < count; ++i)
        text += R"(<Element type="Marker" name="M)" + std::to_string(i) + R"("><start>)" +
                std::to_string(coincident ? 60 : 60 + i) + "</start></Element>";
    text += "</SeqTrack></Project>";
    auto document = std::make_unique<SXMLDatabase>();
    document->SetLogParseErrors(false);
    const SDataBlock block(text.data(), static_cast<unsigned long>(text.size()));
    if (!document->ImportXMLString(block))
        return nullptr;
    return document;
}

void ReadTrack(benchmark::State& state, bool coincident)
{
    const long count = state.range(0);
    const std::unique_ptr<SXMLDatabase> document = MarkerDocument(count, coincident);
    DOMNode* const node = document != nullptr ? document->FindOneOf(SString(u"/Project/SeqTrack")) : nullptr;
    if (node == nullptr)
    {
        state.SkipWithError("the document did not parse");
        return;
    }
    SSoundFileMap files;
    for (auto _ : state)
    {
        auto track = std::make_unique<SSeqTrackEdit>(SSeqTrackBase::eUsageMarkers);
        if (!track->Serialize(true, document.get(), node, files, 101, false)
            || track->GetNumElements() != static_cast<unsigned long>(count))
        {
            state.SkipWithError("the track did not read");
            break;
        }
        state.PauseTiming();
        track.reset();
        SBroadcast::Get()->BroadcastAllWaiting();
        state.ResumeTiming();
    }
    state.counters["markers"] = static_cast<double>(count);
}

void BM_ReadCoincidentMarkers(benchmark::State& state)
{
    ReadTrack(state, true);
}

void BM_ReadMarkersAtDistinctTimes(benchmark::State& state)
{
    ReadTrack(state, false);
}
} // namespace

BENCHMARK(BM_ReadCoincidentMarkers)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMarkersAtDistinctTimes)->Arg(20000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    SXMLDatabase::InitializeXMLFramework();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SBroadcast::Destroy();
    return 0;
}
