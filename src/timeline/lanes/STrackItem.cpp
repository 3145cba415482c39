/*
 * Lays out one lane and turns times, gains and rows into each other, then hands the drawing passes
 * to the painter. SetHeight works out the split offset, and the strip rectangles, hit tests and
 * volume baseline all read that one value, so they agree only once it has run. The track is looked
 * up through the header at each use instead of being kept, so a lane without a header has no
 * track. TrackChanged and WaveDataLoaded turn changes in the model into repaints, and changed
 * element times also rebuild the snap points.
 */
#include "timeline/lanes/STrackItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/snap/SSnapMgr.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/gestures/SVolumePointDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItemMarkEditor.h"
#include "timeline/lanes/STrackItemPainter.h"

// The bound of 13 is repeated in the class declaration, so a new entry needs both places changed;
// a shorter list would still compile and leave a null meaning at the end.
const STrackItem::ParticleMeaning STrackItem::kParticleMeanings[13] = {
    {SParticle::eParticleSlot, "section with a length; grabbed in the structure strip"},
    {SParticle::eParticleSection, "slot keyframe; grabbed in the timing strip; labelled with the slot's block"},
    {SParticle::eParticleBeat, "beat tick; the snap-target mark makes it a bar tick"},
    {SParticle::eParticleHitAnchor, "anchor"},
    {SParticle::eParticleCrossfade, "cross-fade with a length"},
    {SParticle::eParticleLeftFade, "end of the left fade (time = fade length)"},
    {SParticle::eParticleRightFade, "right-fade length, measured back from the element end"},
    {SParticle::eParticleStart, "start edge; marks the left edge as sizable"},
    {SParticle::eParticleEnd, "end edge; marks the right edge as sizable"},
    {SParticle::eParticleBeginning, "block start mark picture"},
    {SParticle::eParticleEnding, "block end mark picture"},
    {SParticle::eParticleLoop, "loop mark picture"},
    {SParticle::eParticleBadge, "smart mark picture"},
};

STrackItem::STrackItem()
    : m_pPainter(std::make_unique<STrackItemPainter>(*this)), m_pMarks(std::make_unique<STrackItemMarkEditor>(*this))
{
}

// Defined here because the header only forward-declares the painter and the mark editor, and their
// unique_ptrs need the complete types to delete them.
STrackItem::~STrackItem() = default;

void STrackItem::StaticPurge() {}

void STrackItem::Initialize()
{
    STimelineElementItem::Initialize();
    // The lane's snap points are kept under its track's identity; without a project (and so
    // without a snap manager) the owner id stays 0 and the lane offers none.
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    SSnapMgr* snaps = GetSnapMgr();
    // The test for 0 keeps a second call from registering the lane again. The track's address
    // serves as its identity.
    if (track != nullptr && snaps != nullptr && m_ulSnapID == 0)
        m_ulSnapID = snaps->Register(kSnapGeneral, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(track.get())));
    // The bounds are square roots of gain: 1.41 squared is about 1.99, so the top of the axis is
    // roughly twice unity gain.
    SetVolumeValueScale(0.0f, 1.41f);
    m_fUnityValue = 1.0f;
    // Has to follow the registration, since RefreshSnapPoints gives up while the id is 0.
    RefreshSnapPoints();
}

bool STrackItem::PreDestroy()
{
    if (m_ulSnapID != 0)
    {
        if (SSnapMgr* snaps = GetSnapMgr())
            snaps->Unregister(m_ulSnapID);
    }
    // With the id back at 0, a later refresh offers no points and a second call unregisters
    // nothing.
    m_ulSnapID = 0;
    return false;
}

void STrackItem::SetHeight(long height)
{
    const STimelineLabelItem* header = GetHeader();
    const bool band = header != nullptr && header->HasTimingControlledCue();
    // With a height of 80 and a bottom margin of 1, the split lands at 80 - 1 - 24 = 55.
    SetBottomOffset(band ? height - GetBottomMargin() - kTimingBand : 0);
    STimelineItemScale::SetHeight(height);
    // Fitted last because VolumeBase reads both the split and the height set just above.
    ApplyVolumeValueScale();
}

// ----- geometry -----

bool STrackItem::AreSubItemsShown() const
{
    const STimelineLabelItem* header = GetHeader();
    // The offset is tested too, because it is 0 until SetHeight has seen the header's flag, and
    // not positive in a lane too low for the band.
    return header != nullptr && header->HasTimingControlledCue() && GetBottomOffset() > 0;
}

SRect STrackItem::GetElementRect() const
{
    if (!AreSubItemsShown())
        return GetItemRect();
    return Box(0, GetTop(), GetItemRect().Width(), GetBottomOffset());
}

