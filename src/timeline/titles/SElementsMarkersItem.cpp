#include "timeline/titles/SElementsMarkersItem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/SApplicationController.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/document/SProjectData.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SMarkerDrag.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "ui/controls/SCursor.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
constexpr unsigned long kUsageBits = 0xffffff;

SRect ElementsMarkersItemBox(long left, long top, long width, long height)
{
    return SRect(left, top, left + width, top + height);
}

SRect Widened(SRect r)
{
    r.InflateRect(1, 0);
    return r;
}

long MarkerType(const SElementBase& element)
{
    const auto* marker = dynamic_cast<const SElementMarker*>(&element);
    return marker != nullptr ? static_cast<long>(marker->GetMarkerType()) : 0;
}

bool AutoSnap()
{
    if (const SApplicationController* app = SApplicationController::Get())
        return app->GetAutoSnap();
    SUserPrefs* prefs = SUserPrefs::Get();
    return prefs == nullptr || prefs->GetAutoSnap();
}

} // namespace

SElementsMarkersItem::SElementsMarkersItem(SQVRProjectController* controller, std::shared_ptr<SSeqTrackBase> markerTrack)
    : m_pProjectController(controller), m_MarkerTrack(std::move(markerTrack))
{
    SetType(kTimelineItemMarkers);
    SetHeight(kHeight);
    SetBottomMargin(1);
    SetBackgroundColor(SColorMgr::Get().m_MarkerLaneBackground);
}

SElementsMarkersItem::~SElementsMarkersItem() = default;

std::shared_ptr<SSeqTrackBase> SElementsMarkersItem::MasterMarkerTrack(const SProjectData* project)
{
    const SSeqTrackEdit* master = project != nullptr ? project->GetMasterMarkerTrack() : nullptr;
    if (master == nullptr || project->GetRootTrack() == nullptr)
        return nullptr;
    for (const std::shared_ptr<SSeqTrackBase>& child : project->GetRootTrack()->GetChildTrackList())
        if (child.get() == master)
            return child;
    return nullptr;
}

SSeqTrackEdit* SElementsMarkersItem::GetEditTrack() const
{
    return dynamic_cast<SSeqTrackEdit*>(m_MarkerTrack.get());
}

SQVRViewController* SElementsMarkersItem::GetViewController() const
{
    return m_pProjectController != nullptr ? m_pProjectController->GetViewController() : nullptr;
}

// ----- snap points -----

void SElementsMarkersItem::Initialize()
{
    if (m_pProjectController != nullptr)
    {
        const void* key = m_MarkerTrack != nullptr ? static_cast<const void*>(m_MarkerTrack.get()) : this;
        m_ulSnapID = m_pProjectController->GetSnapMgr().Register(
            kSnapGlobal, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(key)));
    }
    RefreshSnapPoints();
}

bool SElementsMarkersItem::PreDestroy()
{
    if (m_pProjectController != nullptr && m_ulSnapID != 0)
        m_pProjectController->GetSnapMgr().Unregister(m_ulSnapID);
    m_ulSnapID = 0;
    return false;
}

void SElementsMarkersItem::RefreshSnapPoints()
{
    const SSeqTrackEdit* track = GetEditTrack();
    if (track == nullptr || m_pProjectController == nullptr)
        return;
    SSnapMgr& snaps = m_pProjectController->GetSnapMgr();
    snaps.RemoveAll(m_ulSnapID);
    for (const SElementPtr& marker : track->GetElementList())
    {
        SSnapItem item;
        item.m_lKind = kMarkerSnapKind;
        item.m_Time = marker->GetStart();
        snaps.Add(m_ulSnapID, item);
    }
    // Whoever snaps to global points looks at them again.
    STime none(-1.0);
    SBroadcast::Get()->Broadcast(kMsgPlayheadLocate, m_pProjectController, &none, nullptr);
}

// ----- geometry -----

void SElementsMarkersItem::GetImageRect(const STime& t, SRect& rect) const
{
    const long b = Baseline();
    rect = SRect(GetPos(t) - kFlagLeft, b - kFlagWidth, GetPos(t) - kFlagLeft + kFlagWidth, b);
}

