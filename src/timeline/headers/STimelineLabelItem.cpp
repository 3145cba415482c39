/*
 * Ties one track row's header to its track, its stored view settings and the lane of the same row.
 * SetData hands over the track, Initialize derives the row height from the track's view extras and
 * then initialises the lane, and later height changes pass through SetHeight, which also decides
 * whether the row counts as expanded. Mouse presses meet in ProcessKey, which selects the track or
 * starts a sizing drag held by the view; motion and release are then passed on to that drag.
 * Changes of the track come back through TrackChanged, which repaints the row or has the header
 * pane remove it.
 */
#include "timeline/headers/STimelineLabelItem.h"

#include <algorithm>
#include <cstdlib>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/text/SString.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/tracks/SSeqTrackBase.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SHeaderSizeDrag.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/lanes/STimelineElementItem.h"
#include "ui/controls/cursors/SCursor.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

STimelineLabelItem::~STimelineLabelItem()
{
    // The cast gives null for a missing lane, and the comparison leaves a lane alone that has
    // meanwhile been linked to another header.
    if (auto* lane = dynamic_cast<STimelineElementItem*>(m_pLaneItem); lane != nullptr && lane->GetHeader() == this)
        lane->SetHeader(nullptr);
}

// ----- links -----

STimelineViewInfo* STimelineLabelItem::GetHeaderPane() const
{
    return dynamic_cast<STimelineViewInfo*>(GetView());
}

SQVRViewController* STimelineLabelItem::GetViewController() const
{
    return m_pProjectController != nullptr ? m_pProjectController->GetViewController() : nullptr;
}

void STimelineLabelItem::SetData(std::shared_ptr<SSeqTrackBase> track)
{
    m_pTrack = std::move(track);
    ResetTrackCustomized();
}

bool STimelineLabelItem::ResetTrackCustomized()
{
    bool timing = false;
    // Without a track, or with one that fails this usage test, the flag falls back to false.
    if (m_pTrack != nullptr && m_pTrack->IsUsage(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio))
    {
        SElementList elements;
        m_pTrack->GetElements(elements, SElementBase::eElementSmart, SElementBase::eSearchAny);
        timing = std::any_of(elements.begin(), elements.end(), [](const SElementPtr& element) {
            const auto* cue = dynamic_cast<const SSeqElementSmart*>(element.get());
            return cue != nullptr && cue->IsTimingControlEnabled();
        });
    }
    const bool changed = timing != m_bTimingControlled;
    m_bTimingControlled = timing;
    return changed;
}

// ----- the track's state -----

bool STimelineLabelItem::IsSolo() const
{
    return m_pTrack != nullptr && m_pTrack->IsSolo();
}

bool STimelineLabelItem::IsEnabled() const
{
    return m_pTrack != nullptr && m_pTrack->IsEnabled();
}

// The order of the tests matters: solo wins over disabled, so a track that is both soloed and
// disabled is not muted.
bool STimelineLabelItem::IsTrackMuted() const
{
    if (IsSolo())
        return false;
    if (!IsEnabled())
        return true;
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    // The row's own solo was ruled out above, so a solo found here belongs to another track.
    return project != nullptr && project->IsAnyTrackSolo();
}

void STimelineLabelItem::Select(bool selected)
{
    SQVRViewController* view = GetViewController();
    if (view == nullptr || m_pTrack == nullptr)
        return;
    if (selected)
        view->SelectTrackExclusive(m_pTrack);
    else
        view->SelectTrack(m_pTrack, false);
}

const SString& STimelineLabelItem::GetDisplayText() const
{
    // The function returns a reference, so the empty text must outlive the call; hence the static.
    static const SString kNone;
    return m_pTrack != nullptr ? m_pTrack->GetName() : kNone;
}

// ----- heights -----

