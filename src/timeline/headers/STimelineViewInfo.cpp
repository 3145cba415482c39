/*
 * Runs the header column and keeps it in step with the lanes pane: for each row a header goes into
 * this pane and its lane into the other, at matching places. Initialize builds the rows from the
 * project's root track. A structural change only sets a flag, or clears the rows as well, and
 * OnDocumentChanged later adds the missing rows or rebuilds them; other changes are offered to the
 * headers in turn. Rows removed during such a change are kept until it ends, because a header may
 * still be running. The mouse part starts and ends the reorder drag, places its insertion mark and
 * carries out the drop.
 */
#include "timeline/headers/STimelineViewInfo.h"

#include "sequence/tracks/STrackChange.h"
#include "timeline/gestures/SHeaderReorderDrag.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "project/document/SProjectData.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/framework/SJuceTimelineViewBase.h"
#include "timeline/headers/SAudioLabelItem.h"
#include "timeline/headers/SStandardButton.h"
#include "timeline/headers/STrackLabelGroup.h"
#include "timeline/lanes/SAudioItem.h"
#include "timeline/lanes/STimelineViewElements.h"
#include "timeline/lanes/STrackGroup.h"
#include "ui/controls/cursors/SCursor.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
// Tells the rows of groups and audio tracks from other items in the column.
bool IsTrackRow(const STimelineItem& item)
{
    return item.GetType() == kTimelineItemGroup || item.GetType() == kTimelineItemAudio;
}

/** The children of a track that have rows, in order: its groups and audio tracks, not the preview track. */
SSeqTrack::TrackList TracksWithRows(const SSeqTrack& parent)
{
    SSeqTrack::TrackList children;
    parent.GetChildTracks(children,
                          static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                          SSeqTrackBase::eTrackSearchAny, false);
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](const std::shared_ptr<SSeqTrackBase>& child) {
                                      return child->IsUsage(SSeqTrackBase::eUsagePreview);
                                  }),
                   children.end());
    return children;
}

/** The type of a track's row: a group's or an audio track's. */
long RowTypeOf(const SSeqTrackBase& track)
{
    // Whatever is not a group counts as audio, which holds here because the callers pass children
    // from TracksWithRows.
    return track.IsUsage(SSeqTrackBase::eUsageGroup) ? kTimelineItemGroup : kTimelineItemAudio;
}

bool IsSelectedTrack(const STimelineLabelItem& header)
{
    const std::shared_ptr<SSeqTrackBase> track = header.GetTrack();
    return track != nullptr && track->IsSelected();
}

/** A change being handed out: removed rows are deleted when the outermost one ends. */
class ChangeScope
{
public:
    // Keeps references to the pane's depth counter and list of removed rows, so nested scopes
    // share them and the pane must outlive the scope.
    ChangeScope(int& depth, std::vector<std::unique_ptr<STimelineItem>>& retired) : m_Depth(depth), m_Retired(retired)
    {
        ++m_Depth;
    }
    ~ChangeScope()
    {
        if (--m_Depth == 0)
        {
            // The rows are moved to a local list before they are destroyed, so a destructor that
            // comes back to the pane finds an empty member list. The depth is already 0 by then,
            // so Retire deletes directly.
            auto retired = std::move(m_Retired);
            m_Retired.clear();
        }
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    int& m_Depth;
    std::vector<std::unique_ptr<STimelineItem>>& m_Retired;
};
} // namespace

// The pane holds the button faces for its whole life, so they stay loaded while a rebuild has
// removed the old rows and not yet made the new ones.
STimelineViewInfo::STimelineViewInfo() : m_pButtonFaces(SStandardButton::HoldFaces())
{
    SetBackgroundColor(SColorMgr::Get().m_HeaderColumnBackground);
}

STimelineViewInfo::~STimelineViewInfo()
{
    // Both links are cleared only while they still name this pane, so a pane that has taken its
    // place stays linked.
    if (m_pLanes != nullptr && m_pLanes->GetInfoView() == this)
        m_pLanes->SetInfoView(nullptr);
    if (m_pProjectController != nullptr && m_pProjectController->GetViewController()->GetHeaderPane() == this)
        m_pProjectController->GetViewController()->SetHeaderPane(nullptr);
}

// The old controller is unlinked while the member still names it. Set the controller before the
// rows are built, because AddNewItem hands the current one to the header and the lane it makes.
void STimelineViewInfo::SetProjectController(SQVRProjectController* controller)
{
    if (m_pProjectController != nullptr && m_pProjectController->GetViewController()->GetHeaderPane() == this)
        m_pProjectController->GetViewController()->SetHeaderPane(nullptr);
    m_pProjectController = controller;
    SetController(controller, controller != nullptr ? controller->GetViewController() : nullptr);
    if (controller != nullptr)
        controller->GetViewController()->SetHeaderPane(this);
}

// The lanes pane must be linked before the rows are built, since AddNewItem keeps no lane without
// it.
void STimelineViewInfo::SetCrossElements(STimelineViewElements* lanes)
{
    m_pLanes = lanes;
    if (lanes != nullptr)
        lanes->SetInfoView(this);
}

