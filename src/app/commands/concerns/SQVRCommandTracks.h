#pragma once

#include <memory>

#include "app/commands/concerns/SQVRCommandConcern.h"
#include "app/controllers/eTimelineItemSetHeight.h"

/**
    The track commands of a timeline document: add, delete, rename, enable, solo, lock and
    move tracks, each edit one undo step; the track selection; and the header column's
    expand, size and height requests, passed to the view controller.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandTracks : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** A new audio track after the selected one (a layer's group), else at the end. */
    bool AddTrack();
    /** The first selected group or audio track, unsoloed first; the next track is selected. */
    bool DeleteTrack();
    bool RenameTrack(const SString& name);
    /** Enables every selected group or audio track, or disables them all when all were enabled. */
    bool EnableTracks();
    bool SoloTracks();
    bool LockTracks();
    bool SetTrackEnabled(const std::shared_ptr<SSeqTrackBase>& track, bool enabled);
    bool SetTrackSolo(const std::shared_ptr<SSeqTrackBase>& track, bool solo);
    bool SetTrackLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    /** Moves the track after the target (or first when after is false); always one step. */
    bool MoveTrack(const std::shared_ptr<SSeqTrackBase>& track, const std::shared_ptr<SSeqTrackBase>& target,
                   bool after);
    bool IsEnabledDeleteTrack() const;
    bool IsEnabledRenameTrack() const;
    bool IsEnabledEnableTracks() const;
    bool IsEnabledSoloTracks() const;
    bool IsEnabledLockTracks() const;
    bool IsEnabledSizeTrack() const;
    bool IsEnabledExpandSubTracks() const;
    /** Locking deselects the track's elements (a group's with its layers'); true when the flag changed. */
    bool SetLocked(const std::shared_ptr<SSeqTrackBase>& track, bool locked);
    bool SelectTrack(const std::shared_ptr<SSeqTrackBase>& track, bool selected);
    void UnselectAllTracksExcept(const std::shared_ptr<SSeqTrackBase>& track);
    void SelectTrackExclusive(const std::shared_ptr<SSeqTrackBase>& track);
    void UnselectAllTracks();
    /** 0 no selected group or audio track enabled, 1 some, 2 all. */
    int GetTracksEnableState() const;
    int GetTracksSoloState() const;
    /** Expands the selected groups' layers unless some are expanded, which collapses them. */
    void ExpandSubTracks();
    long GetSubTracksExpandState() const;
    /** Enlarges the selected tracks unless all are, which shrinks them. */
    void SizeTrack();
    long GetTrackSizeState() const;
    void SetTrackHeight(eTimelineItemSetHeight type);
    eTimelineItemSetHeight GetTrackHeight() const;
    /** Whether a group or audio track other than this one has a selected element. */
    bool DoOtherAudioTracksHaveSelElem(const std::shared_ptr<SSeqTrackBase>& track) const;
};
