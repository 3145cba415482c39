/*
 * Runs the stack of track lanes on one time scale and keeps the ruler and the header column in
 * step with it. Range changes go through ApplyMaxRange, which hands the range in force to both
 * linked panes. A drag from another window enters at IsValidDropAtPos, which starts a gesture,
 * fills its records through SetupDragDrop and moves it; DropAtPos runs the same step, lands the
 * blocks and finishes. Draw and InvalidatePlayheadPos share the remembered column of the playhead
 * line. SetProjectController has to come before Initialize, and gesture state is cleared before
 * lanes leave the stack.
 */
#include "timeline/lanes/STimelineViewElements.h"

#include <algorithm>
#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/windows/SDragDropContainer.h"
#include "app/snap/SSnapMgr.h"
#include "foundation/prefs/SUserPrefs.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/STrackChange.h"
#include "timeline/framework/STimelineDrawHelper.h"
#include "timeline/gestures/SDropDrag.h"
#include "timeline/headers/STimelineLabelItem.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "timeline/lanes/STrackGroup.h"
#include "timeline/lanes/STrackItem.h"
#include "ui/controls/cursors/SCursor.h"
#include "timeline/titles/STimelineViewElementsTitle.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

STimelineViewElements::~STimelineViewElements()
{
    // Whichever of the two panes goes first unlinks the other.
    if (m_pInfoView != nullptr && m_pInfoView->GetLanesPane() == this)
        m_pInfoView->SetCrossElements(nullptr);
    if (m_pProjectController != nullptr && m_pProjectController->GetViewController()->GetLanesPane() == this)
    {
        // An id of 0 means the pane never registered, so there is nothing to give back.
        if (GetSnapID() != 0)
            m_pProjectController->GetSnapMgr().Unregister(GetSnapID());
        m_pProjectController->GetViewController()->SetLanesPane(nullptr);
    }
}

void STimelineViewElements::Initialize()
{
    // Repeated calls keep the id already held, so the pane never holds two registrations. Without
    // a controller nothing happens and the id stays 0, so a later call can still register.
    if (GetSnapID() != 0 || m_pProjectController == nullptr)
        return;
    SetSnapID(m_pProjectController->GetSnapMgr().Register(
        kSnapGeneral, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this))));
}

void STimelineViewElements::SetProjectController(SQVRProjectController* controller)
{
    if (m_pProjectController != nullptr && m_pProjectController->GetViewController()->GetLanesPane() == this)
        m_pProjectController->GetViewController()->SetLanesPane(nullptr);
    // The id belongs to the old project's snap manager and means nothing in another one. It is
    // given back there before the controller pointer changes, and the 0 lets Initialize register
    // with the new project. Setting the same controller again keeps the id.
    if (m_pProjectController != nullptr && m_pProjectController != controller && GetSnapID() != 0)
    {
        m_pProjectController->GetSnapMgr().Unregister(GetSnapID());
        SetSnapID(0);
    }
    m_pProjectController = controller;
    SetController(controller, controller != nullptr ? controller->GetViewController() : nullptr);
    if (controller != nullptr)
        controller->GetViewController()->SetLanesPane(this);
}

// The qualified call reaches the base version directly; an unqualified one would dispatch back to
// this override and recurse without end. The other forwarding methods below do the same.
void STimelineViewElements::Invalidate() const
{
    SLanesPaneBase::Invalidate();
}

void STimelineViewElements::Invalidate(const SRect& rect) const
{
    SLanesPaneBase::Invalidate(rect);
}

// Repaints the ruler and the lanes even when the range turns out unchanged; callers that want to
// avoid this use ApplyMaxRange and decide for themselves.
void STimelineViewElements::SetMaxRange(const STime& start, const STime& end)
{
    ApplyMaxRange(start, end);
    if (m_pTitleView != nullptr)
        m_pTitleView->Invalidate();
    Invalidate();
}

