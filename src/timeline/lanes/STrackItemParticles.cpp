// The track lane's marks edited with the mouse: the particles of assembled cues in the timing
// and structure strips (a section keyframe slid or clicked, a slot clicked) and the points of
// the track's volume envelope (hit, added, dragged in time and gain). The hit tests start the
// keyframe and volume-point gestures of the gestures room; the steps they run on the lane are
// here. Every edit ends in one view-controller call.

#include <algorithm>
#include <cstdlib>

#include "app/controllers/SQVRViewController.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SKeyframeDrag.h"
#include "timeline/gestures/SVolumePointDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"

namespace
{
/** Only assembled cues with timing control on offer their particles to the mouse. */
bool OffersParticles(const SElementBase& element)
{
    // The type bit is tested first, so an element without it is turned away before the cast. The
    // cast and the timing control must then hold as well.
    if ((element.GetType() & SElementBase::eElementSmart) == 0)
        return false;
    const auto* smart = dynamic_cast<const SSeqElementSmart*>(&element);
    return smart != nullptr && smart->IsTimingControlEnabled();
}

/** The 16 x 16 target square of a volume point centred on (x, y). */
bool InVolumeSquare(long x, long y, const SPoint& p)
{
    // The square takes 8 pixels before the centre and 7 after it, which with the centre makes 16.
    // For x = 100 the columns 92 to 107 hit and 108 misses.
    return p.x >= x - 8 && p.x <= x + 7 && p.y >= y - 8 && p.y <= y + 7;
}

float GainOf(const SParamBase& point, const SParamTrack& volume)
{
    // A point that is not an SParam carries no gain of its own here, so the track's default value
    // stands in for it.
    const auto* value = dynamic_cast<const SParam*>(&point);
    return value != nullptr ? value->GetValue() : volume.GetDefaultValue();
}
} // namespace

// ----- particles -----

const SParticle* STrackItem::FindTimingParticle(SElementBase& element, const SPoint& p) const
{
    // Particle times count from the element's start, so the start is added before the mark's
    // rectangle is made. The first match in list order wins. The result points at the element's
    // own particle, so use it before the particles are made again.
    for (const SParticle& particle : element.GetParticles())
        if (particle.m_Type == SParticle::eParticleSection &&
            TimingPtRangeToMargin(element.GetStart() + particle.m_Time).PtInRect(p))
            return &particle;
    return nullptr;
}

const SParticle* STrackItem::FindStructureParticle(SElementBase& element, const SPoint& p) const
{
    for (const SParticle& particle : element.GetParticles())
    {
        if (particle.m_Type != SParticle::eParticleSlot)
            continue;
        const STime t = element.GetStart() + particle.m_Time;
        // The slot runs from one pixel after its start to the position of its start plus
        // m_ExtraTime. A slot lying between pixels 100 and 140 is asked for as 101 to 140.
        if (StructurePtRangeToMargin(GetPos(t) + 1, GetPos(t + particle.m_ExtraTime)).PtInRect(p))
            return &particle;
    }
    return nullptr;
}

// Handles a press in the timing strip (timing true) or the structure strip. Elements under the
// point are selected, and the first particle found starts a keyframe drag. A press on no element
// clears the selection and goes to the pane's DrawSelectRect.
void STrackItem::ProcessParticleAreaClick(const SPoint& p, const SBitFlags& flags, bool timing)
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (track == nullptr)
        return;
    SQVRViewController* view = GetViewController();
    bool hit = false;
    // The walk uses its own copy of the list, since SelectElement is called on the view controller
    // inside the loop.
    const SElementList elements = track->GetElementList();
    for (const SElementPtr& element : elements)
    {
        if (!RangeToMargin(element->GetRange()).PtInRect(p))
            continue;
        hit = true;
        if (view != nullptr)
            view->SelectElement(element, true);
        // The search goes on instead of returning, so where the rectangles of two elements both
        // hold the point, the later one can still offer a particle.
        if (!OffersParticles(*element))
            continue;
        const SParticle* particle = timing ? FindTimingParticle(*element, p) : FindStructureParticle(*element, p);
        if (particle == nullptr)
            continue;
        // The drag keeps a copy: the element makes its particles again when the model changes.
        BeginDrag(std::make_unique<SKeyframeDrag>(*this, element, *particle), p, flags);
        return;
    }
    // A press on an element without a particle under it ends here: the element stays selected and
    // the pane is not involved.
    if (hit)
        return;
    if (view != nullptr)
        view->DeselectAllElements(true);
    if (SLanesPaneBase* pane = GetLanesPaneForEdit())
        pane->DrawSelectRect(true, p);
}

void STrackItem::ProcessParticleAreaRightClick(const SPoint& p)
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    SQVRViewController* view = GetViewController();
    if (track == nullptr || view == nullptr)
        return;
    bool hit = false;
    const SElementList elements = track->GetElementList();
    // There is no early exit: each element whose rectangle holds the point is passed to
    // SelectElement. Particles are not looked up and no drag starts.
    for (const SElementPtr& element : elements)
        if (RangeToMargin(element->GetRange()).PtInRect(p))
        {
            view->SelectElement(element, true);
            hit = true;
        }
    if (!hit)
        view->DeselectAllElements(true);
}

