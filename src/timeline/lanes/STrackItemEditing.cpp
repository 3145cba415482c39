// The track lane's mouse editing: presses and their modifier keys, whose hit tests start the
// lane's gestures (the edge trim and the element move of the gestures room), the step of an
// edge trim, the taking of blocks carried across the lanes (whose placing is the carrying
// drag's), the right press and the other events, the cursor and the lane's snap points.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/snap/SSnapMgr.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SCarryingDrag.h"
#include "timeline/gestures/SEdgeTrimDrag.h"
#include "timeline/gestures/SElementMoveDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/lanes/STrackItemMarkEditor.h"
#include "ui/controls/cursors/SCursor.h"

namespace
{
// A mask with several bits matches as soon as one of them is set.
bool LaneHas(const SBitFlags& flags, std::uint32_t bit)
{
    return (flags.m_Flags & bit) != 0;
}
} // namespace

// ----- helpers -----

SLanesPaneBase* STrackItem::GetLanesPaneForEdit() const
{
    return dynamic_cast<SLanesPaneBase*>(GetView());
}

// The pane's controller comes first; the project controller serves a lane whose pane has none or
// that sits outside a lanes pane.
SQVRViewController* STrackItem::GetViewController() const
{
    if (const SLanesPaneBase* pane = GetLanesPane(); pane != nullptr && pane->GetViewController() != nullptr)
        return pane->GetViewController();
    auto* controller = dynamic_cast<SQVRProjectController*>(GetProjectController());
    return controller != nullptr ? controller->GetViewController() : nullptr;
}

// Asks in the opposite order to GetViewController: the project controller first, the pane only
// when there is none. Callers must allow for null.
SSnapMgr* STrackItem::GetSnapMgr() const
{
    if (auto* controller = dynamic_cast<SQVRProjectController*>(GetProjectController()))
        return &controller->GetSnapMgr();
    const SLanesPaneBase* pane = GetLanesPane();
    return pane != nullptr ? pane->GetSnapMgr() : nullptr;
}

void STrackItem::InvalidateRange(const SRangeTime& range, long dx, long dy) const
{
    SRect r = RangeToMargin(range);
    r.InflateRect(dx, dy);
    InvalidateRect(r);
}

SElementPtr STrackItem::ElementAt(const SPoint& p, bool widen) const
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (track == nullptr)
        return nullptr;
    for (const SElementPtr& element : track->GetElementList())
    {
        SRect r = RangeToMargin(element->GetRange());
        // A body 2 px wide at 100 to 102 is hit from 97 to 105. Selecting presses ask for this;
        // the razor and the cursor do not, so they need the pointer on the body itself.
        if (widen && r.Width() <= 3)
            r.InflateRect(3, 0);
        if (r.PtInRect(p))
            return element;
    }
    return nullptr;
}

bool STrackItem::IsInDragBand(const SPoint& p) const
{
    return STimelineDrag::InBand(p.y, GetTop(), GetHeight());
}

void STrackItem::AddVolumePoint(const SPoint& p)
{
    Marks().AddVolumePoint(p);
}

bool STrackItem::IsTracking() const
{
    return GetLanesPane() != nullptr && GetOwnDrag() != nullptr;
}

void STrackItem::BeginDrag(std::unique_ptr<SLaneDrag> drag, const SPoint& p, const SBitFlags& flags)
{
    // The drag is owned by the parameter, so without a lanes pane it is destroyed on return and no
    // gesture starts.
    if (SLanesPaneBase* pane = GetLanesPaneForEdit())
        pane->GetDrags().Begin(std::move(drag), p, flags);
}

bool STrackItem::IsElementSizable(SElementBase& element, bool left)
{
    const SParticle::eParticleType edge = left ? SParticle::eParticleStart : SParticle::eParticleEnd;
    const SParticleSet& particles = element.GetParticles();
    return std::any_of(particles.begin(), particles.end(), [&](const SParticle& p) { return p.m_Type == edge; });
}

