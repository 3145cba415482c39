#include "timeline/lanes/STimelineViewElements.h"

#include <cmath>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "project/document/SProjectData.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/lanes/STrackItem.h"
#include "timeline/titles/STimelineViewElementsTitle.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

STimelineViewElements::~STimelineViewElements()
{
    // Whichever of the two panes goes first unlinks the other.
    if (m_pInfoView != nullptr && m_pInfoView->GetLanesPane() == this)
        m_pInfoView->SetCrossElements(nullptr);
    if (m_pProjectController != nullptr && m_pProjectController->GetViewController()->GetLanesPane() == this)
        m_pProjectController->GetViewController()->SetLanesPane(nullptr);
}

void STimelineViewElements::SetProjectController(SQVRProjectController* controller)
{
    if (m_pProjectController != nullptr && m_pProjectController->GetViewController()->GetLanesPane() == this)
        m_pProjectController->GetViewController()->SetLanesPane(nullptr);
    m_pProjectController = controller;
    SetController(controller, controller != nullptr ? controller->GetViewController() : nullptr);
    if (controller != nullptr)
        controller->GetViewController()->SetLanesPane(this);
}

void STimelineViewElements::Invalidate() const
{
    SLanesPaneBase::Invalidate();
}

void STimelineViewElements::Invalidate(const SRect& rect) const
{
    SLanesPaneBase::Invalidate(rect);
}

void STimelineViewElements::SetMaxRange(const STime& start, const STime& end)
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    const double length = project != nullptr ? project->GetProjectLength().GetSeconds() : 0.0;
    double newEnd = start.GetSeconds() + length + kRangePastEnd;
    if (end.GetSeconds() > newEnd + 1e-5)
        newEnd = end.GetSeconds();
    const SRangeTime& range = GetMaxRange();
    if (std::fabs(range.GetStart().GetSeconds() - start.GetSeconds()) > 1e-5 ||
        std::fabs(range.GetEnd().GetSeconds() - newEnd) > 1e-5)
    {
        SLanesPaneBase::SetMaxRange(start, STime(newEnd));
        if (m_pTitleView != nullptr)
            m_pTitleView->SetMaxRange(GetMaxRange().GetStart(), GetMaxRange().GetEnd());
        if (m_pInfoView != nullptr)
            m_pInfoView->SaveViewRange(GetMaxRange().GetStart(), GetMaxRange().GetEnd());
    }
    AdjustSize();
    if (m_pTitleView != nullptr)
        m_pTitleView->Invalidate();
    Invalidate();
}

void STimelineViewElements::AdjustTimelineStartEnd()
{
    SetMaxRange(GetMaxStartTime(), GetMaxEndTime());
}

STime STimelineViewElements::SetTimelineOffset(const STime& offset)
{
    SetMaxRange(offset, offset);
    return GetMaxStartTime();
}

STime STimelineViewElements::GetMaxStartTime() const
{
    return SLanesPaneBase::GetMaxStartTime();
}

long STimelineViewElements::TimeToPos(const STime& time) const
{
    return SLanesPaneBase::TimeToPos(time);
}

unsigned long STimelineViewElements::CalcZoomForRange(const STime& start, const STime& end) const
{
    return SLanesPaneBase::CalcZoomForRange(start, end);
}

void STimelineViewElements::BringPtIntoView(long x, long y) const
{
    SLanesPaneBase::BringPtIntoView(x, y);
}

void STimelineViewElements::BringSelectionIntoView(const STime& time)
{
    if (time.GetSeconds() >= 0.0)
        BringPtIntoView(TimeToPos(time), -1);
}

bool STimelineViewElements::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    bool taken = false;
    for (long i = 0; i < GetItemCount(); ++i)
        if (auto* lane = dynamic_cast<STrackItem*>(GetItemFromPos(i)))
            taken = lane->TrackChanged(track, flags) || taken;
    return taken;
}

void STimelineViewElements::PlayheadPosChange(const STime& time)
{
    m_PlayheadTime = time;
    InvalidatePlayheadPos();
}

