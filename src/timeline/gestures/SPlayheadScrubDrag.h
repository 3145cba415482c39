#pragma once
// Scrubbing with the ruler's playhead handle: the press locates (pausing playback), every
// motion within 100 px above or below the ruler locates again with the handle held, beyond
// that band the handle lets go and the playhead stays; the release makes the final locate,
// which resumes playback paused by the scrub, unless it only ends a double click. The ruler
// draws the handle held from the drag while it is live.

#include "timeline/gestures/STimelineDrag.h"

class SElementsRulerItem;

class SPlayheadScrubDrag final : public STimelineDrag
{
public:
    explicit SPlayheadScrubDrag(SElementsRulerItem& ruler) noexcept
        : STimelineDrag({0, eAxes::kHorizontal}), m_Ruler(ruler)
    {
    }

    SElementsRulerItem& GetRuler() const noexcept { return m_Ruler; }
    STimelineItem* GetItem() const noexcept override;
    /** A double click came while the press is held: its release must not locate again. */
    void DoubleClicked() override { m_bIgnoreRelease = true; }
    /** The handle shows held. */
    bool IsHandleHeld() const noexcept { return m_bHeld; }
    /** The ruler's playhead moves while the handle shows held. */
    bool IsMovingContentsOf(const STimelineItem& row) const override { return m_bHeld && &row == GetItem(); }

protected:
    void OnStart(const SPoint& p) override;
    bool OnMotion(const SPoint& p) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    SElementsRulerItem& m_Ruler;
    bool m_bIgnoreRelease = false;
    bool m_bHeld = false;
};
