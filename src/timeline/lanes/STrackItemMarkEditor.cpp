/*
 * Turns presses, drag steps and releases on a track lane's particle strips and volume envelope
 * into selections, repaints and view-controller edits. A press finds the element or point under
 * the pointer, selects it and may hand the lane a new drag object. Later steps write the shown
 * time or place into an optional that the caller passes in and repaint what it touches, while the
 * model stays unchanged. The release compares that shown value with the model and calls the
 * controller for an edit when they differ. A volume point is looked up again by identity before it
 * is selected or edited, so one that has left the track is passed over.
 */
#include "timeline/lanes/STrackItemMarkEditor.h"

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

STrackItemMarkEditor::STrackItemMarkEditor(STrackItem& lane) : m_Lane(lane) {}

bool STrackItemMarkEditor::OffersParticles(const SElementBase& element)
{
    // The type is tested as a bit mask, so an element that carries further type bits still passes;
    // the cast then gives access to the timing-control setting.
    if ((element.GetType() & SElementBase::eElementSmart) == 0)
        return false;
    const auto* smart = dynamic_cast<const SSeqElementSmart*>(&element);
    return smart != nullptr && smart->IsTimingControlEnabled();
}

bool STrackItemMarkEditor::InVolumeSquare(long x, long y, const SPoint& p)
{
    // Both ends are inclusive, which makes the square 16 pixels wide although the offsets differ:
    // for x = 100 it accepts 92 to 107.
    return p.x >= x - 8 && p.x <= x + 7 && p.y >= y - 8 && p.y <= y + 7;
}

float STrackItemMarkEditor::GainOf(const SParamBase& point, const SParamTrack& volume)
{
    // A point that is not an SParam carries no value of its own here and counts as having the
    // track's default gain.
    const auto* value = dynamic_cast<const SParam*>(&point);
    return value != nullptr ? value->GetValue() : volume.GetDefaultValue();
}

// ----- particles -----

const SParticle* STrackItemMarkEditor::FindTimingParticle(SElementBase& element, const SPoint& p) const
{
    // Particle times are relative to the element's start. The result points into the element's own
    // particles, so a caller that keeps it past a model change must copy it.
    for (const SParticle& particle : element.GetParticles())
        if (particle.m_Type == SParticle::eParticleSection &&
            m_Lane.TimingPtRangeToMargin(element.GetStart() + particle.m_Time).PtInRect(p))
            return &particle;
    return nullptr;
}

const SParticle* STrackItemMarkEditor::FindStructureParticle(SElementBase& element, const SPoint& p) const
{
    for (const SParticle& particle : element.GetParticles())
    {
        if (particle.m_Type != SParticle::eParticleSlot)
            continue;
        const STime t = element.GetStart() + particle.m_Time;
        // The box begins one pixel after the slot's start: a slot from x = 100 to 140 is tested
        // from 101, which leaves the column of the start out of it.
        if (m_Lane.StructurePtRangeToMargin(m_Lane.GetPos(t) + 1, m_Lane.GetPos(t + particle.m_ExtraTime)).PtInRect(p))
            return &particle;
    }
    return nullptr;
}

void STrackItemMarkEditor::ProcessParticleAreaClick(const SPoint& p, const SBitFlags& flags, bool timing)
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(m_Lane.GetTrack().get());
    if (track == nullptr)
        return;
    SQVRViewController* view = m_Lane.GetViewController();
    bool hit = false;
    // The loop runs over its own copy of the list, so it does not depend on the track's list
    // staying unchanged while SelectElement runs.
    const SElementList elements = track->GetElementList();
    for (const SElementPtr& element : elements)
    {
        if (!m_Lane.RangeToMargin(element->GetRange()).PtInRect(p))
            continue;
        // An element without a matching particle does not end the loop. Where elements overlap,
        // the later ones under the pointer are selected too, until one of them yields a particle
        // to drag.
        hit = true;
        if (view != nullptr)
            view->SelectElement(element, true);
        if (!OffersParticles(*element))
            continue;
        // The search follows the selection call, and the particle found is copied into the drag
        // before anything else can change the element.
        const SParticle* particle = timing ? FindTimingParticle(*element, p) : FindStructureParticle(*element, p);
        if (particle == nullptr)
            continue;
        // The drag keeps a copy: the element makes its particles again when the model changes.
        m_Lane.BeginDrag(std::make_unique<SKeyframeDrag>(m_Lane, element, *particle), p, flags);
        return;
    }
    // A press on an element that gave no particle ends here, keeping the selection just made. What
    // follows is for a press on empty lane.
    if (hit)
        return;
    if (view != nullptr)
        view->DeselectAllElements(true);
    if (SLanesPaneBase* pane = m_Lane.GetLanesPaneForEdit())
        pane->DrawSelectRect(true, p);
}

