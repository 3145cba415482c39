// The group lane's mix strip with the mouse: a press selects a mix (and within a region's last
// pixels arms the sizing of its end), Ctrl sizes without selecting, Ctrl+Shift cuts the element;
// the drag of a mix's end is bounded by the mix's start and its element's end and ends in
// one SetMixLength (the mix-end gesture of the gestures room runs these steps).

#include <algorithm>
#include <cstdlib>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRViewController.h"
#include "sequence/automation/SParamTrackBase.h"
#include "sequence/groups/SElementGroup.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SMixEndDrag.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/controls/cursors/SCursor.h"

namespace
{
// True as soon as one bit is shared, so a mask of several bits does not need all of them set.
bool MixHas(const SBitFlags& flags, std::uint32_t bit)
{
    return (flags.m_Flags & bit) != 0;
}

// Null means either that the element is not a group or that the group has no mix track; callers
// treat both as having no mixes.
const SParamTrackBase* MixTrackOf(const SElementBase& element)
{
    const auto* group = dynamic_cast<const SElementGroup*>(&element);
    return group != nullptr ? group->GetMixTrack() : nullptr;
}
} // namespace

// ----- queries -----

std::shared_ptr<SParamBase> STrackGroup::GetMixParamRange(const SElementBase& element, const SPoint& p) const
{
    const SParamTrackBase* mixes = MixTrackOf(element);
    if (mixes == nullptr)
        return nullptr;
    for (const SParamPtr& mix : mixes->GetParamList())
        if (MixRangeToMargin(SRangeTime(mix->GetStart(false), mix->GetEnd(false))).PtInRect(p))
            return mix;
    return nullptr;
}

std::shared_ptr<SParamBase> STrackGroup::GetMixParamRange(const SPoint& p) const
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (track == nullptr)
        return nullptr;
    // The first element whose strip holds the point decides. If none of its mixes is hit the
    // answer is null, and later elements are not tried.
    for (const SElementPtr& element : track->GetElementList())
        if (MixRangeToMargin(element->GetRange()).PtInRect(p))
            return GetMixParamRange(*element, p);
    return nullptr;
}

SElementPtr STrackGroup::OwnerOfMix(const SParamBase& mix) const
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (track == nullptr)
        return nullptr;
    for (const SElementPtr& element : track->GetElementList())
        if (const SParamTrackBase* mixes = MixTrackOf(*element))
            for (const SParamPtr& point : mixes->GetParamList())
                if (point.get() == &mix)
                    return element;
    return nullptr;
}

bool STrackGroup::IsMixSizable(const SParamBase& mix) const
{
    const SElementPtr owner = OwnerOfMix(mix);
    const SParamTrackBase* mixes = owner != nullptr ? MixTrackOf(*owner) : nullptr;
    if (mixes == nullptr || mixes->GetParamList().empty())
        return false;
    // Position in the list decides, not time: only the back entry is refused. A mix without an
    // owner was already turned down above.
    return mixes->GetParamList().back().get() != &mix;
}

// ----- presses -----

void STrackGroup::ProcessMouseKeyDown(const SPoint& p, const SBitFlags& flags)
{
    if (IsPointInsideMixArea(p))
        ProcessMixPtAreaClick(p, flags);
    else
        STrackItem::ProcessMouseKeyDown(p, flags);
}

void STrackGroup::ProcessMixPtAreaClick(const SPoint& p, const SBitFlags& flags)
{
    // The combined modifier is tested before the single ones, and each branch returns, so the
    // first match alone decides what the press does.
    if (MixHas(flags, kMouseFlagShiftControl))
    {
        SQVRViewController* view = GetViewController();
        const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
        if (view == nullptr || view->GetCommandController() == nullptr || track == nullptr)
            return;
        // The list is copied, so the element passed to the cut stays valid even if the command
        // changes the track's own list.
        const SElementList elements = track->GetElementList();
        for (const SElementPtr& element : elements)
            if (MixRangeToMargin(element->GetRange()).PtInRect(p))
            {
                view->GetCommandController()->RazorElementAtTime(element, GetTime(p.x));
                return;
            }
        return;
    }
    if (MixHas(flags, kMouseFlagCommand))
    {
        ProcessMixControlKey(p, flags);
        return;
    }
    if (MixHas(flags, kMouseFlagShift))
    {
        ProcessKey(p, flags, true);
        return;
    }
    ProcessMixKey(p, flags, true);
}

