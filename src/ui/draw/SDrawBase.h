#pragma once
// The drawing interface of the platform-neutral views: every timeline item, pane and drawing
// helper paints through these primitives with the foundation's points, rectangles and colours.

#include "foundation/text/SString.h"
#include "foundation/types/SColor.h"
#include "foundation/types/SRect.h"

class SDrawBase
{
public:
    /** Horizontal placement of DrawText; the text is always centred vertically. */
    enum eAlignment
    {
        kAlignLeft = 0,
        kAlignRight = 1,
        kAlignCenter = 2
    };

    SDrawBase() = default;
    SDrawBase(const SDrawBase&) = delete;
    SDrawBase& operator=(const SDrawBase&) = delete;
    virtual ~SDrawBase() = default;

    virtual void DrawBox(const SRect& rect, const SColor& color) = 0;
    virtual void DrawFrameBox(const SRect& rect, const SColor& color) = 0;
    virtual void DrawRect(const SRect& rect, const SColor& fill, const SColor& frame, long width) = 0;
    virtual void DrawHighlightBox(const SRect& rect, long width) = 0;
    virtual void DrawDropShadow(const SRect& rect, long width) = 0;
    virtual void DrawAlphaOverlayBox(const SRect& rect, const SColor& color) = 0;
    virtual void EraseBox(const SRect& rect) = 0;
    virtual void DrawRoundRect(const SRect& rect, const SColor& fill, const SColor& frame, long width) = 0;
    virtual void DrawRoundRectOutline(const SRect& rect, const SColor& color, long width) = 0;
    virtual void DrawText(const SString& text, const SRect& rect, const SColor& color, short size,
                          SDrawBase::eAlignment alignment, bool bold) = 0;
    virtual void LineWithPoints(const SPoint& p1, const SPoint& p2, const SColor& color)
    {
        Line(p1.x, p1.y, p2.x, p2.y, color);
    }
    virtual void Line(long x1, long y1, long x2, long y2, const SColor& color) = 0;
    virtual void XORLine(long x1, long y1, long x2, long y2) = 0;
    virtual void Pixel(long x, long y, const SColor& color) = 0;
    virtual void Pixel(const SPoint& p, const SColor& color) = 0;
    virtual void DrawTriangle(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color) = 0;
    virtual void DrawTriangleOutline(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color) = 0;
    virtual void DrawDiamondSolid(const SPoint& centre, long radius, const SColor& color) = 0;
    virtual void DrawPatternRect(const SRect& rect, const SColor& first, const SColor& second) = 0;
    /** Drawing happens inside the toolkit's paint call, so there is nothing to flush or lock. */
    virtual void FlushGraphics() {}
    virtual bool LockFocus() { return true; }
    virtual void UnlockFocus() {}
};