void SElementsMarkersItem::GetTextRect(const SRect& image, SRect& rect) const
{
    rect = SRect(image.Right() + 2, image.Top(), image.Right() + 2 + kNameWidth, image.Bottom());
}

bool SElementsMarkersItem::MarkerExistsAt(const STime& t) const
{
    const SSeqTrackEdit* track = GetEditTrack();
    if (track == nullptr)
        return false;
    const SPoint probe(GetPos(t), GetTop() + GetHeight() / 2);
    for (const SElementPtr& marker : track->GetElementList())
    {
        SRect image;
        GetImageRect(marker->GetStart(), image);
        if (image.PtInRect(probe))
            return true;
    }
    return false;
}

SElementPtr SElementsMarkersItem::MarkerAt(const SPoint& p) const
{
    const SSeqTrackEdit* track = GetEditTrack();
    if (track == nullptr)
        return nullptr;
    for (const SElementPtr& marker : track->GetElementList())
    {
        SRect image;
        GetImageRect(marker->GetStart(), image);
        if (image.PtInRect(p))
            return marker;
    }
    return nullptr;
}

bool SElementsMarkersItem::AdjustCursor(const SPoint& p)
{
    if (!IsDragging() && MarkerAt(p) == nullptr)
        return false;
    SCursor::SetOpenHandCursor(GetView() != nullptr ? GetView()->GetComponent() : nullptr);
    return true;
}

// ----- changes -----

void SElementsMarkersItem::RetakeMarkerTrack()
{
    SQVRViewController* view = GetViewController();
    m_MarkerTrack = MasterMarkerTrack(view != nullptr ? view->GetProjectData() : nullptr);
    RefreshSnapPoints();
    Invalidate();
}

bool SElementsMarkersItem::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    if (track == nullptr)
        return false;
    if (m_MarkerTrack != nullptr && track == m_MarkerTrack.get())
    {
        if (STrackChange::Has(flags, STrackChange::kElementChanges))
        {
            if (const SRangeTime* range = track->GetOriginalRange())
            {
                SRect first;
                SRect last;
                SRect name;
                GetImageRect(range->GetStart(), first);
                GetImageRect(range->GetEnd(), last);
                GetTextRect(last, name);
                SRect both;
                both.UnionRect(first, last);
                SRect all;
                all.UnionRect(both, name);
                InvalidateRect(all);
            }
            else
            {
                Invalidate();
            }
            if (STrackChange::Has(flags, STrackChange::kElementTimes))
                RefreshSnapPoints();
        }
        else if (STrackChange::Has(flags, STrackChange::kDetached))
        {
            if (m_pProjectController != nullptr && m_ulSnapID != 0)
                m_pProjectController->GetSnapMgr().RemoveAll(m_ulSnapID);
            // A drag of the markers ends with their track.
            if (IsTracking())
                GetView()->GetDrags().Abort();
            CleanUpMoveElementsSameTrack();
            m_MarkerTrack.reset();
            Invalidate();
        }
        return true;
    }
    if (STrackChange::Has(flags, STrackChange::kStructure) &&
        (static_cast<unsigned long>(track->GetUsage()) & kUsageBits) == SSeqTrackBase::eUsageMarkers)
    {
        RetakeMarkerTrack();
        return true;
    }
    return false;
}

void SElementsMarkersItem::OnRefVideoChanged()
{
    RefreshSnapPoints();
    Invalidate();
}

// ----- drawing -----

void SElementsMarkersItem::DrawBack(SDraw& draw, const SRect& area) const
{
    STimelineItem::DrawBack(draw, area);
    const SColorMgr& palette = SColorMgr::Get();
    const SQVRViewController* view = GetViewController();
    const SProjectData* project = view != nullptr ? view->GetProjectData() : nullptr;
    if (project != nullptr)
    {
        const SRangeTime& video = project->GetRefVideoRange();
        if (video.GetStart() >= STime(0.0) && video.GetEnd() > video.GetStart())
        {
            const SRect rect = ElementsMarkersItemBox(GetPos(video.GetStart()), GetTop(), GetPos(video.GetEnd()) - GetPos(video.GetStart()),
                                   GetHeight() - 1);
            if (!rect.IsEmpty())
                draw.DrawPatternRect(rect, palette.m_PatternLight, palette.m_PatternDark);
        }
    }
    if (const SSeqTrackEdit* track = GetEditTrack())
    {
        const SRect target = RangeToMargin(track->GetTargetRange());
        if (target.Width() > 0 && target.Height() > 0)
            draw.DrawBox(SRect(target.Right() - 10, target.Top(), target.Right(), target.Bottom()), palette.m_RangeHighlight);
    }
    draw.Line(area.Left(), Baseline(), area.Right(), Baseline(), palette.m_BorderLine);
}