STime STrackItem::GetNewPosition(const SPoint& p, const SBitFlags& flags) const
{
    STime t = GetTime(p.x);
    // Snap works on t in place, so the result is the pointer's own time unless a snap point has
    // moved it.
    STimelineDrag::Snap(GetSnapMgr(), GetView(), m_ulSnapID, flags, t);
    return t;
}

// ----- presses -----

bool STrackItem::OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside)
{
    STimelineLabelItem* header = GetHeader();
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    // The lock is tested here once for the whole left press; ProcessMouseKeyDown and the steps
    // below it do not ask again.
    if (!inside || header == nullptr || track == nullptr || track->IsLocked())
        return false;
    header->Select(true);
    ProcessMouseKeyDown(p, flags);
    return true;
}

void STrackItem::ProcessMouseKeyDown(const SPoint& p, const SBitFlags& flags)
{
    // The strips are tested before the modifier keys, so a razor or range click there goes to the
    // mark editor with its flags. In the rows both strips share, the timing strip takes the press.
    if (IsPointInsideTimingPtArea(p))
    {
        Marks().ProcessParticleAreaClick(p, flags, true);
        return;
    }
    if (IsPointInsideStructurePtArea(p))
    {
        Marks().ProcessParticleAreaClick(p, flags, false);
        return;
    }
    SQVRViewController* view = GetViewController();
    SLanesPaneBase* pane = GetLanesPaneForEdit();
    // The first matching modifier wins, so the combined flag has to be tested before the command
    // and shift flags.
    if (LaneHas(flags, kMouseFlagShiftControl))
    {
        // The razor: the only edit that goes to the command controller directly.
        const SElementPtr element = ElementAt(p, false);
        // The cut falls at the pointer's raw time; GetNewPosition is not used, so there is no
        // snapping.
        if (element != nullptr && view != nullptr && view->GetCommandController() != nullptr)
            view->GetCommandController()->RazorElementAtTime(element, GetTime(p.x));
        return;
    }
    if (LaneHas(flags, kMouseFlagCommand))
    {
        // Set even when the press hits no element, so a later shift click can span from empty
        // space.
        if (pane != nullptr)
            pane->SetShiftClickAnchor(p);
        const SElementPtr element = ElementAt(p, true);
        if (element == nullptr)
            return;
        // The toggle precedes StartingSizeOrMove, which starts a move only for a selected element;
        // one just toggled off should stay where it is.
        if (view != nullptr)
            view->ToggleSelectionElement(element);
        // A miss of the volume points clears the gesture, so a sizing or move starts after the test.
        const bool volumeHit = Marks().HitVolumePoint(p, flags, true);
        if (!volumeHit)
            StartingSizeOrMove(p, flags, element->GetRange(), element);
        return;
    }
    if (LaneHas(flags, kMouseFlagShift))
    {
        if (pane == nullptr)
            return;
        const SPoint anchor = pane->GetShiftClickAnchor();
        // A negative x means that no anchor has been set yet: this click becomes the anchor and
        // selects nothing.
        if (anchor.x < 0)
        {
            pane->SetShiftClickAnchor(p);
            return;
        }
        // Both corner pixels belong to the range, so two clicks on one row still span it.
        pane->SelectElementsInRect(SRect(std::min(anchor.x, p.x), std::min(anchor.y, p.y), std::max(anchor.x, p.x) + 1,
                                         std::max(anchor.y, p.y) + 1));
        // The anchor stays where it was, so further shift clicks stretch or shrink the range from
        // the same corner.
        return;
    }
    ProcessKey(p, flags, true);
}

