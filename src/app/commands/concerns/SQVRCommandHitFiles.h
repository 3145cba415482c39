#pragma once

#include "app/commands/concerns/SQVRCommandConcern.h"

class SHitFileInfo;

/**
    Hit files on a timeline document: placing a hit with its anchor on a time, replacing the
    hit of a hit element (by choice or by cycling through the installed hits) and its volume.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandHitFiles : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** The default hit at the playhead, on the first selected group or audio track (or the hit track). */
    bool AddHitFileAtPlayhead();
    /** Whether any hit file is installed. */
    bool IsEnabledAddHitFileAtPlayhead();
    /**
        The hit of the set and file (an empty or unknown set the default set, an unknown file the
        set's default file) with its anchor at the time, at full volume; false when no hit is installed.
    */
    bool InsertHitFile(const SString& setName, const SString& fileName, const STime& time, SSeqTrack* track);
    /**
        One step "Add Hit": the hit with its anchor at the time on the track, or on the hit track
        (made at index 1 when missing) for no track or a group track. A hit that cannot be placed
        leaves no trace.
    */
    bool InsertHitFile(const SHitFileInfo& entry, const STime& time, SSeqTrack* track, float volume);
    /** Replaces the first selected element's hit by the hit of the set and file. */
    bool ChangeSelectedHitFile(const SString& setName, const SString& fileName);
    bool CycleHitFileForSelectedElement();
    /** Replaces a hit element's hit by the next hit file after its own. */
    bool CycleHitFileForElement(const SElementPtr& element);
    /**
        One step "Change Hit": the new hit's anchor lands where the old one's was, at the old
        volume. False for an element that is no hit on a sequence track, for the same file, and
        when the new hit cannot be placed (the old hit then stays).
    */
    bool ChangeHitFileForElement(SElementPtr element, const SHitFileInfo& entry);
    /** The element's block volume, one step when it changed. */
    bool SetHitFileVolume(const SElementPtr& element, float volume);
    /** Exactly one element is selected and it is a hit. */
    bool IsEnabledHitFileChangeableForSelectedElement();

private:
    /**
        Places the hit without a step of its own, selected alone; false when it could not be
        placed. The changes wait: the caller stores its step first, then AnnounceHit.
    */
    bool InsertHitFileInternal(const SHitFileInfo& entry, const STime& time, SSeqTrack* track, float volume,
                               SElementPtr& placed);
    /**
        After the hit's step is stored: the panes, the tab's title and the sound engine learn of
        the changes, then the audition plays the hit.
    */
    void AnnounceHit(const SElementPtr& placed);
};
