/*
 * Holds one element taken from the project's track changes and draws it as a block.
 * OnTrackChanged() takes the element or lets it go and asks for a repaint; DrawBack() then draws
 * the block, the waveform, the marks and the name, in that order. The wave data may not be ready
 * at the first paint: DrawWaveData() then leaves the block plain, and OnWaveDataLoaded() repaints
 * it when its file arrives. Nothing but the background is drawn until FindProjectController() has
 * found a controller, which it keeps together with its source.
 */
#include "timeline/preview/SStorePreviewItem.h"

#include <algorithm>

#include "app/controllers/SProjectController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/types/SBitFlags.h"
#include "library/records/SCueInfo.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrackEdit.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/framework/STimelineView.h"
#include "timeline/preview/SStorePreviewSource.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

// The pictures are shared by all lanes and created together, so one pointer tells whether they are
// there.
struct SStorePreviewItem::BlockMarks
{
    STimelineImage start{"BlockStartMark"};
    STimelineImage end{"BlockEndMark"};
    STimelineImage loop{"BlockLoopMark"};
    STimelineImage smart{"BlockSmartMark"};
};

// Defined below BlockMarks because destroying the pointer needs the complete type.
std::unique_ptr<SStorePreviewItem::BlockMarks> SStorePreviewItem::s_pMarks;

namespace
{
constexpr std::uint32_t kRemovedFlags = STrackChange::kElementLeft | STrackChange::kDetached;
constexpr std::uint32_t kContentFlags = STrackChange::kElementAdded | STrackChange::kElementTiming | STrackChange::kElementSettings;
// In seconds: 10 microseconds, less than half a sample at 44.1 kHz, to absorb rounding when times
// are compared.
constexpr double kTolerance = 1e-5;

const SColorMgr& StorePreviewItemPalette()
{
    return SColorMgr::Get();
}

SRect Box(long left, long top, long width, long height)
{
    return SRect(left, top, left + width, top + height);
}
} // namespace

SStorePreviewItem::SStorePreviewItem()
{
    if (!s_pMarks)
        s_pMarks = std::make_unique<BlockMarks>();
    SetValueScale(-0.8f, 0.8f);
}

SStorePreviewItem::~SStorePreviewItem() = default;

// A lane that outlives this call still paints, since DrawParticles() tests the pointer; a lane
// constructed later loads the pictures again.
void SStorePreviewItem::StaticPurge()
{
    s_pMarks.reset();
}

void SStorePreviewItem::Initialize()
{
    SetHeight(kLaneHeight);
    SetTopMargin(1);
    SetBottomMargin(1);
    SetBackgroundColor(StorePreviewItemPalette().m_LaneBackground);
    m_bShowWave = SUserPrefs::Get()->GetShowWave();
    // Looked up early because DrawBack() reads the stored pointer without searching. If there is
    // no controller yet, OnTrackChanged() tries again.
    FindProjectController();
}

// Searches on each call until a controller turns up, then never again. Both stored pointers are
// unowned, so they have to stay valid for as long as the lane uses them.
SProjectController* SStorePreviewItem::FindProjectController() const
{
    if (m_pProjectController == nullptr)
        if (SStorePreviewSource* source = SStorePreviewSource::Get())
        {
            m_pSource = source;
            m_pProjectController = source->GetProjectController();
        }
    return m_pProjectController;
}

bool SStorePreviewItem::IsPreviewableElement(const SElementBase& element, const SSeqTrackBase& track,
                                             SStorePreviewSource* source)
{
    const SSoundFile* file = element.GetSourceFile();
    if (file == nullptr)
        return false;
    // Decided before the source is needed, so a preview file is accepted even with a null source.
    if (file->HasUsageFlag(SSoundFileFlags::eCuePreview))
        return true;
    SCueInfo cue;
    if (source == nullptr || !file->GetFile().IsValid() || !source->FindCue(file->GetCueID(), cue))
        return false;
    const std::uint32_t usage = static_cast<std::uint32_t>(track.GetUsage()) & 0xFFFFFF;
    // The track has to match the kind of cue: a multi-layer cue's file on an audio track is turned
    // down, and so is a single-layer cue's file on a group track.
    return usage == (cue.IsMultiLayer() ? SSeqTrackBase::eUsageGroup : SSeqTrackBase::eUsageAudio);
}

