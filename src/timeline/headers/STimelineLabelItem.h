#pragma once
// The base of the track headers: the header of one track row in the header column, linked to
// the lane of the same track in the lanes pane. Each of the pair points to the other; whichever
// is destroyed first clears the other's pointer. The lane reads its track through its header.
//
// The header draws the row's colour strip, its borders and the track's name, selects the
// track on a click and its elements on a double click, and lets the user drag its bottom edge
// to change the row's height (the lane follows). A header shown under an expanded group has
// that group as its parent header and is no top-level row.

#include <memory>

#include "foundation/types/SBitFlags.h"
#include "timeline/framework/STimelineItem.h"
#include "ui/draw/SDrawBase.h"

class SHeaderSizeDrag;
class SParamTrack;
class SQVRProjectController;
class SQVRViewController;
class SSeqTrackBase;
class SString;
class STimelineViewInfo;
class SViewExtras;

class STimelineLabelItem : public STimelineItem
{
    // The sizing of the row by its bottom line: the press starts it, it draws through the
    // sizing rectangle below and ends in one height change.
    friend class SHeaderSizeDrag;

public:
    static constexpr long kColorStripWidth = 10;
    /** A press within this many rows of the bottom line grabs it. */
    static constexpr long kGrabZone = 4;
    /** A press this close to the top line does nothing. */
    static constexpr long kTopDeadZone = 5;
    static constexpr long kNameLeft = 142;
    static constexpr short kFontSize = 11;
    static constexpr long kTrackColors = 9;

    STimelineLabelItem() = default;
    /** Clears the lane's pointer to this header. */
    ~STimelineLabelItem() override;

    // ----- what the lane reads -----

    virtual std::shared_ptr<SSeqTrackBase> GetTrack() const { return m_pTrack; }
    /** The track's volume automation track; none here (the standard header takes it). */
    virtual std::shared_ptr<SParamTrack> GetVolumeTrack() const { return nullptr; }
    /** Whether some assembled cue of the track has timing control on. */
    virtual bool HasTimingControlledCue() const { return m_bTimingControlled; }
    /** False while soloed; true when disabled, or when another track of the project is soloed. */
    virtual bool IsTrackMuted() const;
    /** Selects the track alone (true) or deselects it (false), through the view controller. */
    virtual void Select(bool selected);

    // ----- the header's own operations -----

    /** Whether the header is the last row of its group (the one whose bottom edge sizes it); true here. */
    virtual bool IsLastChild(const STimelineLabelItem& header, bool askParent) const;
    /** The height held to GetMaxHeight (no lower limit), set, and given to the lane. */
    virtual void OnSizeItem(long height, bool all);
    virtual bool IsLabelItemSizable() const { return true; }
    /** Whether the header belongs to this one's expanded group (the group itself included); false here. */
    virtual bool IsLabeItemPartOfGroup(const STimelineLabelItem* header) const;
    /** Moves the lane to this header's index in the lanes pane; answers the last row placed (this one). */
    virtual STimelineLabelItem* MoveLabelItemChildren();
    virtual void ShowItemInTimeline(bool) {}
    /** A change of this header's own track (see the .cpp); false for any other track. */
    virtual bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags);
    virtual bool IsSolo() const;
    virtual bool IsEnabled() const;
    /** The last row this header shows (itself, or the last layer row of an expanded group). */
    virtual STimelineLabelItem* GetLastItem() { return this; }
    virtual void TrackSelectionChanged() const { Invalidate(); }
    virtual void FillBackground(SDraw&, const SRect&) const {}
    /** A sub-track header of this one has lost its track; nothing here. */
    virtual void DeleteItem(STimelineLabelItem*) {}
    virtual long GetMinHeight() const { return 0; }
    virtual long GetMaxHeight() const { return 0; }
    /** The left and right ends of the top border and of the bottom border; the whole row here. */
    virtual void GetLeftRightMeasurements(long& topLeft, long& topRight, long& bottomLeft, long& bottomRight) const;
    virtual const SString& GetDisplayText() const;
    virtual SDrawBase::eAlignment GetTextAlign() const { return SDrawBase::kAlignLeft; }

    // ----- the framework's operations -----

    /** Height and expansion from the track's view extras (see the .cpp); then the lane. */
    void Initialize() override;
    /** Expanded when not the minimum; an expanded height is stored in the view extras. */
    void SetHeight(long height) override;
    void DrawFront(SDraw& draw, const SRect& area) const override;
    void DrawBack(SDraw& draw, const SRect& area) const override;
    bool OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonDblClk(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnRButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnMouseMove(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool AdjustCursor(const SPoint& p) override;

    // ----- plain operations -----

    /** Stores the track and finds whether it has a timing-controlled cue. */
    void SetData(std::shared_ptr<SSeqTrackBase> track);
    /** The timing-controlled flag read again from the track; whether it changed. */
    bool ResetTrackCustomized();
    /** OnSizeItem, then both panes arranged and repainted. */
    void SetNewHeight(long height, bool all);
    /** The row height the mouse asks for with the press's grab below the line, held to the minimum and maximum (the minimum wins). */
    long OnAdjustHeight(const SPoint& p, long grab);
    /** The press logic of both buttons: select, arm sizing, or nothing. */
    bool ProcessKey(const SPoint& p, const SBitFlags& flags, bool inside);
    /** The palette colour of this row: top-level rows cycle through the nine, layer rows take their group's. */
    const SColor& GetTrackColor() const;
    /** The border lines; the rectangle shrinks by one pixel on every side. */
    void DrawEdges(SDraw& draw, SRect& rect, const SRect& area) const;

    // ----- links and marks -----

    /** The track's lane item in the lanes pane (not owned), or null. */
    STimelineItem* GetLaneItem() const noexcept { return m_pLaneItem; }
    void SetLaneItem(STimelineItem* lane) noexcept { m_pLaneItem = lane; }
    SQVRProjectController* GetProjectController() const noexcept { return m_pProjectController; }
    void SetProjectController(SQVRProjectController* controller) noexcept { m_pProjectController = controller; }
    STimelineLabelItem* GetParentHeader() const noexcept { return m_pParentHeader; }
    void SetParentHeader(STimelineLabelItem* parent) noexcept { m_pParentHeader = parent; }
    bool IsTopLevel() const noexcept { return m_bTopLevel; }
    void SetTopLevel(bool topLevel) noexcept { m_bTopLevel = topLevel; }
    /** The column's live header drag carries this row. */
    bool IsBeingMoved() const;
    bool IsExpanded() const noexcept { return m_bExpanded; }
    /** The live gesture of the header column is this row's sizing. */
    bool IsSizingArmed() const;
    SViewExtras* GetViewExtras() const noexcept { return m_pViewExtras; }
    /** The header column holding the header, or null. */
    STimelineViewInfo* GetHeaderPane() const;
    /** The project's view controller, or null. */
    SQVRViewController* GetViewController() const;

protected:
    /** The strip along a sizing rectangle's bottom. */
    void InvalidateSizingStrip(const SRect& rect) const;
    /** Ends an active sizing without changing the height: the row's sizing drag is aborted. */
    void CancelSizing();

private:
    bool m_bTopLevel = false;
    bool m_bExpanded = false;
    bool m_bTimingControlled = false;
    STimelineLabelItem* m_pParentHeader = nullptr;
    STimelineItem* m_pLaneItem = nullptr;
    SQVRProjectController* m_pProjectController = nullptr;
    std::shared_ptr<SSeqTrackBase> m_pTrack;
    SViewExtras* m_pViewExtras = nullptr;
};
