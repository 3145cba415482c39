/*
 * Lays out and paints a track lane with a strip of mix regions below its elements. SetHeight
 * stores the split between the element area and the rows beneath it as the bottom offset, and the
 * timing band's rectangles read that offset back, so a height has to be set first. Painting is
 * divided between DrawBack, for fills and wedges, and DrawMiddle, for pictures and names. Both get
 * their regions from ForEachMixRegion, which insets the element's outer edges; mouse hit tests use
 * the plain MixRangeToMargin boxes instead.
 */
#include "timeline/lanes/STrackGroup.h"

#include "sequence/automation/SParamTrackBase.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/groups/SElementGroup.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/tracks/SSeqTrackBase.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItemPainter.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
const SColorMgr& Palette()
{
    return SColorMgr::Get();
}

/**
    The mood picture of the mix regions every group lane shares: loaded by the first, freed with
    the last, so the picture (a toolkit component) never outlives the lanes.
*/
std::shared_ptr<STimelineImage> TakeMoodIcon()
{
    // The static holds only a weak reference and keeps no picture alive. Once the last lane is
    // gone, lock() gives null and the next lane loads the picture again.
    static std::weak_ptr<STimelineImage> shared;
    std::shared_ptr<STimelineImage> icon = shared.lock();
    if (icon == nullptr)
    {
        icon = std::make_shared<STimelineImage>("MoodIcon");
        shared = icon;
    }
    return icon;
}
} // namespace

STrackGroup::STrackGroup()
{
    SetType(kTimelineItemGroup);
    SetTopMargin(2);
    SetBottomMargin(2);
    SetTopOffset(16);
    SetValueScale(-0.8f, 0.8f);
    m_pMoodIcon = TakeMoodIcon();
}

void STrackGroup::StaticPurge()
{
    STrackItem::StaticPurge();
}

// With a height of 100 and the bottom margin of 2, the offset is 100 - 2 - 22 = 76, or 52 when the
// header has a timing-controlled cue. The margin enters the sum, so it has to be set before the
// height, as the constructor does.
void STrackGroup::SetHeight(long height)
{
    const STimelineLabelItem* header = GetHeader();
    const bool band = header != nullptr && header->HasTimingControlledCue();
    SetBottomOffset(height - GetBottomMargin() - kMixStrip - (band ? kGroupTimingBand : 0));
    STimelineItemScale::SetHeight(height);
}

bool STrackGroup::HasTimingBand() const
{
    return AreSubItemsShown();
}

// ----- geometry -----

SRect STrackGroup::GetElementRect() const
{
    // The 23 rows taken off are the strip's 22 and one row above it. Height 100 with margin 2
    // leaves 75 rows; with the band shown, the bottom offset alone gives the height.
    const long w = GetItemRect().Width();
    if (HasTimingBand())
        return Box(0, GetTop(), w, GetBottomOffset());
    return Box(0, GetTop(), w, GetHeight() - GetBottomMargin() - 23);
}

SRect STrackGroup::ElementRangeToMargin(const SRangeTime& range) const
{
    const long x0 = GetPos(range.GetStart());
    const long w = GetPos(range.GetEnd()) - x0;
    // The top margin moves the box down and also comes off its height, so its lower edge matches
    // GetElementRect: an offset of 52 gives 50 rows starting at row 2.
    const long top = GetTop() + GetTopMargin();
    if (HasTimingBand())
        return Box(x0, top, w, GetBottomOffset() - GetTopMargin());
    return Box(x0, top, w, GetHeight() - GetTopMargin() - GetBottomMargin() - 23);
}

SRect STrackGroup::GetTimingAreaRect() const
{
    if (!HasTimingBand())
        return SRect();
    // At height 100, margin 2 and offset 52 this gives 100 - 52 - 2 - 23 = 23 rows, ending exactly
    // where GetMixRect begins.
    const long s = GetBottomOffset();
    return Box(0, GetTop() + s, GetItemRect().Width(), GetHeight() - s - GetBottomMargin() - 23);
}

SRect STrackGroup::TimingAreaRangeToMargin(const SRangeTime& range) const
{
    if (!HasTimingBand())
        return SRect();
    const long s = GetBottomOffset();
    const long x0 = GetPos(range.GetStart());
    return Box(x0, GetTop() + s, GetPos(range.GetEnd()) - x0, GetHeight() - s - GetBottomMargin() - 23);
}