void STrackItemMarkEditor::ProcessParticleAreaRightClick(const SPoint& p)
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(m_Lane.GetTrack().get());
    SQVRViewController* view = m_Lane.GetViewController();
    if (track == nullptr || view == nullptr)
        return;
    // Unlike the left press, this loop has no early exit, so each element under the pointer is
    // selected.
    bool hit = false;
    const SElementList elements = track->GetElementList();
    for (const SElementPtr& element : elements)
        if (m_Lane.RangeToMargin(element->GetRange()).PtInRect(p))
        {
            view->SelectElement(element, true);
            hit = true;
        }
    if (!hit)
        view->DeselectAllElements(true);
}

void STrackItemMarkEditor::MoveTimingAreaPoint(const SPoint& p, const SBitFlags& flags, STime& time,
                                               const SElementBase& element, const SParticle& particle,
                                               std::optional<STime>& shown)
{
    const STime own = element.GetStart() + particle.m_Time;
    if (!shown)
    {
        // The first step past the threshold takes the keyframe up.
        shown = own;
        m_Lane.InvalidateRect(m_Lane.TimingPtRangeToMargin(own));
        // This step leaves the caller's time as it was, and the keyframe stays in place until the
        // next step reads the pointer.
        return;
    }
    if (m_Lane.IsInDragBand(p))
    {
        // The keyframe cannot leave its element: with an element from 10 s to 14 s, a pointer at
        // 15.2 s gives 14 s.
        const STime t = std::clamp(m_Lane.GetNewPosition(p, flags), element.GetStart(), element.GetEnd());
        SRect both;
        // One rectangle spans the old and the new box, so the keyframe is wiped from where it was
        // and drawn where it goes in the same repaint.
        both.UnionRect(m_Lane.TimingPtRangeToMargin(*shown), m_Lane.TimingPtRangeToMargin(t));
        if (!both.IsEmpty())
        {
            both.InflateRect(2, 0);
            m_Lane.InvalidateRect(both);
            shown = t;
        }
    }
    else
    {
        // Out of the drag band the slide is undone on screen: both places are repainted and the
        // keyframe shows at its own time again.
        m_Lane.InvalidateRect(m_Lane.TimingPtRangeToMargin(*shown));
        m_Lane.InvalidateRect(m_Lane.TimingPtRangeToMargin(own));
        shown = own;
    }
    time = *shown;
}

void STrackItemMarkEditor::ReleaseHeldParticle(const SBitFlags& flags, const SElementPtr& element,
                                               const SParticle& particle, const std::optional<STime>& shown)
{
    if (element == nullptr)
        return;
    SQVRViewController* view = m_Lane.GetViewController();
    // A slidable particle that was taken up stays in this branch even when it came back to its old
    // time, so such a drag never turns into a click. Without a shown time the press counts as a
    // click, if the particle allows one.
    if ((particle.m_Flags.m_Flags & STrackItem::kParticleSlidable) != 0 && shown)
    {
        m_Lane.InvalidateRect(m_Lane.TimingAreaRangeToMargin(element->GetRange()));
        // The controller is given a time relative to the element, as the particle stores it: shown
        // at 12.5 s in an element that starts at 10 s gives 2.5 s.
        const STime moved = *shown - element->GetStart();
        if (moved != particle.m_Time && view != nullptr)
            view->SlideParticle(element, particle, moved, flags);
    }
    else if ((particle.m_Flags.m_Flags & STrackItem::kParticleClickable) != 0 && view != nullptr)
    {
        view->ClickParticle(element, particle, flags);
    }
}