SRect STrackItem::GetTimingAreaRect() const
{
    if (!AreSubItemsShown())
        return SRect();
    const long s = GetBottomOffset();
    // Ends one row above the lane's bottom: with height 80 and split 55 it covers 24 rows, from 55
    // to 79.
    return Box(0, GetTop() + s, GetItemRect().Width(), GetHeight() - s - 1);
}

SRect STrackItem::ElementRangeToMargin(const SRangeTime& range) const
{
    if (!AreSubItemsShown())
        return RangeToMargin(range);
    const long x0 = GetPos(range.GetStart());
    return Box(x0, GetTop() + GetTopMargin(), GetPos(range.GetEnd()) - x0, GetBottomOffset() - GetTopMargin());
}

SRect STrackItem::TimingAreaRangeToMargin(const SRangeTime& range) const
{
    if (!AreSubItemsShown())
        return SRect();
    const long s = GetBottomOffset();
    const long x0 = GetPos(range.GetStart());
    return Box(x0, GetTop() + s, GetPos(range.GetEnd()) - x0, GetHeight() - s - GetBottomMargin() - 1);
}

SRect STrackItem::TimingPtRangeToMargin(const STime& t) const
{
    if (!AreSubItemsShown())
        return SRect();
    // Twelve pixels centred on the keyframe: a time at x = 200 gives 194 to 206.
    return Box(GetPos(t) - 6, GetTop() + GetBottomOffset(), 12, kTimingStripRows);
}

SRect STrackItem::StructurePtRangeToMargin(long x0, long x1) const
{
    if (!AreSubItemsShown())
        return SRect();
    const long s = GetBottomOffset();
    // The height is what is left down to the bottom margin less one row, the same limit
    // IsPointInsideStructurePtArea uses.
    return Box(x0, GetTop() + s + 10, x1 - x0, GetHeight() - GetBottomMargin() - s - 11);
}

bool STrackItem::IsPointInsideTimingPtArea(const SPoint& p) const
{
    if (!AreSubItemsShown())
        return false;
    const long top = GetTop() + GetBottomOffset();
    return p.y >= top && p.y < top + kTimingStripRows;
}

bool STrackItem::IsPointInsideStructurePtArea(const SPoint& p) const
{
    if (!AreSubItemsShown())
        return false;
    // Starts 10 rows below the split while the timing strip is 14 rows high, so four rows belong
    // to both strips. Callers ask about the timing strip first, and it wins there.
    return p.y >= GetTop() + GetBottomOffset() + 10 && p.y < GetTop() + GetHeight() - GetBottomMargin() - 1;
}

// ----- the volume axis -----

long STrackItem::VolumeBase() const
{
    return GetBottomOffset() > 0 ? GetBottomOffset() : GetHeight() - GetBottomMargin() - 1;
}

void STrackItem::SetVolumeValueScale(float low, float high)
{
    m_VolumeRange = SRangeFloat(low, high);
    ApplyVolumeValueScale();
}

void STrackItem::ApplyVolumeValueScale() const
{
    // Eight rows stay free at each end of the axis, hence 16. Height 80, bottom margin 1, no split
    // and no top offset give a base of 78 and 62 usable rows, so one row is worth 1.41 / 62 =
    // 0.0227. A lane with no usable rows gets 1.0, which avoids a division by zero.
    const long d = VolumeBase() - 16 - GetTopOffset();
    m_fVolumeScale = d > 0 ? (m_VolumeRange.GetEnd() - m_VolumeRange.GetStart()) / static_cast<float>(d) : 1.0f;
}

long STrackItem::VolumeValueToV(float gain) const
{
    const float y0 = static_cast<float>(GetTop() + VolumeBase() - 8);
    // In that 80-row lane with its top at 0, y0 is 70 and unity lies 43.97 rows above it, at row
    // 26. A negative gain counts as 0, keeping the square root defined.
    return static_cast<long>(y0 - (std::sqrt(std::max(gain, 0.0f)) - m_VolumeRange.GetStart()) / m_fVolumeScale);
}

float STrackItem::VolumeVToValue(long y) const
{
    const long y0 = GetTop() + VolumeBase() - 8;
    float s = m_VolumeRange.GetStart() + m_fVolumeScale * static_cast<float>(y0 - y);
    s = std::clamp(s, m_VolumeRange.GetStart(), m_VolumeRange.GetEnd());
    // Whole rows seldom hit unity exactly: row 26 of the same lane reads 1.0007 and is pulled to
    // 1.0, while row 25 reads 1.023 and returns a gain of 1.047.
    if (s > 0.98f && s < 1.02f)
        s = 1.0f;
    return s * s;
}

