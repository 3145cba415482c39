/*
 * Paints one cell for a block or a run of blocks, and answers the two questions about the current
 * selection that decide the cell's colour. DrawBlock loads the shared mark images, picks the fill,
 * then layers waveform, name, marks and outline over the box. DrawWaveData maps each pixel column
 * to a time in the element, then to a position in the sound file, and draws the summary frame
 * found there. The mark images live in one static store that Init fills and StaticPurge empties;
 * drawing after a purge loads them again.
 */
#include "mainwindow/panels/SBlockWindowUtils.h"

#include <cmath>
#include <memory>

#include "app/controllers/SQVRProjectController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/controller/SShellProjectCalls.h"
#include "assembly/sound/SWaveDataSummary.h"
#include "project/document/SProjectData.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/elements/SParticle.h"
#include "sequence/sound/SSoundClip.h"
#include "sequence/sound/SSoundFile.h"
#include "timeline/framework/STimelineImage.h"
#include "ui/draw/SDraw.h"

const SColor SBlockWindowUtils::kNormalFill{0.0f, 0.2f, 0.4f, 1.0f};
const SColor SBlockWindowUtils::kNotHintedFill{0.027f, 0.275f, 0.467f, 1.0f};
const SColor SBlockWindowUtils::kSelectionOutline{0.878f, 0.663f, 0.017f, 1.0f};
const SColor SBlockWindowUtils::kWaveBody{0.2f, 0.404f, 0.592f, 1.0f};
const SColor SBlockWindowUtils::kWaveEdge{0.027f, 0.204f, 0.341f, 1.0f};

namespace
{
constexpr double kBlockCellTolerance = 1e-5;
constexpr double kBlockCellSampleRate = 44100.0;
constexpr float kBlockCellValueLimit = 0.8f;

struct BlockCellMarks
{
    std::unique_ptr<STimelineImage> start;
    std::unique_ptr<STimelineImage> end;
    bool loaded = false;
};

// The function-local static is built on first use and lasts until the program ends, so StaticPurge
// has to release the images by hand.
BlockCellMarks& BlockMarks()
{
    static BlockCellMarks marks;
    return marks;
}

/** The first selected element of the project, or null. */
SElementBase* FirstSelected(SProjectData& project)
{
    const SElementList& selected = project.GetSelectedElements();
    return selected.empty() ? nullptr : selected.front().get();
}
} // namespace

void SBlockWindowUtils::SScale::SetValueScale(float start, float end)
{
    m_fStart = start;
    m_fEnd = end;
    // Uses m_lPixelHeight, so that must be set first. A height of 40 with the range -0.8 to 0.8
    // gives 0.04 per pixel.
    m_fValuePerPixel = m_lPixelHeight < 1 ? 1.0f : (end - start) / static_cast<float>(m_lPixelHeight);
}

void SBlockWindowUtils::Init()
{
    BlockCellMarks& marks = BlockMarks();
    if (marks.loaded)
        return;
    marks.start = std::make_unique<STimelineImage>("BlockStartMark");
    marks.end = std::make_unique<STimelineImage>("BlockEndMark");
    marks.loaded = true;
}

void SBlockWindowUtils::StaticPurge()
{
    BlockCellMarks& marks = BlockMarks();
    marks.start.reset();
    marks.end.reset();
    marks.loaded = false;
}

SProjectData* SBlockWindowUtils::ActiveProjectData()
{
    SApplicationController* application = SApplicationController::Get();
    SShellProjectCalls* active = application != nullptr ? application->GetActiveProject() : nullptr;
    SQVRProjectController* controller = active != nullptr ? active->GetProjectController() : nullptr;
    return controller != nullptr ? controller->GetProjectData() : nullptr;
}

bool SBlockWindowUtils::IsHintingNeeded(const SElementBase& block)
{
    return IsHintingNeeded(ActiveProjectData(), block);
}

bool SBlockWindowUtils::IsBlockHinted(const SElementBase& block)
{
    return IsBlockHinted(ActiveProjectData(), block);
}

bool SBlockWindowUtils::IsHintingNeeded(SProjectData* project, const SElementBase& block)
{
    if (project == nullptr || project->IsSelectedElementsInMultiTracks())
        return false;
    const SElementBase* first = FirstSelected(*project);
    if (first == nullptr || (first->GetType() & SElementBase::eElementBlock) == 0)
        return false;
    const SSoundFile* file = first->GetSourceFile();
    return file != nullptr && file->HasBlocking() && file == block.GetSourceFile();
}

bool SBlockWindowUtils::IsBlockHinted(SProjectData* project, const SElementBase& block)
{
    if (project == nullptr || project->IsSelectedElementsInMultiTracks())
        return false;
    const SElementList& selected = project->GetSelectedElements();
    if (selected.empty() || selected.back() == nullptr)
        return false;
    // The last selected element counts here, while IsHintingNeeded looks at the first: the
    // question is what may follow the end of the selection.
    return selected.back()->IsCompatibleToElement(block);
}

double SBlockWindowUtils::SecondsPerPixel(double lengthSeconds, long width)
{
    if (width <= 0)
        return 0.0;
    // Taking off 1e-10 s keeps a length that is a rounding error above a whole number of samples
    // from gaining one more. For 1 s over 100 pixels, 44,099.999996 rounds up to 44,100, which
    // gives 0.01 s per pixel.
    return std::ceil((lengthSeconds - 1e-10) * kBlockCellSampleRate) / static_cast<double>(width) /
           kBlockCellSampleRate;
}