// ----- volume points -----

std::shared_ptr<SParamBase> STrackItemMarkEditor::HeldVolumePoint(const std::shared_ptr<const SParamBase>& held) const
{
    const STimelineLabelItem* header = m_Lane.GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    if (volume == nullptr || held == nullptr)
        return nullptr;
    // Points are matched by identity, not by time or gain. The match also turns the caller's
    // pointer to const into the track's own pointer, through which the point can be edited.
    for (const SParamPtr& point : volume->GetParamList())
        if (point == held)
            return point;
    return nullptr;
}

bool STrackItemMarkEditor::HitVolumePoint(const SPoint& p, const SBitFlags& flags, bool startTracking)
{
    const STimelineLabelItem* header = m_Lane.GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    const STimelineView* view = m_Lane.GetView();
    if (volume == nullptr || view == nullptr)
        return false;
    const SParamList& points = volume->GetParamList();
    // Each point that is missed becomes the left neighbour of the next, which relies on the list
    // being in time order. With points at x = 50, 120 and 300, a hit on the second gives the drag
    // 50 and 300 as its limits.
    long prevX = m_Lane.GetPos(view->GetMaxStartTime());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const SParamBase& point = *points[i];
        const long x = m_Lane.GetPos(point.GetStart(false));
        // Where two squares overlap, the point that comes earlier in the list wins.
        if (!InVolumeSquare(x, m_Lane.VolumeValueToV(GainOf(point, *volume)), p))
        {
            prevX = x;
            continue;
        }
        const STime next = i + 1 < points.size() ? points[i + 1]->GetStart(false) : view->GetMaxEndTime();
        const long nextX = m_Lane.GetPos(next);
        SelectVolumePoint(points[i]);
        // A right press selects the point but drags nothing.
        if (startTracking)
            m_Lane.BeginDrag(std::make_unique<SVolumePointDrag>(m_Lane, points[i], prevX, nextX), p, flags);
        return true;
    }
    // This is reached when there were points to test and none was hit, or the list was empty.
    // Without a volume track or a view the method has already returned, with selection and gesture
    // untouched.
    if (SQVRViewController* controller = m_Lane.GetViewController())
        controller->DeselectAllVolumePoints(false);
    m_Lane.ClearLocalData();
    return false;
}

const SVolumePointDrag* STrackItemMarkEditor::HeldVolumeDrag() const
{
    return dynamic_cast<const SVolumePointDrag*>(m_Lane.GetOwnDrag());
}

const SKeyframeDrag* STrackItemMarkEditor::SlidingKeyframeDrag() const
{
    const auto* drag = dynamic_cast<const SKeyframeDrag*>(m_Lane.GetOwnDrag());
    // Between the press and the first step the drag exists but has no shown time; that state
    // counts as not sliding.
    return drag != nullptr && drag->GetShownTime() ? drag : nullptr;
}

void STrackItemMarkEditor::SelectVolumePoint(const std::shared_ptr<const SParamBase>& held)
{
    SQVRViewController* view = m_Lane.GetViewController();
    if (const std::shared_ptr<SParamBase> point = HeldVolumePoint(held); point != nullptr && view != nullptr)
        view->SelectVolumePoint(point, true);
}

void STrackItemMarkEditor::SetVolumePointNewPos(const std::shared_ptr<const SParamBase>& held,
                                                const SVolumePointDrag::Place& place)
{
    SQVRViewController* view = m_Lane.GetViewController();
    const std::shared_ptr<SParamBase> point = HeldVolumePoint(held);
    if (point == nullptr || view == nullptr)
        return;
    // The first point, at time 0, changes only its gain: its time is kept exactly.
    const STime start = point->GetStart(false);
    // Any other point takes its time from the shown x, since the drag keeps a pixel position and
    // not a time.
    const STime t = start == STime(0.0) ? start : m_Lane.GetTime(place.x);
    view->SetVolumePoint(point, t, place.gain);
}