STimelineLabelItem* STimelineViewInfo::GetHeader(long index) const
{
    return dynamic_cast<STimelineLabelItem*>(GetItemFromPos(index));
}

// ----- building the rows -----

void STimelineViewInfo::Initialize()
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    if (project == nullptr || project->GetRootTrack() == nullptr)
        return;
    // LoadGroupItems appends, so rows left from an earlier build would otherwise appear twice.
    if (GetItemCount() > 0 || (m_pLanes != nullptr && m_pLanes->GetItemCount() > 0))
        RemoveAll();
    SSeqTrack* root = project->GetRootTrack();
    LoadGroupItems(root);

    // The pointer is also kept as a mark of this build: AddRowsOfNewTracks compares it with the
    // root's current extras to see whether the rows still belong to them.
    m_pViewExtras = dynamic_cast<SViewExtras*>(root->CreateViewExtras());
    double start = SViewExtras::kDefaultProjectStart;
    double end = SViewExtras::kDefaultProjectEnd;
    if (m_pViewExtras != nullptr)
    {
        const double offset = project->GetLeftEdgeOffset().GetSeconds();
        // The project's left edge offset wins over the stored start, but a difference within 1e-5
        // is ignored: a stored 2.0 stays for an offset of 2.000001 and is replaced for 2.1.
        if (std::fabs(offset - m_pViewExtras->GetProjectStart()) > 1e-5)
            m_pViewExtras->SetProjectStart(offset);
        start = m_pViewExtras->GetProjectStart();
        end = m_pViewExtras->GetProjectEnd();
    }
    if (m_pLanes != nullptr)
        m_pLanes->SetMaxRange(STime(start), STime(end));
    BringSelectedRowIntoView();
    Invalidate();
}

// With several selected rows the topmost one is brought into view; with none the lanes stay where
// they are.
void STimelineViewInfo::BringSelectedRowIntoView() const
{
    if (m_pLanes == nullptr)
        return;
    for (long i = 0; i < GetItemCount(); ++i)
    {
        const STimelineLabelItem* header = GetHeader(i);
        if (header != nullptr && IsSelectedTrack(*header))
        {
            m_pLanes->BringPtIntoView(-1, header->GetTop());
            return;
        }
    }
}

void STimelineViewInfo::LoadGroupItems(SSeqTrack* parent)
{
    if (parent == nullptr)
        return;
    // While the counter is above 0, ArrangeAndInvalidateItems returns at once, so rows that ask
    // for a layout as they initialise do not cause one each. The arrangement is done once, after
    // the loop. A counter rather than a flag lets builds nest.
    ++m_iBuilding;
    for (const std::shared_ptr<SSeqTrackBase>& child : TracksWithRows(*parent))
        AddNewItem(child, RowTypeOf(*child), kAddAtEnd, nullptr);
    --m_iBuilding;
    ArrangeItems();
    if (m_pLanes != nullptr)
        m_pLanes->ArrangeItems();
}

// True when the track, or the root's child that contains it, has no row yet. For a new track
// inside group G the climb stops at G: if G already has a row the answer is false and the caller
// rebuilds everything.
bool STimelineViewInfo::IsWithinNewTopLevelTrack(const SSeqTrackBase& track) const
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    const SSeqTrack* root = project != nullptr ? project->GetRootTrack() : nullptr;
    const SSeqTrackBase* topLevel = &track;
    // The climb ends at the child of the root; for the root itself, or a track outside its tree,
    // it ends at null and the answer is false.
    while (topLevel != nullptr && topLevel->GetParentTrack() != root)
        topLevel = topLevel->GetParentTrack();
    if (root == nullptr || topLevel == nullptr)
        return false;
    for (long i = 0; i < GetItemCount(); ++i)
        if (const STimelineLabelItem* header = GetHeader(i); header != nullptr && header->GetTrack().get() == topLevel)
            return false;
    return true;
}

