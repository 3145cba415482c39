#pragma once
// What the view controller asks of the four panes of a document tab: the corner above the
// headers, the header column, the ruler with its marker lane, and the track lanes. The
// timeline's panes implement these; each registers itself with its project's view controller
// and stays registered until it is destroyed. The signatures are those of the timeline
// framework, so a pane's own operation of the same name serves both.

#include "foundation/time/STime.h"

class SBitFlags;
class SSeqTrackBase;
class SSoundFile;
class SString;
struct SPoint;

/** The corner pane above the header column (the column titles). */
class SViewCornerPane
{
public:
    virtual ~SViewCornerPane() = default;

    /** Repaints the whole pane (the frame rate shown there changed). */
    virtual void Invalidate() const = 0;
};

/** The column of track headers, one row per shown track. */
class SViewHeaderPane
{
public:
    virtual ~SViewHeaderPane() = default;

    /** Builds the rows from the project's tracks (a document opened). */
    virtual void Initialize() = 0;
    /** Drops every row (and with them the lanes): the tracks are about to be replaced. */
    virtual void RemoveAll() = 0;
    virtual void OnDocumentChanged(const SBitFlags& flags) = 0;
    /** Offers a track's change to the rows; true when a row took it. */
    virtual bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) = 0;
    virtual void PlayheadPosChange(const STime& time) = 0;
    /** Expands or collapses the layer rows of the selected groups. */
    virtual void ExpandSubTracks(bool expand) = 0;
    /** Over the selected groups: 0 none expanded, 1 some, 2 all. */
    virtual long GetSubTracksExpandState() const = 0;
    /** Enlarges or shrinks the selected tracks' rows. */
    virtual void SizeTrack(bool sized) = 0;
    /** Over the selected tracks: 0 none enlarged, 1 some, 2 all. */
    virtual long GetTrackSizeState() const = 0;
    /** Gives every row the default height of its track for the present height type. */
    virtual void AdjustTrackHeight() = 0;
};

/** The ruler pane: the time ruler with the playhead and the marker lane. */
class SViewRulerPane
{
public:
    virtual ~SViewRulerPane() = default;

    virtual void Initialize() = 0;
    virtual void Invalidate() const = 0;
    virtual bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) = 0;
    virtual void PlayheadPosChange(const STime& time) = 0;
    virtual void OnRefVideoChanged() = 0;
    /** Whether a marker is drawn at the time. */
    virtual bool MarkerExistsAt(const STime& time) const = 0;
    /** Keeps the playhead's present place as a ghost while a drag moves the playhead. */
    virtual void SetCurrAsPlayheadGhostPos() = 0;
    virtual void ErasePlayheadGhost() = 0;
};

/** The lanes pane: one lane per shown track, on the pane's time scale. */
class SViewLanesPane
{
public:
    virtual ~SViewLanesPane() = default;

    virtual void Initialize() = 0;
    virtual void Invalidate() const = 0;
    /** The time range follows the project's length again, after a document change of the flags. */
    virtual void AdjustTimelineStartEnd(const SBitFlags& changes) = 0;
    virtual bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) = 0;
    virtual void PlayheadPosChange(const STime& time) = 0;
    virtual void SetShowWave(bool show) = 0;
    /** A sound file's waveform overview has loaded. */
    virtual void WaveDataLoaded(SSoundFile* file) = 0;

    // ----- the scale and scrolling -----

    virtual long TimeToPos(const STime& time) const = 0;
    /** The zoom value at which the range fits the view. */
    virtual unsigned long CalcZoomForRange(const STime& start, const STime& end) const = 0;
    /** The start of the pane's time range: the project offset. */
    virtual STime GetMaxStartTime() const = 0;
    /** Starts the time range at the offset; answers the start now in force. */
    virtual STime SetTimelineOffset(const STime& offset) = 0;
    /** Scrolls so the point shows; -1 keeps that coordinate. */
    virtual void BringPtIntoView(long x, long y) const = 0;
    /** Scrolls so the time shows; a negative time scrolls nowhere in time. */
    virtual void BringSelectionIntoView(const STime& time) = 0;

    // ----- drops at a point: the pane finds the lane and calls back with its track -----

    virtual void InsertHitFile(const SString& set, const SString& file, const SPoint& point) = 0;
    virtual void InsertSoundFile(SSoundFile* file, const SPoint& point) = 0;
};
