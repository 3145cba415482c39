#pragma once

#include <memory>
#include <vector>

#include "assembly/kelo/SBeatCalculator.h"
#include "foundation/text/SString.h"
#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/markers/SElementMarker.h"

class SMessageId;
class SProjectController;
class SQVRCommandController;
class SQVRProjectController;
class SSeqTrackEdit;

/** Where a tempo search for music goes: the main window's store panel and its Curator controller. */
class SSpottingSearch
{
public:
    virtual ~SSpottingSearch() = default;

    /** Brings the store panel's search forward, with the keyboard focus when asked. */
    virtual void ShowStore(bool focus) = 0;
    /** Searches music of the tempo for the range starting at start. */
    virtual void SelectSearchUsingTempo(float bpm, const STime& start, const STime& length) = 0;
};

/**
    The logic behind the markers panel and its tempo calculator. It lists the markers of the
    attached project's master marker track, passes marker edits on to that project's command
    controller, keeps a scoring range between two markers (shown as the marker track's target
    range), rates the tempos that make the markers in the range fall on beats, and starts a
    Curator search for music of a chosen tempo over the range.

    It follows the active project; while none is attached, or the project has no master marker
    track, every operation does nothing and the queries answer false or empty. A controller that
    has been destroyed counts as detached. Main thread only.
*/
class SSpottingTools
{
public:
    /** The tempo bands the estimate searches, by the markers panel's choice. */
    enum eTempoRange : int
    {
        eTempoAll = 0,      ///< 40 to 200 BPM, also for any unknown choice
        eTempoFast = 1,     ///< 140 to 240 BPM
        eTempoModerate = 2, ///< 80 to 140 BPM
        eTempoSlow = 3      ///< 40 to 80 BPM
    };

    /** How far before the first marker a scoring range starts. */
    static constexpr double kRangeLead = 0.01;
    /** The weight of a "Music Out" marker as a beat; other markers weigh 1. */
    static constexpr float kMusicOutWeight = 2.0f;
    /** GetHighRating without ratings. */
    static constexpr float kNoRatingHigh = 10.0f;

    SSpottingTools() = default;
    SSpottingTools(const SSpottingTools&) = delete;
    SSpottingTools& operator=(const SSpottingTools&) = delete;

    /** Attaches the product project controller (any other kind detaches), or detaches with null. */
    void SetProjectController(SProjectController* controller);
    /** The attached controller while it lives; null otherwise. */
    SQVRProjectController* GetProjectController() const;

    /** The search side of OnLaunchCurator (not owned); without one only the playhead moves. */
    void SetSearch(SSpottingSearch* search) { m_pSearch = search; }

    int GetTempoRangeChoice() const { return m_iTempoRange; }
    void SetTempoRangeChoice(int choice) { m_iTempoRange = choice; }
    /** The BPM band the choice searches. */
    static void GetTempoRange(int choice, float& low, float& high);

    // ----- the marker list and its edits -----

    /** Replaces the list with every marker of the master marker track, in track order. */
    void GetMarkerVector(SElementList& markers) const;
    /** Replaces the list with the selected markers, in track order. */
    void GetSelectedMarkersVector(SElementList& markers) const;
    /** A plain marker at the playhead. */
    void AddMarker() const;
    bool IsEnabledAddMarker() const;
    void RemoveMarker(const SElementPtr& marker) const;
    void MoveMarker(const SElementPtr& marker, const STime& time) const;
    void RenameMarker(const SElementPtr& marker, const SString& name) const;
    void ChangeMarkerType(const SElementPtr& marker, SElementMarker::eMarkerType type) const;
    /** The playhead goes to the marker's start, also while playing. */
    void OnMarkerLeftClick(const SElementPtr& marker) const;

    // ----- the scoring range and the tempo estimate -----

    /**
        From 0.01 s before the first marker to the end of the closing one: last when it is
        given and not first, else the next "Music Out" marker after first, else the track's
        last marker. Without a first marker the range is empty (0 to 0).
    */
    void DetermineRangeFromMarkers(const SElementMarker* first, SElementMarker* last);
    /** The scoring range, also the master marker track's target range. */
    void SetScoringRange(const STime& start, const STime& end);
    const SRangeTime& GetScoringRange() const { return m_ScoringRange; }
    /**
        Rates the tempos of the chosen band in 1 BPM steps against the markers in the scoring
        range as beats; keeps the ten best, best first. Fewer than two markers give none.
    */
    STempoRatings& PerformBeatCalculation();
    const STempoRatings& GetRatings() const { return m_Ratings; }
    /** The best rating; 10 without ratings. */
    float GetHighRating() const;
    /** The last rating less 2 when it is above 2, else itself; 0 without ratings. */
    float GetLowRating() const;

    /**
        Shows the store's search, moves the playhead to the range's first marker (kRangeLead
        after the range start) and searches music of the tempo for the range; nothing without a
        project.
    */
    void OnLaunchCurator(float bpm, bool focus);

private:
    /** The master marker track of the attached project; null without one. */
    SSeqTrackEdit* GetMarkerTrack() const;
    /** The attached project's command controller; null without one. */
    SQVRCommandController* GetCommands() const;

    int m_iTempoRange = eTempoAll;
    SRangeTime m_ScoringRange{0.0, 0.0};
    STempoRatings m_Ratings;
    /** Compared with the live controllers only, never read through. */
    const SMessageId* m_pControllerId = nullptr;
    SSpottingSearch* m_pSearch = nullptr;
};