void STimelineLabelItem::Initialize()
{
    // Without view extras the row keeps the height it already has, and SetHeight stores nothing.
    m_pViewExtras = m_pTrack != nullptr ? dynamic_cast<SViewExtras*>(m_pTrack->CreateViewExtras()) : nullptr;
    long height = GetHeight();
    if (m_pViewExtras != nullptr)
    {
        const long stored = static_cast<long>(m_pViewExtras->GetTrackHeight());
        switch (m_pViewExtras->GetExpandTrack())
        {
        // An undecided track is settled here by the user's preference and the answer written back,
        // so the next Initialize takes one of the other two branches. Missing preferences count as
        // expanded.
        case SViewExtras::kExpandUndecided:
        {
            SUserPrefs* prefs = SUserPrefs::Get();
            const bool collapse = prefs != nullptr && prefs->GetCollapseTrackByDefault();
            m_pViewExtras->SetExpandTrack(collapse ? SViewExtras::kExpandCollapsed : SViewExtras::kExpandExpanded);
            height = collapse ? GetMinHeight() : stored;
            break;
        }
        case SViewExtras::kExpandCollapsed: height = GetMinHeight(); break;
        default: height = stored; break;
        }
    }
    // For a collapsed row this is the minimum height, which SetHeight does not store, so the
    // stored expanded height survives for a later expansion.
    SetHeight(height);
    if (m_pLaneItem != nullptr)
        m_pLaneItem->Initialize();
}

// Expansion is derived from the height and not set separately. With a minimum of 20, a height of
// 60 marks the row expanded and stores 60; a height of 20 marks it collapsed and leaves the stored
// 60 alone. The test for a positive height also keeps a negative value out of the unsigned
// conversion.
void STimelineLabelItem::SetHeight(long height)
{
    STimelineItem::SetHeight(height);
    Invalidate();
    m_bExpanded = height != GetMinHeight();
    if (m_bExpanded && m_pViewExtras != nullptr && height > 0)
        m_pViewExtras->SetTrackHeight(static_cast<std::uint32_t>(height));
}

// A maximum of 0 means no upper limit: 140 becomes 100 under a maximum of 100 but stays 140 under
// 0. The panes are not arranged here, so a caller must do that afterwards, as SetNewHeight does.
void STimelineLabelItem::OnSizeItem(long height, bool)
{
    const long max = GetMaxHeight();
    if (max > 0)
        height = std::min(height, max);
    SetHeight(height);
    if (m_pLaneItem != nullptr)
        m_pLaneItem->SetHeight(height);
}

void STimelineLabelItem::SetNewHeight(long height, bool all)
{
    OnSizeItem(height, all);
    // The argument asks for a repaint, so a header without a lane has the panes arranged but not
    // repainted.
    if (STimelineViewInfo* pane = GetHeaderPane())
        pane->ArrangeAndInvalidateItems(m_pLaneItem != nullptr);
}

long STimelineLabelItem::OnAdjustHeight(const SPoint& p, long grab)
{
    // The row keeps the press's distance from its bottom line, so a move of n rows changes the
    // height by n.
    long height = p.y - grab - GetTop() + 1;
    // The upper bound is first raised to the minimum, so a maximum below it cannot turn the range
    // round: with minimum 20 and maximum 0 every request gives 20. Before this step, a row with
    // top 100 and height 50 that was pressed at 151 has a grab of 2, and dragging to 161 gives 161
    // - 2 - 100 + 1 = 60.
    height = std::max(GetMinHeight(), std::min(height, std::max(GetMaxHeight(), GetMinHeight())));
    return height;
}

// Answers whether the press was taken. The bottom line is tested first, so in a row low enough for
// the two edge zones to overlap, sizing wins over the dead zone at the top.
bool STimelineLabelItem::ProcessKey(const SPoint& p, const SBitFlags& flags, bool inside)
{
    const long d = p.y - GetTop();
    // Distance from the bottom line, the row's last pixel row: with top 100 and height 50 that
    // line is 149, and presses from 145 to 153 lie within the grab zone of 4.
    const long e = std::labs(d - GetHeight() + 1);
    if (e > kGrabZone)
    {
        // The dead zone counts as taken although nothing is selected, even for a press from
        // outside the row; other presses from outside are refused.
        const bool topEdge = std::labs(d) < kTopDeadZone;
        if (topEdge || !inside)
            return topEdge;
        Select(true);
        return true;
    }
    // The grab handed to the drag is signed, negative above the line and positive below it, as
    // OnAdjustHeight expects. A press on the line is taken even when the row cannot be sized.
    if (IsLabelItemSizable() && IsLastChild(*this, false))
        if (STimelineView* view = GetView())
            view->GetDrags().Begin(std::make_unique<SHeaderSizeDrag>(*this, p.y - (GetTop() + GetHeight() - 1)), p,
                                   flags);
    return true;
}

bool STimelineLabelItem::IsBeingMoved() const
{
    const STimelineDrag* drag = GetLiveDrag();
    return drag != nullptr && drag->GetMovedItem() == this;
}