void SElementsMarkersItem::DrawMarker(SDraw& draw, long type, bool selected, const SRect& area, const SRect& rect,
                                      bool moving) const
{
    if (!rect.Intersect(area))
        return;
    const STimelineImage* image = &m_MarkerUnselected;
    if (selected)
        image = moving || !IsDragging() ? &m_MarkerSelected : &m_MarkerGhost;
    image->Draw(draw, rect);
    const SColorMgr& palette = SColorMgr::Get();
    if (type == SElementMarker::eMarkerMusicIn)
        draw.Line(rect.Left(), rect.Top() - 1, rect.Right(), rect.Top() - 1, palette.m_MarkerGreen);
    else if (type == SElementMarker::eMarkerMusicOut)
        draw.Line(rect.Left(), rect.Top() - 1, rect.Right(), rect.Top() - 1, palette.m_MarkerRed);
}

void SElementsMarkersItem::DrawFront(SDraw& draw, const SRect& area) const
{
    const SSeqTrackEdit* track = GetEditTrack();
    if (track == nullptr)
        return;
    const SColorMgr& palette = SColorMgr::Get();
    for (const SElementPtr& marker : track->GetElementList())
    {
        SRect image;
        GetImageRect(marker->GetStart(), image);
        DrawMarker(draw, MarkerType(*marker), marker->IsSelected(), area, image, false);
        const SString name = marker->GetName(false);
        SRect text;
        GetTextRect(image, text);
        if (!name.IsEmpty() && text.Intersect(area))
            draw.DrawText(name, text, palette.m_ElementText, 10, SDrawBase::kAlignLeft, false);
    }
    DrawDragFeedback(draw, area);
}

// ----- clicks -----

bool SElementsMarkersItem::ProcessControlKey(const SPoint& p)
{
    m_lRangeAnchorX = p.x;
    const SElementPtr marker = MarkerAt(p);
    if (marker == nullptr)
        return false;
    if (SQVRViewController* view = GetViewController())
        view->ToggleSelectionMarker(marker);
    return true;
}

bool SElementsMarkersItem::ProcessShiftKey(const SPoint& p)
{
    if (m_lRangeAnchorX < 0)
    {
        m_lRangeAnchorX = p.x;
        return false;
    }
    const SSeqTrackEdit* track = GetEditTrack();
    SQVRViewController* view = GetViewController();
    if (track == nullptr || view == nullptr)
        return false;
    bool pressed = false;
    SRect span(std::min(m_lRangeAnchorX, p.x), GetTop(), std::max(m_lRangeAnchorX, p.x) + 1, GetTop() + GetHeight() - 1);
    // The list may change under the selection calls; walk a copy.
    const SElementList markers = track->GetElementList();
    for (const SElementPtr& marker : markers)
    {
        SRect image;
        GetImageRect(marker->GetStart(), image);
        const bool inside = image.Intersect(span);
        view->AddToSelectionMarker(marker, inside);
        pressed = pressed || inside;
    }
    return pressed;
}

bool SElementsMarkersItem::ProcessKey(const SPoint& p, bool left)
{
    m_lRangeAnchorX = p.x;
    SQVRViewController* view = GetViewController();
    if (const SElementPtr marker = MarkerAt(p))
    {
        if (view != nullptr)
            view->SelectMarker(marker, true);
        return left;
    }
    if (view != nullptr)
        view->DeselectAllMarkers(true);
    return false;
}

bool SElementsMarkersItem::IsTracking() const
{
    // The only gesture the lane starts on itself is the drag of its markers.
    return GetOwnDrag() != nullptr;
}

