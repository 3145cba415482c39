/*
 * Connects the markers panel to the attached project, whose controller is looked up again on each
 * call and leads to the marker track for reading or the command controller for edits. The scoring
 * range is the shared state: it selects the markers that are rated as beats and gives the Curator
 * search its start and length. It therefore has to be set before PerformBeatCalculation or
 * OnLaunchCurator, and the rating getters answer from the last calculation.
 */
#include "app/spotting/SSpottingTools.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "project/document/SProjectData.h"

// ----- the attached project -----

void SSpottingTools::SetProjectController(SProjectController* controller)
{
    // The cast gives null for any other kind of controller, which detaches the one held so far.
    SQVRProjectController* product = dynamic_cast<SQVRProjectController*>(controller);
    m_pControllerId = product;
}

SQVRProjectController* SSpottingTools::GetProjectController() const
{
    // The stored pointer serves only as an id for the lookup, so callers must handle null each
    // time and should not keep the result.
    return dynamic_cast<SQVRProjectController*>(SProjectController::FromId(m_pControllerId));
}

SSeqTrackEdit* SSpottingTools::GetMarkerTrack() const
{
    const SQVRProjectController* controller = GetProjectController();
    const SProjectData* project = controller != nullptr ? controller->GetProjectData() : nullptr;
    return project != nullptr ? project->GetMasterMarkerTrack() : nullptr;
}

SQVRCommandController* SSpottingTools::GetCommands() const
{
    const SQVRProjectController* controller = GetProjectController();
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}

void SSpottingTools::GetTempoRange(int choice, float& low, float& high)
{
    // Both limits are written for any choice, so callers need not preset them. Neighbouring bands
    // share their border: 80 BPM ends the slow band and begins the moderate one.
    switch (choice)
    {
    case eTempoFast:
        low = 140.0f;
        high = 240.0f;
        break;
    case eTempoModerate:
        low = 80.0f;
        high = 140.0f;
        break;
    case eTempoSlow:
        low = 40.0f;
        high = 80.0f;
        break;
    default:
        low = 40.0f;
        high = 200.0f;
        break;
    }
}

// ----- the marker list and its edits -----

void SSpottingTools::GetMarkerVector(SElementList& markers) const
{
    // Cleared before the track is looked up, so the caller gets an empty list, not its old
    // contents, when there is no track.
    markers.clear();
    if (const SSeqTrackEdit* track = GetMarkerTrack())
        track->GetElements(markers, SElementBase::eElementMarker, SElementBase::eSearchAny);
}

void SSpottingTools::GetSelectedMarkersVector(SElementList& markers) const
{
    markers.clear();
    if (const SSeqTrackEdit* track = GetMarkerTrack())
        track->GetElements(markers, SElementBase::eElementMarker, SElementBase::eSearchSelected);
}

void SSpottingTools::AddMarker() const
{
    if (SQVRCommandController* commands = GetCommands())
        commands->AddMarkerAtPlayhead(SElementMarker::eMarkerPlain);
}

bool SSpottingTools::IsEnabledAddMarker() const
{
    SQVRCommandController* commands = GetCommands();
    return commands != nullptr && commands->IsEnabledAddMarkerAtPlayhead();
}

void SSpottingTools::RemoveMarker(const SElementPtr& marker) const
{
    if (SQVRCommandController* commands = GetCommands())
        commands->RemoveMarker(marker);
}

void SSpottingTools::MoveMarker(const SElementPtr& marker, const STime& time) const
{
    if (SQVRCommandController* commands = GetCommands())
        commands->MoveMarker(marker, time);
}

void SSpottingTools::RenameMarker(const SElementPtr& marker, const SString& name) const
{
    if (SQVRCommandController* commands = GetCommands())
        commands->RenameMarker(marker, name);
}

void SSpottingTools::ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type) const
{
    if (SQVRCommandController* commands = GetCommands())
        commands->ChangeMarkerType(marker, type);
}

void SSpottingTools::OnMarkerLeftClick(const SElementPtr& marker) const
{
    // The marker is checked here because its start is read before the command controller is
    // called.
    if (SQVRCommandController* commands = GetCommands(); commands != nullptr && marker != nullptr)
        commands->PlayheadLocateAbsolute(marker->GetStart(), true, true);
}

// ----- the scoring range and the tempo estimate -----