SRect STrackGroup::StructurePtRangeToMargin(long x0, long x1) const
{
    if (!HasTimingBand())
        return SRect();
    // Takes pixels, not times. The 33 is the 10 rows skipped at the top plus the 23 below the
    // band, so in the same example the box runs from row 62 up to row 75.
    const long s = GetBottomOffset();
    return Box(x0, GetTop() + s + 10, x1 - x0, GetHeight() - GetBottomMargin() - s - 33);
}

bool STrackGroup::IsPointInsideTimingPtArea(const SPoint& p) const
{
    return STrackItem::IsPointInsideTimingPtArea(p);
}

bool STrackGroup::IsPointInsideStructurePtArea(const SPoint& p) const
{
    if (!HasTimingBand())
        return false;
    return p.y >= GetTop() + GetBottomOffset() + 10 && p.y < GetTop() + GetHeight() - GetBottomMargin() - 23;
}

SRect STrackGroup::GetMixRect() const
{
    return Box(0, GetTop() + GetHeight() - GetBottomMargin() - 23, GetItemRect().Width(), GetBottomMargin() + kMixStrip);
}

SRect STrackGroup::MixRangeToMargin(const SRangeTime& range) const
{
    const long x0 = GetPos(range.GetStart());
    return Box(x0, GetTop() + GetHeight() - GetBottomMargin() - kMixStrip, GetPos(range.GetEnd()) - x0, 21);
}

bool STrackGroup::IsPointInsideMixArea(const SPoint& p) const
{
    // Only the row is tested, so a point between two elements is inside as well. At height 100 and
    // margin 2, rows 75 to 96 qualify, which includes the region boxes at 76 to 96.
    const long bottom = GetTop() + GetHeight() - GetBottomMargin();
    return p.y >= bottom - 23 && p.y < bottom - 1;
}

// ----- the model -----

bool STrackGroup::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    // The lane's own track is recognised by address. The base class handles the change in both
    // cases; the result only tells whether the change was to this lane's track.
    const std::shared_ptr<SSeqTrackBase> own = GetTrack();
    if (own != nullptr && track == own.get())
    {
        if (STrackChange::Has(flags, STrackChange::kPointChanges))
            InvalidateRect(GetMixRect());
        if (STrackChange::Has(flags, STrackChange::kPointEdits))
            RefreshSnapPoints();
        STrackItem::TrackChanged(track, flags);
        return true;
    }
    // The volume track's changes repaint the envelope; they concern other lanes too.
    STrackItem::TrackChanged(track, flags);
    return false;
}

// ----- drawing -----

template <typename Visit> void STrackGroup::ForEachMixRegion(SElementBase& element, Visit visit) const
{
    const auto* group = dynamic_cast<const SElementGroup*>(&element);
    const SParamTrackBase* mixes = group != nullptr ? group->GetMixTrack() : nullptr;
    if (mixes == nullptr)
        return;
    // The inset applies only to the element's outer edges, so inner borders still meet. With an
    // inset of 3, regions 100-150 and 150-200 become 103-150 and 150-197, while a single point is
    // inset on both sides.
    const long d = Inset(element);
    const SParamList& points = mixes->GetParamList();
    for (size_t i = 0; i < points.size(); ++i)
    {
        const SParamBase& point = *points[i];
        SRect r = MixRangeToMargin(SRangeTime(point.GetStart(false), point.GetEnd(false)));
        if (i == 0)
            r.SetLeft(r.Left() + d);
        const bool last = i + 1 == points.size();
        if (last)
            r.SetRight(r.Right() - d);
        visit(point, r, last);
    }
}

