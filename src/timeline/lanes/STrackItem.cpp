#include "timeline/lanes/STrackItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/snap/SSnapMgr.h"
#include "assembly/sound/SWaveDataSummary.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SKeyframeDrag.h"
#include "timeline/gestures/SVolumePointDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

struct STrackItem::BlockMarks
{
    STimelineImage start{"BlockStartMark"};
    STimelineImage end{"BlockEndMark"};
    STimelineImage loop{"BlockLoopMark"};
    STimelineImage smart{"BlockSmartMark"};
};

std::shared_ptr<STrackItem::BlockMarks> STrackItem::TakeBlockMarks()
{
    // Held by the lanes only: the pictures (toolkit components) never outlive the last lane.
    static std::weak_ptr<BlockMarks> shared;
    std::shared_ptr<BlockMarks> marks = shared.lock();
    if (marks == nullptr)
    {
        marks = std::make_shared<BlockMarks>();
        shared = marks;
    }
    return marks;
}

/**
    A lane's clips often play the same file from the same place: at one scale their columns read
    the same display frames. Kept for one middle pass only (a new pass, another overview or
    another scale starts afresh), so a frame is never older than the paint that shows it.
*/
struct STrackItem::WaveFrames
{
    /** Indexes from the first one asked for, at most this many; others are read straight. */
    static constexpr long kKept = 1L << 14;

    struct Entry
    {
        std::uint32_t pass = 0;   // the pass that read it; 0: never
        bool found = false;
        SWaveDataSummary::Frame frame{0.0f, 0.0f};
    };

    std::uint32_t pass = 1;
    const SWaveDataSummary* overview = nullptr;
    double secondsPerPixel = 0.0;
    long base = -1;
    std::vector<Entry> entries;
    /** The waveform columns of one element, kept between elements for their storage. */
    juce::RectangleList<int> lines;
    juce::RectangleList<int> pixels;

    void NewPass()
    {
        if (++pass == 0)
        {
            entries.clear();
            pass = 1;
        }
        overview = nullptr;
    }

    bool Frame(const SWaveDataSummary& from, double perPixel, long index, SWaveDataSummary::Frame& out)
    {
        if (overview != &from || secondsPerPixel != perPixel)
        {
            NewPass();
            overview = &from;
            secondsPerPixel = perPixel;
            base = std::max(0L, index - kKept / 4);
        }
        const long at = index - base;
        if (at < 0 || at >= kKept)
            return from.RetrieveDisplayFrame(index, out, 3);
        if (at >= static_cast<long>(entries.size()))
            entries.resize(static_cast<size_t>(std::min(kKept, std::max(at + 1, 2 * static_cast<long>(entries.size())))));
        Entry& entry = entries[static_cast<size_t>(at)];
        if (entry.pass != pass)
        {
            entry.found = from.RetrieveDisplayFrame(index, entry.frame, 3);
            entry.pass = pass;
        }
        out = entry.frame;
        return entry.found;
    }
};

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

namespace
{
const SColorMgr& TrackItemPalette()
{
    return SColorMgr::Get();
}

/** The rectangle narrowed by d on its left and right. */
SRect Narrowed(SRect r, long d)
{
    r.DeflateRect(d, 0);
    return r;
}
} // namespace

STrackItem::STrackItem() : m_pBlockMarks(TakeBlockMarks()) {}

STrackItem::~STrackItem() = default;

void STrackItem::StaticPurge() {}

void STrackItem::Initialize()
{
    STimelineElementItem::Initialize();
    // The lane's snap points are kept under its track's identity; without a project (and so
    // without a snap manager) the owner id stays 0 and the lane offers none.
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    SSnapMgr* snaps = GetSnapMgr();
    if (track != nullptr && snaps != nullptr && m_ulSnapID == 0)
        m_ulSnapID = snaps->Register(kSnapGeneral, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(track.get())));
    SetVolumeValueScale(0.0f, 1.41f);
    m_fUnityValue = 1.0f;
    RefreshSnapPoints();
}

bool STrackItem::PreDestroy()
{
    if (m_ulSnapID != 0)
    {
        if (SSnapMgr* snaps = GetSnapMgr())
            snaps->Unregister(m_ulSnapID);
    }
    m_ulSnapID = 0;
    return false;
}

