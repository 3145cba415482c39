/*
 * Builds a ruler and a lane on one timeline and draws the playhead line over them. Track changes
 * set the range and repaint the lane; playhead changes move the ruler's handle and repaint narrow
 * strips. Draw() records where it put the line, and InvalidatePlayheadPos() uses that position to
 * clear it.
 */
#include "timeline/preview/SStorePreviewView.h"

#include <cmath>

#include "timeline/preview/SStorePreviewItem.h"
#include "timeline/preview/SStorePreviewSource.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

SStorePreviewView::SStorePreviewView()
{
    // Named with its class because a constructor never reaches an override in a derived class.
    SStorePreviewView::Initialize();
    SetBackgroundColor(SColorMgr::Get().m_HeaderColumnBackground);
}

SStorePreviewView::~SStorePreviewView()
{
    RemoveAll();
}

SProjectController* SStorePreviewView::FindProjectController()
{
    if (m_pProjectController == nullptr)
        if (SStorePreviewSource* source = SStorePreviewSource::Get())
            m_pProjectController = source->GetProjectController();
    return m_pProjectController;
}

void SStorePreviewView::Initialize()
{
    SetMaxRange(0.0, kInitialEnd);
    FindProjectController();
    // The ruler scrubs and plays through the Curator's project's sound controller.
    m_pRuler = static_cast<SElementsRulerItem*>(AddItem(std::make_unique<SElementsRulerItem>()));
    // May still be null here, when no source or project exists yet.
    m_pRuler->SetPreviewController(m_pProjectController);
    InitializeItem(m_pRuler);
    m_pLane = static_cast<SStorePreviewItem*>(AddItem(std::make_unique<SStorePreviewItem>()));
    InitializeItem(m_pLane);
    ArrangeItems();
}

long SStorePreviewView::GetViewDimension() const
{
    const long width = GetVisibleViewRect().Width();
    // Before the view has a visible width, the base class's dimension is used.
    return width > 0 ? width : SDrawingScale::GetViewDimension();
}

void SStorePreviewView::TrackChanged(const STime& projectLength)
{
    // A project of 120 s gives an end of 720 s. An unchanged end skips the new range and the
    // resize.
    const double end = projectLength.GetSeconds() + kRoomAfterEnd;
    if (std::abs(end - GetMaxEndTime().GetSeconds()) > 1e-5)
    {
        SetMaxRange(GetMaxStartTime(), end);
        AdjustSize();
        Invalidate();
    }
    InvalidateItem(m_pLane);
}

void SStorePreviewView::PlayheadPosChanged(const STime& time)
{
    if (m_pRuler != nullptr)
        m_pRuler->SetPlayheadPos(time);
    m_Playhead = time;
    InvalidatePlayheadPos();
}

void SStorePreviewView::InvalidatePlayheadPos()
{
    const SRect view = GetViewRect();
    const auto strip = [&view](long x) { return SRect(x - 2, view.Top(), x + 2, view.Bottom()); };
    Invalidate(strip(TimeToPos(m_Playhead)));
    // The recorded position is used because the scale may have changed since the line was drawn.
    if (m_lPlayheadX >= 0)
        Invalidate(strip(m_lPlayheadX));
    // The old line is now marked for repainting, so further moves before the next Draw() needn't
    // do it again.
    m_lPlayheadX = -1;
}

void SStorePreviewView::Draw(SDraw& draw, const SRect& clip) const
{
    STimelineView::Draw(draw, clip);
    m_lPlayheadX = -1;
    DrawPlayhead(draw);
}

void SStorePreviewView::DrawPlayhead(SDraw& draw) const
{
    const SRect view = GetViewRect();
    const long x = TimeToPos(m_Playhead);
    draw.Line(x, view.Top(), x, view.Bottom(), SColorMgr::Get().m_Playhead);
    m_lPlayheadX = x;
}
