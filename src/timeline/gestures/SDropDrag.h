#pragma once
// A cue, a sound file or a track dragged in from another window over the lanes: the toolkit's
// drag-and-drop calls stand for the mouse. The first call over the pane sets the drag up
// (one block per element to come) and starts it; every call then asks the lane under the
// pointer to take the blocks, or previews them below the lowest lane at the pointer's time,
// snapped, with the playhead following. The drop is the drag's one insertion of the dragged
// object through the view controller; leaving the pane aborts the drag and takes every
// preview away. The drag carries the blocks and draws them while it is live.

#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/STimelineDrag.h"

class SCueInfo;
class SSeqTrack;
class SSoundFile;
class STimelineViewElements;

class SDropDrag final : public STimelineDrag, public SCarryingDrag
{
public:
    /** The dragged object is borrowed from the drag's payload; one of the three is set. flag: the payload's flag. */
    SDropDrag(STimelineViewElements& pane, SCueInfo* cue, SSoundFile* file, SSeqTrack* track, bool flag) noexcept
        : STimelineDrag({0, eAxes::kHorizontal}), m_Pane(pane), m_pCue(cue), m_pSoundFile(file), m_pTrack(track),
          m_bFlag(flag)
    {
    }

    SCueInfo* GetCue() const noexcept { return m_pCue; }
    SSoundFile* GetSoundFile() const noexcept { return m_pSoundFile; }
    SSeqTrack* GetTrack() const noexcept { return m_pTrack; }
    SCarryingDrag* GetCarrying() noexcept override { return this; }

    /** The blocks on the lane that takes them; with no row, the preview below the lowest lane. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;
    /** The dragged object may go into the target, as the view controller answers. */
    bool MayLandOn(SSeqTrack* target, const SQVRViewController& view) const override;
    /**
        The drop: one view-controller insertion at the drop time, into the lane that took the
        blocks or where the insertion rules choose; whether it was made.
    */
    bool Land(const SPoint& p) override;

protected:
    void OnStart(const SPoint& p) override;
    bool OnMotion(const SPoint& p) override;
    /** The host cleans up after the drop; the drag repaints its blocks. */
    void OnFinish(const SPoint&) override;
    void OnAbort() override;

private:
    STimelineViewElements& m_Pane;
    SCueInfo* m_pCue;
    SSoundFile* m_pSoundFile;
    SSeqTrack* m_pTrack;
    bool m_bFlag;
};
