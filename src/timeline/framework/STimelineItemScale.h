#pragma once
// An item with a vertical value scale (volume or layer-mix curves): values map to y rows of
// the item and back. The usable rows run from the top offset (or the top margin) down to the
// bottom offset (or the row above the bottom margin).

#include "foundation/time/SRangeTime.h"
#include "timeline/framework/STimelineItem.h"

class STimelineItemScale : public STimelineItem
{
public:
    /** A value scale of −1 to 1, centred on 0. */
    STimelineItemScale();

    /** The y of a value: bottom row − (v − start) / value per pixel, truncated toward zero. */
    virtual long ValueToV(float value) const;
    /** The value of a row, held to the range. */
    virtual float VToValue(long y) const;
    virtual long ZeroLine() const;
    virtual long CenterLine() const;
    virtual float ValueAtTime(const STime&) { return 0.0f; }
    virtual float StartingValue() { return 0.0f; }
    /** Stores the height and fits the value scale to it again. */
    void SetHeight(long height) override;

    /** Stores the range and fits it to the usable rows (value per pixel 1 when there are none). */
    void SetValueScale(float start, float end);

    const SRangeFloat& GetValueRange() const noexcept { return m_ValueRange; }
    float GetValuePerPixel() const noexcept { return m_fValuePerPixel; }
    float GetCenterValue() const noexcept { return m_fCenterValue; }
    void SetCenterValue(float value) noexcept { m_fCenterValue = value; }
    long GetBottomOffset() const noexcept { return m_lBottomOffset; }
    long GetTopOffset() const noexcept { return m_lTopOffset; }
    /** Offsets of the usable rows from the item's top; 0 (or less) uses the margins. */
    void SetBottomOffset(long offset) noexcept { m_lBottomOffset = offset; }
    void SetTopOffset(long offset) noexcept { m_lTopOffset = offset; }

protected:
    /** The last usable row. */
    long BottomRow() const;

private:
    SRangeFloat m_ValueRange;
    float m_fCenterValue = 0.0f;
    float m_fValuePerPixel = 1.0f;
    long m_lBottomOffset = 0;
    long m_lTopOffset = 0;
};