void STrackGroup::ProcessMixControlKey(const SPoint& p, const SBitFlags& flags)
{
    // The selection stays as it is when a mix is hit, even if the press is too far from its end to
    // start a drag. A press beside the mixes clears the mix selection.
    if (const std::shared_ptr<SParamBase> mix = GetMixParamRange(p))
    {
        StartingMixSize(p, flags, mix);
        return;
    }
    if (SQVRViewController* view = GetViewController())
        view->DeselectAllMixes(true);
}

void STrackGroup::ProcessMixKey(const SPoint& p, const SBitFlags& flags, bool startDrag)
{
    SQVRViewController* view = GetViewController();
    if (const std::shared_ptr<SParamBase> mix = GetMixParamRange(p))
    {
        // Selecting comes before the sizing check, so a press near the end both selects the mix
        // and starts the drag. A right press passes startDrag as false and gets neither sizing nor
        // a selection rectangle.
        if (view != nullptr)
            view->SelectMix(mix, true);
        if (startDrag)
            StartingMixSize(p, flags, mix);
        return;
    }
    if (view != nullptr)
        view->DeselectAllMixes(true);
    if (startDrag)
        if (SLanesPaneBase* pane = GetLanesPaneForEdit())
            pane->DrawSelectRect(true, p);
}

void STrackGroup::StartingMixSize(const SPoint& p, const SBitFlags& flags, const std::shared_ptr<SParamBase>& mix)
{
    // Limits are in pixels, so zooming changes which mixes can be sized. For a region from 100 to
    // 140, a press at 137 is 3 px from the end and starts the drag, while one at 135 is 5 px away
    // and does not. A region 15 px wide is refused outright.
    const long x1 = GetPos(mix->GetStart(false));
    const long x2 = GetPos(mix->GetEnd(false));
    if (x2 - x1 < kMinSizableMix)
        return;
    if (p.x - x1 > kMixSizeZone + 1 && x2 - p.x <= kMixSizeZone && IsMixSizable(*mix))
        BeginDrag(std::make_unique<SMixEndDrag>(*this, mix), p, flags);
}

// ----- the drag of a mix's end -----

void STrackGroup::SizeMix(const SPoint& p, STime& time, const SBitFlags& flags, const SParamBase& mix,
                          std::optional<STime>& shown)
{
    const STime ms = mix.GetStart(false);
    const STime me = mix.GetEnd(false);
    // The caller keeps shown between steps, and empty means the drag has not taken hold. This
    // first step only records the current end and repaints the region; time is not written.
    if (!shown)
    {
        // The first step past the threshold takes the end up.
        shown = me;
        InvalidateRect(MixRangeToMargin(SRangeTime(ms, me)));
        return;
    }
    if (IsInDragBand(p))
    {
        const SElementPtr owner = OwnerOfMix(mix);
        STime t = GetNewPosition(p, flags);
        // For a mix from 2 s to 5 s in an element ending at 9 s, a pointer at 12 s gives 9 s and
        // one at 1 s gives 2 s.
        if (t < ms)
            t = ms;
        if (owner != nullptr && t > owner->GetEnd())
            t = owner->GetEnd();
        const long x0 = GetPos(*shown);
        const long x1 = GetPos(t);
        // Positions are compared in pixels, so a move within the same column neither repaints nor
        // changes shown.
        if (x0 != x1)
        {
            // The end may have moved either way, so min and max keep the range in order. Only the
            // stretch between old and new end is repainted, with 2 px more on each side.
            SRect strip = MixRangeToMargin(SRangeTime(std::min(*shown, t), std::max(*shown, t)));
            strip.InflateRect(2, 0);
            InvalidateRect(strip);
            shown = t;
        }
    }
    else if (*shown != me)
    {
        // Outside the drag band the end returns to where the mix really ends, so a release there
        // changes no length.
        InvalidateRect(MixRangeToMargin(SRangeTime(ms, std::max(ms, *shown))));
        shown = me;
    }
    time = *shown;
}