// Serves the plain left press with startDrag true and the right press with it false. Both select
// the element under the pointer, but only the left press may arm a gesture or a selection
// rectangle.
void STrackItem::ProcessKey(const SPoint& p, const SBitFlags& flags, bool startDrag)
{
    // Asked first because the answer steers everything after it: on a hit, the element below is
    // still selected, but no trim or move may compete with the point's drag.
    const bool volumeHit = Marks().HitVolumePoint(p, flags, startDrag);
    if (!volumeHit)
        ClearLocalData();
    SLanesPaneBase* pane = GetLanesPaneForEdit();
    if (pane != nullptr)
        pane->SetShiftClickAnchor(p);
    SQVRViewController* view = GetViewController();
    if (const SElementPtr element = ElementAt(p, true))
    {
        // Selecting comes before StartingSizeOrMove, whose move branch needs the element selected.
        if (view != nullptr)
            view->SelectElement(element, true);
        if (startDrag && !volumeHit)
            StartingSizeOrMove(p, flags, element->GetRange(), element);
        return;
    }
    // A volume point over empty space leaves the current selection alone and starts no selection
    // rectangle.
    if (volumeHit)
        return;
    if (view != nullptr)
        view->DeselectAllElements(true);
    if (startDrag && pane != nullptr)
        pane->DrawSelectRect(true, p);
}

// Picks trim, move or nothing from the pointer's distance to the edges. For a body from x = 100 to
// 140, a press at 100 to 104 trims the left edge, 105 does nothing, 106 to 134 moves, 135 does
// nothing and 136 onwards trims the right edge. At 15 px or narrower the zones are skipped and the
// element can only be moved.
void STrackItem::StartingSizeOrMove(const SPoint& p, const SBitFlags& flags, const SRangeTime& range,
                                    const SElementPtr& element)
{
    const SRect r = RangeToMargin(range);
    if (r.Width() > kMinSizableWidth)
    {
        const long dl = p.x - r.Left();
        const long dr = r.Right() - p.x;
        if (dl <= kSizeZone)
        {
            if (IsElementSizable(*element, true))
                BeginDrag(std::make_unique<SEdgeTrimDrag>(*this, element, true), p, flags);
            // Reached for an edge without its particle as well, so a press in the sizing zone
            // never turns into a move.
            return;
        }
        if (dr <= kSizeZone)
        {
            if (IsElementSizable(*element, false))
                BeginDrag(std::make_unique<SEdgeTrimDrag>(*this, element, false), p, flags);
            return;
        }
        if (dl == kSizeZone + 1 || dr == kSizeZone + 1)
            return;
    }
    // A command press may have just deselected the element, in which case nothing starts.
    if (element->IsSelected())
        BeginDrag(std::make_unique<SElementMoveDrag>(*this), p, flags);
}

void STrackItem::SelectElementsInRect(const SRect& rect)
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    SQVRViewController* view = GetViewController();
    if (track == nullptr || view == nullptr)
        return;
    // A copy of the list is walked, because each step calls into the view controller.
    const SElementList elements = track->GetElementList();
    for (const SElementPtr& element : elements)
    {
        const bool meets = rect.Intersect(RangeToMargin(element->GetRange()));
        view->AddToSelectionElement(element, meets);
    }
}

// ----- mouse moves -----

bool STrackItem::OnMouseMove(const SPoint&, const SBitFlags&, bool)
{
    // A live gesture gets the motions from the pane's drag manager; the lane itself has none.
    return false;
}

