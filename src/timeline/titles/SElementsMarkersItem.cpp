/*
 * Draws a row of flags for the elements of one marker track, hit-tests presses against those flags
 * and keeps a snap point at each element's start. The track pointer is the shared state: drawing,
 * hit tests and snapping read its element list afresh, and do nothing with markers while it is
 * empty. Presses change the selection through the view controller and may begin a drag, to which
 * later motion and release are handed on. Edits come back through TrackChanged as repaints, new
 * snap points or a change of track. Initialize must run before snap points are published, since it
 * obtains the owner id they are filed under.
 */
#include "timeline/titles/SElementsMarkersItem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "foundation/messaging/SBroadcast.h"
#include "project/document/SProjectData.h"
#include "sequence/markers/SElementMarker.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SMarkerDrag.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "ui/controls/cursors/SCursor.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Only the low 24 bits of a track's usage are compared; bits above them do not stop a track from
// counting as a marker track.
constexpr unsigned long kUsageBits = 0xffffff;

SRect ElementsMarkersItemBox(long left, long top, long width, long height)
{
    return SRect(left, top, left + width, top + height);
}

// Takes the rectangle by value, so the caller's own one keeps its width.
SRect Widened(SRect r)
{
    r.InflateRect(1, 0);
    return r;
}

// Casting the address rather than the reference yields null for another kind of element instead of
// throwing.
long MarkerType(const SElementBase& element)
{
    const auto* marker = dynamic_cast<const SElementMarker*>(&element);
    return marker != nullptr ? static_cast<long>(marker->GetMarkerType()) : 0;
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

// The project hands out a bare pointer, but the lane needs shared ownership. The root track's
// direct children are therefore searched for the same address and the shared pointer held there is
// returned. A master track that is not among those children counts as none.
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

// Null both when the lane has no track and when its track is not an editable one, so callers need
// just this one test.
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
        // The track's address identifies the snap owner; a lane without a track falls back to its
        // own address so that it still gets an id.
        const void* key = m_MarkerTrack != nullptr ? static_cast<const void*>(m_MarkerTrack.get()) : this;
        m_ulSnapID = m_pProjectController->GetSnapMgr().Register(
            kSnapGlobal, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(key)));
    }
    // Has to follow the registration, because the points are added under the id it returned.
    RefreshSnapPoints();
}

