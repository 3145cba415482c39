#pragma once
// The store preview's timeline: the time ruler with the playhead's handle, one lane showing the
// previewed cue, and the playhead line.
// Its range is the first hour until the Curator's project changes, then the project's length
// and ten minutes more.

#include "timeline/framework/STimelineView.h"

class SElementsRulerItem;
class SProjectController;
class SStorePreviewItem;

class SStorePreviewView : public STimelineView
{
public:
    /** The range 0 to 3600 s before the first change. */
    static constexpr double kInitialEnd = 3600.0;
    /** Room after the project's end. */
    static constexpr double kRoomAfterEnd = 600.0;

    /** Initialize, then the header column's background. */
    SStorePreviewView();
    ~SStorePreviewView() override;

    /** The range, the Curator's project controller, the ruler on it, the lane, and the items arranged. */
    void Initialize() override;
    /** The items, then the playhead line. */
    void Draw(SDraw& draw, const SRect& clip) const override;
    using STimelineView::Draw;
    /** The visible width: ranges are fitted to what shows. */
    long GetViewDimension() const override;

    /** The range becomes the project length + 10 min when it differs; the lane repaints. */
    void TrackChanged(const STime& projectLength);
    /** Moves the ruler's handle and the playhead line, repainting the old and the new line only. */
    void PlayheadPosChanged(const STime& time);
    /** Strips 4 pixels wide over the new playhead and, when one was drawn, over the old one. */
    void InvalidatePlayheadPos();
    void DrawPlayhead(SDraw& draw) const;

    SElementsRulerItem* GetRuler() const noexcept { return m_pRuler; }
    SStorePreviewItem* GetLane() const noexcept { return m_pLane; }
    const STime& GetPlayhead() const noexcept { return m_Playhead; }
    SProjectController* GetProjectController() const noexcept { return m_pProjectController; }
    /** The Curator's project controller, looked up until it is found. */
    SProjectController* FindProjectController();

private:
    SProjectController* m_pProjectController = nullptr;
    SElementsRulerItem* m_pRuler = nullptr;
    SStorePreviewItem* m_pLane = nullptr;
    STime m_Playhead = 0.0;
    mutable long m_lPlayheadX = -1;
};