// Moves only the displayed edge; the element itself keeps its times here. The remembered place
// lives in the caller's shown, which is empty before the first step. Take a left trim of an
// element from 10 s to 14 s: the first step sets shown to 10, a pointer at 12 s makes it 12, one
// at 15 s is refused and leaves 12, and leaving the drag band puts it back to 10.
void STrackItem::SizeElement(const SPoint& p, STime& time, const SBitFlags& flags, const SElementPtr& element,
                             bool left, std::optional<STime>& shown)
{
    const STime edge = left ? element->GetStart() : element->GetEnd();
    if (!shown)
    {
        // The first step past the threshold takes the edge up.
        shown = edge;
        InvalidateRect(RangeToMargin(element->GetRange()));
        // Returns without writing time, so the caller's value stands after the first step.
        return;
    }
    const SRect body = RangeToMargin(element->GetRange());
    if (IsInDragBand(p))
    {
        const STime t = GetNewPosition(p, flags);
        // The strict comparison keeps the two edges from meeting or crossing.
        const bool accepted = left ? t < element->GetEnd() : t > element->GetStart();
        if (accepted)
        {
            const long x0 = GetPos(*shown);
            const long x1 = GetPos(t);
            // Compared in pixels: a new time that falls on the same column is not taken over and
            // costs no repaint.
            if (x0 != x1)
            {
                // Only the strip between the old and the new edge changes, so only that is
                // repainted, with a small border.
                SRect strip(std::min(x0, x1), body.Top(), std::max(x0, x1), body.Bottom());
                strip.InflateRect(5, 1);
                InvalidateRect(strip);
                shown = t;
            }
        }
    }
    else if (*shown != edge)
    {
        // Covers the element as it is displayed now, before shown goes back to the real edge. The
        // min and max keep the range from running backwards.
        const SRangeTime drawn = left ? SRangeTime(std::min(*shown, element->GetEnd()), element->GetEnd())
                                      : SRangeTime(element->GetStart(), std::max(*shown, element->GetStart()));
        InvalidateRange(drawn, 1, 1);
        shown = edge;
    }
    time = *shown;
}

bool STrackItem::MoveElementsMultiTrack(const SPoint& p, const SBitFlags& flags)
{
    STimelineLabelItem* header = GetHeader();
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    SLanesPaneBase* pane = GetLanesPaneForEdit();
    if (header == nullptr || track == nullptr || track->IsLocked() || pane == nullptr)
        return false;
    // The cast gives null for a track of another kind, and the pane's answer then decides.
    if (!pane->IsValidInsertElements(dynamic_cast<SSeqTrack*>(track.get())))
        return false;
    // A time of -1 stands for no place: it is passed on when no carrying drag is live or when
    // PlaceOn finds none.
    STime time(-1.0);
    if (SCarryingDrag* carry = pane->GetCarryingDrag())
        time = carry->PlaceOn(*this, p, flags).value_or(STime(-1.0));
    pane->MoveTooltip(p);
    pane->SetPlayheadPosElemDrag(time);
    header->Select(true);
    return true;
}

void STrackItem::CleanUpMoveElementsMultiTrack()
{
    // Does nothing once no carrying drag is live, so it may be called late.
    if (const SLanesPaneBase* pane = GetLanesPane())
        if (const SCarryingDrag* carry = pane->GetCarryingDrag())
            carry->InvalidateOn(*this);
}

// ----- the release and the other events -----

bool STrackItem::OnLButtonUp(const SPoint&, const SBitFlags&, bool inside)
{
    // The lane's gesture was finished by the pane's drag manager before the lanes get the release.
    if (inside)
        ClearLocalData();
    // True for a release outside the lane as well; only the snap point refresh depends on the
    // pointer being inside.
    return true;
}

bool STrackItem::OnLButtonDblClk(const SPoint& p, const SBitFlags& flags, bool inside)
{
    if (!inside)
        return false;
    ProcessMouseKeyDblClk(p, flags);
    return true;
}

void STrackItem::ProcessMouseKeyDblClk(const SPoint& p, const SBitFlags&)
{
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    // The double click has its own lock test, since OnLButtonDblClk checks only that the pointer
    // is inside.
    if (GetHeader() == nullptr || track == nullptr || track->IsLocked())
        return;
    // The strips hold particles and have no volume axis, so a double click there adds no point.
    if (IsPointInsideTimingPtArea(p) || IsPointInsideStructurePtArea(p))
        return;
    Marks().AddVolumePoint(p);
}

