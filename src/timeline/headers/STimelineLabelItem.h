#pragma once
// The base of the track headers: the header of one track row in the header column, linked to
// the lane of the same track in the lanes pane. Each of the pair points to the other; whichever
// is destroyed first clears the other's pointer. The lane reads its track through its header.

#include <memory>

#include "timeline/framework/STimelineItem.h"

class SParamTrack;
class SSeqTrackBase;

class STimelineLabelItem : public STimelineItem
{
public:
    STimelineLabelItem() = default;
    /** Clears the lane's pointer to this header. */
    ~STimelineLabelItem() override;

    /** The header's track; none here (the headers of the track kinds hold one). */
    virtual std::shared_ptr<SSeqTrackBase> GetTrack() const { return nullptr; }
    /** The track's volume automation track; none here (the standard header takes it). */
    virtual std::shared_ptr<SParamTrack> GetVolumeTrack() const { return nullptr; }
    /** Whether some assembled cue of the track has timing control on; false here. */
    virtual bool HasTimingControlledCue() const { return false; }
    /** Whether the track is silenced (disabled, or another track soloed); false here. */
    virtual bool IsTrackMuted() const { return false; }
    /** Selects the track alone (true) or deselects it (false); nothing here. */
    virtual void Select(bool) {}
    /** Takes the track's customised state again after its settings changed; whether the row changed (false here). */
    virtual bool ResetTrackCustomized() { return false; }

    /** The track's lane item in the lanes pane (not owned), or null. */
    STimelineItem* GetLaneItem() const noexcept { return m_pLaneItem; }
    void SetLaneItem(STimelineItem* lane) noexcept { m_pLaneItem = lane; }

private:
    STimelineItem* m_pLaneItem = nullptr;
};
