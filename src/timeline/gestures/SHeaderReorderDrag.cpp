// The drag of a track header to another place in the column.

#include "timeline/gestures/SHeaderReorderDrag.h"

#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

STimelineItem* SHeaderReorderDrag::GetMovedItem() const noexcept
{
    return m_pMoved;
}

bool SHeaderReorderDrag::Holds(const STimelineItem& row) const
{
    // At most one of the two is set, because Step clears m_pArmed as it fills m_pMoved.
    return &row == m_pMoved || &row == m_pArmed;
}

void SHeaderReorderDrag::DrawFeedback(SDraw& draw, const STimelineItem* row, const SRect& clip) const
{
    if (row == nullptr && !m_Mark.IsEmpty() && m_Mark.Intersect(clip))
        draw.DrawBox(m_Mark, SColorMgr::Get().m_HeaderColumnMark);
}

bool SHeaderReorderDrag::Step(const SPoint& p)
{
    const SRect view = m_Pane.VisibleArea();
    // Beyond the band only the mark goes; the dragged header is kept, so coming back resumes the
    // drag. With a view from 0 to 200 and a band of 100, x from -100 to 300 counts as inside.
    if (p.x < view.Left() - kBand || p.x > view.Right() + kBand)
    {
        m_Pane.ClearMoveMark(m_Mark);
        return true;
    }
    STimelineLabelItem* over = m_Pane.HeaderAt(p);
    if (m_pMoved != nullptr)
    {
        m_Pane.TrackMoveMark(p, over, *m_pMoved, m_Mark);
        return true;
    }
    // Reached only before a header is dragged: without the left button the armed header is
    // dropped.
    if ((GetFlags().m_Flags & kMouseFlagLeftButton) == 0)
    {
        m_pArmed = nullptr;
        return true;
    }
    // Once armed, a header stays the one to be dragged even if the pointer crosses onto another
    // before the threshold.
    if (m_pArmed == nullptr)
    {
        // Only a selected top-level header can be dragged; the one under the first move is.
        if (over == nullptr || !over->IsTopLevel() || !STimelineViewInfo::IsSelectedHeader(*over))
            return true;
        m_pArmed = over;
    }
    if (PassesThreshold(p))
    {
        m_pMoved = m_pArmed;
        m_pArmed = nullptr;
        m_pMoved->Invalidate();
        // The mark starts empty and is first placed by the next step.
        m_Mark = SRect();
    }
    return true;
}

void SHeaderReorderDrag::LetGo()
{
    if (m_pMoved != nullptr)
        m_pMoved->Invalidate();
    // The mark's area must be repainted before m_Mark is emptied.
    m_Pane.InvalidateMovePos(m_Mark);
    m_Mark = SRect();
    m_pMoved = nullptr;
    m_pArmed = nullptr;
}

void SHeaderReorderDrag::OnFinish(const SPoint&)
{
    // The drop comes before LetGo, which clears the header and the mark it needs.
    if (m_pMoved != nullptr && !m_Pane.DropMovedHeader(*m_pMoved, m_Mark))
    {
        m_pMoved->Invalidate();
        m_Pane.InvalidateMovePos(m_Mark);
    }
    LetGo();
}

void SHeaderReorderDrag::OnAbort()
{
    LetGo();
}