void SSpottingTools::DetermineRangeFromMarkers(const SElementMarker* first, SElementMarker* last)
{
    if (first == nullptr)
    {
        SetScoringRange(STime(0.0), STime(0.0));
        return;
    }
    const SElementBase* closing = last;
    if (last == nullptr || last == first)
    {
        // Stays the closing marker when first is not found in the track's list, which makes the
        // range cover first alone.
        closing = first;
        SElementList markers;
        GetMarkerVector(markers);
        bool after = false;
        const SElementBase* musicOut = nullptr;
        // Relies on track order: only what follows first can close the range. With markers at 10,
        // 20, 45 (Music Out) and 60 s and first at 20 s, the one at 45 s closes it; without a
        // Music Out the one at 60 s does.
        for (const SElementPtr& element : markers)
        {
            if (element.get() == first)
            {
                // Skips the type test for first itself, so a Music Out marker does not close its
                // own range.
                after = true;
                continue;
            }
            const auto* marker = dynamic_cast<const SElementMarker*>(element.get());
            if (after && marker != nullptr && marker->GetMarkerType() == SElementMarker::eMarkerMusicOut)
            {
                musicOut = marker;
                break;
            }
        }
        if (musicOut != nullptr)
            closing = musicOut;
        else if (after && !markers.empty())
            closing = markers.back().get(); // first itself when it is the last marker
    }
    SetScoringRange(first->GetStart() - STime(kRangeLead), closing->GetEnd());
}

void SSpottingTools::SetScoringRange(const STime& start, const STime& end)
{
    // Kept even when there is no marker track, so the range can still be read back and used later.
    m_ScoringRange = SRangeTime(start, end);
    if (SSeqTrackEdit* track = GetMarkerTrack())
        track->SetTargetRange(m_ScoringRange);
}

STempoRatings& SSpottingTools::PerformBeatCalculation()
{
    // Cleared up front so that the early returns below leave no ratings from an earlier range. The
    // returned reference is to the member, which the next call overwrites.
    m_Ratings.clear();
    const SSeqTrackEdit* track = GetMarkerTrack();
    if (track == nullptr)
        return m_Ratings;
    SElementList markers;
    // Limited to the scoring range; its lead before the first marker keeps that marker inside.
    track->GetElements(markers, SElementBase::eElementMarker, SElementBase::eSearchAny, m_ScoringRange);
    SCueBeatInfo beats;
    for (const SElementPtr& element : markers)
    {
        const auto* marker = dynamic_cast<const SElementMarker*>(element.get());
        SCueBeat beat;
        beat.time = element->GetStart().GetSeconds();
        beat.strength =
            marker != nullptr && marker->GetMarkerType() == SElementMarker::eMarkerMusicOut ? kMusicOutWeight : 1.0f;
        beats.push_back(beat);
    }
    // A single beat has no distance to another one, so there is no tempo to rate.
    if (beats.size() < 2)
        return m_Ratings;
    // Value-initialised: histogram and counters cleared, bars of 8 beats.
    SBeatCalculator calculator{};
    calculator.SetBPM(60.0f);
    float low = 0.0f;
    float high = 0.0f;
    GetTempoRange(m_iTempoRange, low, high);
    calculator.AnalyzeSeriesForBpm(beats, m_Ratings, low, high, 1.0f);
    return m_Ratings;
}

float SSpottingTools::GetHighRating() const
{
    return m_Ratings.empty() ? kNoRatingHigh : m_Ratings.front().second;
}

float SSpottingTools::GetLowRating() const
{
    const float last = m_Ratings.empty() ? 0.0f : m_Ratings.back().second;
    // A last rating of 7.5 gives 5.5, while 1.5 stays as it is, so the subtraction never makes the
    // result negative.
    return last > 2.0f ? last - 2.0f : last;
}

void SSpottingTools::OnLaunchCurator(float bpm, bool focus)
{
    SQVRCommandController* commands = GetCommands();
    // Leaves before the store is shown, so without a project neither the panel nor the search is
    // touched.
    if (commands == nullptr)
        return;
    if (m_pSearch != nullptr)
        m_pSearch->ShowStore(focus);
    if (m_pSearch != nullptr)
        m_pSearch->SelectSearchUsingTempo(bpm, m_ScoringRange.GetStart(),
                                          m_ScoringRange.GetEnd() - m_ScoringRange.GetStart());
    // The range starts kRangeLead before its first marker, so that the marker lies inside it;
    // the playhead goes onto the marker itself, where the clock reads the marker's own time
    // (0.01 s before a marker at 30 s reads 00:00:29:29). It moves after the search, which
    // may move a timeline that Curator previews with to the range's start.
    const bool empty = !(m_ScoringRange.GetEnd() > m_ScoringRange.GetStart());
    // An empty range such as 0 to 0 has no lead to skip, so the playhead goes to its start; adding
    // the lead would put it at 0.01 s.
    commands->PlayheadLocateAbsolute(empty ? m_ScoringRange.GetStart() : m_ScoringRange.GetStart() + STime(kRangeLead),
                                     true, true);
}