bool STimelineViewElements::ApplyMaxRange(const STime& start, const STime& end)
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    const double length = project != nullptr ? project->GetProjectLength().GetSeconds() : 0.0;
    // The end counts from the start. With a start of 10 s and a project of 120 s the sum is 730 s:
    // a requested end of 500 s becomes 730 s, while one of 900 s is kept. Without a project the
    // length counts as 0.
    double newEnd = start.GetSeconds() + length + kRangePastEnd;
    // An end that reaches the content's end is kept as it is, also one within the tolerance short
    // of it: a saved view's end, read back, may differ from this sum in its last digits, and an
    // unchanged project must save the same end again.
    if (end.GetSeconds() > newEnd - 1e-5)
        newEnd = end.GetSeconds();
    const SRangeTime& range = GetMaxRange();
    // Differences up to 1e-5 s count as no change, so rounding does not write the range back to
    // the header column or cause a full repaint.
    const bool changed = std::fabs(range.GetStart().GetSeconds() - start.GetSeconds()) > 1e-5 ||
                         std::fabs(range.GetEnd().GetSeconds() - newEnd) > 1e-5;
    if (changed)
    {
        // The base class takes the range first; the ruler and the header column then get what
        // GetMaxRange answers, so all three hold the same values.
        SLanesPaneBase::SetMaxRange(start, STime(newEnd));
        if (m_pTitleView != nullptr)
            m_pTitleView->SetMaxRange(GetMaxRange().GetStart(), GetMaxRange().GetEnd());
        if (m_pInfoView != nullptr)
            m_pInfoView->SaveViewRange(GetMaxRange().GetStart(), GetMaxRange().GetEnd());
    }
    // Outside the branch on purpose: the size is adjusted even when the range stayed the same.
    AdjustSize();
    return changed;
}

void STimelineViewElements::AdjustTimelineStartEnd()
{
    SetMaxRange(GetMaxStartTime(), GetMaxEndTime());
}

void STimelineViewElements::AdjustTimelineStartEnd(const SBitFlags& changes)
{
    // Changes the rows repaint themselves: their elements, a track's selection and name (its
    // header repaints its lane) and tracks coming and going (the header column repaints the
    // rows that moved).
    constexpr std::uint32_t kRepaintedByLanes =
        STrackChange::kElementChanges | STrackChange::kAnyChange | STrackChange::kTrackSelection |
        STrackChange::kSubSelection | STrackChange::kTrackName | STrackChange::kSubName | STrackChange::kSubStructure;
    const bool changed = ApplyMaxRange(GetMaxStartTime(), GetMaxEndTime());
    if (m_pTitleView != nullptr)
        m_pTitleView->Invalidate();
    // One flag outside the mask is enough for a full repaint, even when it comes together with
    // element flags. A changed range repaints too, because it concerns every row and not just the
    // changed elements.
    if (changed || (changes.m_Flags & ~kRepaintedByLanes) != 0)
        Invalidate();
}

STime STimelineViewElements::SetTimelineOffset(const STime& offset)
{
    // Passing the offset as the end as well always loses against the computed sum, so the end is
    // worked out afresh: an offset of 5 s with a project of 120 s gives 725 s.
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
    // A negative time leaves the view where it is.
    if (time.GetSeconds() >= 0.0)
        BringPtIntoView(TimeToPos(time), -1);
}

bool STimelineViewElements::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    bool taken = false;
    // The lane's call stands before the "||", so each track lane hears of the change even after an
    // earlier one took it. Swapping the operands would stop at the first taker and leave later
    // lanes out of date.
    for (long i = 0; i < GetItemCount(); ++i)
        if (auto* lane = dynamic_cast<STrackItem*>(GetItemFromPos(i)))
            taken = lane->TrackChanged(track, flags) || taken;
    return taken;
}

void STimelineViewElements::PlayheadPosChange(const STime& time)
{
    // The new time is stored first because InvalidatePlayheadPos works out the new column from it;
    // the old column comes from the position the last Draw remembered.
    m_PlayheadTime = time;
    InvalidatePlayheadPos();
}

void STimelineViewElements::InvalidatePlayheadPos() const
{
    // The line runs through every row of the lanes, in view or not: the rows kept around the
    // view hold it too.
    const SRect view = GetViewRect();
    const long bottom = std::max(view.Bottom(), GetComponent() != nullptr ? static_cast<long>(GetComponent()->getHeight()) : 0L);
    const long x = TimeToPos(m_PlayheadTime);
    // The column reaches 2 px to either side of the line: a playhead at 200 repaints 198 to 202.
    Invalidate(SRect(x - 2, 0, x + 2, bottom));
    if (m_lLastPlayheadPos != -1)
        Invalidate(SRect(m_lLastPlayheadPos - 2, 0, m_lLastPlayheadPos + 2, bottom));
    // The old column is now marked for repaint, so further calls before the next Draw need not
    // mark it again. Draw sets the position anew.
    m_lLastPlayheadPos = -1;
}

