#pragma once
// A cue, a sound file or a track dragged in from another window over the lanes: the toolkit's
// drag-and-drop calls stand for the mouse. The first call over the pane sets the drag up
// (one block per element to come) and starts it; every call then asks the lane under the
// pointer to take the blocks, or previews them below the lowest lane at the pointer's time,
// snapped, with the playhead following. The drop is the lanes pane's one insertion of the
// dragged object; leaving the pane aborts the drag and takes every preview away. The drag
// carries the blocks, which the lanes pane places and draws while it is live.

#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/STimelineDrag.h"

class SCueInfo;
class SSeqTrack;
class SSoundFile;
class STimelineViewElements;

class SDropDrag final : public STimelineDrag, public SCarryingDrag
{
public:
    /** The dragged object is borrowed from the drag's payload; one of the three is set. */
    SDropDrag(STimelineViewElements& pane, SCueInfo* cue, SSoundFile* file, SSeqTrack* track) noexcept
        : STimelineDrag({0, eAxes::kHorizontal}), m_Pane(pane), m_pCue(cue), m_pSoundFile(file), m_pTrack(track)
    {
    }

    SCueInfo* GetCue() const noexcept { return m_pCue; }
    SSoundFile* GetSoundFile() const noexcept { return m_pSoundFile; }
    SSeqTrack* GetTrack() const noexcept { return m_pTrack; }
    /** Whether the last step found a place for the blocks. */
    bool IsValid() const noexcept { return m_bValid; }
    SCarryingDrag* GetCarrying() noexcept override { return this; }

protected:
    void OnStart(const SPoint& p) override;
    bool OnMotion(const SPoint& p) override;
    /** The insertion is the pane's; the host cleans up after it, the drag repaints its blocks. */
    void OnFinish(const SPoint&) override;
    void OnAbort() override;

private:
    STimelineViewElements& m_Pane;
    SCueInfo* m_pCue;
    SSoundFile* m_pSoundFile;
    SSeqTrack* m_pTrack;
    bool m_bValid = false;
};