// Adds the missing top-level rows without rebuilding the others. False means that the rows do not
// fit the tracks and a full rebuild is needed; true covers the case of nothing to add.
bool STimelineViewInfo::AddRowsOfNewTracks()
{
    SProjectData* project = m_pProjectController != nullptr ? m_pProjectController->GetProjectData() : nullptr;
    SSeqTrack* root = project != nullptr ? project->GetRootTrack() : nullptr;
    // The root's view extras are new when its state was put back (an undo): the rows and the
    // range are built again from them.
    if (root == nullptr || root->GetViewExtras() != m_pViewExtras)
        return false;
    std::vector<STimelineLabelItem*> shown; // the top-level rows, top to bottom
    for (long i = 0; i < GetItemCount(); ++i)
        if (STimelineLabelItem* header = GetHeader(i);
            header != nullptr && IsTrackRow(*header) && header->GetParentHeader() == nullptr)
            shown.push_back(header);

    // The rows shown must be the root's children in order with the new ones left out; each new
    // child goes before the row of the next child that has one.
    std::vector<std::pair<std::shared_ptr<SSeqTrackBase>, size_t>> added; // a new child, the shown row it goes before
    size_t next = 0;
    // Walks the children and the shown rows together. With rows A, C and children A, B, C, D: A
    // matches, B is noted before row 1 (C), C matches, and D is noted with index 2, past the end,
    // so it is appended.
    for (const std::shared_ptr<SSeqTrackBase>& child : TracksWithRows(*root))
    {
        if (next < shown.size() && shown[next]->GetTrack() == child)
            ++next;
        else
            added.emplace_back(child, next);
    }
    // A row left unmatched means that a track has gone or the order changed. With rows A, C and
    // children C, A, only A is matched, next stays 1 against 2 rows, and the rebuild is asked for.
    // Nothing has been inserted yet at this point.
    if (next != shown.size())
        return false;
    if (added.empty())
        return true;

    std::vector<STimelineLabelItem*> made;
    ++m_iBuilding;
    // Several new children noted before the same row keep their order, as each goes directly above
    // that row and so below the one inserted before it.
    for (const auto& [child, before] : added)
        made.push_back(before < shown.size() ? AddNewItem(child, RowTypeOf(*child), kAddBefore, shown[before])
                                             : AddNewItem(child, RowTypeOf(*child), kAddAtEnd, nullptr));
    --m_iBuilding;
    ArrangeItems();
    // Starts from the full height so that the minimum is the top of the uppermost new row.
    long top = GetTimelineHeight();
    for (const STimelineLabelItem* header : made)
        if (header != nullptr)
            top = std::min(top, header->GetTop());
    // The rows above the first new one stay where they were; those below it moved down, and the
    // stacks only grew, so their new ends are the ends of what changed.
    const auto widthOf = [](const SDrawingView& pane) {
        return pane.GetComponent() != nullptr ? static_cast<long>(pane.GetComponent()->getWidth()) : 0L;
    };
    STimelineViewBase::Invalidate(SRect(0, top, widthOf(*this), GetTimelineHeight()));
    if (m_pLanes != nullptr)
    {
        // The lanes are arranged and resized before the repaint, whose bottom end is their new
        // height.
        m_pLanes->ArrangeItems();
        m_pLanes->AdjustSize();
        m_pLanes->Invalidate(SRect(0, top, widthOf(*m_pLanes), m_pLanes->GetTimelineHeight()));
    }
    BringSelectedRowIntoView();
    return true;
}

namespace
{
// Puts an item into either pane by the same rule, which keeps header and lane at matching places.
// Without a reference, before and after both become an append.
template <typename Pane> void Place(Pane& pane, std::unique_ptr<STimelineItem> item, eAddNewItemsType where,
                                    const STimelineItem* reference)
{
    if (where == kAddBefore && reference != nullptr)
        pane.InsertBefore(reference, std::move(item));
    else if (where == kAddAfter && reference != nullptr)
        pane.InsertAfter(reference, std::move(item));
    else
        pane.AddItem(std::move(item));
}
} // namespace

// Makes a header and its lane, links them, places them in their panes and initialises them. The
// returned pointer is not owning; the pane holds the header.
STimelineLabelItem* STimelineViewInfo::AddNewItem(const std::shared_ptr<SSeqTrackBase>& track, long type,
                                                  eAddNewItemsType where, STimelineLabelItem* reference,
                                                  const std::function<void(STimelineLabelItem&)>& prepare)
{
    std::unique_ptr<STimelineLabelItem> header;
    std::unique_ptr<STimelineElementItem> lane;
    if (type == kTimelineItemGroup)
    {
        header = std::make_unique<STrackLabelGroup>();
        lane = std::make_unique<STrackGroup>();
    }
    else if (type == kTimelineItemAudio)
    {
        header = std::make_unique<SAudioLabelItem>();
        lane = std::make_unique<SAudioItem>();
    }
    else
    {
        // Other row types are not made here, and neither pane is changed.
        return nullptr;
    }
    // Plain pointers are kept because ownership moves to the panes below.
    STimelineLabelItem* made = header.get();
    STimelineElementItem* madeLane = lane.get();
    made->SetData(track);
    made->SetLaneItem(madeLane);
    madeLane->SetHeader(made);
    made->SetProjectController(m_pProjectController);
    madeLane->SetProjectController(m_pProjectController);
    // The caller's preparation runs before the header is inserted and initialised, so what it sets
    // is in place when the row takes its height.
    if (prepare)
        prepare(*made);

    Place(*this, std::move(header), where, reference);
    // The lane is placed relative to the reference header's lane. Without a lanes pane the new
    // lane dies at the end of this function, so the link is cleared before InitializeItem could
    // follow it.
    if (m_pLanes != nullptr)
        Place(*m_pLanes, std::move(lane), where, reference != nullptr ? reference->GetLaneItem() : nullptr);
    else
        made->SetLaneItem(nullptr);
    // The header initialises its lane after taking its height; the lane lays out its snap
    // points as it initialises.
    InitializeItem(made);
    return made;
}