bool SElementsMarkersItem::IsDragging() const
{
    const STimelineDrag* drag = GetLiveDrag();
    return drag != nullptr && drag->IsHoldingContentsOf(*this);
}

bool SElementsMarkersItem::OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside)
{
    if (!inside)
        return false;
    bool pressed = false;
    if ((flags.m_Flags & kMouseFlagCommand) != 0)
        pressed = ProcessControlKey(p);
    else if ((flags.m_Flags & kMouseFlagShift) != 0)
        pressed = ProcessShiftKey(p);
    else
        pressed = ProcessKey(p, true);
    // A press on a marker may become a drag of the selected markers.
    if (pressed)
        if (STimelineView* view = GetView())
            view->GetDrags().Begin(std::make_unique<SMarkerDrag>(*this), p, flags);
    return true;
}

bool SElementsMarkersItem::OnRButtonDown(const SPoint& p, const SBitFlags&, bool inside)
{
    const bool tracking = IsTracking();
    if (!inside && !tracking)
        return false;
    if (tracking)
        GetView()->GetDrags().Abort();
    CleanUpMoveElementsSameTrack();
    ProcessKey(p, false);
    Invalidate();
    return true;
}

bool SElementsMarkersItem::OnLButtonDblClk(const SPoint& p, const SBitFlags& flags, bool inside)
{
    if (!inside || (flags.m_Flags & kMouseFlagCommand) == 0)
        return false;
    const STime t = GetTime(p.x);
    if (!MarkerExistsAt(t))
        if (SQVRViewController* view = GetViewController())
            view->AddMarker(t);
    return true;
}

// ----- dragging -----

bool SElementsMarkersItem::InBand(const SPoint& p) const
{
    return STimelineDrag::InBand(p.y, GetTop(), GetHeight());
}

SRect SElementsMarkersItem::ShownRect(const SMoveTimes& record, bool showMoved) const
{
    SRect image;
    GetImageRect(showMoved ? record.m_MovedStart : record.m_Start, image);
    return Widened(image);
}

bool SElementsMarkersItem::OnMouseMove(const SPoint& p, const SBitFlags& flags, bool)
{
    // The lane's drag takes the motion; the other rows see it too.
    if (!IsTracking())
        return false;
    GetView()->GetDrags().Motion(p, flags);
    return true;
}

bool SElementsMarkersItem::SetUpMoveElements(const SPoint& press, STime& t, long& grab, SMoveRecords& carried)
{
    if (!carried.IsEmpty())
        return true;
    const SSeqTrackEdit* track = GetEditTrack();
    if (track == nullptr)
        return false;
    for (const SElementPtr& marker : track->GetElementList())
    {
        if (!marker->IsSelected())
            continue;
        SRect image;
        GetImageRect(marker->GetStart(), image);
        InvalidateRect(Widened(image));
        SMoveTimes record;
        record.m_Start = record.m_MovedStart = marker->GetStart();
        record.m_End = record.m_MovedEnd = marker->GetEnd();
        record.m_ulNumber = static_cast<unsigned long>(MarkerType(*marker));
        carried.m_Records.push_back(record);
        if (!carried.m_Anchor && press.x >= image.Left() && press.x <= image.Left() + image.Width())
        {
            carried.HoldLast();
            grab = press.x - image.Left();
        }
    }
    if (!carried.m_Anchor)
    {
        carried.Clear();
        return false;
    }
    t = carried.GetAnchor()->m_Start;
    return true;
}

bool SElementsMarkersItem::MoveElementsSameTrack(const SPoint& p, STime& t, const SBitFlags& flags, long grab,
                                                 std::optional<STime>& offset, SMoveRecords& carried)
{
    if (InBand(p))
    {
        MoveAndInvalidate(p, flags, t, grab, offset, carried);
        carried.m_bShowMoved = true;
        return true;
    }
    if (carried.m_bShowMoved)
    {
        RestoreMoveElementsToOrg(carried);
        if (const SMoveTimes* anchor = carried.GetAnchor())
            t = anchor->m_Start;
    }
    carried.m_bShowMoved = false;
    return false;
}