bool STimelineLabelItem::IsSizingArmed() const
{
    // The only gesture a header starts on itself is the sizing of its bottom line.
    return GetOwnDrag() != nullptr;
}

void STimelineLabelItem::InvalidateSizingStrip(const SRect& rect) const
{
    // The strip reaches two pixels to either side of the bottom line: for top 100 and height 50
    // the line is 149 and the strip runs from 147 to 151.
    const long bottom = rect.Top() + rect.Height() - 1;
    InvalidateRect(SRect(rect.Left(), bottom - 2, rect.Right(), bottom + 2));
}

void STimelineLabelItem::CancelSizing()
{
    // An armed sizing was begun through the view's drags, which is why the view is used here
    // without a null check.
    if (IsSizingArmed())
        GetView()->GetDrags().Abort();
}

// ----- the mouse -----

bool STimelineLabelItem::OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside)
{
    return ProcessKey(p, flags, inside);
}

bool STimelineLabelItem::OnMouseMove(const SPoint& p, const SBitFlags& flags, bool)
{
    // The row's sizing takes the motion.
    if (!IsSizingArmed())
        return false;
    GetView()->GetDrags().Motion(p, flags);
    return true;
}

bool STimelineLabelItem::OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool)
{
    if (!IsSizingArmed())
        return false;
    // Asked before Finish, because the gesture it describes is over afterwards.
    const bool sizing = IsSizingContents();
    GetView()->GetDrags().Finish(p, flags);
    return sizing;
}

bool STimelineLabelItem::OnRButtonDown(const SPoint& p, const SBitFlags& flags, bool inside)
{
    // A sizing still armed from another button is dropped first, since ProcessKey may arm a new
    // one.
    CancelSizing();
    return ProcessKey(p, flags, inside);
}

bool STimelineLabelItem::OnLButtonDblClk(const SPoint&, const SBitFlags& flags, bool inside)
{
    // The track must already be selected, which the first press of the double click normally does
    // through ProcessKey.
    if (!inside || m_pTrack == nullptr || !m_pTrack->IsSelected())
        return false;
    SQVRViewController* view = GetViewController();
    if (view == nullptr)
        return false;
    if ((flags.m_Flags & kMouseFlagShift) != 0)
        view->SelectAllElements(m_pTrack);
    else
        view->SelectAllElementsExclusive(m_pTrack);
    return true;
}

bool STimelineLabelItem::AdjustCursor(const SPoint& p)
{
    // A live drag decides the cursor before the row's own sizing zone is looked at.
    if (AdjustDragCursor(p))
        return true;
    const long e = std::labs(p.y - GetTop() - GetHeight() + 1);
    if (e <= kGrabZone && IsInside(p.y) && IsLabelItemSizable() && IsLastChild(*this, false))
    {
        SCursor::SetResizeUpDownCursor(GetView() != nullptr ? GetView()->GetComponent() : nullptr);
        return true;
    }
    return false;
}

// ----- drawing -----

const SColor& STimelineLabelItem::GetTrackColor() const
{
    // A layer row is counted as its group, so both get the same colour. The colour index is the
    // number of top-level headers above the row, modulo 9: the eleventh top-level row has ten
    // above it and takes colour 1. Without a view the count stays 0.
    const STimelineLabelItem* row = m_pParentHeader != nullptr ? m_pParentHeader : this;
    long count = 0;
    if (const STimelineView* view = GetView())
    {
        for (long i = 0; i < view->GetItemCount(); ++i)
        {
            const auto* header = dynamic_cast<const STimelineLabelItem*>(view->GetItemFromPos(i));
            if (header == row)
                break;
            if (header != nullptr && header->GetParentHeader() == nullptr)
                ++count;
        }
    }
    return SColorMgr::Get().GetTrackColor(count % kTrackColors);
}

void STimelineLabelItem::GetLeftRightMeasurements(long& topLeft, long& topRight, long& bottomLeft,
                                                  long& bottomRight) const
{
    const SRect r = GetItemRect();
    topLeft = bottomLeft = r.Left();
    topRight = bottomRight = r.Right();
}