// Puts back a row of the kind RemoveNotOwnedItem hands out. The row comes by value, so when its
// header is missing or of another type, whatever it holds is destroyed on return.
STimelineLabelItem* STimelineViewInfo::AddExistingItem(STimelineRow row, eAddNewItemsType where,
                                                       STimelineLabelItem* reference)
{
    auto* header = dynamic_cast<STimelineLabelItem*>(row.header.get());
    if (header == nullptr)
        return nullptr;
    // Taken before the move below empties the row's own pointer.
    STimelineItem* lane = row.lane.get();
    Place(*this, std::move(row.header), where, reference);
    if (m_pLanes != nullptr && row.lane)
        Place(*m_pLanes, std::move(row.lane), where, reference != nullptr ? reference->GetLaneItem() : nullptr);
    header->SetShow(true);
    header->ShowItemInTimeline(true);
    if (lane != nullptr)
        lane->SetShow(true);
    return header;
}

// Takes a row out of both panes and hands its ownership to the caller. With hide set, both items
// are also marked as not shown, which AddExistingItem undoes; a null header gives an empty row.
STimelineRow STimelineViewInfo::RemoveNotOwnedItem(STimelineLabelItem* header, bool hide)
{
    STimelineRow row;
    if (header == nullptr)
        return row;
    if (hide)
        header->ShowItemInTimeline(false);
    // A reorder drag that holds this header must end before the header leaves the pane.
    EndDrag(header);
    STimelineItem* lane = header->GetLaneItem();
    row.header = RemoveItem(header, false);
    if (lane != nullptr && m_pLanes != nullptr)
        row.lane = m_pLanes->RemoveItem(lane, false);
    if (hide)
    {
        header->SetShow(false);
        if (lane != nullptr)
            lane->SetShow(false);
    }
    return row;
}

// Lays out both panes and repaints them on request. During a build the call does nothing, so the
// builder must arrange the panes itself at the end.
void STimelineViewInfo::ArrangeAndInvalidateItems(bool invalidate)
{
    if (m_iBuilding > 0)
        return;
    ArrangeItems();
    if (m_pLanes != nullptr)
        m_pLanes->ArrangeItems();
    if (!invalidate)
        return;
    if (m_pLanes != nullptr)
    {
        m_pLanes->AdjustSize();
        m_pLanes->Invalidate();
    }
    // The base version is called because this class's own Invalidate would repaint the lanes a
    // second time.
    STimelineViewBase::Invalidate();
}

void STimelineViewInfo::DestroyLane(STimelineItem* lane)
{
    if (lane != nullptr && m_pLanes != nullptr)
        m_pLanes->RemoveItem(lane, true);
}

// Moves the header alone; its lane follows when MoveLabelItemChildren is called. If the header is
// not in this pane nothing is inserted.
void STimelineViewInfo::MoveHeaderAfter(STimelineLabelItem* header, STimelineLabelItem* after)
{
    if (std::unique_ptr<STimelineItem> taken = RemoveItem(header, false))
        InsertAfter(after, std::move(taken));
}

void STimelineViewInfo::Retire(std::unique_ptr<STimelineItem> item)
{
    if (!item)
        return;
    // While a change is being handed out, the removed header may be the one whose TrackChanged is
    // still running, so it is kept until the outermost ChangeScope ends. Otherwise it is deleted
    // now.
    if (m_iChangeDepth > 0)
        m_Retired.push_back(std::move(item));
    else
        item.reset();
}

// A row with a parent header is removed by that parent, which keeps its own layer rows; a
// top-level row is taken out here together with its lane.
void STimelineViewInfo::RemoveTrackRow(STimelineLabelItem* header)
{
    if (header == nullptr)
        return;
    EndDrag(header);
    if (STimelineLabelItem* parent = header->GetParentHeader())
    {
        parent->DeleteItem(header);
    }
    else
    {
        header->PreDestroy();
        // The lane goes first, while the header that it reads its track through still exists.
        DestroyLane(header->GetLaneItem());
        Retire(RemoveItem(header, false));
    }
    ArrangeAndInvalidateItems(true);
}

void STimelineViewInfo::RemoveAll()
{
    // Ends a reorder drag before the rows it refers to disappear.
    EndDrag();
    STimelineViewBase::RemoveAll();
    if (m_pLanes != nullptr)
        m_pLanes->RemoveAll();
}

// ----- notifications -----

