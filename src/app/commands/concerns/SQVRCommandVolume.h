#pragma once

#include <memory>

#include "app/commands/concerns/SQVRCommandConcern.h"

class SParam;
class SParamBase;
class SParamTrackBase;

/**
    The volume points of a timeline document, the step from point to point and the toggles at
    the playhead (a volume point, or a mix change in an assembled cue: the mix razor).
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandVolume : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** Removes the volume points of every selected group or audio track; always one step. */
    bool ClearVolumeTrack();
    /** Some group or audio track is selected and none of them is locked. */
    bool IsEnabledClearVolumeTrack() const;
    /** A new selected point on the volume track, the value clamped; always one step; auditions when stopped. */
    bool AddVolumePoint(SSeqTrackBase* volumeTrack, const STime& time, float value);
    /** The new point (value clamped), selected alone; null when the track has a point there or is none. No step. */
    std::shared_ptr<SParam> AddVolumeParam(SSeqTrackBase* volumeTrack, const STime& time, float value);
    /**
        Moves the point to the time and sets its value (clamped); one step when either changed,
        then an audition when stopped. A point is never moved onto another point's place.
    */
    bool SetVolumePoint(const std::shared_ptr<SParamBase>& point, const STime& time, float value);
    /** Makes the point the only selected volume point; elements, markers and mix points lose their selection. */
    void SelectVolumePoint(const std::shared_ptr<SParamBase>& point, bool selected);
    /** Toggles a point at the playhead on the volume track of the one selected group or audio track. */
    bool InsertVolumeAtPlayhead();
    bool IsEnabledInsertVolumeAtPlayhead() const;
    /** Toggles a mix change point at the playhead in the mix track of the selected mix point or assembled cue. */
    bool RazorMixAtPlayhead();
    bool IsEnabledRazorMixAtPlayhead();
    /** Removes the point at the playhead or makes one there: one step when it toggled; nothing on a locked track. */
    bool ToggleParamBaseAtPlayhead(SParamTrackBase* track);
    /** Selects the point before (after) the playhead and moves the playhead to it, unless playing. */
    void MoveToPreviousParam();
    void MoveToNextParam();
    bool IsEnabledMoveToPreviousParam() const;
    bool IsEnabledMoveToNextParam() const;
    void MoveToPreviousParamBase(SParamTrackBase* track);
    void MoveToNextParamBase(SParamTrackBase* track);

private:
    /** The automation track the point navigation walks: the selected mix point's, else the volume track. */
    SParamTrackBase* NavigationTrack() const;
    /** The mix track the razor toggles in at t; null when none qualifies. */
    SParamTrackBase* RazorMixTrack(const STime& t);
    /** Steps to the point before (or after) the playhead. */
    void MoveToParamBase(SParamTrackBase* track, bool previous);
};