bool SStorePreviewItem::OnTrackChanged(SProjectController* controller, SSeqTrackBase* track, SBitFlags& flags)
{
    if (controller == nullptr || track == nullptr || controller != FindProjectController())
        return true;
    // Removal is handled before content, so when a message carries both, the old element is
    // dropped first and the track's first element can still be taken up below.
    if (STrackChange::Has(flags, kRemovedFlags) && m_pElement && m_pElement->GetTrack() == track)
    {
        m_pElement.reset();
        Invalidate();
    }
    if (STrackChange::Has(flags, kContentFlags))
        if (auto* edit = dynamic_cast<SSeqTrackEdit*>(track))
        {
            SElementPtr first = edit->GetElement(0);
            // m_pSource is set by now, because the controller test above passes only after
            // FindProjectController() has found one. A first element that doesn't qualify leaves
            // the shown one in place.
            if (first && IsPreviewableElement(*first, *track, m_pSource))
            {
                m_pElement = std::move(first);
                Invalidate();
            }
        }
    return true;
}

bool SStorePreviewItem::OnWaveDataLoaded(SSoundFile* file)
{
    if (file != nullptr && m_pElement && m_pElement->GetSourceFile() == file)
        Invalidate();
    return true;
}

bool SStorePreviewItem::OnShowWaveData()
{
    m_bShowWave = SUserPrefs::Get()->GetShowWave();
    Invalidate();
    return true;
}

void SStorePreviewItem::DrawBack(SDraw& draw, const SRect& area) const
{
    STimelineItemScale::DrawBack(draw, area);
    const STimelineView* view = GetView();
    if (m_pProjectController == nullptr || !m_pElement || view == nullptr)
        return;
    SElementBase& element = *m_pElement;

    SRect block = RangeToMargin(element.GetRange());
    STimelineDrawHelper::AdjustMaxDrawRect(view->GetViewRect(), block);
    draw.DrawRoundRect(block, StorePreviewItemPalette().m_ElementFill, StorePreviewItemPalette().m_ElementFill, 1);

    // One pixel is taken off each side to keep the waveform off the block's left and right edges.
    SRect inner = block;
    inner.DeflateRect(1, 0);
    DrawWaveData(draw, element, inner, area);
    // Where the name starts, counted from the block's left. DrawParticles() moves it past each
    // mark on the left: a mark 12 pixels wide makes it 4 + 12 + 2 = 18.
    long offset = 4;
    DrawParticles(draw, element, inner, area, offset);
    if (inner.Width() >= 36)
    {
        const SRect name(inner.Left() + offset, inner.Top() + 3, inner.Right() - 8, inner.Top() + 13);
        if (name.Intersect(area))
            draw.DrawText(element.GetName(false), name, StorePreviewItemPalette().m_ElementText, 10, SDrawBase::kAlignLeft, false);
    }
}