bool SElementsMarkersItem::MoveAndInvalidate(const SPoint& p, const SBitFlags& flags, STime& t, long grab,
                                             std::optional<STime>& offset, SMoveRecords& carried)
{
    const STimelineView* view = GetView();
    SMoveTimes* anchor = carried.GetAnchor();
    if (view == nullptr || anchor == nullptr)
        return false;
    // The grab offset is measured from the flag's left edge; the marker's time lies kFlagLeft
    // further right, so the marker stays where it was under the pointer.
    STime tt = GetTime(p.x - grab + kFlagLeft);
    const bool shift = (flags.m_Flags & kMouseFlagShift) != 0;
    if (AutoSnap() != shift)
    {
        const SSnapItem* snap = m_pProjectController != nullptr
                                    ? m_pProjectController->GetSnapMgr().FindSnap(tt, kSnapAll, m_ulSnapID,
                                                                                  view->PixelToTime(kSnapPixels))
                                    : nullptr;
        // Of the project's snap points only the playhead's ghost draws a marker.
        if (snap != nullptr && snap->m_lKind == SElementsRulerItem::kGhostSnapKind)
            tt = snap->m_Time;
        else
            FindLocalSnapPoints(tt, *anchor);
    }
    STime moveOffset = tt - anchor->m_Start;
    for (const SMoveTimes& record : carried.m_Records)
        if (record.m_Start + moveOffset < view->GetMaxStartTime())
            moveOffset = view->GetMaxStartTime() - record.m_Start;
    offset = moveOffset;
    if (carried.m_bShowMoved && anchor->m_MovedStart == anchor->m_Start + moveOffset)
        return false;
    for (SMoveTimes& record : carried.m_Records)
    {
        InvalidateRect(ShownRect(record, carried.m_bShowMoved));
        record.m_MovedStart = record.m_Start + moveOffset;
        record.m_MovedEnd = record.m_End + moveOffset;
        SRect image;
        GetImageRect(record.m_MovedStart, image);
        InvalidateRect(image);
        InvalidateRect(Widened(image));
    }
    t = anchor->m_MovedStart;
    return true;
}

bool SElementsMarkersItem::FindLocalSnapPoints(STime& t, const SMoveTimes& anchor) const
{
    const STimelineView* view = GetView();
    if (view == nullptr)
        return false;
    const STime tolerance = view->PixelToTime(kSnapPixels);
    const auto near = [&](const STime& point) {
        const STime d = point > t ? point - t : t - point;
        return d < tolerance;
    };
    const SQVRViewController* controller = GetViewController();
    const SProjectData* project = controller != nullptr ? controller->GetProjectData() : nullptr;
    if (project != nullptr && project->GetRefVideoRange().GetEnd() >= STime(0.0) && near(project->GetRefVideoRange().GetEnd()))
    {
        t = project->GetRefVideoRange().GetEnd();
        return true;
    }
    if (near(anchor.m_Start))
    {
        t = anchor.m_Start;
        return true;
    }
    return false;
}

void SElementsMarkersItem::RestoreMoveElementsToOrg(SMoveRecords& carried)
{
    for (const SMoveTimes& record : carried.m_Records)
    {
        SRect moved;
        SRect original;
        GetImageRect(record.m_MovedStart, moved);
        GetImageRect(record.m_Start, original);
        InvalidateRect(Widened(moved));
        InvalidateRect(Widened(original));
    }
    carried.m_bShowMoved = false;
}

bool SElementsMarkersItem::OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool inside)
{
    // The lane's drag ends in its one edit; a release on the lane without one only cleans up.
    if (IsTracking())
    {
        GetView()->GetDrags().Finish(p, flags);
        return true;
    }
    if (inside)
        CleanUpMoveElementsSameTrack();
    return true;
}

void SElementsMarkersItem::CleanUpMoveElementsSameTrack()
{
    if (IsTracking())
        GetView()->GetDrags().Abort();
}

void SElementsMarkersItem::EndDrag(bool pressed, const SMoveRecords& carried)
{
    const bool dragging = pressed || !carried.IsEmpty();
    for (const SMoveTimes& record : carried.m_Records)
        InvalidateRect(ShownRect(record, carried.m_bShowMoved));
    if (dragging)
        if (SQVRViewController* view = GetViewController())
            view->ResetPlayheadElemDrag();
}