bool STimelineViewInfo::TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags)
{
    if (STrackChange::Has(flags, STrackChange::kStructure))
    {
        // A track came: when it, or the top-level track it is in, has no row yet, the rows of
        // the new top-level tracks are made once the change is done.
        if (!m_bReloadItems && track != nullptr && IsWithinNewTopLevelTrack(*track))
        {
            // The existing rows stay, and the work is left to OnDocumentChanged. Once a full
            // reload is pending this branch is not taken, since the reload makes the new rows too.
            m_bAddNewRows = true;
            return true;
        }
        // A full reload replaces the pending addition. The rows are removed at once, so between
        // here and OnDocumentChanged both panes are empty.
        m_bAddNewRows = false;
        RemoveAll();
        Invalidate();
        m_bReloadItems = true;
        return true;
    }
    // Keeps rows removed in the loop below alive until their TrackChanged has returned.
    ChangeScope scope(m_iChangeDepth, m_Retired);
    // The walk stops at the first header that takes the change, so it does not go on over a stack
    // that the header may have altered by removing its row.
    for (long i = 0; i < GetItemCount(); ++i)
        if (STimelineLabelItem* header = GetHeader(i); header != nullptr && header->TrackChanged(track, flags))
            return true;
    return false;
}

void STimelineViewInfo::OnDocumentChanged(const SBitFlags&)
{
    // The cheap way is tried first; if the rows do not fit, it turns into a full reload in the
    // same call.
    if (m_bAddNewRows)
    {
        m_bAddNewRows = false;
        if (!AddRowsOfNewTracks())
            m_bReloadItems = true;
    }
    if (!m_bReloadItems)
        return;
    Initialize();
    m_bReloadItems = false;
}

void STimelineViewInfo::PlayheadPosChange(const STime& time)
{
    // Rows of other types, such as layer rows, are passed over here.
    for (long i = 0; i < GetItemCount(); ++i)
        if (auto* header = dynamic_cast<STrackLabelItem*>(GetItemFromPos(i)); header != nullptr && IsTrackRow(*header))
            header->PlayheadPosChange(time);
}

void STimelineViewInfo::SaveViewRange(const STime& start, const STime& end)
{
    if (m_pViewExtras == nullptr)
        return;
    // Within the panes' tolerance a range is the one stored: the stored value is kept, so that
    // a range worked out again from the times read back from the file (rounded to ten places)
    // saves the same text.
    constexpr double kSameRange = 1e-5;
    // Start and end are compared separately, so a change of one leaves the other's stored value
    // untouched.
    if (std::fabs(m_pViewExtras->GetProjectStart() - start.GetSeconds()) > kSameRange)
        m_pViewExtras->SetProjectStart(start.GetSeconds());
    if (std::fabs(m_pViewExtras->GetProjectEnd() - end.GetSeconds()) > kSameRange)
        m_pViewExtras->SetProjectEnd(end.GetSeconds());
}

// ----- track-level operations -----

void STimelineViewInfo::ForEachDiffering(const std::function<bool(STimelineLabelItem&)>& differs,
                                         const std::function<void(STimelineLabelItem&)>& act)
{
    // The stack changes with each step, so the search starts again from the top; a header is
    // asked once, so one that cannot take the state (a group without layers) ends the search.
    std::set<const STimelineLabelItem*> done;
    // Each pass handles one header and ends the inner loop, because the action may add or remove
    // rows and make the index stale. Every pass that acts puts a header into the set, and the
    // search ends with a pass that finds none left.
    for (bool again = true; again;)
    {
        again = false;
        for (long i = 0; i < GetItemCount(); ++i)
        {
            STimelineLabelItem* header = GetHeader(i);
            if (header == nullptr || done.count(header) != 0 || !IsSelectedTrack(*header) || !differs(*header))
                continue;
            done.insert(header);
            act(*header);
            again = true;
            break;
        }
    }
}

// Answers 0 when no counted row is on, 1 when some are and 2 when all are. Three selected rows
// with two on give 1.
long STimelineViewInfo::SelectedState(const std::function<bool(const STimelineLabelItem&)>& applies,
                                      const std::function<bool(const STimelineLabelItem&)>& on) const
{
    long count = 0, set = 0;
    for (long i = 0; i < GetItemCount(); ++i)
    {
        const STimelineLabelItem* header = GetHeader(i);
        if (header == nullptr || !applies(*header) || !IsSelectedTrack(*header))
            continue;
        ++count;
        if (on(*header))
            ++set;
    }
    // Tested before the comparison with the count, so having no selected row at all gives 0 and
    // not 2.
    if (set == 0)
        return 0;
    return set == count ? 2 : 1;
}

void STimelineViewInfo::ExpandSubTracks(bool expand)
{
    // The first function lets through groups alone, which is what makes the static cast in the
    // second one valid. The sized state in SizeTrack is handled by the same pattern.
    ForEachDiffering(
        [expand](STimelineLabelItem& header) {
            const auto* group = dynamic_cast<const STrackLabelGroup*>(&header);
            return group != nullptr && group->IsSubItemsExpanded() != expand;
        },
        [expand](STimelineLabelItem& header) { static_cast<STrackLabelGroup&>(header).ExpandSubItems(expand); });
}

long STimelineViewInfo::GetSubTracksExpandState() const
{
    // Selected audio rows are left out of the count, so they cannot turn a full answer of 2 into
    // 1.
    return SelectedState([](const STimelineLabelItem& header) { return header.GetType() == kTimelineItemGroup; },
                         [](const STimelineLabelItem& header) {
                             const auto* group = dynamic_cast<const STrackLabelGroup*>(&header);
                             return group != nullptr && group->IsSubItemsExpanded();
                         });
}