void STrackItemMarkEditor::AddVolumePoint(const SPoint& p)
{
    const STimelineLabelItem* header = m_Lane.GetHeader();
    SQVRViewController* view = m_Lane.GetViewController();
    if (header == nullptr || view == nullptr)
        return;
    const std::shared_ptr<SParamTrack> volume = header->GetVolumeTrack();
    if (volume == nullptr)
        return;
    view->AddVolumePoint(volume.get(), m_Lane.GetTime(p.x), m_Lane.VolumeVToValue(p.y));
    if (const SElementPtr element = m_Lane.ElementAt(p, true))
        view->SelectElement(element, true);
}

float STrackItemMarkEditor::VolumeDragValue(long y, const SBitFlags& flags) const
{
    // The distance is measured in pixels, so the pull towards unity is the same at any lane
    // height. Returning the constant avoids a round trip through a pixel row, which need not map
    // back to exactly 1.0.
    const long unity = m_Lane.VolumeValueToV(m_Lane.GetUnityValue());
    if (SLanesPaneBase::IsSnapOn(flags) && std::labs(unity - y) < STrackItem::kUnitySnapPixels)
        return 1.0f;
    return m_Lane.VolumeVToValue(y);
}

void STrackItemMarkEditor::MoveVolumePoint(const SPoint& p, const SBitFlags& flags, STime&, long prevX, long nextX,
                                           const SParamBase& point, std::optional<SVolumePointDrag::Place>& place)
{
    const STimelineLabelItem* header = m_Lane.GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    const STimelineView* view = m_Lane.GetView();
    if (volume == nullptr || view == nullptr)
        return;
    const STime start = point.GetStart(false);
    // The model's place is the starting value, so a pointer outside the drag band shows the point
    // where it was before the drag.
    long x = m_Lane.GetPos(start);
    float gain = GainOf(point, *volume);
    if (m_Lane.IsInDragBand(p))
    {
        x = p.x;
        gain = VolumeDragValue(p.y, flags);
    }
    const long first = m_Lane.GetPos(view->GetMaxStartTime());
    const long last = m_Lane.GetPos(view->GetMaxEndTime());
    // In the last case the point keeps at least one pixel from its neighbours: with 50 and 300, a
    // pointer at 310 gives 299. The inner max keeps the upper limit from falling below the lower
    // one, which std::clamp requires; with 50 and 51 both limits become 51.
    if (start == STime(0.0))
        x = m_Lane.GetPos(start);
    else if (x < first)
        x = first;
    else if (x > last)
        x = last;
    else
        x = std::clamp(x, prevX + 1, std::max(prevX + 1, nextX - 1));
    if (!place || x != place->x || gain != place->gain)
    {
        place = SVolumePointDrag::Place{x, gain};
        // Moving a point changes just the two segments that meet in it, so the box between the
        // neighbours is enough: 50 and 300 give a box from 49 to 301. A limit of -1 is taken as no
        // usable limit and repaints the whole lane.
        if (prevX == -1 || nextX == -1)
            m_Lane.Invalidate();
        else
            m_Lane.InvalidateRect(
                STrackItem::Box(prevX - 1, m_Lane.GetTop(), nextX - prevX + 2, m_Lane.GetHeight() - 1));
    }
    if (SLanesPaneBase* pane = m_Lane.GetLanesPaneForEdit())
        pane->MoveTooltip(p);
}

void STrackItemMarkEditor::ReleaseHeldVolumePoint(const std::shared_ptr<const SParamBase>& point,
                                                  const std::optional<SVolumePointDrag::Place>& place)
{
    const STimelineLabelItem* header = m_Lane.GetHeader();
    const std::shared_ptr<SParamTrack> volume = header != nullptr ? header->GetVolumeTrack() : nullptr;
    if (point == nullptr || volume == nullptr)
        return;
    // The comparison uses the pixel position, so a press that never moved the point by a pixel or
    // changed its gain writes nothing to the model and just repaints.
    if (place && (place->x != m_Lane.GetPos(point->GetStart(false)) || place->gain != GainOf(*point, *volume)))
        SetVolumePointNewPos(point, *place);
    else
        m_Lane.Invalidate();
}