bool STrackItem::OnRButtonDown(const SPoint& p, const SBitFlags& flags, bool inside)
{
    // While one of its own gestures is live, the lane also takes right presses outside its area,
    // so that they can end the gesture.
    if (!inside && !IsTracking())
        return false;
    // A second button ends any gesture first: a move ends without sliding.
    if (SLanesPaneBase* pane = GetLanesPaneForEdit())
    {
        pane->GetDrags().Abort();
        // Runs after the abort and before the press is processed, so the selection changes only
        // once no gesture depends on it.
        pane->CleanUpMoveElementsSameTrack();
    }
    else
        ClearLocalData();
    ProcessMouseRightKeyDown(p, flags);
    Invalidate();
    return true;
}

void STrackItem::ProcessMouseRightKeyDown(const SPoint& p, const SBitFlags& flags)
{
    if (GetHeader() == nullptr)
        return;
    if (IsPointInsideTimingPtArea(p) || IsPointInsideStructurePtArea(p))
    {
        Marks().ProcessParticleAreaRightClick(p);
        return;
    }
    ProcessKey(p, flags, false);
}

bool STrackItem::OnInvalidEvent(const SPoint&, bool inside)
{
    if (!inside && !IsTracking())
        return false;
    Invalidate();
    return true;
}

// ----- the cursor -----

bool STrackItem::AdjustCursor(const SPoint& p)
{
    if (GetHeader() == nullptr)
        return false;
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    // Over a locked track the arrow covers the full height, the last row included, whatever lies
    // under the pointer.
    if (track != nullptr && track->IsLocked() && p.y >= GetTop() && p.y <= GetTop() + GetHeight() - 1)
    {
        SCursor::SetArrowCursor(GetView() != nullptr ? GetView()->GetComponent() : nullptr);
        return true;
    }
    // A live drag decides the pointer first; the element below is looked up only when no drag asks
    // for one.
    return AdjustMoveSizeCursor(p) || AdjustBlockAreaCursor(p);
}

bool STrackItem::AdjustMoveSizeCursor(const SPoint& p)
{
    return AdjustDragCursor(p);
}

// Shows in advance what a press would do, with the same zones as StartingSizeOrMove; a change to
// the zones there has to be repeated here.
bool STrackItem::AdjustBlockAreaCursor(const SPoint& p)
{
    const SElementPtr element = ElementAt(p, false);
    if (element == nullptr)
        return false;
    juce::Component* host = GetView() != nullptr ? GetView()->GetComponent() : nullptr;
    const bool selected = element->IsSelected();
    const auto handOrArrow = [&](bool hand) {
        if (hand)
            SCursor::SetOpenHandCursor(host);
        else
            SCursor::SetArrowCursor(host);
        return true;
    };
    const SRect r = RangeToMargin(element->GetRange());
    // The same limit as in StartingSizeOrMove: 15 px or less means no sizing zones.
    if (r.Width() < kMinSizableWidth + 1)
        return handOrArrow(selected);
    const auto* smart = (element->GetType() & SElementBase::eElementSmart) != 0
                            ? dynamic_cast<const SSeqElementSmart*>(element.get())
                            : nullptr;
    // False for elements that are not smart or have timing control off; over the strips they show
    // just the arrow.
    const bool timed = smart != nullptr && smart->IsTimingControlEnabled();
    if (IsPointInsideTimingPtArea(p))
    {
        bool hand = false;
        if (timed)
            for (const SParticle& particle : element->GetParticles())
                if (particle.m_Type == SParticle::eParticleSection && (particle.m_Flags.m_Flags & 8) != 0 &&
                    TimingPtRangeToMargin(element->GetStart() + particle.m_Time).PtInRect(p))
                    hand = true;
        return handOrArrow(hand);
    }
    if (IsPointInsideStructurePtArea(p))
    {
        bool hand = false;
        if (timed)
            for (const SParticle& particle : element->GetParticles())
            {
                // Particle times count from the element's start: with a start of 10 s, a time of 2
                // s and a length of 3 s, the box spans 12 s to 15 s.
                const STime t = element->GetStart() + particle.m_Time;
                if (particle.m_Type == SParticle::eParticleSlot &&
                    StructurePtRangeToMargin(GetPos(t), GetPos(t + particle.m_ExtraTime)).PtInRect(p))
                    hand = true;
            }
        return handOrArrow(hand);
    }
    const long dl = p.x - r.Left();
    const long dr = r.Right() - p.x;
    // On the dead pixel the cursor is left as it was, yet the answer is true, so it counts as
    // handled.
    if (dl == kSizeZone + 1 || dr == kSizeZone + 1)
        return true;
    // The body is at least 16 px wide here, so the pointer is in at most one of the two sizing
    // zones.
    if (dl > kSizeZone + 1 && dr <= kSizeZone)
    {
        if (IsElementSizable(*element, false))
        {
            SCursor::SetResizeLeftRightCursor(host);
            return true;
        }
        // An edge that cannot be sized gets the same cursor as the middle of the body.
        return handOrArrow(selected);
    }
    if (dl <= kSizeZone && dr > kSizeZone + 1)
    {
        if (IsElementSizable(*element, true))
        {
            SCursor::SetResizeLeftRightCursor(host);
            return true;
        }
        return handOrArrow(selected);
    }
    return handOrArrow(selected);
}

