#pragma once

#include <memory>

#include "app/commands/concerns/SQVRCommandConcern.h"

/**
    The clipboard, deletion (of elements, markers, volume and mix points), ripple delete,
    duplication of elements and tracks, closing gaps and crossfades of a timeline document,
    each one undo step.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandEdits : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    bool IsEnabledCopy();
    bool IsEnabledCut() { return IsEnabledCopy(); }
    /** The selected elements of the first one's track into the application's clipboard; with cut, out of the track. */
    void Copy(bool cut);
    bool Cut();
    bool IsEnabledPaste();
    /** The clipboard at the playhead: the insertion's step with the paste's step on top. */
    bool Paste();
    bool IsEnabledDeleteElement();
    /** One kind of selection: volume points, else elements, else markers, else mix points. */
    bool DeleteElement();
    bool RemoveVolumePoint();
    bool RemoveMarker();
    bool RemoveMix();
    bool IsEnabledRippleDelete();
    /** Removes the selection and closes up behind it; the layers of a layered cue lose the same span. */
    bool RippleDelete();
    bool IsEnabledDuplicate();
    /** A copy of the selected element right after it. */
    bool Duplicate();
    bool IsEnabledTrackDuplicate();
    /** A copy of every selected group or audio track next to it, named with the next ".n". */
    bool DuplicateTrack();
    bool IsEnabledCloseGaps();
    bool CloseGaps();
    bool IsEnabledCrossfade();
    /** Fades the earlier of two overlapping elements out and the later in over their overlap. */
    bool Crossfade();
    /** 0 no selected group or audio track locked, 1 some, 2 all. */
    int GetTracksLockState() const;
    /** The name a copy of a track with the name gets. */
    static SString DuplicateTrackName(const SString& name);

private:
    /** The two elements a crossfade joins, the earlier first; false unless exactly two on two tracks. */
    bool CrossfadePair(SElementPtr& first, SElementPtr& second);
};
