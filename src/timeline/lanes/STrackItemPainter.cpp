/*
 * Paints one track lane in three passes. The back pass fills the lane and the element bodies, the
 * middle pass draws waveforms, particles, names, outlines and the volume envelope, and the front
 * pass adds the mute shade and the drag feedback. The first two find the elements that meet the
 * clip and hand them one by one to the lane's own draw methods. Marks held by a live drag are
 * drawn from the drag, because the model does not change until the release. Waveform frames are
 * cached between elements for the length of a middle pass, and the mark pictures are shared by the
 * painters.
 */
#include "timeline/lanes/STrackItemPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assembly/sound/SWaveDataSummary.h"
#include "sequence/automation/SParam.h"
#include "sequence/automation/SParamTrack.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/gestures/SKeyframeDrag.h"
#include "timeline/gestures/SVolumePointDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/lanes/SLanesPaneBase.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/lanes/STrackItemMarkEditor.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

struct STrackItemPainter::BlockMarks
{
    STimelineImage start{"BlockStartMark"};
    STimelineImage end{"BlockEndMark"};
    STimelineImage loop{"BlockLoopMark"};
    STimelineImage smart{"BlockSmartMark"};
};

std::shared_ptr<STrackItemPainter::BlockMarks> STrackItemPainter::TakeBlockMarks()
{
    // Held by the lanes only: the pictures (toolkit components) never outlive the last lane.
    static std::weak_ptr<BlockMarks> shared;
    // The lock yields an owning pointer or null in one step, so the set cannot vanish between the
    // test and the return. It is null for the first painter and again after the last owner has
    // gone, and then a new set is made.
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
struct STrackItemPainter::WaveFrames
{
    /** Indexes from the first one asked for, at most this many; others are read straight. */
    static constexpr long kKept = 1L << 14;

    // An entry counts only while its pass number equals the cache's. Raising that number therefore
    // voids all entries at once, without touching them.
    struct Entry
    {
        std::uint32_t pass = 0;   // the pass that read it; 0: never
        // A failed read is remembered as well, so a frame that cannot be had is asked for once per
        // pass.
        bool found = false;
        SWaveDataSummary::Frame frame{0.0f, 0.0f};
    };

    // Starts at 1 so that a fresh entry, whose pass is 0, is never taken for a current one.
    std::uint32_t pass = 1;
    const SWaveDataSummary* overview = nullptr;
    double secondsPerPixel = 0.0;
    // The frame index that entries[0] stands for; it is set when the cache is bound to an overview
    // and a scale.
    long base = -1;
    std::vector<Entry> entries;
    /** The waveform columns of one element, kept between elements for their storage. */
    juce::RectangleList<int> lines;
    juce::RectangleList<int> pixels;

    void NewPass()
    {
        // When the counter wraps to 0, old stamps could match again as it counts up, so the
        // entries are dropped and counting restarts at 1.
        if (++pass == 0)
        {
            entries.clear();
            pass = 1;
        }
        // Clearing the overview forces the next Frame call to bind afresh, which also chooses a
        // new base.
        overview = nullptr;
    }

    bool Frame(const SWaveDataSummary& from, double perPixel, long index, SWaveDataSummary::Frame& out)
    {
        // The overview is compared by address. Elements that alternate between two files rebind
        // the cache at each switch and lose what it held.
        if (overview != &from || secondsPerPixel != perPixel)
        {
            NewPass();
            overview = &from;
            secondsPerPixel = perPixel;
            // A quarter of the window is kept free below the first index, for elements that start
            // earlier in the same file. A first index of 10000 gives base 5904 and covers 5904 to
            // 22287; a first index of 1000 gives base 0.
            base = std::max(0L, index - kKept / 4);
        }
        const long at = index - base;
        if (at < 0 || at >= kKept)
            return from.RetrieveDisplayFrame(index, out, 3);
        // Storage at least doubles on growth but stops at kKept: with 100 entries, index 100 grows
        // it to 200. The limit never cuts off the slot needed, because at is already known to be
        // below kKept.
        if (at >= static_cast<long>(entries.size()))
            entries.resize(static_cast<size_t>(std::min(kKept, std::max(at + 1, 2 * static_cast<long>(entries.size())))));
        Entry& entry = entries[static_cast<size_t>(at)];
        if (entry.pass != pass)
        {
            entry.found = from.RetrieveDisplayFrame(index, entry.frame, 3);
            entry.pass = pass;
        }
        // The output is written even when the read failed, so the caller must go by the return
        // value.
        out = entry.frame;
        return entry.found;
    }
};

STrackItemPainter::STrackItemPainter(const STrackItem& lane) : m_Lane(lane), m_pBlockMarks(TakeBlockMarks()) {}

// Defined here, where WaveFrames is a complete type: the unique_ptr that holds the cache needs
// that to delete it.
STrackItemPainter::~STrackItemPainter() = default;

const SColorMgr& STrackItemPainter::Palette()
{
    return SColorMgr::Get();
}

SRect STrackItemPainter::Narrowed(SRect r, long d)
{
    r.DeflateRect(d, 0);
    return r;
}

void STrackItemPainter::ForgetWaveFrames() const
{
    if (m_pWaveFrames != nullptr)
        m_pWaveFrames->NewPass();
}

// ----- drawing helpers -----

SRect STrackItemPainter::DrawLimit() const
{
    const STimelineView* view = m_Lane.GetView();
    if (view == nullptr)
        return m_Lane.GetItemRect();
    // An empty view rectangle falls back to the full size of the component. Without a view the
    // lane's own rectangle is the limit.
    SRect limit = view->GetViewRect();
    if (limit.IsEmpty())
    {
        if (const juce::Component* component = view->GetComponent())
            limit = SRect(0, 0, component->getWidth(), component->getHeight());
    }
    return limit;
}

long STrackItemPainter::PixelsOf(const STime& length) const
{
    const STimelineView* view = m_Lane.GetView();
    return view != nullptr ? view->TimeToPixels(length) : 0;
}

template <typename Visit> void STrackItemPainter::ForEachVisibleElement(const SRect& clip, Visit visit) const
{
    const std::shared_ptr<SSeqTrackBase> track = m_Lane.GetTrack();
    const auto* edit = dynamic_cast<const SSeqTrackEdit*>(track.get());
    if (edit == nullptr)
        return;
    // The tolerance keeps elements that merely touch the clip's edge out. For a clip from 10 s to
    // 20 s, one ending at 10 s is skipped, one from 9 s to 11 s is visited, and one starting at 20
    // s ends the loop.
    constexpr double tol = STime::kTolerance;
    const double t0 = m_Lane.GetTime(clip.Left()).GetSeconds();
    const double t1 = m_Lane.GetTime(clip.Right()).GetSeconds();
    const SElementList& elements = edit->GetElementList();
    // The binary search needs the list ordered by end time, and the break below needs it ordered
    // by start time. The visitor must not add or remove elements, since the loop walks the track's
    // own list.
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

void STrackItemPainter::DrawBackground(SDraw& draw, const SRect& itemRect, const SRect& clip, bool selected) const
{
    SRect fill;
    if (itemRect.Intersect(clip, fill))
        draw.DrawBox(fill, selected ? Palette().m_LaneBackgroundMarked : Palette().m_LaneBackground);
    const long top = m_Lane.GetTop();
    STimelineDrawHelper::DrawHorizontalBorders(draw, top, top + m_Lane.GetHeight() - 1, itemRect.Left(), itemRect.Right(),
                                               itemRect.Left(), itemRect.Right(), clip);
}

bool STrackItemPainter::IsOpaque() const
{
    // Either colour may be used, depending on the track's selection, so both must be opaque.
    // Without a header DrawBack paints nothing, and the lane cannot promise to cover what lies
    // behind it.
    return m_Lane.GetHeader() != nullptr && SDraw::JuceColor(Palette().m_LaneBackground).isOpaque() &&
           SDraw::JuceColor(Palette().m_LaneBackgroundMarked).isOpaque();
}

void STrackItemPainter::DrawBack(SDraw& draw, const SRect& clip) const
{
    if (m_Lane.GetHeader() == nullptr)
        return;
    // Applied here, ahead of the other passes: DrawVolumePoints turns gains into rows without
    // calling it again.
    m_Lane.ApplyVolumeValueScale();
    const std::shared_ptr<SSeqTrackBase> track = m_Lane.GetTrack();
    m_Lane.DrawBackground(draw, m_Lane.GetItemRect(), clip, track != nullptr && track->IsSelected());
    ForEachVisibleElement(clip, [&](SElementBase& element, const SRangeTime& range) {
        m_Lane.DrawBack(draw, clip, element, range);
    });
}

void STrackItemPainter::DrawElementBack(SDraw& draw, SElementBase& element, const SRangeTime& range) const
{
    const SRect limit = DrawLimit();
    SRect body = m_Lane.RangeToMargin(range);
    STimelineDrawHelper::AdjustMaxDrawRect(limit, body);
    draw.DrawRoundRect(body, Palette().m_ElementFill, Palette().m_ElementFill, 1);
    // A body of three pixels or less gets a small tab at its top, 8 by 6 pixels from 3 pixels left
    // of it, so that a very short element can still be seen.
    if (body.Width() <= 3)
        draw.DrawRoundRect(Box(body.Left() - 3, body.Top(), 8, 6), Palette().m_ElementFill, Palette().m_ElementFill, 1);
    if ((element.GetType() & SElementBase::eElementSmart) == 0)
        return;
    SRect timing = Narrowed(m_Lane.TimingAreaRangeToMargin(range), Inset(element));
    if (timing.IsEmpty())
        return;
    STimelineDrawHelper::AdjustMaxDrawRect(limit, timing);
    draw.DrawBox(timing, Palette().m_TimingAreaBackground);
}

// ----- middle pass -----

void STrackItemPainter::DrawMiddle(SDraw& draw, const SRect& clip) const
{
    if (m_Lane.GetHeader() == nullptr)
        return;
    // Must come before the elements are drawn, or they could show frames read during an earlier
    // paint.
    if (m_pWaveFrames != nullptr)
        m_pWaveFrames->NewPass();
    ForEachVisibleElement(clip, [&](SElementBase& element, const SRangeTime& range) {
        m_Lane.DrawMiddle(draw, clip, element, range);
    });
    // Drawn after the elements so that the envelope lies on top of them.
    DrawVolumePoints(draw, clip);
}

void STrackItemPainter::DrawElementMiddle(SDraw& draw, const SRect& clip, SElementBase& element,
                                          const SRangeTime& range) const
{
    const bool selected = element.IsSelected();
    const SRect area = Narrowed(m_Lane.ElementRangeToMargin(range), Inset(element));
    DrawWaveData(draw, clip, element, area);
    // DrawParticles moves this past the marks it places at the left, so it has to run before the
    // name is laid out. One mark 16 pixels wide takes it from 4 to 22.
    long offset = 4;
    DrawParticles(draw, clip, element, range, area, offset);
    if (area.Width() >= 36)
    {
        // Eight pixels stay free at the right: an area 100 wide with an offset of 22 leaves 70 for
        // the name.
        const SRect name = Box(area.Left() + offset, area.Top() + 3, area.Width() - offset - 8, 10);
        if (name.Intersect(clip))
            draw.DrawText(element.GetName(false), name, selected ? Palette().m_ElementTextAlt : Palette().m_ElementText,
                          10, SDrawBase::kAlignLeft, false);
    }
    SRect outline = m_Lane.RangeToMargin(range);
    STimelineDrawHelper::AdjustMaxDrawRect(DrawLimit(), outline);
    if (outline.Width() < 4)
        return;
    if (selected)
    {
        // The selected outline is two pixels thick, so it is drawn on a rectangle taken in by one
        // pixel on every side.
        outline.DeflateRect(1, 1);
        draw.DrawRoundRectOutline(outline, Palette().m_ElementOutlineSelected, 2);
    }
    else
    {
        draw.DrawRoundRectOutline(outline, Palette().m_ElementOutline, 1);
    }
}

void STrackItemPainter::DrawWaveData(SDraw& draw, const SRect& clip, const SElementBase& element, const SRect& area) const
{
    const STimelineView* view = m_Lane.GetView();
    SSoundFile* file = element.GetSourceFile();
    if (view == nullptr || file == nullptr || !m_Lane.IsShowWave())
        return;
    // The file's own overview is used when it is finished. Otherwise the file is asked for its
    // wave data or queued, and if that is not finished either, this paint shows no waveform.
    SWaveDataSummary* overview = &file->GetOverview();
    if (overview->GetStatus() != SWaveDataSummary::eStatusDone)
        overview = &file->GetWaveDataOrQueueFile();
    if (overview->GetStatus() != SWaveDataSummary::eStatusDone)
        return;
    overview->SetDisplayFrameLength(view->GetSecondsPerPixel());
    const long count = element.GetNumSoundClips();
    if (count <= 0)
        return;
    // Created with the first waveform drawn, so a lane that shows none never holds a cache.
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
    // The clips are walked together with the columns and the index never goes back, so they must
    // come in order of their destination times.
    long index = 0;
    SSoundClip soundClip;
    element.GetSoundClip(index, soundClip);
    STime clipStart = soundClip.GetDestination();
    STime clipStop = clipStart + soundClip.GetSourceRange().GetLength();
    // Only columns inside both the element and the clip are visited; the right edge itself is left
    // out.
    const long right = std::min(area.Right(), clip.Right());
    for (long x = std::max(area.Left(), clip.Left()); x < right; ++x)
    {
        STime t = m_Lane.GetTime(x);
        if (t.GetSeconds() < 0.0)
            t = 0.0;
        bool past = false;
        // Moves on to the first clip that ends after t. With clips at 0 to 2 s and 3 to 5 s, t =
        // 2.5 s moves to the second and falls in the gap before it, while t = 5 s runs out of
        // clips and ends the drawing.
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
        // From lane time to file time: a clip placed at 3 s that plays its file from 10 s gives
        // 10.5 s for t = 3.5 s.
        const STime sourceTime = t - clipStart + soundClip.GetSourceRange().GetStart();
        SWaveDataSummary::Frame frame;
        if (!m_pWaveFrames->Frame(*overview, perPixel, view->TimeToPixels(sourceTime), frame))
            continue;
        const long y1 = m_Lane.ValueToV(frame.first);
        const long y2 = m_Lane.ValueToV(frame.second);
        // With y1 = 20 and y2 = 40 the bottom is 39: pixels at 20 and 39, and a line over rows 21
        // to 38 between them. With both at 30 a single pixel at 29 remains, so silence still shows
        // as a thin line.
        const long bottom = std::max(y1, y2) - 1;
        const int column = static_cast<int>(x);
        if (y1 < bottom)
        {
            lines.addWithoutMerging({column, static_cast<int>(y1 + 1), 1, static_cast<int>(bottom - y1 - 1)});
            pixels.addWithoutMerging({column, static_cast<int>(y1), 1, 1});
        }
        pixels.addWithoutMerging({column, static_cast<int>(bottom), 1, 1});
    }
    draw.DrawBoxes(lines, Palette().m_WaveLine);
    draw.DrawBoxes(pixels, Palette().m_WavePixel);
}

void STrackItemPainter::DrawParticles(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range,
                               const SRect& area, long& textOffset) const
{
    const STimelineView* view = m_Lane.GetView();
    const unsigned long zoom = view != nullptr ? view->GetZoomValue() : 0;
    const long top = m_Lane.GetTop();
    const long s = m_Lane.GetBottomOffset();
    const long fadeTop = top + m_Lane.GetTopMargin() + 2;
    // With a strip below the element the fades end just above it; without one they end above the
    // lane's bottom margin.
    const long fadeBottom = s > 0 ? top + s - 1 : top + m_Lane.GetHeight() - m_Lane.GetBottomMargin() - 3;
    const long centreY = m_Lane.CenterLine();
    const bool selected = element.IsSelected();
    const SRect strip = Narrowed(m_Lane.TimingAreaRangeToMargin(range), Inset(element));
    const bool hasStrip = !strip.IsEmpty();
    const long rb = strip.Bottom();
    const long width = area.Width();
    const auto* smart = (element.GetType() & SElementBase::eElementSmart) != 0
                            ? dynamic_cast<const SSeqElementSmart*>(&element)
                            : nullptr;
    // True only when smart is set, so the cases guarded by this flag use the pointer without
    // testing it. Without a view the zoom is 0, which turns keyframes and beats off.
    const bool keyframes = smart != nullptr && smart->IsTimingControlEnabled() && width >= 21 && zoom >= 50;
    const bool beats = keyframes && zoom >= 75;
    // A keyframe taken up by this lane's drag shows in the hover colour at its own place.
    const SKeyframeDrag* sliding = keyframes ? m_Lane.Marks().SlidingKeyframeDrag() : nullptr;
    const bool quickFades = element.UserMayControlQuickFades();
    const long markTop = top + m_Lane.GetTopMargin() + 3;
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
        // Particles beyond the element's end are skipped singly, not by leaving the loop, so the
        // list need not be sorted. One exactly at the end is still drawn.
        if (end < t)
            continue;
        switch (particle.m_Type)
        {
        case SParticle::eParticleSlot:
            if (keyframes && hasStrip)
            {
                // The slot is cut to the strip, as it may begin or end under the strip's narrowed
                // sides.
                const long x1 = std::max(m_Lane.GetPos(t), strip.Left());
                const long x2 = std::min(m_Lane.GetPos(t + particle.m_ExtraTime), strip.Right());
                if (selected)
                {
                    // Locked is tested first, so a slot that is both locked and active gets the
                    // locked colour. One that is neither gets no box.
                    if (smart->IsParticleLocked(particle))
                        draw.DrawBox(Box(x1, rb - 12, x2 - x1, 11), Palette().m_ParticleBox);
                    else if (smart->IsParticleActive(particle))
                        draw.DrawBox(Box(x1, rb - 12, x2 - x1, 11), Palette().m_ParticleBoxActive);
                }
                // The divider is left out at the strip's own edges. A slot that starts before the
                // strip has been cut to its left edge, so it draws none either.
                if (x1 > strip.Left() && x1 < strip.Right())
                    draw.Line(x1, rb - 12, x1, rb - 1, Palette().m_ParticleLine);
            }
            break;
        case SParticle::eParticleSection:
            if (keyframes)
            {
                // Selection outranks the drag: a selected keyframe keeps the selected colour while
                // it slides. The drag holds a copy of its particle, hence the IsSame comparison
                // instead of one by address.
                const SColor* color = &Palette().m_Particle;
                if (selected && smart->IsParticleSelected(particle))
                    color = &Palette().m_ParticleSelected;
                else if (sliding != nullptr && sliding->GetParticle().IsSame(particle))
                    color = &Palette().m_ParticleHover;
                // Labels need more zoom than the keyframes themselves: from 50 to 74 the triangles
                // stand without text.
                const SString label = zoom >= 75 ? smart->GetParticleLabel(particle) : SString();
                DrawSectionKeyframe(draw, t, *color, area, label, smart->IsParticleLocked(particle));
            }
            break;
        case SParticle::eParticleBeat:
            if (beats && hasStrip)
            {
                const long x = m_Lane.GetPos(t);
                if (x > strip.Left() && x < strip.Right())
                {
                    if (particle.m_bSecond)
                        draw.Line(x, rb - 8, x, rb - 1, Palette().m_ParticleLineMarked);
                    else
                        draw.Line(x, rb - 5, x, rb - 1, Palette().m_ParticleLineOther);
                }
            }
            break;
        case SParticle::eParticleHitAnchor:
            if (width >= 21 && zoom >= 50)
                DrawAnchorParticle(draw, t, centreY, Palette().m_AnchorParticle);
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
            // For this type the time counts back from the element's end: with the end at 14 s and
            // a time of 1.5 s, the fade begins at 12.5 s.
            if (quickFades && width >= 21)
                DrawRightFade(draw, end - particle.m_Time, fadeTop, fadeBottom, area);
            break;
        case SParticle::eParticleStart:
            if (selected && width >= 8)
                DrawEdgeMark(draw, m_Lane.GetPos(t), centreY, true);
            break;
        case SParticle::eParticleEnd:
            if (selected && width >= 8)
                DrawEdgeMark(draw, m_Lane.GetPos(t), centreY, false);
            break;
        case SParticle::eParticleBeginning:
            // Marks at the left line up in list order, as each one drawn moves the offset on for
            // the next and for the name. Marks at the right leave it alone.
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

void STrackItemPainter::DrawSectionKeyframe(SDraw& draw, const STime& t, const SColor& color, const SRect& clip,
                                     const SString& label, bool outline) const
{
    // Without a bottom offset the lane has no timing strip to hold keyframes.
    if (m_Lane.GetBottomOffset() <= 0)
        return;
    const SRect k = m_Lane.TimingPtRangeToMargin(t);
    if (k.IsEmpty())
        return;
    // The triangle hangs from the top of the hit box with its tip down: a centre of 50 and a top
    // of 200 give corners (44, 200), (56, 200) and (50, 206).
    const long cx = k.CenterH();
    const long y = k.Top();
    const SPoint a(cx - 6, y), b(cx + 6, y), c(cx, y + 6);
    if (outline)
        draw.DrawTriangleOutline(a, b, c, color);
    else
        draw.DrawTriangle(a, b, c, color);
    if (label.IsEmpty())
        return;
    // The clip passed by DrawParticles is the element's area, not the repaint region, so a long
    // label is cut two pixels short of the element's edge.
    SRect text = Box(cx + 8, y, 100, 10);
    if (text.Right() > clip.Right() - 2)
        text.SetRight(clip.Right() - 2);
    draw.DrawText(label, text, Palette().m_ElementText, 10, SDrawBase::kAlignLeft, false);
}

void STrackItemPainter::DrawAnchorParticle(SDraw& draw, const STime& t, long y, const SColor& color) const
{
    const long x = m_Lane.GetPos(t);
    draw.DrawTriangle(SPoint(x - 6, y), SPoint(x + 6, y), SPoint(x, y + 6), color);
}

void STrackItemPainter::DrawCrossFade(SDraw& draw, const STime& t1, const STime& t2, long top, long bottom,
                               const SRect& area) const
{
    long x1 = m_Lane.GetPos(t1);
    // A start within four pixels of either edge is moved onto that edge and the top is lowered by
    // four. In an area from 100 to 200, a start at 103 becomes 100.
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
    // The max keeps the upper limit at or above the lower one even for an area with its edges
    // reversed, since std::clamp requires that order.
    const long x2 = std::clamp(m_Lane.GetPos(t2), area.Left(), std::max(area.Left(), area.Right()));
    draw.Line(x1 - 1, top, x2 - 1, bottom, Palette().m_CrossFadeLine);
    draw.Line(x1 - 2, bottom, x2 - 2, top, Palette().m_CrossFadeLine);
    // The shade comes last and so lies over the two crossing lines.
    draw.DrawRoundRect(Box(x1, top, x2 - 1 - x1, bottom - top), Palette().m_CrossFadeShade, Palette().m_CrossFadeFill, 1);
}

void STrackItemPainter::DrawLeftFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const
{
    // The triangle is widest at the top and narrows to nothing at the element's left edge at the
    // bottom. A fade that reaches beyond the element is cut at its right edge.
    const long x = std::clamp(m_Lane.GetPos(t), area.Left(), std::max(area.Left(), area.Right()));
    draw.DrawTriangle(SPoint(area.Left(), top), SPoint(x, top), SPoint(area.Left(), bottom), Palette().m_FadeTriangle);
}

void STrackItemPainter::DrawRightFade(SDraw& draw, const STime& t, long top, long bottom, const SRect& area) const
{
    // The time arrives as a lane position, already counted back from the end by the caller, so it
    // is mapped like that of the left fade.
    const long x = std::clamp(m_Lane.GetPos(t), area.Left(), std::max(area.Left(), area.Right()));
    draw.DrawTriangle(SPoint(area.Right(), top), SPoint(x, top), SPoint(area.Right(), bottom), Palette().m_FadeTriangle);
}

void STrackItemPainter::DrawEdgeMark(SDraw& draw, long x, long y, bool start) const
{
    // Both marks point into the element: the start mark runs from x + 1 to its tip at x + 5, the
    // end mark from x - 1 to x - 5.
    if (start)
        draw.DrawTriangle(SPoint(x + 1, y - 4), SPoint(x + 5, y), SPoint(x + 1, y + 4), Palette().m_EdgeMark);
    else
        draw.DrawTriangle(SPoint(x - 1, y - 4), SPoint(x - 5, y), SPoint(x - 1, y + 4), Palette().m_EdgeMark);
}

void STrackItemPainter::DrawVolumePoints(SDraw& draw, const SRect& clip) const
{
    // The header is used without a test, because DrawMiddle returns before this call when there is
    // none.
    const std::shared_ptr<SParamTrack> volume = m_Lane.GetHeader()->GetVolumeTrack();
    if (volume == nullptr)
        return;
    const auto joins = [&](long xa, long ya, long xb, long yb) {
        // Segments are skipped by their horizontal extent alone, with one pixel of slack at either
        // side.
        if (std::max(xa, xb) < clip.Left() - 1 || std::min(xa, xb) > clip.Right() + 1)
            return;   // the segment lies wholly outside the clip
        draw.Line(xa, ya - 1, xb, yb - 1, Palette().m_VolumeLineHalo);
        draw.Line(xa, ya, xb, yb, Palette().m_VolumeLine);
        draw.Line(xa, ya + 1, xb, yb + 1, Palette().m_VolumeLineHalo);
    };
    struct Placed
    {
        SPoint at;
        bool selected;
    };
    // The diamonds are kept back until all segments are drawn, so that no line runs over a point.
    std::vector<Placed> placed;
    placed.reserve(volume->GetParamList().size());
    // These starting values serve a track without points: the closing segment then becomes a flat
    // line from x = 0 at the default gain. With points, the first one gets no segment leading up
    // to it.
    long prevX = 0;
    long prevY = m_Lane.VolumeValueToV(volume->GetDefaultValue());
    const SVolumePointDrag* held = m_Lane.Marks().HeldVolumeDrag();
    for (const SParamPtr& point : volume->GetParamList())
    {
        long x = 0;
        float gain = 0.0f;
        // The point being dragged is drawn at the drag's place, and its two segments follow it.
        // Before the first step there is no new place, and the model's values are used.
        if (held != nullptr && point == held->GetPoint() && held->GetNewPlace())
        {
            x = held->GetNewPlace()->x;
            gain = held->GetNewPlace()->gain;
        }
        else
        {
            x = m_Lane.GetPos(point->GetStart(false));
            const auto* value = dynamic_cast<const SParam*>(point.get());
            gain = value != nullptr ? value->GetValue() : volume->GetDefaultValue();
        }
        const long y = m_Lane.VolumeValueToV(gain);
        if (!placed.empty())
            joins(prevX, prevY, x, y);
        placed.push_back({SPoint(x, y), point->IsSelected()});
        prevX = x;
        prevY = y;
    }
    // After the last point its gain holds, so the line runs on flat to the clip's right edge.
    if (prevX < clip.Right())
        joins(prevX, prevY, clip.Right(), prevY);
    // The margin is wider than the diamond's size of 4, so a point centred just outside the clip
    // still paints the part that reaches in.
    for (const Placed& p : placed)
        if (p.at.x >= clip.Left() - 6 && p.at.x <= clip.Right() + 6)
            draw.DrawDiamondSolid(p.at, 4, p.selected ? Palette().m_VolumePointSelected : Palette().m_VolumePoint);
}

// ----- front pass -----

void STrackItemPainter::DrawFront(SDraw& draw, const SRect& clip) const
{
    const STimelineLabelItem* header = m_Lane.GetHeader();
    if (header == nullptr)
        return;
    if (header->IsTrackMuted())
        draw.DrawAlphaOverlayBox(Box(clip.Left(), m_Lane.GetTop() + 1, clip.Width(), m_Lane.GetHeight() - 3),
                                 Palette().m_LaneFrontShade);
    const std::shared_ptr<SSeqTrackBase> track = m_Lane.GetTrack();
    // A locked track shows no drag feedback, though the mute shade above is drawn whatever the
    // lock.
    if (track != nullptr && !track->IsLocked())
        m_Lane.DrawDragFeedback(draw, clip);
}

bool STrackItemPainter::DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const
{
    SRect r = m_Lane.RangeToMargin(range);
    // The result tells the caller whether a block was drawn; a range outside the clip gives false.
    if (r.IsEmpty() || !r.Intersect(clip))
        return false;
    STimelineDrawHelper::AdjustMaxDrawRect(DrawLimit(), r);
    if (grow)
    {
        r.SetLeft(r.Left() + 1);
        draw.DrawRect(r, Palette().m_ElementFill, SColor(1.0f, 1.0f, 1.0f, 1.0f), 1);
    }
    else
    {
        draw.DrawRoundRect(r, Palette().m_SizeBlockShade, Palette().m_SizeBlockShade, 1);
    }
    return true;
}

void STrackItemPainter::DrawOldMoveBlocks(SDraw& draw, const SRect& clip) const
{
    const SRect limit = DrawLimit();
    // The selected elements are shaded at the ranges they have in the model, to mark where the
    // move started from.
    ForEachVisibleElement(clip, [&](SElementBase& element, const SRangeTime& range) {
        if (!element.IsSelected())
            return;
        SRect r = m_Lane.ElementRangeToMargin(range);
        STimelineDrawHelper::AdjustMaxDrawRect(limit, r);
        DrawMoveSizeOldBlock(draw, r, Palette().m_SizeBlockShade, Palette().m_SizeBlockShade);
    });
}

void STrackItemPainter::DrawNewMoveBlocks(SDraw& draw, const SRect& clip, const SMoveRecords& records, bool showMoved) const
{
    const SLanesPaneBase* pane = m_Lane.GetLanesPane();
    // The anchor is recognised by its address further down, so the loop must take the records by
    // reference; copies would never match it.
    const SMoveTimes* held = records.GetAnchor();
    const SRect limit = DrawLimit();
    for (const SMoveTimes& record : records.m_Records)
    {
        const SRangeTime range = showMoved ? SRangeTime(record.m_MovedStart, record.m_MovedEnd)
                                           : SRangeTime(record.m_Start, record.m_End);
        SRect r = m_Lane.RangeToMargin(range);
        if (!r.IsEmpty() && r.Intersect(clip))
        {
            STimelineDrawHelper::AdjustMaxDrawRect(limit, r);
            STimelineDrawHelper::DrawMoveBlock(draw, r, Palette().m_ElementOutlineSelected, Palette().m_ElementFill);
            for (const STime& inner : record.m_InnerTimes)
            {
                // Inner times are relative to the block's start: a block at 20 s with an inner
                // time of 1.5 s gets a bar at 21.5 s. The bar is highlighted when that is exactly
                // the time the record snapped to.
                const STime at = range.GetStart() + inner;
                const long x = m_Lane.GetPos(at);
                draw.DrawAlphaOverlayBox(Box(x - 1, r.Top(), 2, r.Height()), record.m_SnappedTime == at
                                                                                  ? Palette().m_MoveBlockHighlight
                                                                                  : Palette().m_MoveBlockShade);
            }
        }
        // This stands outside the visibility test, so the tooltip follows the anchor even when its
        // block lies outside the clip.
        if (&record == held && pane != nullptr)
            pane->DrawTooltipElement(range.GetStart(), range.GetLength());
    }
}

void STrackItemPainter::DrawMoveSizeOldBlock(SDraw& draw, const SRect& rect, const SColor&, const SColor& second) const
{
    // The second colour serves as both colours of the block; the first has no effect on the
    // result.
    draw.DrawRoundRect(rect, second, second, 1);
}
