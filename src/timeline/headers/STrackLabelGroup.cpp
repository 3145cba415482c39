/*
 * Keeps a group's header and its child-track rows in step while the group expands, collapses,
 * moves and is torn down. A button click enters through NotifyChange and a programmed change
 * through ExpandSubItems; both reach ApplyExpansion, which stores the choice and then adds rows to
 * the header pane or takes them out. The methods share m_SubRows, where a filled keptHeader marks
 * a row as out of the pane and the plain header pointer goes on naming the same object whichever
 * side owns it. Drawing asks the track for its layers at the playhead time.
 */
#include "timeline/headers/STrackLabelGroup.h"

#include <algorithm>

#include "assembly/blocking/SLayerMix.h"
#include "foundation/text/SText.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/tracks/SSeqTrack.h"
#include "sequence/tracks/SViewExtras.h"
#include "timeline/headers/STimelineViewInfo.h"
#include "ui/draw/SDraw.h"
#include "ui/look/SColorMgr.h"

namespace
{
SString Tooltip(const char* key)
{
    // The strings are fetched on the first call and held for the life of the program, so later
    // tooltips reuse them.
    static const std::unique_ptr<SStringPak> strings = SText::Get()->GetStringPak(__FILE__);
    if (strings != nullptr)
        return strings->GetString(key);
    // Without strings the key itself becomes the text, widened byte by byte, which is right for
    // ASCII keys such as EXPAND_TRACKS.
    const std::string ascii(key);
    return SString(std::u16string(ascii.begin(), ascii.end()));
}
} // namespace

STrackLabelGroup::STrackLabelGroup()
{
    SetType(kTimelineItemGroup);
    SetTopLevel(true);
    SetHeight(kMinHeight);
}

STrackLabelGroup::~STrackLabelGroup() = default;

std::vector<STrackLabelItem*> STrackLabelGroup::GetSubHeaders() const
{
    std::vector<STrackLabelItem*> headers;
    headers.reserve(m_SubRows.size());
    for (const SubRow& row : m_SubRows)
        headers.push_back(row.header);
    return headers;
}

void STrackLabelGroup::Initialize()
{
    m_ExpandButton.Init(this, SPoint(0, 0), false, SStandardButton::kBtnExpand, "ExpandBtnOff", "ExpandBtnOn",
                        "ExpandBtnHotOff", "ExpandBtnHotOn");
    m_ExpandButton.SetTooltip(Tooltip("EXPAND_TRACKS"));
    m_ExpandButton.SetVisible(false);
    STrackLabelItem::Initialize();
    PlaceExpandButton();
    // The stored choice goes through ExpandSubItems, so no rows are built when the button already
    // has that state. It comes last because new rows are inserted after this header.
    const SViewExtras* extras = GetViewExtras();
    ExpandSubItems(extras != nullptr && extras->GetShowSubItems());
}

bool STrackLabelGroup::PreDestroy()
{
    STimelineViewInfo* pane = GetHeaderPane();
    for (SubRow& row : m_SubRows)
    {
        row.header->PreDestroy();
        // A filled keptHeader means the row has already left the pane. Otherwise the header is
        // taken back here, so row.header still points at a live object when its lane is looked up
        // below.
        if (!row.keptHeader && pane != nullptr)
        {
            STimelineRow taken = pane->RemoveNotOwnedItem(row.header, false);
            row.keptHeader = std::move(taken.header);
        }
        // The lane goes now, from the lanes pane or from here.
        if (pane != nullptr && row.header->GetLaneItem() != nullptr && !row.keptLane)
            pane->DestroyLane(row.header->GetLaneItem());
        row.keptLane.reset();
    }
    m_ExpandButton.SetVisible(false);
    return STrackLabelItem::PreDestroy();
}

void STrackLabelGroup::SetShow(bool shown)
{
    STrackLabelItem::SetShow(shown);
    m_ExpandButton.SetVisible(shown);
}

