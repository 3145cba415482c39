#pragma once
// The header of a cue group track (item type 3): the standard header with an expand button
// that shows the cue's layer tracks as sub-track rows right under it, the layer count and a
// bar graph of nine lines, one per layer level at the playhead.
//
// The sub-track rows are made on the first expand and kept: while the group is expanded the
// header column holds them, while it is collapsed the group does (header and lane), so each
// row has exactly one owner at any time. They go with the group.

#include <memory>
#include <vector>

#include "timeline/headers/STrackLabelItem.h"

class STrackLabelGroup : public STrackLabelItem
{
public:
    static constexpr long kMinHeight = 67;
    static constexpr long kMaxHeight = 250;
    static constexpr long kExpandLeft = 15;
    static constexpr long kExpandSize = 12;
    static constexpr long kLayerCountLeft = 57;
    static constexpr int kLayerLines = 9;

    /** Type 3, a top-level row. */
    STrackLabelGroup();
    ~STrackLabelGroup() override;

    /** The expand button, the standard header's set-up, then the stored expansion. */
    void Initialize() override;
    /** Every sub-track row leaves the column, its lane destroyed; then the buttons hide. */
    bool PreDestroy() override;
    void SetShow(bool shown) override;
    void SetTop(long top) override;
    bool NotifyChange(unsigned long kind) override;
    bool IsLastChild(const STimelineLabelItem& header, bool askParent) const override;
    bool IsLastVectorItem(const STimelineLabelItem& header) const override;
    void OnSizeItem(long height, bool all) override;
    bool IsLabeItemPartOfGroup(const STimelineLabelItem* header) const override;
    STimelineLabelItem* MoveLabelItemChildren() override;
    STimelineLabelItem* GetLastItem() override;
    void TrackSelectionChanged() const override;
    void DeleteItem(STimelineLabelItem* header) override;
    void InvalidateMixBarGraph(bool all) const override;
    void DrawMiddle(SDraw& draw, const SRect& area) const override;
    void GetLeftRightMeasurements(long& topLeft, long& topRight, long& bottomLeft, long& bottomRight) const override;
    long GetMinHeight() const override { return kMinHeight; }
    long GetMaxHeight() const override { return kMaxHeight; }

    /** Shows or hides the layer rows; nothing when already so. The choice is kept in the view extras. */
    void ExpandSubItems(bool expand);
    bool IsSubItemsExpanded() const { return m_ExpandButton.GetState(); }
    /** Makes the layer rows on the first call, puts the kept ones back afterwards. */
    void OnExpandSubItems();
    /** Takes the layer rows out of the column, keeping them. */
    void OnContractSubItems(bool);

    /** The sub-track headers in the order of the group's child tracks. */
    std::vector<STrackLabelItem*> GetSubHeaders() const;
    SStandardButton& GetExpandButton() noexcept { return m_ExpandButton; }

private:
    struct SubRow
    {
        STrackLabelItem* header = nullptr;
        /** Held here while the group is collapsed; empty while the column holds them. */
        std::unique_ptr<STimelineItem> keptHeader;
        std::unique_ptr<STimelineItem> keptLane;
    };

    void PlaceExpandButton();
    /** Makes the rows the group's new expansion asks for and repaints the column. */
    void ApplyExpansion(bool expand);

    SStandardButton m_ExpandButton;
    std::vector<SubRow> m_SubRows;
};
