#pragma once
// The header of an audio track (item type 4): the standard header whose bar graph shows the
// track's volume at the playhead. A layer track's header under an expanded group is one too.

#include "timeline/headers/STrackLabelItem.h"

class SAudioLabelItem : public STrackLabelItem
{
public:
    static constexpr long kMinHeight = 45;
    static constexpr long kMaxHeight = 250;

    /** Type 4, a top-level row. */
    SAudioLabelItem();

    void DrawMiddle(SDraw& draw, const SRect& area) const override;
    long GetMinHeight() const override { return kMinHeight; }
    long GetMaxHeight() const override { return kMaxHeight; }

    /** One line across the box's middle: the volume's level, then the rest in the background colour. */
    void DrawBarGraph(SDraw& draw, const SRect& area) const;
};
