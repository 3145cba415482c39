#pragma once
// The standard track header: the row base with the solo, mute and lock buttons and the mix bar
// graph of the track's level at the playhead. A click on a button goes to the view
// controller as one undo step; the buttons show the model's state again when the track's
// change comes back. The audio and group headers build on it.

#include <memory>

#include "foundation/time/STime.h"
#include "timeline/headers/SStandardButton.h"
#include "timeline/headers/STimelineLabelItem.h"

class STrackLabelItem : public STimelineLabelItem
{
public:
    static constexpr long kButtonSize = 18;
    static constexpr long kSoloLeft = 74;
    static constexpr long kEnableLeft = 97;
    static constexpr long kLockLeft = 120;
    static constexpr long kBarGraphLeft = 33;
    static constexpr long kBarGraphSize = 18;

    STrackLabelItem() = default;

    /** The length in pixels of a gain's level in a box of the width: √gain × width ÷ 1.41, held to the box. */
    static long LevelLength(float gain, long width);

    // ----- added operations -----

    /** Whether the header is the last of this one's sub-track headers; true here. */
    virtual bool IsLastVectorItem(const STimelineLabelItem& header) const;
    virtual void ShowVolumeStatusChanged() {}
    /** The bar graph box (grown by a pixel) repainted, and the parent's. */
    virtual void InvalidateMixBarGraph(bool all) const;
    /** The row is taller than its minimum. */
    virtual bool IsTrackSized() const { return GetHeight() > GetMinHeight(); }

    // ----- overrides -----

    std::shared_ptr<SParamTrack> GetVolumeTrack() const override { return m_pVolumeTrack; }
    /** The volume track, the three buttons (hidden), the base's height; then the buttons' states. */
    void Initialize() override;
    bool PreDestroy() override;
    void SetShow(bool shown) override;
    void SetTop(long top) override;
    void SetHeight(long height) override;
    /** A button was clicked (it has toggled): the enable, solo or lock command. */
    bool NotifyChange(unsigned long kind) override;
    bool IsLastChild(const STimelineLabelItem& header, bool askParent) const override;
    bool IsLabeItemPartOfGroup(const STimelineLabelItem* header) const override;
    void FillBackground(SDraw& draw, const SRect& rect) const override;
    /** The colour strip and the background cover the row, in the colours the palette has opaque. */
    bool IsOpaque() const override;
    bool TrackChanged(const SSeqTrackBase* track, const SBitFlags& flags) override;

    /** Enlarges (OnExpandTrack) or shrinks the row to its minimum. */
    void SizeTrack(bool enlarge);
    /** The stored expanded height, 5 px more when it is the minimum. */
    void OnExpandTrack();
    /** The bar graph box of a header rectangle. */
    void GetMixBarGraphRect(SRect& rect) const;
    /** The playhead moved: the bar graph repaints when its place in the lane changed. */
    void PlayheadPosChange(const STime& time);
    const STime& GetPlayheadTime() const noexcept { return m_PlayheadTime; }

    SStandardButton& GetEnableButton() noexcept { return m_EnableButton; }
    SStandardButton& GetSoloButton() noexcept { return m_SoloButton; }
    SStandardButton& GetLockButton() noexcept { return m_LockButton; }

protected:
    /** The buttons show the track's enabled, solo and lock marks. */
    virtual void UpdateButtonStates();
    /** The vertical middle of the row. */
    long Middle() const { return GetTop() + GetHeight() / 2; }
    /** One level line of the bar graph at row y. */
    static void DrawLevelLine(SDraw& draw, const SRect& box, long y, long length, bool frame);

private:
    void PlaceButtons();

    SStandardButton m_EnableButton;
    SStandardButton m_SoloButton;
    SStandardButton m_LockButton;
    STime m_PlayheadTime{0.0};
    long m_lPlayheadPos = -1;
    long m_lDrawnPlayheadPos = -1;
    std::shared_ptr<SParamTrack> m_pVolumeTrack;
};