void STrackLabelGroup::PlaceExpandButton()
{
    const SRect r = GetItemRect();
    // With the row at top 0 and height 67, Middle() is 33, so the 12 px button spans 27 to 39.
    const long top = Middle() - kExpandSize / 2;
    m_ExpandButton.SetRect(SRect(r.Left() + kExpandLeft, top, r.Left() + kExpandLeft + kExpandSize, top + kExpandSize));
    m_ExpandButton.SetVisible(IsShown());
}

void STrackLabelGroup::SetTop(long top)
{
    STrackLabelItem::SetTop(top);
    PlaceExpandButton();
    Invalidate();
}

void STrackLabelGroup::ExpandSubItems(bool expand)
{
    if (m_ExpandButton.GetState() == expand)
        return;
    // The state is set before the rows change because OnExpandSubItems may set it back to false,
    // and that answer has to stand.
    m_ExpandButton.SetState(expand);
    ApplyExpansion(expand);
}

void STrackLabelGroup::ApplyExpansion(bool expand)
{
    // Stored before the rows are made, so that a group without children can overwrite it with
    // false in OnExpandSubItems.
    if (SViewExtras* extras = GetViewExtras())
        extras->SetShowSubItems(expand);
    if (expand)
        OnExpandSubItems();
    else
        OnContractSubItems(false);
    // The rows that came or went repaint both panes as they are arranged (or, while the rows are
    // built, once they all are); the button repaints with this row.
    Invalidate();
}

bool STrackLabelGroup::NotifyChange(unsigned long kind)
{
    // The standard header gets the first look and takes solo, mute and lock; the expand button is
    // left for this class.
    if (STrackLabelItem::NotifyChange(kind))
        return true;
    if (kind != SStandardButton::kBtnExpand)
        return false;
    // The button has toggled by now, so its state is the expansion wanted. ExpandSubItems would
    // find the two equal and do nothing, hence the direct call.
    ApplyExpansion(m_ExpandButton.GetState());
    return true;
}

void STrackLabelGroup::OnExpandSubItems()
{
    STimelineViewInfo* pane = GetHeaderPane();
    if (pane == nullptr)
        return;
    STimelineLabelItem* previous = this;
    if (m_SubRows.empty())
    {
        // A track of another type gives null here, which leaves the child list empty and ends in
        // the collapse below.
        auto* group = dynamic_cast<SSeqTrack*>(GetTrack().get());
        SSeqTrack::TrackList children;
        if (group != nullptr)
            group->GetChildTracks(children,
                                  static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup |
                                                                          SSeqTrackBase::eUsageAudio),
                                  SSeqTrackBase::eTrackSearchAny, false);
        if (children.empty())
        {
            // With no children the button and the stored choice both return to collapsed, so
            // IsSubItemsExpanded() does not promise rows that do not exist.
            m_ExpandButton.SetState(false);
            if (SViewExtras* extras = GetViewExtras())
                extras->SetShowSubItems(false);
            return;
        }
        for (const std::shared_ptr<SSeqTrackBase>& child : children)
        {
            const long type = child->IsUsage(SSeqTrackBase::eUsageGroup) ? kTimelineItemGroup : kTimelineItemAudio;
            // The header is marked a layer row before it initialises, so it takes its group's colour.
            auto* header = dynamic_cast<STrackLabelItem*>(
                pane->AddNewItem(child, type, kAddAfter, previous, [this](STimelineLabelItem& made) {
                    made.SetParentHeader(this);
                    made.SetTopLevel(false);
                }));
            // A child whose item is not an STrackLabelItem gets no entry, so m_SubRows can be
            // shorter than the child list.
            if (header == nullptr)
                continue;
            m_SubRows.push_back(SubRow{header, nullptr, nullptr});
            // A child group may have put in rows of its own. If A brought a1 and a2, the next
            // sibling B has to go after a2, not directly after A.
            previous = header->GetLastItem();
        }
    }
    else
    {
        for (SubRow& row : m_SubRows)
        {
            // No kept header means the row is still in the pane, and there is nothing to hand
            // over.
            if (!row.keptHeader)
                continue;
            // Header and lane go back as a pair, which empties both kept pointers; row.header
            // stays usable because the object itself does not move.
            STimelineRow kept{std::move(row.keptHeader), std::move(row.keptLane)};
            pane->AddExistingItem(std::move(kept), kAddAfter, previous);
            previous = row.header->GetLastItem();
        }
    }
    pane->ArrangeAndInvalidateItems(true);
}