void STrackGroup::ReleaseSizingMix(const std::shared_ptr<const SParamBase>& mix, const std::optional<STime>& shown)
{
    if (mix == nullptr || !shown)
        return;
    const STime ms = mix->GetStart(false);
    const STime me = mix->GetEnd(false);
    // An end dragged back onto the mix's start would leave a length of zero, so such a release is
    // dropped.
    if (*shown <= ms)
        return;
    // The repaint comes before the comparison, so the region is redrawn even when the end is back
    // in its old place.
    InvalidateRect(MixRangeToMargin(SRangeTime(ms, *shown)));
    if (me == *shown)
        return;
    // The controller takes the point as its mix track holds it.
    const SElementPtr owner = OwnerOfMix(*mix);
    const SParamTrackBase* mixes = owner != nullptr ? MixTrackOf(*owner) : nullptr;
    SQVRViewController* view = GetViewController();
    if (mixes == nullptr || view == nullptr)
        return;
    // The drag holds a pointer to const, while the list supplies the track's own pointer to the
    // same object. The new length counts from the mix's start: a start of 2 s and an end of 7 s
    // give 5 s.
    for (const SParamPtr& point : mixes->GetParamList())
        if (point == mix)
        {
            view->SetMixLength(point, *shown - ms);
            return;
        }
}

// ----- other events and the cursor -----

void STrackGroup::ProcessMouseKeyDblClk(const SPoint& p, const SBitFlags& flags)
{
    // A double click on the strip does nothing, as the base class would otherwise handle it as one
    // on the lane.
    if (!IsPointInsideMixArea(p))
        STrackItem::ProcessMouseKeyDblClk(p, flags);
}

void STrackGroup::ProcessMouseRightKeyDown(const SPoint& p, const SBitFlags& flags)
{
    if (!IsPointInsideMixArea(p))
    {
        STrackItem::ProcessMouseRightKeyDown(p, flags);
        return;
    }
    ProcessMixKey(p, flags, false);
    Invalidate();
}

bool STrackGroup::AdjustBlockAreaCursor(const SPoint& p)
{
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (!IsPointInsideMixArea(p) || track == nullptr)
        return STrackItem::AdjustBlockAreaCursor(p);
    juce::Component* host = GetView() != nullptr ? GetView()->GetComponent() : nullptr;
    for (const SElementPtr& element : track->GetElementList())
    {
        const SRect strip = MixRangeToMargin(element->GetRange());
        if (!strip.PtInRect(p))
            continue;
        const SParamTrackBase* mixes = MixTrackOf(*element);
        // A strip narrower than the smallest sizable mix cannot contain one, so its points need no
        // check.
        if (strip.Width() >= kMinSizableMix && mixes != nullptr)
        {
            const SParamList& points = mixes->GetParamList();
            for (size_t i = 0; i < points.size(); ++i)
            {
                const long end = GetPos(points[i]->GetEnd(false));
                // For a region ending at 140, pixels 136 to 139 count as its end zone. At 140 the
                // distance is 0, which already belongs to the next region.
                const long toEnd = end - p.x;
                if (toEnd < 1 || toEnd > kMixSizeZone)
                    continue;
                // Only a region the press would size shows the resize cursor.
                const bool wide = end - GetPos(points[i]->GetStart(false)) >= kMinSizableMix;
                // The last mix keeps the arrow because IsMixSizable refuses it too. The two tests
                // have to agree, or the cursor would promise a drag that the press does not start.
                if (i + 1 < points.size() && wide)
                    SCursor::SetResizeLeftRightCursor(host);
                else
                    SCursor::SetArrowCursor(host);
                return true;
            }
        }
        SCursor::SetArrowCursor(host);
        return true;
    }
    // The point is in the strip's rows but over no element, so the base class chooses the cursor.
    return STrackItem::AdjustBlockAreaCursor(p);
}