// ----- the model -----

std::shared_ptr<SSeqTrackBase> STrackItem::GetTrack() const
{
    const STimelineLabelItem* header = GetHeader();
    return header != nullptr ? header->GetTrack() : nullptr;
}

const SLanesPaneBase* STrackItem::GetLanesPane() const
{
    return dynamic_cast<const SLanesPaneBase*>(GetView());
}

bool STrackItem::IsShowWave() const
{
    const SLanesPaneBase* pane = GetLanesPane();
    return pane == nullptr || pane->IsShowWave();
}

void STrackItem::ClearLocalData()
{
    RefreshSnapPoints();
}

bool STrackItem::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    const std::shared_ptr<SSeqTrackBase> own = GetTrack();
    STimelineLabelItem* header = GetHeader();
    // A non-null own track also proves that the header exists, which the code below relies on.
    if (own == nullptr || track == nullptr)
        return false;
    using C = STrackChange;
    if (track == own.get())
    {
        // A change that touches no elements still counts as the own track's, so it returns true
        // without a repaint.
        if (!C::Has(flags, C::kElementChanges))
            return true;
        if (C::Has(flags, C::kElementSettings) && header->ResetTrackCustomized())
        {
            // The strips appear or vanish with the cues' timing control.
            SetHeight(GetHeight());
            Invalidate();
        }
        else if (const SRangeTime* changed = own->GetOriginalRange())
        {
            SRect r = RangeToRect(*changed);
            r.InflateRect(3, 1);
            InvalidateRect(r);
        }
        else
        {
            Invalidate();
        }
        // Element times changed: the snap points follow, whether or not the span was recorded.
        if (C::Has(flags, C::kElementTimes))
            RefreshSnapPoints();
        return true;
    }
    const std::shared_ptr<SParamTrack> volume = header->GetVolumeTrack();
    if (volume == nullptr || track != volume.get())
        return false;
    // Tested first, so a change that also moves or selects points repaints the whole lane instead
    // of a narrower part.
    if (C::Has(flags, C::kPointsAddedOrRemoved))
        Invalidate();
    else if (const SVolumePointDrag* held = C::Has(flags, C::kPointMoved) ? Marks().HeldVolumeDrag() : nullptr)
    {
        // Between the neighbours of the point this lane's drag holds.
        SRect r = Box(held->GetPrevX(), GetTop(), held->GetNextX() - held->GetPrevX(), GetHeight() - 1);
        r.InflateRect(10, 10);
        InvalidateRect(r);
    }
    else if (const SRangeTime* changed = C::Has(flags, C::kPointSelection) ? volume->GetOriginalRange() : nullptr)
    {
        SRect r = RangeToRect(*changed);
        r.InflateRect(10, 10);
        InvalidateRect(r);
    }
    else
        Invalidate();
    return false;
}

void STrackItem::WaveDataLoaded(const SSoundFile* file) const
{
    // Comes before the early return, so the frames are dropped even when no file or no editable
    // track is given.
    m_pPainter->ForgetWaveFrames();
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (track == nullptr || file == nullptr)
        return;
    for (const SElementPtr& element : track->GetElementList())
        if (element->GetSourceFile() == file)
            InvalidateRect(RangeToMargin(element->GetRange()));
}

// ----- drawing, by the painter -----

void STrackItem::DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool selected) const
{
    m_pPainter->DrawBackground(draw, itemRect, clip, selected);
}

bool STrackItem::IsOpaque() const
{
    return m_pPainter->IsOpaque();
}

void STrackItem::DrawBack(SDraw& draw, const SRect& clip) const
{
    m_pPainter->DrawBack(draw, clip);
}

// The per-element layers are virtual, so a derived lane can replace one layer and keep the
// painter's pass around it.
void STrackItem::DrawBack(SDraw& draw, const SRect&, SElementBase& element, const SRangeTime& range) const
{
    m_pPainter->DrawElementBack(draw, element, range);
}

void STrackItem::DrawMiddle(SDraw& draw, const SRect& clip) const
{
    m_pPainter->DrawMiddle(draw, clip);
}

void STrackItem::DrawMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const
{
    m_pPainter->DrawElementMiddle(draw, clip, element, range);
}

void STrackItem::DrawFront(SDraw& draw, const SRect& clip) const
{
    m_pPainter->DrawFront(draw, clip);
}

bool STrackItem::DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const
{
    return m_pPainter->DrawSizeBlock(draw, clip, range, grow);
}
