#pragma once
// The base of every track lane: an item with a value scale, paired with its track's header and
// knowing its project controller, with the defaults of moves that come from other lanes.

#include "foundation/types/SBitFlags.h"
#include "timeline/framework/STimelineItemScale.h"

class SDraw;
class SProjectController;
class STimelineLabelItem;

class STimelineElementItem : public STimelineItemScale
{
public:
    STimelineElementItem() = default;
    /** Clears the header's pointer to this lane, so a header never points at a destroyed lane. */
    ~STimelineElementItem() override;

    /** Elements dragged in from another lane; the base lane refuses them. */
    virtual bool MoveElementsMultiTrack(const SPoint&, const SBitFlags&) { return false; }
    virtual void CleanUpMoveElementsMultiTrack() {}
    /** The plain row back over the clip, then the borders on the first and last rows across the item rectangle. */
    virtual void DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool selected) const;

    /** Takes the header's height, so that lane and header keep the same height. */
    void Initialize() override;
    void RefreshSnapPoints() override {}

    /** Takes the lane out of its pane's stack and puts it back at the index. */
    void MoveItemToPosition(long index);

    STimelineLabelItem* GetHeader() const noexcept { return m_pHeader; }
    /** Set by the header column when it creates the pair; not owned. */
    void SetHeader(STimelineLabelItem* header) noexcept { m_pHeader = header; }
    SProjectController* GetProjectController() const noexcept { return m_pProjectController; }
    void SetProjectController(SProjectController* controller) noexcept { m_pProjectController = controller; }

private:
    STimelineLabelItem* m_pHeader = nullptr;
    SProjectController* m_pProjectController = nullptr;
};