void STrackLabelGroup::OnContractSubItems(bool)
{
    STimelineViewInfo* pane = GetHeaderPane();
    if (pane == nullptr)
        return;
    for (SubRow& row : m_SubRows)
    {
        // Skipping rows that are already kept makes a second collapse harmless: the kept pointers
        // are not overwritten.
        if (row.keptHeader)
            continue;
        // Passing true brings the lane out with the header, so both can return together on the
        // next expand.
        STimelineRow taken = pane->RemoveNotOwnedItem(row.header, true);
        row.keptHeader = std::move(taken.header);
        row.keptLane = std::move(taken.lane);
    }
    pane->ArrangeAndInvalidateItems(true);
}

bool STrackLabelGroup::IsLastVectorItem(const STimelineLabelItem& header) const
{
    return !m_SubRows.empty() && m_SubRows.back().header == &header;
}

bool STrackLabelGroup::IsLastChild(const STimelineLabelItem& header, bool) const
{
    if (IsLastVectorItem(header))
        return true;
    // In a collapsed group no row follows in the column, so whichever header is asked about counts
    // as last.
    return !IsSubItemsExpanded();
}

void STrackLabelGroup::OnSizeItem(long height, bool all)
{
    STrackLabelItem::OnSizeItem(height, all);
    // Rows of a collapsed group are passed over and keep the height they had.
    if (all && IsSubItemsExpanded())
        for (SubRow& row : m_SubRows)
            row.header->OnSizeItem(height, true);
}

bool STrackLabelGroup::IsLabeItemPartOfGroup(const STimelineLabelItem* header) const
{
    if (header == nullptr)
        return false;
    if (header == this)
        return true;
    // Matches this group's direct rows; a row inside a nested group is not found here.
    return IsSubItemsExpanded() &&
           std::any_of(m_SubRows.begin(), m_SubRows.end(), [header](const SubRow& row) { return row.header == header; });
}

STimelineLabelItem* STrackLabelGroup::MoveLabelItemChildren()
{
    STimelineLabelItem* last = STrackLabelItem::MoveLabelItemChildren();
    STimelineViewInfo* pane = GetHeaderPane();
    if (!IsSubItemsExpanded() || pane == nullptr)
        return last;
    for (SubRow& row : m_SubRows)
    {
        if (row.keptHeader)
            continue;
        // Each row is put after the end of the one before, and the recursive call returns that
        // row's own end. For rows A (holding a1, a2) and B the order becomes group, A, a1, a2, B.
        pane->MoveHeaderAfter(row.header, last);
        last = row.header->MoveLabelItemChildren();
    }
    return last;
}

STimelineLabelItem* STrackLabelGroup::GetLastItem()
{
    if (!IsSubItemsExpanded())
        return this;
    // The last row is asked in turn, so the answer is the lowest visible row of a nested expanded
    // group.
    return m_SubRows.empty() ? nullptr : m_SubRows.back().header->GetLastItem();
}

void STrackLabelGroup::TrackSelectionChanged() const
{
    Invalidate();
    if (IsSubItemsExpanded())
        for (const SubRow& row : m_SubRows)
            row.header->TrackSelectionChanged();
}