void STimelineViewElements::Draw(SDraw& draw, const SRect& clip) const
{
    // The painting order matters: lanes first, then the gesture's feedback, then the playhead
    // line, which so stays visible over both.
    SLanesPaneBase::Draw(draw, clip);
    // The live gesture's feedback over the lanes: a drag's preview below them, a rubber band.
    if (const STimelineDrag* drag = GetDrags().GetActive())
        drag->DrawFeedback(draw, nullptr, clip);
    const long x = TimeToPos(m_PlayheadTime);
    draw.DrawBox(SRect(x, clip.Top(), x + 1, clip.Bottom()), SColorMgr::Get().m_Playhead);
    // Remembered so that the next playhead change can repaint this column, even if a new scale has
    // since given the same time another position.
    m_lLastPlayheadPos = x;
}

bool STimelineViewElements::SetZoomValueAndPin(unsigned long zoom)
{
    m_lZoomPinPos = -1;
    const SRect view = GetViewRect();
    // The playhead's place is tested under the old scale, before the zoom is set. When it lies
    // outside the visible range, half stays -1 and no pin is computed.
    const long x = TimeToPos(m_PlayheadTime);
    long half = -1;
    if (view.Left() <= x && x <= view.Left() + view.Width())
        half = view.Width() / 2;
    const double before = GetSecondsPerPixel().GetSeconds();
    SLanesPaneBase::SetZoomValue(zoom);
    // The scales are compared rather than the zoom values, so a zoom step that leaves the scale as
    // it was reports no change and sets no pin.
    const bool changed = std::fabs(GetSecondsPerPixel().GetSeconds() - before) > 1e-12;
    // TimeToPos now works with the new scale. With a visible width of 800 and the playhead now at
    // 1500, the pin is 1500 - 400 = 1100, which puts the playhead in the middle.
    if (half >= 0 && changed)
        m_lZoomPinPos = TimeToPos(m_PlayheadTime) - half;
    // The lanes' snap points are times, which a new scale leaves where they were, so a zoom
    // step does not lay them out again.
    return changed;
}