void STrackItem::SetHeight(long height)
{
    const STimelineLabelItem* header = GetHeader();
    const bool band = header != nullptr && header->HasTimingControlledCue();
    SetBottomOffset(band ? height - GetBottomMargin() - kTimingBand : 0);
    STimelineItemScale::SetHeight(height);
    ApplyVolumeValueScale();
}

// ----- geometry -----

bool STrackItem::AreSubItemsShown() const
{
    const STimelineLabelItem* header = GetHeader();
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
    return Box(GetPos(t) - 6, GetTop() + GetBottomOffset(), 12, kTimingStripRows);
}

SRect STrackItem::StructurePtRangeToMargin(long x0, long x1) const
{
    if (!AreSubItemsShown())
        return SRect();
    const long s = GetBottomOffset();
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
    const long d = VolumeBase() - 16 - GetTopOffset();
    m_fVolumeScale = d > 0 ? (m_VolumeRange.GetEnd() - m_VolumeRange.GetStart()) / static_cast<float>(d) : 1.0f;
}

long STrackItem::VolumeValueToV(float gain) const
{
    const float y0 = static_cast<float>(GetTop() + VolumeBase() - 8);
    return static_cast<long>(y0 - (std::sqrt(std::max(gain, 0.0f)) - m_VolumeRange.GetStart()) / m_fVolumeScale);
}