void STimelineViewInfo::SizeTrack(bool sized)
{
    ForEachDiffering(
        [sized](STimelineLabelItem& header) {
            // The cast tests the class that the action below casts to without a check, and the row
            // type leaves out layer rows.
            const auto* row = dynamic_cast<const STrackLabelItem*>(&header);
            return row != nullptr && IsTrackRow(header) && row->IsTrackSized() != sized;
        },
        [sized](STimelineLabelItem& header) { static_cast<STrackLabelItem&>(header).SizeTrack(sized); });
}

long STimelineViewInfo::GetTrackSizeState() const
{
    return SelectedState([](const STimelineLabelItem& header) { return IsTrackRow(header); },
                         [](const STimelineLabelItem& header) {
                             const auto* row = dynamic_cast<const STrackLabelItem*>(&header);
                             return row != nullptr && row->IsTrackSized();
                         });
}

// Works on every header, selected or not. A default height of 0 leaves a row as it is, and
// OnSizeItem is used in place of SetNewHeight so that the panes are arranged once, after the loop.
void STimelineViewInfo::AdjustTrackHeight()
{
    for (long i = 0; i < GetItemCount(); ++i)
    {
        STimelineLabelItem* header = GetHeader(i);
        if (header == nullptr)
            continue;
        const long height = static_cast<long>(SViewExtras::GetDefaultTrackHeight(header->GetTrack().get()));
        if (height > 0)
            header->OnSizeItem(height, false);
    }
    ArrangeAndInvalidateItems(true);
}

// ----- drawing -----

void STimelineViewInfo::Invalidate() const
{
    // Without a rectangle the lanes are repainted as well; the version with a rectangle below
    // stays within this column.
    STimelineViewBase::Invalidate();
    if (m_pLanes != nullptr)
        m_pLanes->Invalidate();
}

void STimelineViewInfo::Invalidate(const SRect& rect) const
{
    STimelineViewBase::Invalidate(rect);
}

long STimelineViewInfo::GetTimelineHeight() const
{
    // Leaves free space below the last row, which AddRowsOfNewTracks also counts into the area it
    // repaints.
    return STimelineViewBase::GetTimelineHeight() + kExtraHeight;
}

void STimelineViewInfo::Draw(SDraw& draw, const SRect& clip) const
{
    STimelineViewBase::Draw(draw, clip);
    // The live gesture's feedback over the headers: a header drag's insertion mark.
    if (const STimelineDrag* drag = GetDrags().GetActive())
        drag->DrawFeedback(draw, nullptr, clip);
}

// ----- the mouse -----

STimelineLabelItem* STimelineViewInfo::HeaderAt(const SPoint& p) const
{
    return dynamic_cast<STimelineLabelItem*>(GetItemFromPoint(p));
}

// Finds a row whose bottom line is close although the point lies in another row. With top 100 and
// height 50 the line is 149; a press at 152 falls into the next row but is 3 away, so the upper
// header is returned.
STimelineLabelItem* STimelineViewInfo::HeaderWithLineNear(const SPoint& p) const
{
    const STimelineItem* under = GetItemUnderPoint(p);
    for (long i = 0; i < GetItemCount(); ++i)
    {
        auto* header = dynamic_cast<STimelineLabelItem*>(GetItemFromPos(i));
        // The row under the point is left out because it gets the press in the ordinary way.
        if (header == nullptr || header == under || !header->IsShown())
            continue;
        if (std::labs(p.y - (header->GetTop() + header->GetHeight() - 1)) <= STimelineLabelItem::kGrabZone)
            return header;
    }
    return nullptr;
}

SRect STimelineViewInfo::VisibleArea() const
{
    SRect area = GetViewRect();
    // Before the view has a visible rectangle, the component's whole size stands in for it.
    if (area.IsEmpty() && GetComponent() != nullptr)
        area = SRect(0, 0, GetComponent()->getWidth(), GetComponent()->getHeight());
    return area;
}

bool STimelineViewInfo::OnLButtonDown(const SPoint& p, const SBitFlags& flags)
{
    // A gesture left over from an earlier press is dropped before a new one can begin.
    EndDrag();
    // A header's bottom line can be grabbed from the few rows around it that the next row holds.
    if (STimelineLabelItem* sized = HeaderWithLineNear(p))
        sized->OnLButtonDown(p, flags, false);
    // A press that no row takes clears the track selection.
    if (!STimelineViewBase::OnLButtonDown(p, flags))
        if (SQVRViewController* view = GetViewController())
            view->UnselectAllTracksExcept(nullptr);
    // Unless a header took the press for a gesture of its own (sizing), a header drag may
    // follow, measured from the press as every drag of the timeline is.
    if (!GetDrags().IsActive())
        GetDrags().Begin(std::make_unique<SHeaderReorderDrag>(*this), p, flags);
    return true;
}