void SStorePreviewItem::DrawWaveData(SDraw& draw, SElementBase& element, const SRect& block, const SRect& area) const
{
    const STimelineView* view = GetView();
    SSoundFile* file = element.GetSourceFile();
    if (!m_bShowWave || view == nullptr || file == nullptr)
        return;
    SWaveDataSummary& overview = file->GetWaveDataOrQueueFile();
    if (overview.GetStatus() != SWaveDataSummary::eStatusDone)
        return;
    // One display frame covers the time of one pixel, so the loop below can use a pixel position
    // as the frame's index.
    overview.SetDisplayFrameLength(view->GetSecondsPerPixel());
    const long count = element.GetNumSoundClips();
    if (count <= 0)
        return;

    // The clip index only moves forward while x runs from left to right, so the clips are passed
    // through once and have to come in time order.
    long index = 0;
    SSoundClip clip;
    element.GetSoundClip(index, clip);
    // The start belongs to the clip and the end doesn't: a clip from 2 s to 5 s holds 2.0 and
    // 4.99, but 5.0 falls to the next clip.
    const auto clipHolds = [](const SSoundClip& c, double t) {
        const double start = c.GetDestination().GetSeconds();
        const double end = start + c.GetSourceRange().GetLength().GetSeconds();
        return (t - start > kTolerance || std::abs(t - start) <= kTolerance) && end - t > kTolerance;
    };
    // Only the columns inside both the block and the repainted area are visited.
    const long right = std::min(block.Right(), area.Right());
    for (long x = std::max(block.Left(), area.Left()); x < right; ++x)
    {
        double t = GetTime(x).GetSeconds();
        if (t < -kTolerance)
            t = 0.0;
        while (!clipHolds(clip, t))
        {
            if (++index >= count)
                return;
            element.GetSoundClip(index, clip);
        }
        // From project time to time in the sound file: with a clip placed at 2 s whose source
        // starts at 10 s, 3.5 s reads the file at 11.5 s.
        const STime sourceTime = STime(t) - clip.GetDestination() + clip.GetSourceRange().GetStart();
        SWaveDataSummary::Frame frame;
        if (!overview.RetrieveDisplayFrame(view->TimeToPixels(sourceTime), frame, 3))
            continue;
        const long y1 = ValueToV(frame.first);
        const long y2 = ValueToV(frame.second);
        // With y1 40 and y2 61 the bottom is 60: a line from 41 to 60 and softer-coloured ends at
        // 40 and 60. With both at 50 the bottom is 49, above y1, and a single pixel is drawn
        // there.
        const long bottom = std::max(y1, y2) - 1;
        if (y1 < bottom)
        {
            draw.Line(x, y1 + 1, x, bottom, StorePreviewItemPalette().m_WaveLine);
            draw.Pixel(x, y1, StorePreviewItemPalette().m_WavePixel);
        }
        draw.Pixel(x, bottom, StorePreviewItemPalette().m_WavePixel);
    }
}

// Marks at the beginning line up from the left and push textOffset on; end and loop marks share
// one place 10 pixels from the right edge. Below 51 pixels of width there are no marks and
// textOffset keeps its value.
void SStorePreviewItem::DrawParticles(SDraw& draw, SElementBase& element, const SRect& block, const SRect& area,
                                      long& textOffset) const
{
    if (!s_pMarks || block.Width() < 51)
        return;
    const long top = GetTop() + GetTopMargin() + 3;
    const double end = element.GetEnd().GetSeconds();
    // Only the drawing depends on the repainted area. The callers advance textOffset either way,
    // so the name stays put when just a part of the block is repainted.
    const auto drawMark = [&](const STimelineImage& image, long left) {
        const SRect r = Box(left, top, image.GetWidth(), image.GetHeight());
        if (r.Intersect(area))
            image.Draw(draw, r);
    };
    for (const SParticle& particle : element.GetParticles())
    {
        // Particle times count from the element's start. One lying exactly on the end is still
        // drawn; one beyond it by more than the tolerance is skipped.
        const double t = (element.GetStart() + particle.m_Time).GetSeconds();
        if (t - end > kTolerance)
            continue;
        switch (particle.m_Type)
        {
        case SParticle::eParticleBeginning:
            drawMark(s_pMarks->start, block.Left() + textOffset);
            textOffset += s_pMarks->start.GetWidth() + 2;
            break;
        case SParticle::eParticleBadge:
            drawMark(s_pMarks->smart, block.Left() + textOffset);
            textOffset += s_pMarks->smart.GetWidth() + 2;
            break;
        case SParticle::eParticleEnding:
            drawMark(s_pMarks->end, block.Right() - 10);
            break;
        case SParticle::eParticleLoop:
            drawMark(s_pMarks->loop, block.Right() - 10);
            break;
        default:
            break;
        }
    }
}
