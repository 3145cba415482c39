/*
 * Owns the link between the view controller and two items, the ruler and the marker lane, and
 * forwards the controller's notices to whichever item they concern. SetController should come
 * before Initialize, because the items are built with the project and its marker track as known at
 * that moment. The item pointers are plain observers of items held by the base view, so the
 * removal methods clear them. Until Initialize has run, and after RemoveAll, the notices do
 * nothing and the queries answer false.
 */
#include "timeline/titles/STimelineViewElementsTitle.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "timeline/titles/SElementsMarkersItem.h"
#include "timeline/titles/SElementsRulerItem.h"
#include "ui/controls/cursors/SCursor.h"

STimelineViewElementsTitle::STimelineViewElementsTitle() = default;

STimelineViewElementsTitle::~STimelineViewElementsTitle()
{
    // The slot is emptied only if it still holds this pane; another pane may have registered
    // since.
    if (SQVRViewController* view = GetViewController(); view != nullptr && view->GetRulerPane() == this)
        view->SetRulerPane(nullptr);
}

void STimelineViewElementsTitle::SetController(SQVRProjectController* controller)
{
    // The old view controller is fetched before the base class stores the new one; afterwards it
    // could no longer be reached to sign off there.
    SQVRViewController* old = GetViewController();
    if (old != nullptr && old->GetRulerPane() == this)
        old->SetRulerPane(nullptr);
    m_pProject = controller;
    SQVRViewController* view = controller != nullptr ? controller->GetViewController() : nullptr;
    STimelineViewBase::SetController(controller, view);
    // With no view controller there is nothing to register with, and the pane stays detached.
    if (view == nullptr)
        return;
    view->SetRulerPane(this);
    // Whether a marker may go at the playhead depends on the flags drawn here, so on the zoom.
    if (SQVRCommandController* command = view->GetCommandController())
        command->SetMarkerPlaceTest([view](const STime& t) { return view->CanAddMarker(t); });
}

void STimelineViewElementsTitle::Initialize()
{
    // A repeated call replaces the items instead of adding a second pair. RemoveItem also resets
    // the matching pointer.
    if (m_pRulerItem != nullptr)
        RemoveItem(m_pRulerItem, true);
    if (m_pMarkersItem != nullptr)
        RemoveItem(m_pMarkersItem, true);

    auto ruler = std::make_unique<SElementsRulerItem>();
    ruler->SetProjectController(m_pProject);
    // Ownership moves to the view; the returned pointer is kept for direct calls.
    m_pRulerItem = static_cast<SElementsRulerItem*>(AddItem(std::move(ruler)));
    InitializeItem(m_pRulerItem);
    // A new ruler's playhead may lie before the range: with a range starting at 10 s and a
    // playhead at 4 s, it is moved to 10 s and the change is announced.
    if (GetMaxStartTime() > m_pRulerItem->GetPlayheadTime())
        m_pRulerItem->SetAndNotifyPlayheadPos(GetMaxStartTime());

    const SQVRViewController* view = GetViewController();
    auto markers = std::make_unique<SElementsMarkersItem>(
        m_pProject, SElementsMarkersItem::MasterMarkerTrack(view != nullptr ? view->GetProjectData() : nullptr));
    m_pMarkersItem = static_cast<SElementsMarkersItem*>(AddItem(std::move(markers)));
    InitializeItem(m_pMarkersItem);

    ArrangeItems();
    Invalidate();
}

void STimelineViewElementsTitle::SetMaxRange(const STime& start, const STime& end)
{
    STimelineViewBase::SetMaxRange(start, end);
    // Moves the playhead forward only: a new start of 5 s pulls a playhead at 3 s to 5 s but
    // leaves one at 8 s alone.
    if (m_pRulerItem != nullptr && start > m_pRulerItem->GetPlayheadTime())
        m_pRulerItem->SetAndNotifyPlayheadPos(start);
}

std::unique_ptr<STimelineItem> STimelineViewElementsTitle::RemoveItem(STimelineItem* item, bool destroy)
{
    // The pointers are cleared before the base call, which may destroy the item, so neither is
    // left dangling.
    if (item != nullptr && item == m_pMarkersItem)
        m_pMarkersItem = nullptr;
    if (item != nullptr && item == m_pRulerItem)
        m_pRulerItem = nullptr;
    return STimelineViewBase::RemoveItem(item, destroy);
}

void STimelineViewElementsTitle::RemoveAll()
{
    m_pMarkersItem = nullptr;
    m_pRulerItem = nullptr;
    STimelineViewBase::RemoveAll();
}

bool STimelineViewElementsTitle::AdjustCursor(const SPoint& p)
{
    // The first item that claims the point sets the cursor and ends the search. The result is true
    // either way, since the arrow counts as handling it too.
    for (long i = 0; i < GetItemCount(); ++i)
        if (STimelineItem* item = GetItemFromPos(i); item != nullptr && item->AdjustCursor(p))
            return true;
    SCursor::SetArrowCursor(GetComponent());
    return true;
}

long STimelineViewElementsTitle::GetViewDimension() const
{
    return GetVisibleViewRect().Width();
}

bool STimelineViewElementsTitle::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    // False when there is no marker lane; otherwise the lane decides whether the track concerns
    // it.
    return m_pMarkersItem != nullptr && m_pMarkersItem->TrackChanged(track, flags);
}

void STimelineViewElementsTitle::PlayheadPosChange(const STime& time)
{
    if (m_pRulerItem != nullptr)
        m_pRulerItem->SetPlayheadPos(time);
}

void STimelineViewElementsTitle::OnRefVideoChanged()
{
    if (m_pMarkersItem != nullptr)
        m_pMarkersItem->OnRefVideoChanged();
}

bool STimelineViewElementsTitle::MarkerExistsAt(const STime& time) const
{
    return m_pMarkersItem != nullptr && m_pMarkersItem->MarkerExistsAt(time);
}

void STimelineViewElementsTitle::SetCurrAsPlayheadGhostPos()
{
    if (m_pRulerItem != nullptr)
        m_pRulerItem->SetCurrAsPlayheadGhostPos();
}

void STimelineViewElementsTitle::ErasePlayheadGhost()
{
    if (m_pRulerItem != nullptr)
        m_pRulerItem->ErasePlayheadGhost();
}