// Null without a live drag and also when the drag moves no header, which is how the mouse methods
// tell a running reorder from a press that has not become one.
STimelineLabelItem* STimelineViewInfo::GetMoveItem() const
{
    const STimelineDrag* drag = GetDrags().GetActive();
    return drag != nullptr ? dynamic_cast<STimelineLabelItem*>(drag->GetMovedItem()) : nullptr;
}

bool STimelineViewInfo::IsSelectedHeader(const STimelineLabelItem& header)
{
    return IsSelectedTrack(header);
}

void STimelineViewInfo::EndDrag(const STimelineLabelItem* header)
{
    // The column's own gesture, not a row's sizing.
    const STimelineDrag* drag = GetDrags().GetActive();
    // A drag without an item belongs to the column. Called without a header this ends such a drag
    // in any case; with one, it ends it only if the drag holds that header.
    if (drag != nullptr && drag->GetItem() == nullptr && (header == nullptr || drag->Holds(*header)))
        GetDrags().Abort();
}

void STimelineViewInfo::InvalidateMovePos(const SRect& mark) const
{
    // An empty mark covers nothing, so there is nothing to repaint.
    if (mark.Right() <= 0)
        return;
    // The mark lies across the gap between two rows, so the rows at its upper left and lower right
    // corners are both repainted.
    if (const STimelineItem* first = GetItemFromPoint(SPoint(mark.Left(), mark.Top())))
        first->Invalidate();
    if (const STimelineItem* second = GetItemFromPoint(SPoint(mark.Right(), mark.Bottom())))
        second->Invalidate();
    STimelineViewBase::Invalidate(mark);
}

void STimelineViewInfo::ClearMoveMark(SRect& mark) const
{
    InvalidateMovePos(mark);
    mark = SRect();
}

// Puts the mark on the top edge of the item, the row below the gap; the rectangle supplies just
// the left and right ends. Layer rows are refused and leave the mark unchanged.
void STimelineViewInfo::FindMovePosition(STimelineLabelItem* item, const SRect& rect, SRect& mark) const
{
    if (item == nullptr || !item->IsTopLevel())
        return;
    // Four pixels to either side of the edge: a top of 100 gives 96 to 104. The first row gives 0
    // to 4, and DropMovedHeader reads a mark top of 0 as the place before the first row.
    const SRect placed(rect.Left(), std::max(0L, item->GetTop() - 4), rect.Right(), item->GetTop() + 4);
    if (placed.Left() == mark.Left() && placed.Top() == mark.Top() && placed.Right() == mark.Right() &&
        placed.Bottom() == mark.Bottom())
        return;
    // The old place is repainted before the mark is overwritten, since nothing else remembers it.
    InvalidateMovePos(mark);
    STimelineLabelItem* dragged = GetMoveItem();
    // A gap beside the dragged row itself, or within its own group, gets no mark.
    if (dragged == nullptr || item == dragged || dragged->IsLabeItemPartOfGroup(item))
    {
        mark = SRect();
        return;
    }
    mark = placed;
    InvalidateMovePos(mark);
}

void STimelineViewInfo::FindMoveToLastPosition(const SPoint& p, SRect& mark) const
{
    STimelineLabelItem* last = GetHeader(GetItemCount() - 1);
    if (last != nullptr && std::labs(p.y - (last->GetTop() + last->GetHeight())) <= kEdgeZone)
    {
        const SRect r = last->GetItemRect();
        const long bottom = last->GetTop() + last->GetHeight();
        // For a bottom at 200 the mark runs from 195 to 203. Its top lies inside the last row, so
        // the drop finds that row and places the header after it.
        const SRect placed(r.Left(), bottom - 5, r.Right(), bottom + 3);
        if (placed.Left() == mark.Left() && placed.Top() == mark.Top() && placed.Right() == mark.Right() &&
            placed.Bottom() == mark.Bottom())
            return;
        InvalidateMovePos(mark);
        STimelineLabelItem* dragged = GetMoveItem();
        if (dragged == nullptr || last == dragged || dragged->IsLabeItemPartOfGroup(last))
        {
            mark = SRect();
            return;
        }
        mark = placed;
        InvalidateMovePos(mark);
        return;
    }
    ClearMoveMark(mark);
}

bool STimelineViewInfo::OnMouseMove(const SPoint& p, const SBitFlags& flags)
{
    // A live drag (a reorder or a header's sizing) takes the motion; without one no mark shows.
    STimelineViewBase::OnMouseMove(p, flags);
    return true;
}