void STrackLabelGroup::DeleteItem(STimelineLabelItem* header)
{
    const auto it =
        std::find_if(m_SubRows.begin(), m_SubRows.end(), [header](const SubRow& row) { return row.header == header; });
    if (it == m_SubRows.end())
        return;
    STimelineViewInfo* pane = GetHeaderPane();
    // Ownership moves to locals first, because erasing the entry would otherwise destroy a kept
    // header that is still needed below.
    std::unique_ptr<STimelineItem> keptHeader = std::move(it->keptHeader);
    std::unique_ptr<STimelineItem> keptLane = std::move(it->keptLane);
    // An empty keptLane means the lane, if there is one, is with the pane and has to be destroyed
    // there.
    if (keptLane == nullptr && pane != nullptr && header->GetLaneItem() != nullptr)
        pane->DestroyLane(header->GetLaneItem());
    keptLane.reset();
    header->PreDestroy();
    // From here the iterator is invalid; the remaining step works with the local owner and the
    // header pointer.
    m_SubRows.erase(it);
    // The header may be the one whose handler is running: the column deletes it afterwards.
    if (pane != nullptr)
        pane->Retire(keptHeader ? std::move(keptHeader) : pane->RemoveNotOwnedItem(header, false).header);
}

void STrackLabelGroup::InvalidateMixBarGraph(bool all) const
{
    STrackLabelItem::InvalidateMixBarGraph(all);
    // Each row's own call reports back to this group with false, and that false is what stops the
    // two from calling each other without end.
    if (all && IsSubItemsExpanded())
        for (const SubRow& row : m_SubRows)
            row.header->InvalidateMixBarGraph(true);
}

void STrackLabelGroup::GetLeftRightMeasurements(long& topLeft, long& topRight, long& bottomLeft,
                                                long& bottomRight) const
{
    const SRect r = GetItemRect();
    topLeft = r.Left();
    topRight = bottomRight = r.Right();
    bottomLeft = r.Left() + kColorStripWidth;
}

void STrackLabelGroup::DrawMiddle(SDraw& draw, const SRect& area) const
{
    const SRect r = GetItemRect();
    const long middle = Middle();
    auto* track = dynamic_cast<SSeqTrack*>(GetTrack().get());
    // The count's box is 10 px wide and 15 px high; with the middle at 33 it runs from 25 to 40.
    const SRect count(r.Left() + kLayerCountLeft, middle - 8, r.Left() + kLayerCountLeft + 10, middle + 7);
    if (track != nullptr && count.Intersect(area) && track->GetSourceFile() != nullptr)
    {
        const unsigned long layers = track->GetSourceFile()->NumberOfChildLayers();
        if (layers > 0)
            draw.DrawText(SString(juce::String(static_cast<juce::uint64>(layers))), count,
                          SColorMgr::Get().m_GroupHeaderLine, kFontSize, GetTextAlign(), false);
    }
    SRect box = r;
    GetMixBarGraphRect(box);
    if (track == nullptr || !box.Intersect(area))
        return;
    SLayerMix mix;
    long n = 0;
    SBitFlags usage;
    if (track->GetLayerVolumeMixAtTime(mix, GetPlayheadTime()) > 0)
    {
        // At most nine layers are drawn, and the usage marks are fetched when there is at least
        // one to draw.
        n = std::min<long>(mix.GetLayerCount(), kLayerLines);
        if (n > 0)
            track->GetLayerUsageUsageAtTime(usage, GetPlayheadTime());
    }
    const long bottom = box.Top() + box.Height();
    for (long i = 1; i <= kLayerLines; ++i)
    {
        // Layer 1 lies on the box's bottom edge and each further layer 2 px higher. With the box
        // from 24 to 42, layer 1 is at 42 and layer 9 at 26.
        const long y = bottom - 2 * (i - 1);
        // Layers count from 1 and so do the usage bits: layer 3 tests mask 8, and bit 0 is not
        // read. Lines beyond n are drawn with length 0, which is background alone.
        if (i <= n)
            DrawLevelLine(draw, box, y, LevelLength(mix.GetLayerValue(static_cast<unsigned long>(i)), box.Width()),
                          (usage.m_Flags & (1u << i)) != 0);
        else
            DrawLevelLine(draw, box, y, 0, false);
    }
}