void STrackGroup::DrawBack(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const
{
    Painter().DrawElementBack(draw, element, range);
    DrawMixesBack(draw, clip, element, range);
}

void STrackGroup::DrawMixesBack(SDraw& draw, const SRect&, SElementBase& element, const SRangeTime& range) const
{
    SRect strip = MixRangeToMargin(range);
    STimelineDrawHelper::AdjustMaxDrawRect(Painter().DrawLimit(), strip);
    const long d = Inset(element);
    const auto* smart = dynamic_cast<const SSeqElementSmart*>(&element);
    if (smart != nullptr && smart->IsTimingControlEnabled())
        draw.Line(strip.Left() + d, strip.Top(), strip.Right() - d, strip.Top(), Palette().m_MixBack);
    ForEachMixRegion(element, [&](const SParamBase& point, const SRect& r, bool last) {
        draw.DrawBox(r, Palette().m_MixFill);
        if (!last)
        {
            draw.Line(r.Right() - 1, r.Top(), r.Right() - 1, r.Bottom(), Palette().m_MixBackAlt);
            const auto* mix = dynamic_cast<const SMixParam*>(&point);
            const STime transition = mix != nullptr ? mix->GetTransitionDuration() : STime(0.0);
            // The wedge is as wide as the transition lasts on screen and lies at the region's
            // right edge. With a right edge of 200 and a width of 30, it spans 170 to 199 along
            // the top and narrows to the corner at 199 below. Transitions within the time
            // tolerance get none, nor does the last region, which has no following mix.
            if (r.Width() > kWedgeMinWidth && transition.GetSeconds() > STime::kTolerance)
            {
                const long w = Painter().PixelsOf(transition);
                draw.DrawTriangle(SPoint(r.Right() - 1, r.Top()), SPoint(r.Right() - 1, r.Bottom() - 1),
                                  SPoint(r.Right() - w, r.Top()), Palette().m_MixTriangle);
            }
        }
        if (point.IsSelected())
            draw.DrawFrameBox(r, Palette().m_ElementOutlineSelected);
    });
}

void STrackGroup::DrawMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const
{
    // Mixes are drawn first, so where the two overlap the element's own content ends up on top.
    DrawMixesMiddle(draw, clip, element);
    Painter().DrawElementMiddle(draw, clip, element, range);
}

void STrackGroup::DrawMixesMiddle(SDraw& draw, const SRect& clip, SElementBase& element) const
{
    ForEachMixRegion(element, [&](const SParamBase& point, const SRect& r, bool) {
        const SRect icon = Box(r.Left() + 7, r.Top() + 2, 14, 15);
        if (m_pMoodIcon != nullptr && icon.Intersect(clip))
            m_pMoodIcon->Draw(draw, icon);
        // The text starts 2 px after the picture and stops 8 px before the region's right edge. A
        // region of 31 px or less leaves no width, so its name is left out.
        const SRect name = Box(r.Left() + 23, r.Top() + 3, r.Width() - 31, 10);
        const auto* mix = dynamic_cast<const SMixParam*>(&point);
        if (mix != nullptr && name.Width() > 0 && name.Intersect(clip))
            draw.DrawText(mix->GetName(), name, point.IsSelected() ? Palette().m_MixTextSelected : Palette().m_MixText,
                          10, SDrawBase::kAlignLeft, false);
    });
}

bool STrackGroup::DrawSizeMix(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const
{
    SRect r = MixRangeToMargin(range);
    if (r.IsEmpty() || !r.Intersect(clip))
        return false;
    STimelineDrawHelper::AdjustMaxDrawRect(Painter().DrawLimit(), r);
    if (grow)
    {
        // A local copy of the colour is changed, which leaves the palette's entry for the ordinary
        // mix fill as it was.
        SColor fill = Palette().m_MixFill;
        fill.SetBrightness(0.6f);
        draw.DrawBox(r, fill);
    }
    else
    {
        draw.DrawRoundRect(r, Palette().m_SizeBlockShade, Palette().m_SizeBlockShade, 1);
    }
    return true;
}

bool STrackGroup::DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const
{
    SRect r = RangeToMargin(range);
    if (r.IsEmpty() || !r.Intersect(clip))
        return false;
    if (grow)
    {
        // Growth is painted as two separate fills, one for the element area and one for the strip,
        // each leaving out its first pixel column. Shrinking shades the whole range as one block.
        SRect element = ElementRangeToMargin(range);
        element.SetLeft(element.Left() + 1);
        SRect mix = MixRangeToMargin(range);
        mix.SetLeft(mix.Left() + 1);
        draw.DrawBox(element, Palette().m_ElementFill);
        draw.DrawBox(mix, Palette().m_MixFill);
    }
    else
    {
        STimelineDrawHelper::AdjustMaxDrawRect(Painter().DrawLimit(), r);
        Painter().DrawMoveSizeOldBlock(draw, r, Palette().m_SizeBlockShade, Palette().m_SizeBlockShade);
    }
    return true;
}