// Chooses the mark from the pointer's distance to the edges of the row below it. The top edge is
// tested first and so wins in a row low enough for both zones to overlap; away from both edges the
// mark goes.
void STimelineViewInfo::TrackMoveMark(const SPoint& p, STimelineLabelItem* over, STimelineLabelItem& dragged,
                                      SRect& mark) const
{
    if (over == nullptr)
    {
        FindMoveToLastPosition(p, mark);
        return;
    }
    if (over == &dragged || dragged.IsLabeItemPartOfGroup(over))
    {
        ClearMoveMark(mark);
        return;
    }
    const long index = GetItemPos(over);
    if (std::labs(p.y - over->GetTop()) <= kEdgeZone)
    {
        STimelineLabelItem* above = index > 0 ? GetHeader(index - 1) : nullptr;
        // The gap above a row is refused when the dragged header already ends there, since the
        // move would change nothing, and when it lies inside a group, between a group and its
        // layer rows.
        if (above != &dragged && !dragged.IsLabeItemPartOfGroup(above) && !over->IsLabeItemPartOfGroup(above) &&
            (above == nullptr || !above->IsLabeItemPartOfGroup(over)))
            FindMovePosition(over, over->GetItemRect(), mark);
        else
            ClearMoveMark(mark);
        return;
    }
    if (std::labs(p.y - (over->GetTop() + over->GetHeight())) <= kEdgeZone)
    {
        // The gap under this row is the top edge of the next one, so the next row is handed on
        // with this row's width. Without a next row, or inside a group, the end of the list is
        // tried.
        STimelineLabelItem* below = GetHeader(index + 1);
        if (below != nullptr && !below->IsLabeItemPartOfGroup(over) && !over->IsLabeItemPartOfGroup(below))
            FindMovePosition(below, over->GetItemRect(), mark);
        else
            FindMoveToLastPosition(p, mark);
        return;
    }
    ClearMoveMark(mark);
}

// Carries out the drop at the mark and answers whether the row moved; an empty mark leaves
// everything as it was.
bool STimelineViewInfo::DropMovedHeader(STimelineLabelItem& dragged, const SRect& mark)
{
    bool moved = false;
    if (!mark.IsEmpty())
    {
        // A mark of 96 to 104 around an edge at 100 has its top in the row above the gap, so that
        // row is the target and the header goes after it. A top of 0 takes the first row as target
        // and goes before it.
        const bool after = mark.Top() != 0;
        STimelineLabelItem* target = after ? HeaderAt(SPoint(mark.Left(), mark.Top())) : GetHeader(0);
        // A mark below a group's layer rows stands for the group.
        while (target != nullptr && target->GetParentHeader() != dragged.GetParentHeader())
            target = target->GetParentHeader();
        SQVRViewController* view = GetViewController();
        // The track is moved in the project first, and the panes follow only if that succeeds, so
        // rows and tracks keep the same order.
        if (target != nullptr && target != &dragged && view != nullptr &&
            view->MoveTrack(dragged.GetTrack(), target->GetTrack(), after))
        {
            std::unique_ptr<STimelineItem> taken = RemoveItem(&dragged, false);
            if (after)
            {
                // After the target's last row, so an expanded group keeps its layer rows.
                STimelineLabelItem* anchor = target->GetLastItem();
                InsertAfter(anchor != nullptr ? anchor : target, std::move(taken));
            }
            else
            {
                InsertFirst(std::move(taken));
            }
            // Must come after the header's insertion, because the lanes are placed by the header's
            // new index.
            dragged.MoveLabelItemChildren();
            // Arranges without repainting, as the sizes still have to be adjusted; one repaint of
            // both panes follows at the end.
            ArrangeAndInvalidateItems(false);
            AdjustSize();
            if (m_pLanes != nullptr)
                m_pLanes->AdjustSize();
            Invalidate();
            moved = true;
        }
    }
    return moved;
}

// A running reorder takes the release for itself, and the headers do not see it.
bool STimelineViewInfo::OnLButtonUp(const SPoint& p, const SBitFlags& flags)
{
    if (GetMoveItem() != nullptr)
    {
        GetDrags().Finish(p, flags);
        return true;
    }
    // A press that armed nothing, or did not pass the threshold: the headers get the release.
    EndDrag();
    return STimelineViewBase::OnLButtonUp(p, flags);
}

bool STimelineViewInfo::OnRButtonDown(const SPoint& p, const SBitFlags& flags)
{
    // A second button cancels a header drag, and only that.
    if (GetMoveItem() != nullptr)
    {
        EndDrag();
        return true;
    }
    EndDrag();
    // As with the left button, a press that no row takes clears the track selection.
    if (!STimelineViewBase::OnRButtonDown(p, flags))
        if (SQVRViewController* view = GetViewController())
            view->UnselectAllTracksExcept(nullptr);
    return true;
}

// A running reorder sets the cursor before any row is asked. Otherwise the first row that claims
// the point wins, and the arrow is the fallback, so the answer is true in every case.
bool STimelineViewInfo::AdjustCursor(const SPoint& p)
{
    juce::Component* host = GetComponent();
    if (GetMoveItem() != nullptr)
    {
        SCursor::SetOpenHandCursor(host);
        return true;
    }
    for (long i = 0; i < GetItemCount(); ++i)
        if (STimelineItem* item = GetItemFromPos(i); item != nullptr && item->AdjustCursor(p))
            return true;
    SCursor::SetArrowCursor(host);
    return true;
}