void STrackItem::MoveTimingAreaPoint(const SPoint& p, const SBitFlags& flags, STime& time, const SElementBase& element,
                                     const SParticle& particle, std::optional<STime>& shown)
{
    // The keyframe's place in the model, in track time. It stays fixed during the drag, because
    // this method changes only shown and time.
    const STime own = element.GetStart() + particle.m_Time;
    if (!shown)
    {
        // The first step past the threshold takes the keyframe up.
        shown = own;
        InvalidateRect(TimingPtRangeToMargin(own));
        return;
    }
    if (IsInDragBand(p))
    {
        // The keyframe cannot leave its element. In an element from 10 to 14, a pointer at 15.5
        // gives 14.
        const STime t = std::clamp(GetNewPosition(p, flags), element.GetStart(), element.GetEnd());
        SRect both;
        both.UnionRect(TimingPtRangeToMargin(*shown), TimingPtRangeToMargin(t));
        if (!both.IsEmpty())
        {
            // The old and the new mark are repainted as one area, two pixels wider on both sides.
            // shown changes only together with this repaint, so the painted mark and the stored
            // time stay in step.
            both.InflateRect(2, 0);
            InvalidateRect(both);
            shown = t;
        }
    }
    else
    {
        // Outside the drag band the mark goes back to its own time. Both places need a repaint:
        // the one it leaves and the one it returns to.
        InvalidateRect(TimingPtRangeToMargin(*shown));
        InvalidateRect(TimingPtRangeToMargin(own));
        shown = own;
    }
    time = *shown;
}

void STrackItem::ReleaseHeldParticle(const SBitFlags& flags, const SElementPtr& element, const SParticle& particle,
                                     const std::optional<STime>& shown)
{
    if (element == nullptr)
        return;
    SQVRViewController* view = GetViewController();
    // A slidable particle that was taken up is slid, never clicked. One that is both slidable and
    // clickable gets its click only if shown is still empty, meaning the press never became a
    // drag.
    if ((particle.m_Flags.m_Flags & kParticleSlidable) != 0 && shown)
    {
        InvalidateRect(TimingAreaRangeToMargin(element->GetRange()));
        // Back to time within the element, the form particles use: shown at 13 in an element
        // starting at 10 gives 3. SlideParticle is called only when this differs from the
        // particle's time.
        const STime moved = *shown - element->GetStart();
        if (moved != particle.m_Time && view != nullptr)
            view->SlideParticle(element, particle, moved, flags);
    }
    else if ((particle.m_Flags.m_Flags & kParticleClickable) != 0 && view != nullptr)
    {
        view->ClickParticle(element, particle, flags);
    }
}

// ----- volume points -----

std::shared_ptr<SParamBase> STrackItem::HeldVolumePoint(const std::shared_ptr<const SParamBase>& held) const
{
    const STimelineLabelItem* header = GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    if (volume == nullptr || held == nullptr)
        return nullptr;
    // The gestures hold a const pointer, while edits need the track's own non-const one. The match
    // is by identity, not by time or gain, so a point that has left the list gives null and the
    // callers make no edit.
    for (const SParamPtr& point : volume->GetParamList())
        if (point == held)
            return point;
    return nullptr;
}

// Finds the first volume point whose square holds p, selects it and, with startTracking, starts
// its drag. A miss is not a plain test: it also deselects the volume points and clears the lane's
// local data.
bool STrackItem::HitVolumePoint(const SPoint& p, const SBitFlags& flags, bool startTracking)
{
    const STimelineLabelItem* header = GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    const STimelineView* view = GetView();
    if (volume == nullptr || view == nullptr)
        return false;
    const SParamList& points = volume->GetParamList();
    // The neighbours' columns limit the drag. Before the first point the view's earliest start
    // stands in, after the last its latest end. With points at 0, 50 and 120, a press on the
    // middle one passes 0 and 120.
    long prevX = GetPos(view->GetMaxStartTime());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const SParamBase& point = *points[i];
        const long x = GetPos(point.GetStart(false));
        if (!InVolumeSquare(x, VolumeValueToV(GainOf(point, *volume)), p))
        {
            prevX = x;
            continue;
        }
        const long nextX =
            i + 1 < points.size() ? GetPos(points[i + 1]->GetStart(false)) : GetPos(view->GetMaxEndTime());
        SelectVolumePoint(points[i]);
        // A right press selects the point but drags nothing.
        if (startTracking)
            BeginDrag(std::make_unique<SVolumePointDrag>(*this, points[i], prevX, nextX), p, flags);
        return true;
    }
    if (SQVRViewController* controller = GetViewController())
        controller->DeselectAllVolumePoints(false);
    ClearLocalData();
    return false;
}

bool STrackItem::IsSetupVolumePointClick(const SPoint& p, const SBitFlags& flags)
{
    return HitVolumePoint(p, flags, true);
}

const SVolumePointDrag* STrackItem::HeldVolumeDrag() const
{
    return dynamic_cast<const SVolumePointDrag*>(GetOwnDrag());
}

