#pragma once
// The time ruler over the lanes (and over the store preview's one lane): small and big ticks
// with time-code labels, the playhead as a handle that scrubs when held, a double click that
// plays, and the ghost of the playhead's place before an element drag began, which is also a
// snap point of the project.

#include "foundation/time/STime.h"
#include "timeline/framework/STimelineImage.h"
#include "timeline/framework/STimelineItem.h"

class SProjectController;
class SQVRProjectController;
class SQVRViewController;
class SString;

class SPlayheadScrubDrag;

class SElementsRulerItem : public STimelineItem
{
public:
    static constexpr long kHeight = 16;
    /** Half the handle's width: it spans x − 7 to x + 7. */
    static constexpr long kHandleHalf = 7;
    /** The snap kind of the playhead ghost. */
    static constexpr long kGhostSnapKind = 6;

    SElementsRulerItem();
    ~SElementsRulerItem() override;

    /** The owner in a document tab; the ruler works through its view controller. */
    void SetProjectController(SQVRProjectController* controller) { m_pProjectController = controller; }
    /** The owner in the store preview; the ruler works on its sound controller directly. */
    void SetPreviewController(SProjectController* controller) { m_pPreviewController = controller; }

    /** Registers the snap owner and takes the owner's playhead time, held to the range start. */
    void Initialize() override;
    bool PreDestroy() override;

    /** Shows the playhead at t; repaints the old and new handle columns when its x changed. */
    void SetPlayheadPos(const STime& t);
    /** SetPlayheadPos, then tells the view controller (not final). */
    void SetAndNotifyPlayheadPos(const STime& t);
    /** The ghost takes the playhead's present x and becomes a snap point. */
    void SetCurrAsPlayheadGhostPos();
    void ErasePlayheadGhost();
    /** The time at the point's x, held to the view's range. */
    STime GetTimeWithinLimits(const SPoint& p) const;

    bool AdjustCursor(const SPoint& p) override;
    void DrawBack(SDraw& draw, const SRect& area) const override;
    void DrawFront(SDraw& draw, const SRect& area) const override;
    bool OnLButtonDown(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnMouseMove(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonUp(const SPoint& p, const SBitFlags& flags, bool inside) override;
    bool OnLButtonDblClk(const SPoint& p, const SBitFlags& flags, bool inside) override;

    // ----- geometry -----

    /** The handle: 15 px around the playhead's x, within the margins. */
    void GetImageRect(SRect& rect) const;
    SRect GetGhostPlayheadRect() const;
    /** The column repainted for a handle at x. */
    SRect PosColumn(long x) const;

    const STime& GetPlayheadTime() const noexcept { return m_PlayheadTime; }
    long GetPlayheadX() const noexcept { return m_lPlayheadPos; }
    long GetGhostX() const noexcept { return m_lGhostPos; }
    /** The live gesture of the view is this ruler's scrub. */
    bool IsTracking() const;
    /** The ruler's live scrub holds the handle (its contents, the playhead, move). */
    bool IsPlayheadSelected() const;
    unsigned long GetSnapID() const noexcept { return m_ulSnapID; }

private:
    friend class SPlayheadScrubDrag;

    SQVRViewController* GetViewController() const;
    void InvalidatePos(long x) const;
    /** Holds or releases the handle shown held by a scrub, repainting it when that changes how it is drawn. */
    void SelectHandle(bool& shownHeld, bool held) const;
    /** The locate of a press or a move within the band. */
    void Locate(const SPoint& p);
    void DrawHashLabel(SDraw& draw, long x, const SString& label) const;
    void DrawGhostPlayhead(SDraw& draw, const SRect& area, bool checkArea) const;
    /** The playhead's x as the scale places it now. */
    long PlayheadX() const;

    unsigned long m_ulSnapID = 0;
    STime m_PlayheadTime{0.0};
    long m_lPlayheadPos = -1;
    long m_lGhostPos = -1;
    STimelineImage m_PlayheadSelected{"PlayheadSelected"};
    STimelineImage m_PlayheadUnselected{"PlayheadUnselected"};
    STimelineImage m_PlayheadGhost{"PlayheadGhost"};
    SQVRProjectController* m_pProjectController = nullptr;
    SProjectController* m_pPreviewController = nullptr;
};