bool STimelineViewElements::SetScale(const STime& secondsPerPixel)
{
    const bool changed = SLanesPaneBase::SetScale(secondsPerPixel);
    // The ruler gets the scale read back from this pane, not the argument, so both agree even if
    // the base class settled on another value.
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

// Answers null for empty space, other item types and lanes without a header, so callers that get a
// lane may ask it for its track without checking the header again.
STrackItem* STimelineViewElements::TrackLaneAt(const SPoint& p) const
{
    STimelineItem* item = GetItemFromPoint(p);
    if (item == nullptr || (item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio))
        return nullptr;
    auto* lane = dynamic_cast<STrackItem*>(item);
    return lane != nullptr && lane->GetHeader() != nullptr ? lane : nullptr;
}

void STimelineViewElements::InsertHitFile(const SString& set, const SString& file, const SPoint& point)
{
    SQVRViewController* view = GetViewController();
    if (STrackItem* lane = TrackLaneAt(point); lane != nullptr && view != nullptr)
        view->InsertHitFile(set, file, lane->GetTrack(), lane->GetTime(point.x));
}

void STimelineViewElements::InsertSoundFile(SSoundFile* file, const SPoint& point)
{
    SQVRViewController* view = GetViewController();
    STrackItem* lane = TrackLaneAt(point);
    // A group lane passes TrackLaneAt but is turned away here, and the call then does nothing.
    if (lane != nullptr && view != nullptr && lane->GetType() == kTimelineItemAudio)
        view->InsertSoundFile(file, lane->GetTrack(), lane->GetTime(point.x));
}

void STimelineViewElements::AddVolumePoint(const SPoint& point)
{
    STimelineItem* item = GetItemFromPoint(point);
    if (item == nullptr || (item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio))
        return;
    if (auto* lane = dynamic_cast<STrackItem*>(item))
        lane->AddVolumePoint(point);
}

// ----- drags from other windows -----

bool STimelineViewElements::SetupDragDrop(SCueInfo*, const STime& length)
{
    // GetCarried answers null unless a carrying drag is live, so the gesture has to begin before
    // any of the SetupDragDrop overloads can add records.
    SMoveRecords* carried = GetCarried();
    if (carried == nullptr)
        return false;
    SMoveTimes record;
    // The record's start stays at 0, so its end is the block's length. A length of 0, or one
    // within the tolerance of it, would give a block too short to see or place, and the quick-fill
    // default replaces it.
    record.m_End = length.GetSeconds() > STime::kTolerance ? length : STime(SUserPrefs::Get()->GetQFDefaultLength());
    carried->m_Records.push_back(std::move(record));
    carried->HoldLast();
    return true;
}

bool STimelineViewElements::SetupDragDrop(SSoundFile*)
{
    SMoveRecords* carried = GetCarried();
    if (carried == nullptr)
        return false;
    SMoveTimes record;
    record.m_End = STime(SUserPrefs::Get()->GetQFDefaultLength());
    carried->m_Records.push_back(std::move(record));
    carried->HoldLast();
    return true;
}

bool STimelineViewElements::SetupDragDrop(SSeqTrack* track)
{
    SMoveRecords* carried = GetCarried();
    if (carried == nullptr || track == nullptr || track->GetElementList().empty())
        return false;
    for (const SElementPtr& element : track->GetElementList())
    {
        SMoveTimes record;
        record.m_Start = element->GetStart();
        record.m_End = element->GetEnd();
        carried->m_Records.push_back(std::move(record));
    }
    // The first element in the track's list is the held one, so the drop time is where its start
    // lands. The index is valid because an empty list was refused above.
    carried->m_Anchor = 0;
    return true;
}

bool STimelineViewElements::IsValidDropAtPos(const SPoint& p, const SBitFlags& flags, const SDragDropContainer* container)
{
    if (container == nullptr)
        return false;
    // A carrying drag without a source lane is a drag from another window.
    const SCarryingDrag* carry = GetCarryingDrag();
    // A live carrying drag with a source lane is a move that began in this pane, and the outside
    // drag replaces it. Later steps of the same outside drag find their own gesture without a
    // source and go straight to Motion, so the payload is read on the first step only.
    if (carry == nullptr || carry->GetSource() != nullptr)
    {
        SCueInfo* cue = nullptr;
        SSoundFile* file = nullptr;
        SSeqTrack* track = nullptr;
        STime length(0.0);
        // The payload is checked before Begin, so a refused one leaves a gesture that is still
        // live untouched.
        switch (container->GetKind())
        {
            case SDragDropContainer::kKindTrack:
                track = container->GetTrack();
                if (track == nullptr || track->GetElementList().empty())
                    return false;
                break;
            case SDragDropContainer::kKindSoundFile:
                file = container->GetSoundFile();
                if (file == nullptr)
                    return false;
                break;
            case SDragDropContainer::kKindCue:
            {
                cue = container->GetCue();
                if (cue == nullptr)
                    return false;
                SQVRViewController* view = GetViewController();
                const SQVRCommandController* commands = view != nullptr ? view->GetCommandController() : nullptr;
                // Without a command controller the length stays 0, which SetupDragDrop turns into
                // the default length.
                length = commands != nullptr ? commands->GetRecommendedElementLength() : STime(0.0);
                break;
            }
            default: return false;
        }
        // The drag starts first (a gesture still live ends), then its blocks are set up.
        GetDrags().Begin(std::make_unique<SDropDrag>(*this, cue, file, track, container->GetFlag()), p, flags);
        // Just one of the three pointers is set here: each case fills its own and refuses null.
        if (track != nullptr)
            SetupDragDrop(track);
        else if (file != nullptr)
            SetupDragDrop(file);
        else
            SetupDragDrop(cue, length);
    }
    GetDrags().Motion(p, flags);
    // The drag is asked for again after Motion instead of reusing carry, which was read before
    // Begin and may be null or point at the gesture that was replaced.
    const SCarryingDrag* drop = GetCarryingDrag();
    return drop != nullptr && drop->HasPlace();
}

bool STimelineViewElements::DropAtPos(const SPoint& p, const SBitFlags& flags, const SDragDropContainer* container)
{
    // A drop that no drag step announced is set up here first, so it never lands at −1.
    if (container == nullptr || !IsValidDropAtPos(p, flags, container))
        return false;
    SCarryingDrag* drop = GetCarryingDrag();
    const std::optional<STime> dropTime = GetDropTime();
    // A drop time is needed, and it may lie below 0 only by the rounding tolerance. The returns up
    // to here do not finish the gesture; DragDropCleanUp ends it.
    if (GetViewController() == nullptr || drop == nullptr || !dropTime || dropTime->GetSeconds() < -STime::kTolerance)
        return false;
    // Land has to come before Finish, which ends the gesture that drop points to. The result is
    // kept in a local, and Finish runs whether or not the blocks were inserted.
    const bool dropped = drop->Land(p);
    GetDrags().Finish(p, flags);
    return dropped;
}

std::shared_ptr<SSeqTrackBase> STimelineViewElements::GetPositionTrack(const SPoint& p) const
{
    // The lane that takes the blocks wins over the one under the point. If that lane has no header
    // the answer is empty, without falling back to the point.
    if (const STrackItem* target = GetDropTargetItem())
        return target->GetHeader() != nullptr ? target->GetTrack() : nullptr;
    const STrackItem* lane = TrackLaneAt(p);
    return lane != nullptr ? lane->GetTrack() : nullptr;
}

void STimelineViewElements::SetPlayheadPosElemDrag(const STime& time)
{
    // A time just below 0, within the tolerance, still counts as a valid position, so rounding at
    // the start of the timeline does not stop the playhead from following.
    if (time.GetSeconds() < -STime::kTolerance)
        return;
    m_PlayheadTime = time;
    InvalidatePlayheadPos();
    SLanesPaneBase::SetPlayheadPosElemDrag(time);
}

// ----- context menus and cursors -----

unsigned long STimelineViewElements::GetItemTagFromPoint(const SPoint& p) const
{
    const STimelineItem* item = GetItemFromPoint(p);
    const auto* lane = dynamic_cast<const STimelineElementItem*>(item);
    if (lane == nullptr || lane->GetHeader() == nullptr)
        return 0;
    const std::shared_ptr<SSeqTrackBase> track = lane->GetHeader()->GetTrack();
    // A locked track answers 0 like empty space, and GetContextMenuType then offers no menu.
    if (track == nullptr || track->IsLocked())
        return 0;
    return static_cast<unsigned long>(item->GetType());
}

unsigned long STimelineViewElements::GetContextMenuType(const SPoint& p) const
{
    const unsigned long type = GetItemTagFromPoint(p);
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    if (type == 0 || project == nullptr)
        return 0;
    const bool volumes = !project->GetSelectedVolumes().empty();
    if (type == kTimelineItemGroup || type == kTimelineItemAudio)
    {
        // The mix area is tested before the selection, so a click there answers 3 whatever is
        // selected.
        if (type == kTimelineItemGroup)
            if (const auto* group = dynamic_cast<const STrackGroup*>(GetItemFromPoint(p));
                group != nullptr && group->IsPointInsideMixArea(p))
                return 3;
        const size_t selected = project->GetSelectedElements().size();
        if (selected == 0)
            return 8;
        // Selected volume points matter only beside a single selected element: one element with
        // points gives 5, but two elements on one track give 6 with or without points.
        if (selected == 1)
            return volumes ? 5 : 4;
        return project->IsSelectedElementsInMultiTracks() ? 7 : 6;
    }
    if (type == 5)
        return volumes ? 1 : 2;
    return 0;
}

bool STimelineViewElements::AdjustCursor(const SPoint& p)
{
    // The first item in stack order that takes the cursor ends the search, so later items are not
    // asked.
    for (long i = 0; i < GetItemCount(); ++i)
        if (GetItemFromPos(i)->AdjustCursor(p))
            return true;
    SCursor::SetArrowCursor(GetComponent());
    return true;
}

long STimelineViewElements::GetTimelineHeight() const
{
    return SLanesPaneBase::GetTimelineHeight() + kExtraHeight;
}

void STimelineViewElements::ClearLocalData()
{
    SLanesPaneBase::ClearLocalData();
}

void STimelineViewElements::ClearAllLocalData()
{
    // The pane goes first, which aborts the live gesture while every lane it may point at is still
    // in the stack; the lanes then reset their own state.
    ClearLocalData();
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineItem* item = GetItemFromPos(i);
        if (item->GetType() != kTimelineItemGroup && item->GetType() != kTimelineItemAudio)
            continue;
        if (auto* lane = dynamic_cast<STrackItem*>(item))
            lane->ClearLocalData();
    }
}

std::unique_ptr<STimelineItem> STimelineViewElements::RemoveItem(STimelineItem* item, bool destroy)
{
    // A move across lanes may point at the lane: every lane's gesture ends. Without one only
    // the lane's own does (the column's rebuild removes a thousand lanes one by one).
    if (IsMovingElements() || !GetMoveTimes().empty() || GetMoveSourceItem() != nullptr || GetDropTargetItem() != nullptr)
        ClearAllLocalData();
    else if (auto* lane = dynamic_cast<STrackItem*>(item))
        lane->ClearLocalData();
    // By now no gesture refers to the lane. Clearing after the removal would be too late:
    // ClearAllLocalData walks the stack and would miss this lane, and with destroy set the lane
    // might be gone.
    return SLanesPaneBase::RemoveItem(item, destroy);
}

void STimelineViewElements::RemoveAll()
{
    // Has to run while the stack is still filled, since it reaches the lanes through their
    // positions.
    ClearAllLocalData();
    SLanesPaneBase::RemoveAll();
}