// The lines are placed from the full rectangle, which is then shrunk a side at a time, so the
// right line must be worked out before the right side moves. The vertical lines are skipped when
// their column lies outside the area to be drawn.
void STimelineLabelItem::DrawEdges(SDraw& draw, SRect& rect, const SRect& area) const
{
    const SColorMgr& palette = SColorMgr::Get();
    const long top = GetTop();
    const long height = GetHeight();
    if (rect.Left() >= area.Left() && rect.Left() <= area.Right())
        draw.Line(rect.Left(), top, rect.Left(), top + height - 1, palette.m_BorderLine);
    long a = 0, b = 0, c = 0, d = 0;
    GetLeftRightMeasurements(a, b, c, d);
    STimelineDrawHelper::DrawHorizontalBorders(draw, top, top + height - 1, a, b, c, d, area);
    rect.SetBottom(rect.Bottom() - 1);
    rect.SetTop(rect.Top() + 1);
    const long x = rect.Right() - 1;
    if (x >= area.Left() && x <= area.Right())
        draw.Line(x, top + 1, x, top + height - 2, palette.m_BorderLine);
    rect.SetRight(rect.Right() - 1);
    rect.SetLeft(rect.Left() + 1);
}

// Painted from back to front: colour strip, background, borders, then the name, so that later
// parts are not covered by earlier ones.
void STimelineLabelItem::DrawBack(SDraw& draw, const SRect& area) const
{
    const SColorMgr& palette = SColorMgr::Get();
    SRect r = GetItemRect();
    const SRect strip(r.Left(), r.Top(), r.Left() + kColorStripWidth, r.Top() + GetHeight());
    if (strip.Intersect(area))
        draw.DrawBox(strip, GetTrackColor());
    const SRect background(std::max(r.Left() + kColorStripWidth, area.Left()), r.Top(), std::min(r.Right(), area.Right()),
                           r.Top() + GetHeight());
    // The width is zero or negative when the area lies wholly over the colour strip or beyond the
    // row.
    if (background.Width() > 0)
        FillBackground(draw, background);
    DrawEdges(draw, r, area);
    // DrawEdges has shrunk the other rectangle, so the name is placed from a fresh one.
    const SRect full = GetItemRect();
    const long middle = GetTop() + GetHeight() / 2;
    // The name runs from 142 pixels after the left edge to 5 before the right: a row 300 wide
    // gives 142 to 295. At a width of 147 or less nothing is left and no name is drawn.
    const SRect text(full.Left() + kNameLeft, middle - 8, full.Left() + kNameLeft + full.Width() - 147, middle + 7);
    if (text.Width() > 0 && text.Intersect(area))
    {
        const bool selected = m_pTrack != nullptr && m_pTrack->IsSelected();
        draw.DrawText(GetDisplayText(), text, selected ? palette.m_LabelBackAlt : palette.m_LabelBack, kFontSize,
                      GetTextAlign(), false);
    }
}

void STimelineLabelItem::DrawFront(SDraw& draw, const SRect& area) const
{
    DrawDragFeedback(draw, area);
}

// ----- the model -----

bool STimelineLabelItem::IsLastChild(const STimelineLabelItem&, bool) const
{
    return true;
}

bool STimelineLabelItem::IsLabeItemPartOfGroup(const STimelineLabelItem*) const
{
    return false;
}

// The lane's place is read from the header's present index, so the header must already stand in
// its new position when this is called.
STimelineLabelItem* STimelineLabelItem::MoveLabelItemChildren()
{
    if (auto* lane = dynamic_cast<STimelineElementItem*>(m_pLaneItem); lane != nullptr && GetView() != nullptr)
        lane->MoveItemToPosition(GetView()->GetItemPos(this));
    return this;
}

// True tells the pane that the change has found its row. Detachment is handled first and ends the
// call, because the other flags would touch a row that is going away.
bool STimelineLabelItem::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    if (track == nullptr || track != m_pTrack.get())
        return false;
    if ((flags.m_Flags & SSeqTrackBase::kChangeDetached) != 0)
    {
        // The header goes; nothing of it may be touched after this.
        STimelineViewInfo* pane = GetHeaderPane();
        if (pane != nullptr)
            pane->RemoveTrackRow(this);
        return true;
    }
    if ((flags.m_Flags & SSeqTrackBase::kChangeSelected) != 0)
    {
        TrackSelectionChanged();
        Invalidate();
        if (m_pLaneItem != nullptr)
            m_pLaneItem->Invalidate();
    }
    if ((flags.m_Flags & SSeqTrackBase::kChangeName) != 0)
    {
        Invalidate();
        if (m_pLaneItem != nullptr)
            m_pLaneItem->Invalidate();
    }
    return true;
}
