#pragma once
// The lane of a cue group track: a track lane with one more band at its bottom, the mix strip
// (22 rows above the bottom margin), in which each mix point of an element's mix track shows
// as a region with the mood picture and the mix's name. From the top a group lane holds the
// element area, then (with the header's timing flag) the 23-row timing band, then the mix
// strip, then the bottom margin.

#include <memory>
#include <optional>

#include "timeline/lanes/STrackItem.h"

class SMixEndDrag;
class SParamBase;
class STimelineImage;

class STrackGroup : public STrackItem
{
    friend class SMixEndDrag;

public:
    /** Rows of the mix strip, and of the timing band above it when the header's flag is set. */
    static constexpr long kMixStrip = 22;
    static constexpr long kGroupTimingBand = 24;
    /** Regions wider than this show their transition wedge. */
    static constexpr long kWedgeMinWidth = 20;

    /** Item type 3, the waveform's value scale of ±0.8, margins 2, top offset 16; the first group lane loads "MoodIcon". */
    STrackGroup();

    /** S = h − B − 46 with the header's timing flag, else h − B − 22; then the value scale's height. */
    void SetHeight(long height) override;
    bool IsPointInsideTimingPtArea(const SPoint& p) const override;
    bool IsPointInsideStructurePtArea(const SPoint& p) const override;
    SRect GetElementRect() const override;
    SRect GetTimingAreaRect() const override;
    SRect ElementRangeToMargin(const SRangeTime& range) const override;
    SRect TimingAreaRangeToMargin(const SRangeTime& range) const override;
    SRect StructurePtRangeToMargin(long x0, long x1) const override;
    /** A mix change of the own track (any point change) repaints the mix strip; then the lane's handling. */
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override;

    /** The mix strip across the pane, down to the item's bottom row. */
    SRect GetMixRect() const;
    /** A range's region in the mix strip: (x0, T + H − B − 22, x1 − x0, 21). */
    SRect MixRangeToMargin(const SRangeTime& range) const;
    bool IsPointInsideMixArea(const SPoint& p) const;

    // ----- the mix strip with the mouse -----

    /** The mix point whose region holds the point, in the first element whose mix strip holds it; null when none. */
    std::shared_ptr<SParamBase> GetMixParamRange(const SPoint& p) const;
    std::shared_ptr<SParamBase> GetMixParamRange(const SElementBase& element, const SPoint& p) const;
    /** A mix's end can be dragged unless it is the last point of its mix track (its end is the element's). */
    bool IsMixSizable(const SParamBase& mix) const;
    /** Regions narrower than this are never sized; the last pixels of a region arm the sizing. */
    static constexpr long kMinSizableMix = 16;
    static constexpr long kMixSizeZone = 4;

    /** The main window's clean-up at shut-down: the shared pictures go with the last lane already. */
    static void StaticPurge();

protected:
    void ProcessMouseKeyDown(const SPoint& p, const SBitFlags& flags) override;
    void ProcessMouseKeyDblClk(const SPoint& p, const SBitFlags& flags) override;
    void ProcessMouseRightKeyDown(const SPoint& p, const SBitFlags& flags) override;
    bool AdjustBlockAreaCursor(const SPoint& p) override;

    void ProcessMixPtAreaClick(const SPoint& p, const SBitFlags& flags);
    /** A plain (startDrag) or right press: the mix under the point selected, or every mix deselected. */
    void ProcessMixKey(const SPoint& p, const SBitFlags& flags, bool startDrag);
    void ProcessMixControlKey(const SPoint& p, const SBitFlags& flags);
    /** Starts the drag of the mix's end when the press lies within its last 4 px. */
    void StartingMixSize(const SPoint& p, const SBitFlags& flags, const std::shared_ptr<SParamBase>& mix);
    /** Drags the mix's end, bounded by the mix's start and its element's end; shown is the drag's place of the end. */
    void SizeMix(const SPoint& p, STime& time, const SBitFlags& flags, const SParamBase& mix,
                 std::optional<STime>& shown);
    /** The release of the drag of a mix's end: SetMixLength when the end moved. */
    void ReleaseSizingMix(const std::shared_ptr<const SParamBase>& mix, const std::optional<STime>& shown);

    void DrawBack(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const override;
    void DrawMiddle(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const override;
    bool DrawSizeBlock(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const override;

    void DrawMixesBack(SDraw& draw, const SRect& clip, SElementBase& element, const SRangeTime& range) const;
    void DrawMixesMiddle(SDraw& draw, const SRect& clip, SElementBase& element) const;
    /** The range a mix-end drag adds to the mix (grow) or takes away; whether any of it lay in the clip. */
    bool DrawSizeMix(SDraw& draw, const SRect& clip, const SRangeTime& range, bool grow) const;

private:
    /** The header's flag and a split above 0. */
    bool HasTimingBand() const;
    /** Calls visit(point, region, selected) for each mix point of the element, regions inset at both ends. */
    template <typename Visit> void ForEachMixRegion(SElementBase& element, Visit visit) const;

    /** The element whose mix track holds the point; null when none of the track's elements does. */
    SElementPtr OwnerOfMix(const SParamBase& mix) const;

    /** The mood picture all group lanes share. */
    std::shared_ptr<STimelineImage> m_pMoodIcon;
};
