#pragma once
// Drawing helpers of the lanes: a row's horizontal borders, a drawing rectangle kept near the
// visible area, and a block being moved.

#include "foundation/types/SColor.h"
#include "foundation/types/SRect.h"

class SDraw;

class STimelineDrawHelper
{
public:
    STimelineDrawHelper() = delete;

    /** The line (x1a, y1)–(x1b, y1) and the line (x2a, y2)–(x2b, y2), each when its y lies in the clip's rows (both edges included). */
    static void DrawHorizontalBorders(SDraw& draw, long y1, long y2, long x1a, long x1b, long x2a, long x2b,
                                      const SRect& clip);
    /**
        Keeps rect within 50 pixels left and right of limit, so that very long blocks are drawn
        only around the visible area: a rect wholly left of that band gets width 0. Top and
        height are not touched.
    */
    static void AdjustMaxDrawRect(const SRect& limit, SRect& rect);
    /** A rounded block inset by 1; a block of 3 pixels or less gets a handle on top instead. */
    static void DrawMoveBlock(SDraw& draw, const SRect& rect, const SColor& frame, const SColor& fill);

    /** Pixels around the visible area that AdjustMaxDrawRect keeps. */
    static constexpr long kDrawMargin = 50;
};