void SBlockWindowUtils::DrawBlock(SDraw& draw, const SRect& rect, SElementBase& first, SElementBase& last,
                                  bool selected)
{
    Init();
    SColor fill = kNormalFill;
    // Without hinting the normal fill stays. With it, a cell keeps that fill only if its last
    // block is compatible with the last selected element.
    if (IsHintingNeeded(last))
        fill = IsBlockHinted(last) ? kNormalFill : kNotHintedFill;
    draw.DrawRoundRect(rect, fill, fill, 1);
    DrawWaveData(draw, rect, first);

    BlockCellMarks& marks = BlockMarks();
    const long startWidth = marks.start ? marks.start->GetWidth() : 0;
    const long endWidth = marks.end ? marks.end->GetWidth() : 0;
    const long nameLeft = rect.Left() + startWidth + 7;
    const long nameWidth = rect.Right() - rect.Left() - startWidth - endWidth - 6;
    draw.DrawText(first.GetName(false), SRect(nameLeft, rect.Top() + 2, nameLeft + nameWidth, rect.Top() + 12),
                  SColor(1.0f, 1.0f, 1.0f, 1.0f), 10, SDrawBase::kAlignLeft, false);

    // A beginning is looked for in the first block and an ending in the last, so a section shows
    // the marks of its two outer blocks.
    if (marks.start)
        for (const SParticle& particle : first.GetParticles())
            if (particle.m_Type == SParticle::eParticleBeginning)
            {
                const long x = rect.Left() + 4;
                marks.start->Draw(draw, SRect(x, rect.Top() + 2, x + marks.start->GetWidth(),
                                              rect.Top() + 2 + marks.start->GetHeight()));
            }
    if (marks.end)
        for (const SParticle& particle : last.GetParticles())
            if (particle.m_Type == SParticle::eParticleEnding)
            {
                const long x = rect.Right() - endWidth - 2;
                marks.end->Draw(draw, SRect(x, rect.Top() + 2, x + marks.end->GetWidth(),
                                            rect.Top() + 2 + marks.end->GetHeight()));
            }
    if (selected)
        draw.DrawRoundRectOutline(rect, kSelectionOutline, 2);
}

void SBlockWindowUtils::DrawWaveData(SDraw& draw, const SRect& rect, const SElementBase& element, bool)
{
    SSoundFile* file = element.GetSourceFile();
    if (file == nullptr)
        return;
    SWaveDataSummary& overview = file->GetWaveDataOrQueueFile();
    if (overview.GetStatus() != SWaveDataSummary::eStatusDone)
        return;
    SScale scale;
    scale.m_lPixelHeight = rect.Height();
    scale.SetValueScale(-kBlockCellValueLimit, kBlockCellValueLimit);
    const long left = rect.Left();
    const long width = rect.Width();
    const double spp = SecondsPerPixel(element.GetLength().GetSeconds(), width);
    if (spp <= 0.0)
        return;
    // Makes a summary frame as long as one pixel column, which is what lets the frame index below
    // be computed as source time over spp.
    overview.SetDisplayFrameLength(STime(spp));
    const long count = element.GetNumSoundClips();
    if (count <= 0)
        return;

    long index = 0;
    SSoundClip clip;
    element.GetSoundClip(index, clip);
    const auto holds = [](const SSoundClip& c, double t) {
        const double start = c.GetDestination().GetSeconds();
        const double end = start + c.GetSourceRange().GetLength().GetSeconds();
        // Both edges move down by the tolerance, so where two clips touch, one of them and not
        // both holds a given time: with a joint at 2.0 s, 1.999995 already belongs to the second
        // clip.
        return t >= start - kBlockCellTolerance && t < end - kBlockCellTolerance;
    };
    const double elementStart = element.GetStart().GetSeconds();
    const long height = scale.m_lPixelHeight;
    const long top = rect.Top();
    for (long x = left; x < left + width; ++x)
    {
        double t = static_cast<double>(x - left) * spp + elementStart;
        if (t < -kBlockCellTolerance)
            t = 0.0;
        // Times grow from left to right, so index only moves forward. This relies on clips in time
        // order without gaps: a time that no remaining clip holds runs index up to count and ends
        // the drawing.
        while (!holds(clip, t))
        {
            if (++index >= count)
                return;
            element.GetSoundClip(index, clip);
        }
        // A clip placed at 2.0 s that plays the file from 10.0 s maps t = 2.5 to 10.5; at 0.01 s
        // per pixel that is frame 1050. The 1e-10 in the next step keeps a quotient just below a
        // whole number from dropping to the frame before.
        const double source = t - clip.GetDestination().GetSeconds() + clip.GetSourceRange().GetStart().GetSeconds();
        const long frameIndex = static_cast<long>(std::floor(source / spp + 1e-10));
        SWaveDataSummary::Frame frame;
        if (!overview.RetrieveDisplayFrame(frameIndex, frame, 3))
            continue;
        // Rows count down from the top: with a height of 40, the value 0.4 lands at about row 10
        // and -0.4 at about row 30.
        const long y1 = static_cast<long>(static_cast<float>(height) -
                                          (frame.first + kBlockCellValueLimit) / scale.m_fValuePerPixel);
        const long y2 = static_cast<long>(static_cast<float>(height) -
                                          (frame.second + kBlockCellValueLimit) / scale.m_fValuePerPixel);
        const long b = std::max(y1, y2) - 1;
        // A quiet frame whose two rows coincide gives b = y1 - 1, so no body is drawn and a single
        // edge pixel remains.
        if (b > y1)
        {
            draw.Line(x, top + y1 + 1, x, top + b, kWaveBody);
            draw.Pixel(x, top + y1, kWaveEdge);
        }
        draw.Pixel(x, top + b, kWaveEdge);
    }
}