bool SElementsMarkersItem::PreDestroy()
{
    // An id of 0 means not registered. Clearing it afterwards keeps a second call from
    // unregistering the same owner again.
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
    // The owner's points are rebuilt from scratch; without this, points of moved or deleted
    // markers would stay beside the new ones.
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

// Works from the flag, not from a time: a flag ending at x 106 has its name from 108 to 161.
void SElementsMarkersItem::GetTextRect(const SRect& image, SRect& rect) const
{
    rect = SRect(image.Right() + 2, image.Top(), image.Right() + 2 + kNameWidth, image.Bottom());
}

bool SElementsMarkersItem::MarkerExistsAt(const STime& t) const
{
    const SSeqTrackEdit* track = GetEditTrack();
    if (track == nullptr)
        return false;
    // The middle row, 8 below the top, lies within every flag's height, so the test depends on x
    // alone. A marker a few pixels away therefore counts as being at this time, even though the
    // times differ.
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

// Tests the flag only, not the name beside it. Where flags overlap, the marker that comes first in
// the track's list is taken.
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
    // During a drag the hand stays even when the pointer has left the flag.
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

// The lane's own track is handled first and always answers true. Other tracks matter only when the
// structure changes and they are marker tracks, as then the master track may be a different one.
bool SElementsMarkersItem::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    if (track == nullptr)
        return false;
    if (m_MarkerTrack != nullptr && track == m_MarkerTrack.get())
    {
        if (STrackChange::Has(flags, STrackChange::kElementChanges))
        {
            // The original range limits the repaint. With its start at x 100 and its end at x 200,
            // the flags cover 94 to 106 and 194 to 206 and the last name ends at 261, so 94 to 261
            // is repainted, including what lies between. Without a range the whole lane is
            // repainted.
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
            // Snap points hold nothing but times, so a change of name or selection alone need not
            // rebuild them or send the broadcast.
            if (STrackChange::Has(flags, STrackChange::kElementTimes))
                RefreshSnapPoints();
        }
        else if (STrackChange::Has(flags, STrackChange::kDetached))
        {
            // The points are dropped directly, since RefreshSnapPoints returns early once there is
            // no track.
            if (m_pProjectController != nullptr && m_ulSnapID != 0)
                m_pProjectController->GetSnapMgr().RemoveAll(m_ulSnapID);
            // A drag of the markers ends with their track.
            if (IsTracking())
                GetView()->GetDrags().Abort();
            CleanUpMoveElementsSameTrack();
            // Comes after the drag has been aborted, because the drag works on this lane's
            // markers. From here the lane is empty until a structure change of a marker track
            // makes it take the master track again.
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

// The repaint is for the pattern that DrawBack takes from the project's video range; rebuilding
// the points also sends the broadcast to those who snap to them.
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
        // A negative start or an empty range counts as no video, and no pattern is drawn.
        if (video.GetStart() >= STime(0.0) && video.GetEnd() > video.GetStart())
        {
            const SRect rect = ElementsMarkersItemBox(GetPos(video.GetStart()), GetTop(), GetPos(video.GetEnd()) - GetPos(video.GetStart()),
                                   GetHeight() - 1);
            // A short video can shrink to zero pixels at a coarse zoom even though its range is
            // not empty.
            if (!rect.IsEmpty())
                draw.DrawPatternRect(rect, palette.m_PatternLight, palette.m_PatternDark);
        }
    }
    if (const SSeqTrackEdit* track = GetEditTrack())
    {
        const SRect target = RangeToMargin(track->GetTargetRange());
        // The box marks the right end only and has a fixed width of 10: a target ending at x 300
        // gets 290 to 300, however long it is.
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
    // While the markers are being dragged, a selected flag drawn at its old place becomes a ghost,
    // and only the moving copy keeps the selected picture. Without a drag both cases use the
    // selected picture.
    if (selected)
        image = moving || !IsDragging() ? &m_MarkerSelected : &m_MarkerGhost;
    image->Draw(draw, rect);
    const SColorMgr& palette = SColorMgr::Get();
    // Music-in and music-out markers get a coloured line one pixel above the flag; other types get
    // none.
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
        // Passes false for moving, because these are the places the track holds; the flags under
        // way belong to the drag feedback, drawn last so that it lies over all of them.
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

// The first Shift-click without an anchor only sets one. Later ones leave it in place, so repeated
// Shift-clicks span from the same point. The answer is true when any flag touches the span, so the
// press itself need not be on a flag.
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
    // The extra pixel keeps the span from being empty when both x values are equal. With the
    // anchor at 100 and a click at 160 it covers 100 to 161: a marker at 95 is inside, as its flag
    // reaches 101, while one at 170 starts at 164 and is outside.
    SRect span(std::min(m_lRangeAnchorX, p.x), GetTop(), std::max(m_lRangeAnchorX, p.x) + 1, GetTop() + GetHeight() - 1);
    // The list may change under the selection calls; walk a copy.
    const SElementList markers = track->GetElementList();
    for (const SElementPtr& marker : markers)
    {
        SRect image;
        GetImageRect(marker->GetStart(), image);
        const bool inside = image.Intersect(span);
        // Markers outside the span are passed on too, with false, so the call decides for each
        // marker and not just for those hit.
        view->AddToSelectionMarker(marker, inside);
        pressed = pressed || inside;
    }
    return pressed;
}

// A press on empty lane deselects all markers. The left argument affects the answer only, so a
// right press selects in the same way but never asks for a drag.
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

// Narrower than IsTracking: a press may already own a gesture before that gesture has taken up the
// markers.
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
    // Command is tested first, so it wins when Shift is held as well.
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
    // Read before the abort below ends the gesture. A right press outside the lane is accepted
    // only while a drag is under way, so that it can cancel it.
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
    // No marker is added where an existing flag already covers the x, yet the double click still
    // counts as handled.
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

SRect SElementsMarkersItem::FlagArea(const STime& t) const
{
    SRect image;
    GetImageRect(t, image);
    return Widened(image);
}

long SElementsMarkersItem::TypeOf(const SElementBase& marker)
{
    return MarkerType(marker);
}

SSnapMgr* SElementsMarkersItem::GetSnapMgr() const
{
    return m_pProjectController != nullptr ? &m_pProjectController->GetSnapMgr() : nullptr;
}

bool SElementsMarkersItem::OnMouseMove(const SPoint& p, const SBitFlags& flags, bool)
{
    // The lane's drag takes the motion; the other rows see it too.
    if (!IsTracking())
        return false;
    GetView()->GetDrags().Motion(p, flags);
    return true;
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

// Does nothing when no gesture is live, so callers may use it after an abort of their own.
void SElementsMarkersItem::CleanUpMoveElementsSameTrack()
{
    if (IsTracking())
        GetView()->GetDrags().Abort();
}