const SKeyframeDrag* STrackItem::SlidingKeyframeDrag() const
{
    // A keyframe that is pressed but not yet moved has no shown time and does not count as
    // sliding.
    const auto* drag = dynamic_cast<const SKeyframeDrag*>(GetOwnDrag());
    return drag != nullptr && drag->GetShownTime() ? drag : nullptr;
}

void STrackItem::SelectVolumePoint(const std::shared_ptr<const SParamBase>& held)
{
    SQVRViewController* view = GetViewController();
    if (const std::shared_ptr<SParamBase> point = HeldVolumePoint(held); point != nullptr && view != nullptr)
        view->SelectVolumePoint(point, true);
}

void STrackItem::SetVolumePointNewPos(const std::shared_ptr<const SParamBase>& held, const SVolumePointDrag::Place& place)
{
    SQVRViewController* view = GetViewController();
    const std::shared_ptr<SParamBase> point = HeldVolumePoint(held);
    if (point == nullptr || view == nullptr)
        return;
    // The first point, at time 0, changes only its gain: its time is kept exactly.
    const STime start = point->GetStart(false);
    // The start time is compared, not the pixel, so only a point at exactly 0 is pinned. The
    // others take the time of their pixel column.
    const STime t = start == STime(0.0) ? start : GetTime(place.x);
    view->SetVolumePoint(point, t, place.gain);
}

void STrackItem::AddVolumePoint(const SPoint& p)
{
    const STimelineLabelItem* header = GetHeader();
    SQVRViewController* view = GetViewController();
    if (header == nullptr || view == nullptr)
        return;
    const std::shared_ptr<SParamTrack> volume = header->GetVolumeTrack();
    if (volume == nullptr)
        return;
    // The gain comes straight from the pointer's row; the unity snap of VolumeDragValue applies
    // only to drags.
    view->AddVolumePoint(volume.get(), GetTime(p.x), VolumeVToValue(p.y));
    if (const SElementPtr element = ElementAt(p, true))
        view->SelectElement(element, true);
}

float STrackItem::VolumeDragValue(long y, const SBitFlags& flags) const
{
    // With snapping on, a pointer fewer than kUnitySnapPixels from the unity row gives exactly
    // 1.0f, a value that converting a pixel row need not hit.
    if (SLanesPaneBase::IsSnapOn(flags) && std::labs(VolumeValueToV(m_fUnityValue) - y) < kUnitySnapPixels)
        return 1.0f;
    return VolumeVToValue(y);
}

void STrackItem::MoveVolumePoint(const SPoint& p, const SBitFlags& flags, STime&, long prevX, long nextX,
                                 const SParamBase& point, std::optional<SVolumePointDrag::Place>& place)
{
    const STimelineLabelItem* header = GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    const STimelineView* view = GetView();
    if (volume == nullptr || view == nullptr)
        return;
    const STime start = point.GetStart(false);
    // The point's own place is the starting value, so a pointer outside the drag band brings the
    // point back towards it.
    long x = GetPos(start);
    float gain = GainOf(point, *volume);
    if (IsInDragBand(p))
    {
        x = p.x;
        gain = VolumeDragValue(p.y, flags);
    }
    const long first = GetPos(view->GetMaxStartTime());
    const long last = GetPos(view->GetMaxEndTime());
    // The point at time 0 keeps its column and moves in gain only. Others stay strictly between
    // their neighbours: with prevX 50 and nextX 120, a pointer at 130 gives 119. With neighbours
    // at 50 and 51 the inner max makes the range 51 to 51, since std::clamp needs a lower bound
    // not above the upper.
    if (start == STime(0.0))
        x = GetPos(start);
    else if (x < first)
        x = first;
    else if (x > last)
        x = last;
    else
        x = std::clamp(x, prevX + 1, std::max(prevX + 1, nextX - 1));
    // An empty place counts as a change, so the first step always stores one and repaints. Later
    // steps that change neither column nor gain repaint nothing.
    if (!place || x != place->x || gain != place->gain)
    {
        place = SVolumePointDrag::Place{x, gain};
        if (prevX == -1 || nextX == -1)
            Invalidate();
        else
            InvalidateRect(Box(prevX - 1, GetTop(), nextX - prevX + 2, GetHeight() - 1));
    }
    if (SLanesPaneBase* pane = GetLanesPaneForEdit())
        pane->MoveTooltip(p);
}

void STrackItem::ReleaseHeldVolumePoint(const std::shared_ptr<const SParamBase>& point,
                                        const std::optional<SVolumePointDrag::Place>& place)
{
    const STimelineLabelItem* header = GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    if (point == nullptr || volume == nullptr)
        return;
    // The model is edited only if the drag ended at another column or gain than the point has now.
    // Otherwise, as after a press without a move, the lane is just repainted to drop the gesture's
    // feedback.
    if (place && (place->x != GetPos(point->GetStart(false)) || place->gain != GainOf(*point, *volume)))
        SetVolumePointNewPos(point, *place);
    else
        Invalidate();
}