// ----- snap points -----

void STrackItem::RefreshSnapPoints()
{
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
    // The early returns here and below leave points handed over earlier as they are.
    if (GetHeader() == nullptr || edit == nullptr)
        return;
    // Layer tracks offer no snap points.
    if (const auto* sequence = dynamic_cast<const SSeqTrack*>(track.get()); sequence != nullptr && sequence->IsLayerTrack())
        return;
    SSnapMgr* snaps = GetSnapMgr();
    if (snaps == nullptr || m_ulSnapID == 0)
        return;
    // While the pane moves elements, a selected element's bars offer no point. The pane asks
    // every lane whether it moves, so it is asked only once a selected element has bars.
    const SLanesPaneBase* pane = GetLanesPane();
    std::optional<bool> skipSelected;
    // Asks the pane at most once per refresh and keeps the answer for the remaining particles.
    const auto skipping = [&] {
        if (!skipSelected)
            skipSelected = pane != nullptr && (pane->IsMovingContents() || pane->IsMovingElements());
        return *skipSelected;
    };
    // Most refreshes (a release, the rows built again) find the points as they were: the
    // manager then keeps them rather than rebuilding its map.
    std::vector<SSnapItem> items;
    items.reserve(edit->GetElementList().size() * 2);
    for (const SElementPtr& element : edit->GetElementList())
    {
        for (const SParticle& particle : element->GetParticles())
        {
            // Only particles carrying this mark become snap points.
            if (!particle.m_bSecond)
                continue;
            SSnapItem item;
            // Stored as a time on the timeline: a particle 2.5 s into an element that starts at 10
            // s snaps at 12.5 s.
            item.m_Time = element->GetStart() + particle.m_Time;
            switch (particle.m_Type)
            {
            case SParticle::eParticleSlot:
            case SParticle::eParticleBeat:
                // The continue leaves the switch and goes on to the next particle. Start and end
                // edges have no such test, so a selected element's edges stay snap points during a
                // move.
                if (element->IsSelected() && skipping())
                    continue;
                item.m_lKind = 4;
                break;
            case SParticle::eParticleStart:
                item.m_lKind = 2;
                break;
            case SParticle::eParticleEnd:
                item.m_lKind = 3;
                break;
            default:
                continue;
            }
            items.push_back(item);
        }
    }
    // Reached with an empty list too, so the manager also hears when the lane has no points left.
    snaps->ReplaceAll(m_ulSnapID, items);
}
