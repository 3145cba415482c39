#pragma once
// Sizing a track header's row by its bottom line, from a press within 4 rows of it: the row
// follows the pointer at once, keeping the press's distance from the line, within the
// header's minimum and maximum and while the pointer stays within 100 px beside the header
// (beyond, the last height stands); the release sets the height (Ctrl: on every track). The
// header draws the sizing from the drag while it is live.

#include "timeline/gestures/STimelineDrag.h"

class STimelineLabelItem;

class SHeaderSizeDrag final : public STimelineDrag
{
public:
    /** grab: the press's distance below the bottom line (negative above it). */
    SHeaderSizeDrag(STimelineLabelItem& header, long grab) noexcept
        : STimelineDrag({0, eAxes::kVertical}), m_Header(header), m_lGrab(grab)
    {
    }

    STimelineLabelItem& GetHeader() const noexcept { return m_Header; }
    STimelineItem* GetItem() const noexcept override;
    long GetGrab() const noexcept { return m_lGrab; }
    /** The row's rectangle at the press, its height following the drag. */
    const SRect& GetSizingRect() const noexcept { return m_Rect; }
    /** The sizing shows: the drag has moved. */
    bool IsSizing() const noexcept { return m_bSizing; }

    bool IsSizingContentsOf(const STimelineItem& row) const override { return m_bSizing && &row == GetItem(); }
    /** While it sizes, the up-down pointer where the height can follow, none where it cannot. */
    eRowCursor GetRowCursor(const STimelineItem& row, const SPoint& p) const override;
    /** On its header, the bottom line where the pointer has taken it. */
    void DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const override;

protected:
    void OnStart(const SPoint& p) override;
    bool OnMotion(const SPoint& p) override;
    void OnFinish(const SPoint& p) override;
    void OnAbort() override;

private:
    /** The pointer lies within the band beside the header. */
    bool Beside(const SPoint& p) const;

    STimelineLabelItem& m_Header;
    long m_lGrab;
    SRect m_Rect;
    bool m_bSizing = false;
};
