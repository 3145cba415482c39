#pragma once
// The project of the project benchmarks: 1,000 elements on 40 tracks, each track with a few
// volume points. The elements are markers: of the element kinds the factory makes, they are
// the ones that read and write their whole node without a library behind them.

#include <memory>

#include "foundation/messaging/SBroadcast.h"
#include "project/document/SProjectData.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/markers/SElementMarker.h"

namespace bench
{
constexpr int kTracks = 40;
constexpr int kElementsPerTrack = 25;

/** A project of kTracks × kElementsPerTrack markers with four volume points a track. */
template <typename Project = SProjectData>
std::unique_ptr<Project> MakeProject()
{
    auto project = std::make_unique<Project>();
    SSeqTrack& root = *project->GetRootTrack();
    for (int t = 0; t < kTracks; ++t)
    {
        auto track = std::dynamic_pointer_cast<SSeqTrack>(
            root.CreateChildTrack(SSeqTrackBase::eTrackClassSequence, SSeqTrackBase::eUsageAudio, SSeqTrack::kAppend));
        track->SetNameToDefault();
        for (int e = 0; e < kElementsPerTrack; ++e)
        {
            const SElementPtr marker = track->CreateElement(SElementBase::eElementMarker, STime(e * 7.5 + t * 0.1));
            marker->SetName(SString(static_cast<long>(t * kElementsPerTrack + e)));
        }
        for (int p = 0; p < 4; ++p)
            track->GetVolumeTrack()->AddParam(p * 40.0, 1.0f - 0.2f * static_cast<float>(p), true);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    return project;
}
} // namespace bench