float STrackItem::VolumeVToValue(long y) const
{
    const long y0 = GetTop() + VolumeBase() - 8;
    float s = m_VolumeRange.GetStart() + m_fVolumeScale * static_cast<float>(y0 - y);
    s = std::clamp(s, m_VolumeRange.GetStart(), m_VolumeRange.GetEnd());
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

long STrackItem::PixelsOf(const STime& length) const
{
    const STimelineView* view = GetView();
    return view != nullptr ? view->TimeToPixels(length) : 0;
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
    if (own == nullptr || track == nullptr)
        return false;
    using C = STrackChange;
    if (track == own.get())
    {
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
    if (C::Has(flags, C::kPointsAddedOrRemoved))
        Invalidate();
    else if (const SVolumePointDrag* held = C::Has(flags, C::kPointMoved) ? HeldVolumeDrag() : nullptr)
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
    if (m_pWaveFrames != nullptr)
        m_pWaveFrames->NewPass();
    const auto* track = dynamic_cast<const SSeqTrackEdit*>(GetTrack().get());
    if (track == nullptr || file == nullptr)
        return;
    for (const SElementPtr& element : track->GetElementList())
        if (element->GetSourceFile() == file)
            InvalidateRect(RangeToMargin(element->GetRange()));
}

// ----- drawing helpers -----

SRect STrackItem::DrawLimit() const
{
    const STimelineView* view = GetView();
    if (view == nullptr)
        return GetItemRect();
    SRect limit = view->GetViewRect();
    if (limit.IsEmpty())
    {
        if (const juce::Component* component = view->GetComponent())
            limit = SRect(0, 0, component->getWidth(), component->getHeight());
    }
    return limit;
}

template <typename Visit> void STrackItem::ForEachVisibleElement(const SRect& clip, Visit visit) const
{
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
    if (edit == nullptr)
        return;
    constexpr double tol = STime::kTolerance;
    const double t0 = GetTime(clip.Left()).GetSeconds();
    const double t1 = GetTime(clip.Right()).GetSeconds();
    const SElementList& elements = edit->GetElementList();
    auto it = std::partition_point(elements.begin(), elements.end(),
                                   [&](const SElementPtr& e) { return e->GetEnd().GetSeconds() <= t0 + tol; });
    for (; it != elements.end(); ++it)
    {
        SElementBase& element = **it;
        const double start = element.GetStart().GetSeconds();
        if (start >= t1 - tol)
            break;
        if (element.GetEnd().GetSeconds() > t0 + tol)
            visit(element, element.GetRange());
    }
}

// ----- back pass -----

void STrackItem::DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool selected) const
{
    SRect fill;
    if (itemRect.Intersect(clip, fill))
        draw.DrawBox(fill, selected ? TrackItemPalette().m_LaneBackgroundMarked : TrackItemPalette().m_LaneBackground);
    STimelineDrawHelper::DrawHorizontalBorders(draw, GetTop(), GetTop() + GetHeight() - 1, itemRect.Left(),
                                               itemRect.Right(), itemRect.Left(), itemRect.Right(), clip);
}

bool STrackItem::IsOpaque() const
{
    return GetHeader() != nullptr && SDraw::JuceColor(TrackItemPalette().m_LaneBackground).isOpaque() &&
           SDraw::JuceColor(TrackItemPalette().m_LaneBackgroundMarked).isOpaque();
}

void STrackItem::DrawBack(SDraw& draw, const SRect& clip) const
{
    if (GetHeader() == nullptr)
        return;
    ApplyVolumeValueScale();
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    DrawBackground(draw, GetItemRect(), clip, track != nullptr && track->IsSelected());
    ForEachVisibleElement(clip, [&](SElementBase& element, const SRangeTime& range) {
        DrawBack(draw, clip, element, range);
    });
}

void STrackItem::DrawBack(SDraw& draw, const SRect&, SElementBase& element, const SRangeTime& range) const
{
    DrawElementBack(draw, element, range);
}

void STrackItem::DrawElementBack(SDraw& draw, SElementBase& element, const SRangeTime& range) const
{
    const SRect limit = DrawLimit();
    SRect body = RangeToMargin(range);
    STimelineDrawHelper::AdjustMaxDrawRect(limit, body);
    draw.DrawRoundRect(body, TrackItemPalette().m_ElementFill, TrackItemPalette().m_ElementFill, 1);
    if (body.Width() <= 3)
        draw.DrawRoundRect(Box(body.Left() - 3, body.Top(), 8, 6), TrackItemPalette().m_ElementFill, TrackItemPalette().m_ElementFill, 1);
    if ((element.GetType() & SElementBase::eElementSmart) == 0)
        return;
    SRect timing = Narrowed(TimingAreaRangeToMargin(range), Inset(element));
    if (timing.IsEmpty())
        return;
    STimelineDrawHelper::AdjustMaxDrawRect(limit, timing);
    draw.DrawBox(timing, TrackItemPalette().m_TimingAreaBackground);
}

// ----- middle pass -----

void STrackItem::DrawMiddle(SDraw& draw, const SRect& clip) const
{
    if (GetHeader() == nullptr)
        return;
    if (m_pWaveFrames != nullptr)
        m_pWaveFrames->NewPass();
    ForEachVisibleElement(clip, [&](SElementBase& element, const SRangeTime& range) {
        DrawMiddle(draw, clip, element, range);
    });
    DrawVolumePoints(draw, clip);
}

void STrackItem::DrawMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const
{
    DrawElementMiddle(draw, clip, element, range);
}

void STrackItem::DrawElementMiddle(SDraw& draw, const SRect& clip, SElementBase& element,
                                   const SRangeTime& range) const
{
    const bool selected = element.IsSelected();
    const SRect area = Narrowed(ElementRangeToMargin(range), Inset(element));
    DrawWaveData(draw, clip, element, area);
    long offset = 4;
    DrawParticles(draw, clip, element, range, area, offset);
    if (area.Width() >= 36)
    {
        const SRect name = Box(area.Left() + offset, area.Top() + 3, area.Width() - offset - 8, 10);
        if (name.Intersect(clip))
            draw.DrawText(element.GetName(false), name, selected ? TrackItemPalette().m_ElementTextAlt : TrackItemPalette().m_ElementText,
                          10, SDrawBase::kAlignLeft, false);
    }
    SRect outline = RangeToMargin(range);
    STimelineDrawHelper::AdjustMaxDrawRect(DrawLimit(), outline);
    if (outline.Width() < 4)
        return;
    if (selected)
    {
        outline.DeflateRect(1, 1);
        draw.DrawRoundRectOutline(outline, TrackItemPalette().m_ElementOutlineSelected, 2);
    }
    else
    {
        draw.DrawRoundRectOutline(outline, TrackItemPalette().m_ElementOutline, 1);
    }
}

void STrackItem::DrawWaveData(SDraw& draw, const SRect& clip, const SElementBase& element, const SRect& area) const
{
    const STimelineView* view = GetView();
    SSoundFile* file = element.GetSourceFile();
    if (view == nullptr || file == nullptr || !IsShowWave())
        return;
    SWaveDataSummary* overview = &file->GetOverview();
    if (overview->GetStatus() != SWaveDataSummary::eStatusDone)
        overview = &file->GetWaveDataOrQueueFile();
    if (overview->GetStatus() != SWaveDataSummary::eStatusDone)
        return;
    overview->SetDisplayFrameLength(view->GetSecondsPerPixel());
    const long count = element.GetNumSoundClips();
    if (count <= 0)
        return;
    if (m_pWaveFrames == nullptr)
        m_pWaveFrames = std::make_unique<WaveFrames>();
    const double perPixel = view->GetSecondsPerPixel().GetSeconds();

    // Each column is a line from just below its top up to its bottom, and a pixel at either
    // end. A column's pieces overlap neither one another nor another column's, so all the lines
    // and then all the pixels are filled at once to the same picture.
    juce::RectangleList<int>& lines = m_pWaveFrames->lines;
    juce::RectangleList<int>& pixels = m_pWaveFrames->pixels;
    lines.clear();
    pixels.clear();
    long index = 0;
    SSoundClip soundClip;
    element.GetSoundClip(index, soundClip);
    STime clipStart = soundClip.GetDestination();
    STime clipStop = clipStart + soundClip.GetSourceRange().GetLength();
    const long right = std::min(area.Right(), clip.Right());
    for (long x = std::max(area.Left(), clip.Left()); x < right; ++x)
    {
        STime t = GetTime(x);
        if (t.GetSeconds() < 0.0)
            t = 0.0;
        bool past = false;
        while (!past && !(t < clipStop))
        {
            past = ++index >= count;
            if (past)
                break;
            element.GetSoundClip(index, soundClip);
            clipStart = soundClip.GetDestination();
            clipStop = clipStart + soundClip.GetSourceRange().GetLength();
        }
        if (past)
            break;
        if (t < clipStart)
            continue;   // a gap before the clip: nothing plays there
        const STime sourceTime = t - clipStart + soundClip.GetSourceRange().GetStart();
        SWaveDataSummary::Frame frame;
        if (!m_pWaveFrames->Frame(*overview, perPixel, view->TimeToPixels(sourceTime), frame))
            continue;
        const long y1 = ValueToV(frame.first);
        const long y2 = ValueToV(frame.second);
        const long bottom = std::max(y1, y2) - 1;
        const int column = static_cast<int>(x);
        if (y1 < bottom)
        {
            lines.addWithoutMerging({column, static_cast<int>(y1 + 1), 1, static_cast<int>(bottom - y1 - 1)});
            pixels.addWithoutMerging({column, static_cast<int>(y1), 1, 1});
        }
        pixels.addWithoutMerging({column, static_cast<int>(bottom), 1, 1});
    }
    draw.DrawBoxes(lines, TrackItemPalette().m_WaveLine);
    draw.DrawBoxes(pixels, TrackItemPalette().m_WavePixel);
}

void STrackItem::DrawParticles(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range,
                               const SRect& area, long& textOffset) const
{
    const STimelineView* view = GetView();
    const unsigned long zoom = view != nullptr ? view->GetZoomValue() : 0;
    const long top = GetTop();
    const long s = GetBottomOffset();
    const long fadeTop = top + GetTopMargin() + 2;
    const long fadeBottom = s > 0 ? top + s - 1 : top + GetHeight() - GetBottomMargin() - 3;
    const long centreY = CenterLine();
    const bool selected = element.IsSelected();
    const SRect strip = Narrowed(TimingAreaRangeToMargin(range), Inset(element));
    const bool hasStrip = !strip.IsEmpty();
    const long rb = strip.Bottom();
    const long width = area.Width();
    const auto* smart = (element.GetType() & SElementBase::eElementSmart) != 0
                            ? dynamic_cast<const SSeqElementSmart*>(&element)
                            : nullptr;
    const bool keyframes = smart != nullptr && smart->IsTimingControlEnabled() && width >= 21 && zoom >= 50;
    const bool beats = keyframes && zoom >= 75;
    // A keyframe taken up by this lane's drag shows in the hover colour at its own place.
    const SKeyframeDrag* sliding = keyframes ? SlidingKeyframeDrag() : nullptr;
    const bool quickFades = element.UserMayControlQuickFades();
    const long markTop = top + GetTopMargin() + 3;
    const STime start = element.GetStart();
    const STime end = element.GetEnd();
    const auto drawMark = [&](const STimelineImage& image, long left) {
        const SRect r = Box(left, markTop, image.GetWidth(), image.GetHeight());
        if (r.Intersect(clip))
            image.Draw(draw, r);
    };

    for (const SParticle& particle : element.GetParticles())
    {
        const STime t = start + particle.m_Time;
        if (end < t)
            continue;
        switch (particle.m_Type)
        {
        case SParticle::eParticleSlot:
            if (keyframes && hasStrip)
            {
                const long x1 = std::max(GetPos(t), strip.Left());
                const long x2 = std::min(GetPos(t + particle.m_ExtraTime), strip.Right());
                if (selected)
                {
                    if (smart->IsParticleLocked(particle))
                        draw.DrawBox(Box(x1, rb - 12, x2 - x1, 11), TrackItemPalette().m_ParticleBox);
                    else if (smart->IsParticleActive(particle))
                        draw.DrawBox(Box(x1, rb - 12, x2 - x1, 11), TrackItemPalette().m_ParticleBoxActive);
                }
                if (x1 > strip.Left() && x1 < strip.Right())
                    draw.Line(x1, rb - 12, x1, rb - 1, TrackItemPalette().m_ParticleLine);
            }
            break;
        case SParticle::eParticleSection:
            if (keyframes)
            {
                const SColor* color = &TrackItemPalette().m_Particle;
                if (selected && smart->IsParticleSelected(particle))
                    color = &TrackItemPalette().m_ParticleSelected;
                else if (sliding != nullptr && sliding->GetParticle().IsSame(particle))
                    color = &TrackItemPalette().m_ParticleHover;
                const SString label = zoom >= 75 ? smart->GetParticleLabel(particle) : SString();
                DrawSectionKeyframe(draw, t, *color, area, label, smart->IsParticleLocked(particle));
            }
            break;
        case SParticle::eParticleBeat:
            if (beats && hasStrip)
            {
                const long x = GetPos(t);
                if (x > strip.Left() && x < strip.Right())
                {
                    if (particle.m_bSecond)
                        draw.Line(x, rb - 8, x, rb - 1, TrackItemPalette().m_ParticleLineMarked);
                    else
                        draw.Line(x, rb - 5, x, rb - 1, TrackItemPalette().m_ParticleLineOther);
                }
            }
            break;
        case SParticle::eParticleHitAnchor:
            if (width >= 21 && zoom >= 50)
                DrawAnchorParticle(draw, t, centreY, TrackItemPalette().m_AnchorParticle);
            break;
        case SParticle::eParticleCrossfade:
            if (width >= 21)
                DrawCrossFade(draw, t, t + particle.m_ExtraTime, fadeTop, fadeBottom, area);
            break;
        case SParticle::eParticleLeftFade:
            if (quickFades && width >= 21)
                DrawLeftFade(draw, t, fadeTop, fadeBottom, area);
            break;
        case SParticle::eParticleRightFade:
            if (quickFades && width >= 21)
                DrawRightFade(draw, end - particle.m_Time, fadeTop, fadeBottom, area);
            break;
        case SParticle::eParticleStart:
            if (selected && width >= 8)
                DrawEdgeMark(draw, GetPos(t), centreY, true);
            break;
        case SParticle::eParticleEnd:
            if (selected && width >= 8)
                DrawEdgeMark(draw, GetPos(t), centreY, false);
            break;
        case SParticle::eParticleBeginning:
            if (width >= 51 && m_pBlockMarks != nullptr)
            {
                drawMark(m_pBlockMarks->start, area.Left() + textOffset);
                textOffset += m_pBlockMarks->start.GetWidth() + 2;
            }
            break;
        case SParticle::eParticleEnding:
            if (width >= 51 && m_pBlockMarks != nullptr)
                drawMark(m_pBlockMarks->end, area.Right() - 10);
            break;
        case SParticle::eParticleLoop:
            if (width >= 51 && m_pBlockMarks != nullptr)
                drawMark(m_pBlockMarks->loop, area.Right() - 10);
            break;
        case SParticle::eParticleBadge:
            if (width >= 16 && m_pBlockMarks != nullptr)
            {
                drawMark(m_pBlockMarks->smart, area.Left() + textOffset);
                textOffset += m_pBlockMarks->smart.GetWidth() + 2;
            }
            break;
        default:
            break;
        }
    }
}

void STrackItem::DrawSectionKeyframe(SDraw& draw, const STime& t, const SColor& color, const SRect& clip,
                                     const SString& label, bool outline) const
{
    if (GetBottomOffset() <= 0)
        return;
    const SRect k = TimingPtRangeToMargin(t);
    if (k.IsEmpty())
        return;
    const long cx = k.CenterH();
    const long y = k.Top();
    const SPoint a(cx - 6, y), b(cx + 6, y), c(cx, y + 6);
    if (outline)
        draw.DrawTriangleOutline(a, b, c, color);
    else
        draw.DrawTriangle(a, b, c, color);
    if (label.IsEmpty())
        return;
    SRect text = Box(cx + 8, y, 100, 10);
    if (text.Right() > clip.Right() - 2)
        text.SetRight(clip.Right() - 2);
    draw.DrawText(label, text, TrackItemPalette().m_ElementText, 10, SDrawBase::kAlignLeft, false);
}

void STrackItem::DrawAnchorParticle(SDraw& draw, const STime& t, long y, const SColor& color) const
{
    const long x = GetPos(t);
    draw.DrawTriangle(SPoint(x - 6, y), SPoint(x + 6, y), SPoint(x, y + 6), color);
}

void STrackItem::DrawCrossFade(SDraw& draw, const STime& t1, const STime& t2, long top, long bottom,
                               const SRect& area) const
{
    long x1 = GetPos(t1);
    if (x1 < area.Left() + 4)
    {
        x1 = area.Left();
        top += 4;
    }
    else if (x1 > area.Right() - 4)
    {
        x1 = area.Right();
        top += 4;
    }
    const long x2 = std::clamp(GetPos(t2), area.Left(), std::max(area.Left(), area.Right()));
    draw.Line(x1 - 1, top, x2 - 1, bottom, TrackItemPalette().m_CrossFadeLine);
    draw.Line(x1 - 2, bottom, x2 - 2, top, TrackItemPalette().m_CrossFadeLine);
    draw.DrawRoundRect(Box(x1, top, x2 - 1 - x1, bottom - top), TrackItemPalette().m_CrossFadeShade, TrackItemPalette().m_CrossFadeFill, 1);
}

void STrackItem::DrawLeftFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const
{
    const long x = std::clamp(GetPos(t), area.Left(), std::max(area.Left(), area.Right()));
    draw.DrawTriangle(SPoint(area.Left(), top), SPoint(x, top), SPoint(area.Left(), bottom), TrackItemPalette().m_FadeTriangle);
}

void STrackItem::DrawRightFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const
{
    const long x = std::clamp(GetPos(t), area.Left(), std::max(area.Left(), area.Right()));
    draw.DrawTriangle(SPoint(area.Right(), top), SPoint(x, top), SPoint(area.Right(), bottom), TrackItemPalette().m_FadeTriangle);
}

void STrackItem::DrawEdgeMark(SDraw& draw, long x, long y, bool start) const
{
    if (start)
        draw.DrawTriangle(SPoint(x + 1, y - 4), SPoint(x + 5, y), SPoint(x + 1, y + 4), TrackItemPalette().m_EdgeMark);
    else
        draw.DrawTriangle(SPoint(x - 1, y - 4), SPoint(x - 5, y), SPoint(x - 1, y + 4), TrackItemPalette().m_EdgeMark);
}

void STrackItem::DrawVolumePoints(SDraw& draw, const SRect& clip) const
{
    const std::shared_ptr<SParamTrack> volume = GetHeader()->GetVolumeTrack();
    if (volume == nullptr)
        return;
    const auto joins = [&](long xa, long ya, long xb, long yb) {
        if (std::max(xa, xb) < clip.Left() - 1 || std::min(xa, xb) > clip.Right() + 1)
            return;   // the segment lies wholly outside the clip
        draw.Line(xa, ya - 1, xb, yb - 1, TrackItemPalette().m_VolumeLineHalo);
        draw.Line(xa, ya, xb, yb, TrackItemPalette().m_VolumeLine);
        draw.Line(xa, ya + 1, xb, yb + 1, TrackItemPalette().m_VolumeLineHalo);
    };
    struct Placed
    {
        SPoint at;
        bool selected;
    };
    std::vector<Placed> placed;
    placed.reserve(volume->GetParamList().size());
    long prevX = 0;
    long prevY = VolumeValueToV(volume->GetDefaultValue());
    const SVolumePointDrag* held = HeldVolumeDrag();
    for (const SParamPtr& point : volume->GetParamList())
    {
        long x = 0;
        float gain = 0.0f;
        if (held != nullptr && point == held->GetPoint() && held->GetNewPlace())
        {
            x = held->GetNewPlace()->x;
            gain = held->GetNewPlace()->gain;
        }
        else
        {
            x = GetPos(point->GetStart(false));
            const auto* value = dynamic_cast<const SParam*>(point.get());
            gain = value != nullptr ? value->GetValue() : volume->GetDefaultValue();
        }
        const long y = VolumeValueToV(gain);
        if (!placed.empty())
            joins(prevX, prevY, x, y);
        placed.push_back({SPoint(x, y), point->IsSelected()});
        prevX = x;
        prevY = y;
    }
    if (prevX < clip.Right())
        joins(prevX, prevY, clip.Right(), prevY);
    for (const Placed& p : placed)
        if (p.at.x >= clip.Left() - 6 && p.at.x <= clip.Right() + 6)
            draw.DrawDiamondSolid(p.at, 4, p.selected ? TrackItemPalette().m_VolumePointSelected : TrackItemPalette().m_VolumePoint);
}

// ----- front pass -----

void STrackItem::DrawFront(SDraw& draw, const SRect& clip) const
{
    const STimelineLabelItem* header = GetHeader();
    if (header == nullptr)
        return;
    if (header->IsTrackMuted())
        draw.DrawAlphaOverlayBox(Box(clip.Left(), GetTop() + 1, clip.Width(), GetHeight() - 3), TrackItemPalette().m_LaneFrontShade);
    const std::shared_ptr<SSeqTrackBase> track = GetTrack();
    if (track != nullptr && !track->IsLocked())
        DrawMoveAndSizeItems(draw, clip);
}

void STrackItem::DrawMoveAndSizeItems(SDraw& draw, const SRect& clip) const
{
    DrawDragFeedback(draw, clip);
}

bool STrackItem::DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const
{
    SRect r = RangeToMargin(range);
    if (r.IsEmpty() || !r.Intersect(clip))
        return false;
    STimelineDrawHelper::AdjustMaxDrawRect(DrawLimit(), r);
    if (grow)
    {
        r.SetLeft(r.Left() + 1);
        draw.DrawRect(r, TrackItemPalette().m_ElementFill, SColor(1.0f, 1.0f, 1.0f, 1.0f), 1);
    }
    else
    {
        draw.DrawRoundRect(r, TrackItemPalette().m_SizeBlockShade, TrackItemPalette().m_SizeBlockShade, 1);
    }
    return true;
}

void STrackItem::DrawOldMoveBlocks(SDraw& draw, const SRect& clip) const
{
    const SRect limit = DrawLimit();
    ForEachVisibleElement(clip, [&](SElementBase& element, const SRangeTime& range) {
        if (!element.IsSelected())
            return;
        SRect r = ElementRangeToMargin(range);
        STimelineDrawHelper::AdjustMaxDrawRect(limit, r);
        DrawMoveSizeOldBlock(draw, r, TrackItemPalette().m_SizeBlockShade, TrackItemPalette().m_SizeBlockShade);
    });
}

void STrackItem::DrawNewMoveBlocks(SDraw& draw, const SRect& clip, const SMoveRecords& records, bool showMoved) const
{
    const SLanesPaneBase* pane = GetLanesPane();
    const SMoveTimes* held = records.GetAnchor();
    const SRect limit = DrawLimit();
    for (const SMoveTimes& record : records.m_Records)
    {
        const SRangeTime range = showMoved ? SRangeTime(record.m_MovedStart, record.m_MovedEnd)
                                           : SRangeTime(record.m_Start, record.m_End);
        SRect r = RangeToMargin(range);
        if (!r.IsEmpty() && r.Intersect(clip))
        {
            STimelineDrawHelper::AdjustMaxDrawRect(limit, r);
            STimelineDrawHelper::DrawMoveBlock(draw, r, TrackItemPalette().m_ElementOutlineSelected, TrackItemPalette().m_ElementFill);
            for (const STime& inner : record.m_InnerTimes)
            {
                const STime at = range.GetStart() + inner;
                const long x = GetPos(at);
                draw.DrawAlphaOverlayBox(Box(x - 1, r.Top(), 2, r.Height()), record.m_SnappedTime == at
                                                                                  ? TrackItemPalette().m_MoveBlockHighlight
                                                                                  : TrackItemPalette().m_MoveBlockShade);
            }
        }
        if (&record == held && pane != nullptr)
            pane->DrawTooltipElement(range.GetStart(), range.GetLength());
    }
}

void STrackItem::DrawMoveSizeOldBlock(SDraw& draw, const SRect& rect, const SColor&, const SColor& second) const
{
    draw.DrawRoundRect(rect, second, second, 1);
}