void STimelineViewElements::InvalidatePlayheadPos() const
{
    const SRect view = GetViewRect();
    const long x = TimeToPos(m_PlayheadTime);
    Invalidate(SRect(x - 2, view.Top(), x + 2, view.Bottom()));
    if (m_lLastPlayheadPos != -1)
        Invalidate(SRect(m_lLastPlayheadPos - 2, view.Top(), m_lLastPlayheadPos + 2, view.Bottom()));
    m_lLastPlayheadPos = -1;
}

void STimelineViewElements::Draw(SDraw& draw, const SRect& clip) const
{
    SLanesPaneBase::Draw(draw, clip);
    const SRect view = GetViewRect();
    const long x = TimeToPos(m_PlayheadTime);
    draw.DrawBox(SRect(x, view.Top(), x + 1, view.Bottom()), SColorMgr::Get().m_Playhead);
    m_lLastPlayheadPos = x;
}

bool STimelineViewElements::SetZoomValueAndPin(unsigned long zoom)
{
    m_lZoomPinPos = -1;
    const SRect view = GetViewRect();
    const long x = TimeToPos(m_PlayheadTime);
    long half = -1;
    if (view.Left() <= x && x <= view.Left() + view.Width())
        half = view.Width() / 2;
    const double before = GetSecondsPerPixel().GetSeconds();
    SLanesPaneBase::SetZoomValue(zoom);
    const bool changed = std::fabs(GetSecondsPerPixel().GetSeconds() - before) > 1e-12;
    if (half >= 0 && changed)
        m_lZoomPinPos = TimeToPos(m_PlayheadTime) - half;
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineItem* item = GetItemFromPos(i);
        if (item->GetType() == kTimelineItemGroup || item->GetType() == kTimelineItemAudio)
            item->RefreshSnapPoints();
    }
    return changed;
}

bool STimelineViewElements::SetScale(const STime& secondsPerPixel)
{
    const bool changed = SLanesPaneBase::SetScale(secondsPerPixel);
    if (m_pTitleView != nullptr)
        m_pTitleView->SetScale(GetSecondsPerPixel());
    Invalidate();
    return changed;
}

void STimelineViewElements::SetShowWave(bool show)
{
    SLanesPaneBase::SetShowWave(show);
}

void STimelineViewElements::WaveDataLoaded(SSoundFile* file)
{
    SLanesPaneBase::WaveDataLoaded(file);
}

void STimelineViewElements::InsertHitFile(const SString&, const SString&, const SPoint&) {}

void STimelineViewElements::InsertSoundFile(SSoundFile*, const SPoint&) {}

long STimelineViewElements::GetTimelineHeight() const
{
    return SLanesPaneBase::GetTimelineHeight() + kExtraHeight;
}

void STimelineViewElements::ClearLocalData()
{
    for (long i = 0; i < GetItemCount(); ++i)
        if (auto* lane = dynamic_cast<STrackItem*>(GetItemFromPos(i)))
            lane->ClearLocalData();
    SetMovingElements(false);
    GetMoveTimes().clear();
    SetMoveAnchor(nullptr);
    SetMoveSourceItem(nullptr);
    SetDropTargetItem(nullptr);
}

std::unique_ptr<STimelineItem> STimelineViewElements::RemoveItem(STimelineItem* item, bool destroy)
{
    // A move across lanes may point at the lane: every lane's gesture ends. Without one only
    // the lane's own does (the column's rebuild removes a thousand lanes one by one).
    if (IsMovingElements() || !GetMoveTimes().empty() || GetMoveSourceItem() != nullptr || GetDropTargetItem() != nullptr)
        ClearLocalData();
    else if (auto* lane = dynamic_cast<STrackItem*>(item))
        lane->ClearLocalData();
    return SLanesPaneBase::RemoveItem(item, destroy);
}

void STimelineViewElements::RemoveAll()
{
    ClearLocalData();
    SLanesPaneBase::RemoveAll();
}
