#include "ui/draw/SDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "ui/draw/SShapeTables.h"
#include "ui/look/SColorMgr.h"

namespace
{
juce::uint8 Component255(float value)
{
    return static_cast<juce::uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

constexpr float kCornerSize = 6.0f;

/** The centre of pixel (x, y), where a 1-pixel stroke covers that pixel rather than half of two. */
juce::Point<float> PixelCentre(long x, long y)
{
    return {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
}

/**
    A rounded rectangle cut into rows: a band over each pair of corners, and the straight rows
    between them, where the shape covers the same columns in every row. The bands reach a few
    pixels past the rectangle on every side, so that a stroke centred on its edge lies inside.
*/
struct RoundBands
{
    /** Columns beyond the rectangle on each side: past a stroke of up to 2 px and its soft edge. */
    static constexpr int kMargin = 2;
    /** Rows beyond the rectangle, and below (above) the corners: a stroke of up to 2 px reaches one. */
    static constexpr int kRowMargin = 1;

    juce::Rectangle<int> top;
    juce::Rectangle<int> bottom;
    int middleTop = 0;
    int middleHeight = 0;

    /**
        None when the rectangle is too low for rows without corners (or is inside out), and when
        the clip's right side cuts through it: there the toolkit moves the edges beyond that side
        onto its last column, leaving that column's pixels a shade less than covered.
    */
    static std::optional<RoundBands> Of(const juce::Graphics& g, const juce::Rectangle<int>& r)
    {
        // The corners' height: a narrow rectangle keeps its full corner height.
        const float corner = std::min(kCornerSize, static_cast<float>(r.getHeight()) * 0.5f);
        const int reach = static_cast<int>(std::ceil(corner)) + kRowMargin;
        if (r.getWidth() < 0 || r.getHeight() <= 2 * reach)
            return std::nullopt;
        const int clipRight = g.getClipBounds().getRight();
        if (clipRight > r.getX() - kMargin && clipRight < r.getRight() + kMargin)
            return std::nullopt;
        RoundBands bands;
        const int left = r.getX() - kMargin;
        const int width = r.getWidth() + 2 * kMargin;
        bands.top = {left, r.getY() - kRowMargin, width, reach + kRowMargin};
        bands.bottom = {left, r.getBottom() - reach, width, reach + kRowMargin};
        bands.middleTop = r.getY() + reach;
        bands.middleHeight = r.getHeight() - 2 * reach;
        return bands;
    }
};

/**
    Whether user pixels are device pixels. Only then do the rows of a shape drawn apart meet
    without a seam, so the banded drawing below is used only then.
*/
bool IsOneToOne(const juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
}

/**
    Draws a rounded rectangle (or its stroke of up to 2 px) with the clip cut down to the
    rectangle's rows and three more on either side, which hold the stroke and its soft edge,
    when that leaves the clip's right side where it was. The toolkit measures a shape out over
    every row of its clip's bounds; rows are rasterised each on its own, and of the clip's
    sides only the right one moves a shape's edges (see below), so the pixels are the same.
*/
template <typename Draw>
void DrawInRows(juce::Graphics& g, const juce::Rectangle<int>& shape, Draw&& draw)
{
    constexpr int kRows = 3;
    const juce::Rectangle<int> clip = g.getClipBounds();
    const juce::Rectangle<int> rows(clip.getX(), shape.getY() - kRows, clip.getWidth(), shape.getHeight() + 2 * kRows);
    if (!IsOneToOne(g) || rows.contains(clip))
    {
        draw();
        return;
    }
    {
        const juce::Graphics::ScopedSaveState state(g);
        if (!g.reduceClipRegion(rows))
            return; // none of the shape's rows is in the clip
        if (g.getClipBounds().getRight() == clip.getRight())
        {
            draw();
            return;
        }
    }
    draw();
}

/**
    g.fillPath, pixel for pixel, under a clip no larger than the path's box and a pixel around
    it. The toolkit rasterises a path over every row of the clip's bounds, so a short line or a
    small mark in a tall clip (a lane's whole picture) costs as much as filling that picture;
    the box leaves the shape whole, so its pixels are the same. Only when the clip reaches the
    box's last column, though: the toolkit moves the edges that pass its clip's right side onto
    the clip's last column, and a clip ending inside the shape would end where the box narrowed
    it rather than where it ends in the whole picture.
*/
void FillPathInItsBox(juce::Graphics& g, const juce::Path& path)
{
    const juce::Rectangle<int> box = path.getBounds().getSmallestIntegerContainer().expanded(1);
    if (!IsOneToOne(g) || !g.clipRegionIntersects(box.withLeft(box.getRight() - 1)))
    {
        g.fillPath(path);
        return;
    }
    const juce::Graphics::ScopedSaveState state(g);
    if (g.reduceClipRegion(box))
        g.fillPath(path);
}

/**
    Whether the clip within each band reaches past the shape's right side (it covers some of
    the band's last column), or leaves the shape out. Otherwise the toolkit would fill the band
    under a narrower clip than the shape has as a whole, moving edges onto that clip's last
    column as above.
*/
bool BandsKeepTheirWidth(const juce::Graphics& g, const RoundBands& bands)
{
    for (const juce::Rectangle<int>& band : {bands.top, bands.bottom})
    {
        const juce::Rectangle<int> lastColumn = band.withLeft(band.getRight() - 1);
        const juce::Rectangle<int> shape = band.withTrimmedLeft(1);
        if (!g.clipRegionIntersects(lastColumn) && g.clipRegionIntersects(shape))
            return false;
    }
    return true;
}

/** The path filled within the two bands only (the toolkit's own rows there, nothing else). */
void FillInBands(juce::Graphics& g, const juce::Path& path, const RoundBands& bands)
{
    for (const juce::Rectangle<int>& band : {bands.top, bands.bottom})
    {
        const juce::Graphics::ScopedSaveState state(g);
        if (g.reduceClipRegion(band))
            g.fillPath(path);
    }
}

/**
    What the stroke of a rounded rectangle puts down in one of its straight rows: per column
    near the left and the right edge, the colour whose plain fill blends exactly as the
    toolkit blends that column's partly covered pixel.
*/
struct StrokeColumns
{
    struct Column
    {
        int offset;         // from the rectangle's left (or right) edge
        juce::Colour colour;
    };
    std::vector<Column> left;
    std::vector<Column> right;
    bool exact = false;   // every column has such a colour
};

/** A colour whose premultiplied pixel is the given one, when there is such a colour. */
std::optional<juce::Colour> ColourOfPremultiplied(const juce::PixelARGB& pixel)
{
    const juce::uint8 alpha = pixel.getAlpha();
    if (alpha == 0xff)
        return juce::Colour(pixel);
    juce::uint8 rgb[3] = {0, 0, 0};
    const juce::uint8 wanted[3] = {pixel.getRed(), pixel.getGreen(), pixel.getBlue()};
    for (int i = 0; i < 3; ++i)
    {
        bool found = false;
        for (int c = 0; c < 256 && !found; ++c)
        {
            if (((c * alpha + 0x7f) >> 8) == wanted[i])
            {
                rgb[i] = static_cast<juce::uint8>(c);
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
    }
    const juce::Colour colour(juce::PixelARGB(alpha, rgb[0], rgb[1], rgb[2]));
    if (colour.getPixelARGB().getNativeARGB() != pixel.getNativeARGB())
        return std::nullopt;
    return colour;
}

/**
    The columns, read off a stroke the toolkit draws onto a clear picture: there each pixel
    ends as the colour scaled by the pixel's coverage, which is what the stroke blends onto
    whatever lies below. A rectangle narrower than both edges' columns (narrow is its width,
    else -1) has them all in left, from its left edge, where the two edges' covers meet.
*/
StrokeColumns MeasureStrokeColumns(juce::Colour colour, float thickness, int narrow)
{
    constexpr int kInset = 8;
    constexpr int kSide = 48;
    const int width = narrow >= 0 ? narrow : kSide;
    juce::Image picture(juce::Image::ARGB, kSide + 2 * kInset, kSide + 2 * kInset, true,
                        juce::SoftwareImageType());
    {
        juce::Graphics g(picture);
        g.setColour(colour);
        g.drawRoundedRectangle(juce::Rectangle<int>(kInset, kInset, width, kSide).toFloat(), kCornerSize, thickness);
    }
    StrokeColumns columns;
    columns.exact = true;
    const juce::Image::BitmapData data(picture, juce::Image::BitmapData::readOnly);
    const int row = kInset + kSide / 2;
    const auto read = [&](int from, int to, int edge, std::vector<StrokeColumns::Column>& out) {
        for (int x = from; x < to; ++x)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(x, row));
            if (pixel->getAlpha() == 0)
                continue;
            const std::optional<juce::Colour> same = ColourOfPremultiplied(*pixel);
            if (!same)
                columns.exact = false;
            else
                out.push_back({x - edge, *same});
        }
    };
    constexpr int m = RoundBands::kMargin;
    if (narrow >= 0)
    {
        read(kInset - m, kInset + narrow + m, kInset, columns.left);
        return columns;
    }
    read(kInset - m, kInset + m, kInset, columns.left);
    read(kInset + kSide - m, kInset + kSide + m, kInset + kSide, columns.right);
    return columns;
}

/**
    The columns of a colour and thickness (and of a narrow rectangle's width), measured once and
    kept (a handful are in use).
*/
StrokeColumns StrokeColumnsOf(juce::Colour colour, float thickness, int narrow)
{
    struct Entry
    {
        juce::uint32 argb;
        float thickness;
        int narrow;
        StrokeColumns columns;
    };
    static std::mutex mutex;
    static std::vector<Entry> entries;
    const std::lock_guard<std::mutex> lock(mutex);
    for (const Entry& entry : entries)
        if (entry.argb == colour.getARGB() && entry.thickness == thickness && entry.narrow == narrow)
            return entry.columns;
    if (entries.size() >= 64)
        entries.clear();
    entries.push_back({colour.getARGB(), thickness, narrow, MeasureStrokeColumns(colour, thickness, narrow)});
    return entries.back().columns;
}

/** The width of a rectangle whose edges' columns meet (narrow), else -1. */
int NarrowWidth(const juce::Rectangle<int>& rect)
{
    return rect.getWidth() < 2 * RoundBands::kMargin ? rect.getWidth() : -1;
}

} // namespace

/**
    The rounded rectangles a thread paints, as paths: the outline of the last one filled, and
    the strokes of the recent ones by rectangle and thickness, which an element's body and then
    its outline share and a later paint of the same rectangles finds again. A stroke is a path
    in the coordinates it was drawn at, filled under whatever transform the graphics have, so a
    kept one stays right. The paths' storage is used again, so that drawing allocates nothing
    once a few shapes have been drawn (one-to-one graphics only, so the scale is 1).
*/
class SDraw::RoundStrokes
{
public:
    /** The outline of rect, valid until the next call of Rounded or Of. */
    const juce::Path& Rounded(const juce::Rectangle<int>& rect)
    {
        m_Rounded.clear();
        m_Rounded.addRoundedRectangle(rect.toFloat(), kCornerSize);
        return m_Rounded;
    }

    /** The stroke of rect's outline, valid until kKept other strokes have been asked for. */
    const juce::Path& Of(const juce::Rectangle<int>& rect, float thickness)
    {
        const Key key{rect.getX(), rect.getY(), rect.getWidth(), rect.getHeight(), thickness};
        // Newest first: a lanes frame draws each element's body and, a pass later, its outline.
        for (std::size_t n = 0; n < m_Count; ++n)
        {
            Stroke& kept = m_Strokes[(m_Next + kKept - 1 - n) % kKept];
            if (kept.key == key)
                return kept.path;
        }
        Stroke& slot = m_Strokes[m_Next];
        m_Next = (m_Next + 1) % kKept;
        m_Count = std::min(m_Count + 1, kKept);
        slot.key = key;
        juce::PathStrokeType(thickness).createStrokedPath(slot.path, Rounded(rect), {}, 1.0f);
        return slot.path;
    }

private:
    struct Key
    {
        int x, y, w, h;
        float thickness;
        bool operator==(const Key&) const = default;
    };
    struct Stroke
    {
        Key key{};
        juce::Path path;
    };
    static constexpr std::size_t kKept = 128;
    std::array<Stroke, kKept> m_Strokes;
    std::size_t m_Next = 0;   // the slot the next new stroke takes (the oldest when all are used)
    std::size_t m_Count = 0;  // the slots in use
    juce::Path m_Rounded;
};

namespace
{
/**
    fillRoundedRectangle, pixel for pixel, for less: the toolkit fills the corner bands from the
    path, and the straight rows between, fully covered from the left edge to the right, are one
    plain rectangle. The path's rows cost in proportion to the height; the bands keep them few.
*/
void FillRounded(juce::Graphics& g, const juce::Rectangle<int>& rect, SDraw::RoundStrokes& strokes)
{
    // A shape without area (a marker's line has no width) covers no pixel at all.
    if (rect.isEmpty())
        return;
    const std::optional<RoundBands> bands = RoundBands::Of(g, rect);
    if (!bands || !IsOneToOne(g) || !BandsKeepTheirWidth(g, *bands))
    {
        // The toolkit's fillRoundedRectangle fills this same path.
        DrawInRows(g, rect, [&] { g.fillPath(strokes.Rounded(rect)); });
        return;
    }
    FillInBands(g, strokes.Rounded(rect), *bands);
    g.fillRect(rect.getX(), bands->middleTop, rect.getWidth(), bands->middleHeight);
}

/**
    drawRoundedRectangle, pixel for pixel, for less: the stroked path in the corner bands, and
    in the straight rows between, each column the stroke touches as a plain fill of the colour
    that blends as the stroke's partial cover does.
*/
void StrokeRounded(juce::Graphics& g, const juce::Rectangle<int>& rect, juce::Colour colour, float thickness,
                   SDraw::RoundStrokes& strokes)
{
    g.setColour(colour);
    if (thickness > 0.0f && SShapeTables::ForThisThread().Fill(g, rect, thickness, [&]() -> const juce::Path& {
            return strokes.Of(rect, thickness);
        }))
        return;
    const std::optional<RoundBands> bands = RoundBands::Of(g, rect);
    // The toolkit's drawRoundedRectangle strokes the outline at the graphics' pixel scale and
    // fills the stroke: at a scale of 1, the kept stroke.
    const auto whole = [&] {
        if (IsOneToOne(g) && thickness > 0.0f)
            g.fillPath(strokes.Of(rect, thickness));
        else
            g.drawRoundedRectangle(rect.toFloat(), kCornerSize, thickness);
    };
    if (!bands || !IsOneToOne(g) || thickness <= 0.0f || thickness > 2.0f)
    {
        if (thickness > 0.0f && thickness <= 2.0f)
            DrawInRows(g, rect, whole);
        else
            whole();
        return;
    }
    // A narrow rectangle's straight rows are its own measured columns, where both edges' covers
    // meet (for a stroke of 1 px: a thicker one's joints reach into those rows); a wider one's
    // are the sum of its left and right edge.
    const int narrow = NarrowWidth(rect);
    const StrokeColumns columns =
        narrow >= 0 && thickness > 1.0f ? StrokeColumns{} : StrokeColumnsOf(colour, thickness, narrow);
    if (!columns.exact || !BandsKeepTheirWidth(g, *bands))
    {
        DrawInRows(g, rect, whole);
        return;
    }
    FillInBands(g, strokes.Of(rect, thickness), *bands);
    for (const StrokeColumns::Column& column : columns.left)
    {
        g.setColour(column.colour);
        g.fillRect(rect.getX() + column.offset, bands->middleTop, 1, bands->middleHeight);
    }
    for (const StrokeColumns::Column& column : columns.right)
    {
        g.setColour(column.colour);
        g.fillRect(rect.getRight() + column.offset, bands->middleTop, 1, bands->middleHeight);
    }
    g.setColour(colour);
}

/**
    Both of the above for one rectangle, each band under one clip: the band's fill and then its
    stroke, so every pixel still takes the fill before the stroke. False, drawing nothing, when
    either would not be banded.
*/
bool FillAndStrokeInBands(juce::Graphics& g, const juce::Rectangle<int>& rect, juce::Colour fill, juce::Colour frame,
                          float thickness, SDraw::RoundStrokes& strokes)
{
    const std::optional<RoundBands> bands = RoundBands::Of(g, rect);
    if (!bands || !IsOneToOne(g) || thickness <= 0.0f || thickness > 2.0f || rect.getWidth() < 2 * RoundBands::kMargin)
        return false;
    const StrokeColumns columns = StrokeColumnsOf(frame, thickness, -1);
    if (!columns.exact || !BandsKeepTheirWidth(g, *bands))
        return false;
    const juce::Path& stroke = strokes.Of(rect, thickness);
    const juce::Path& path = strokes.Rounded(rect); // after the stroke, which may make its own outline
    for (const juce::Rectangle<int>& band : {bands->top, bands->bottom})
    {
        const juce::Graphics::ScopedSaveState state(g);
        if (!g.reduceClipRegion(band))
            continue;
        g.setColour(fill);
        g.fillPath(path);
        g.setColour(frame);
        g.fillPath(stroke);
    }
    g.setColour(fill);
    g.fillRect(rect.getX(), bands->middleTop, rect.getWidth(), bands->middleHeight);
    for (const StrokeColumns::Column& column : columns.left)
    {
        g.setColour(column.colour);
        g.fillRect(rect.getX() + column.offset, bands->middleTop, 1, bands->middleHeight);
    }
    for (const StrokeColumns::Column& column : columns.right)
    {
        g.setColour(column.colour);
        g.fillRect(rect.getRight() + column.offset, bands->middleTop, 1, bands->middleHeight);
    }
    g.setColour(frame);
    return true;
}

juce::Path Triangle(const SPoint& p1, const SPoint& p2, const SPoint& p3)
{
    juce::Path path;
    path.startNewSubPath(static_cast<float>(p1.x), static_cast<float>(p1.y));
    path.lineTo(static_cast<float>(p2.x), static_cast<float>(p2.y));
    path.lineTo(static_cast<float>(p3.x), static_cast<float>(p3.y));
    path.closeSubPath();
    return path;
}
} // namespace

SDraw::SDraw(juce::Graphics& g) : m_Graphics(g) {}

SDraw::~SDraw() = default;

SDraw::RoundStrokes& SDraw::Strokes()
{
    thread_local RoundStrokes strokes;
    return strokes;
}

juce::Colour SDraw::JuceColor(const SColor& color)
{
    return juce::Colour(Component255(color.red), Component255(color.green), Component255(color.blue),
                        Component255(color.alpha));
}

juce::Rectangle<int> SDraw::JuceRect(const SRect& rect)
{
    return {static_cast<int>(rect.Left()), static_cast<int>(rect.Top()), static_cast<int>(rect.Width()),
            static_cast<int>(rect.Height())};
}

SRect SDraw::SRectFromJuce(const juce::Rectangle<int>& rect)
{
    return SRect(rect.getX(), rect.getY(), rect.getRight(), rect.getBottom());
}

void SDraw::DrawBox(const SRect& rect, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillRect(JuceRect(rect));
}

void SDraw::DrawBoxes(const juce::RectangleList<int>& boxes, const SColor& color)
{
    if (boxes.isEmpty())
        return;
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillRectList(boxes);
}

void SDraw::DrawPicture(const juce::Drawable& drawable, const juce::Rectangle<float>& area) const
{
    drawable.drawWithin(m_Graphics, area, juce::RectanglePlacement::centred, 1.0f);
}

void SDraw::DrawPicture(const juce::Image& bitmap, const juce::Rectangle<float>& area) const
{
    m_Graphics.drawImage(bitmap, area, juce::RectanglePlacement::centred, false);
}

void SDraw::DrawFrameBox(const SRect& rect, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.drawRect(JuceRect(rect), 1);
}

void SDraw::DrawRect(const SRect& rect, const SColor& fill, const SColor& frame, long width)
{
    const juce::Rectangle<int> r = JuceRect(rect);
    m_Graphics.setColour(JuceColor(fill));
    m_Graphics.fillRect(r);
    m_Graphics.setColour(JuceColor(frame));
    m_Graphics.drawRect(r, static_cast<int>(width));
}

void SDraw::DrawHighlightBox(const SRect& rect, long)
{
    DrawBox(rect, SColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void SDraw::DrawDropShadow(const SRect& rect, long)
{
    DrawBox(rect, SColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void SDraw::DrawAlphaOverlayBox(const SRect& rect, const SColor& color)
{
    DrawBox(rect, color);
}

void SDraw::EraseBox(const SRect& rect)
{
    m_Graphics.setColour(kBackgroundColor);
    m_Graphics.fillRect(JuceRect(rect));
}

void SDraw::DrawRoundRect(const SRect& rect, const SColor& fill, const SColor& frame, long width)
{
    const juce::Rectangle<int> r = JuceRect(rect);
    const juce::Colour fillColour = JuceColor(fill);
    const juce::Colour frameColour = JuceColor(frame);
    m_Graphics.setColour(fillColour);
    // A shape without area has no fill (a marker's line has no width). A fill the tables leave
    // (its first drawing, among others) is drawn from the path below, not asked of them again.
    if (r.isEmpty() || SShapeTables::ForThisThread().Fill(m_Graphics, r, 0.0f, [&]() -> const juce::Path& {
            return Strokes().Rounded(r);
        }))
    {
        StrokeRounded(m_Graphics, r, frameColour, static_cast<float>(width), Strokes());
        return;
    }
    if (FillAndStrokeInBands(m_Graphics, r, fillColour, frameColour, static_cast<float>(width), Strokes()))
        return;
    FillRounded(m_Graphics, r, Strokes());
    StrokeRounded(m_Graphics, r, frameColour, static_cast<float>(width), Strokes());
}

void SDraw::DrawRoundRectOutline(const SRect& rect, const SColor& color, long width)
{
    StrokeRounded(m_Graphics, JuceRect(rect), JuceColor(color), static_cast<float>(width), Strokes());
}

void SDraw::DrawText(const SString& text, const SRect& rect, const SColor& color, short size,
                     SDrawBase::eAlignment alignment, bool bold)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.setFont(juce::Font(static_cast<float>(size), bold ? juce::Font::bold : juce::Font::plain));
    juce::Justification justification = juce::Justification::centredLeft;
    if (alignment == kAlignRight)
        justification = juce::Justification::centredRight;
    else if (alignment == kAlignCenter)
        justification = juce::Justification::centred;
    m_Graphics.drawText(text.GetJuceString(), JuceRect(rect), justification, true);
}

void SDraw::Line(long x1, long y1, long x2, long y2, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    if (y1 == y2 || x1 == x2)
    {
        // A row or column of whole pixels, from the first point up to the second.
        const auto left = static_cast<int>(std::min(x1, x2));
        const auto top = static_cast<int>(std::min(y1, y2));
        if (y1 == y2)
            m_Graphics.fillRect(left, top, static_cast<int>(std::abs(x2 - x1)), 1);
        else
            m_Graphics.fillRect(left, top, 1, static_cast<int>(std::abs(y2 - y1)));
        return;
    }
    juce::Path path;
    const auto line = [&]() -> const juce::Path& {
        if (path.isEmpty())
            path.addLineSegment(juce::Line<float>(PixelCentre(x1, y1), PixelCentre(x2, y2)), 1.0f);
        return path;
    };
    // A volume envelope's lines come in threes (the line with a halo above and below), and its
    // slopes come back on other lanes: a slope drawn before is filled from its table.
    const auto box = juce::Rectangle<int>::leftTopRightBottom(
        static_cast<int>(std::min(x1, x2)), static_cast<int>(std::min(y1, y2)),
        static_cast<int>(std::max(x1, x2)), static_cast<int>(std::max(y1, y2)));
    const auto form = (x1 < x2) == (y1 < y2) ? SShapeTables::Form::lineDown : SShapeTables::Form::lineUp;
    if (SShapeTables::ForThisThread().Fill(m_Graphics, box, 1.0f, line, form))
        return;
    FillPathInItsBox(m_Graphics, line());
}

void SDraw::XORLine(long x1, long y1, long x2, long y2)
{
    static constexpr float kDashes[] = {3.0f, 3.0f, 4.0f, 4.0f};
    // Centred on the pixels across the line's direction, so the dashes cover whole pixels.
    const float dx = x1 == x2 || y1 != y2 ? 0.5f : 0.0f;
    const float dy = y1 == y2 || x1 != x2 ? 0.5f : 0.0f;
    m_Graphics.setColour(kBrightTextColor);
    m_Graphics.drawDashedLine(juce::Line<float>(static_cast<float>(x1) + dx, static_cast<float>(y1) + dy,
                                                static_cast<float>(x2) + dx, static_cast<float>(y2) + dy),
                              kDashes, 4, 1.0f, 0);
}

void SDraw::Pixel(long x, long y, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    m_Graphics.fillRect(static_cast<int>(x), static_cast<int>(y), 1, 1);
}

void SDraw::Pixel(const SPoint& p, const SColor& color)
{
    Pixel(p.x, p.y, color);
}

void SDraw::DrawTriangle(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    FillPathInItsBox(m_Graphics, Triangle(p1, p2, p3));
}

void SDraw::DrawTriangleOutline(const SPoint& p1, const SPoint& p2, const SPoint& p3, const SColor& color)
{
    m_Graphics.setColour(JuceColor(color));
    juce::Path stroke;
    juce::PathStrokeType(1.0f).createStrokedPath(stroke, Triangle(p1, p2, p3), juce::AffineTransform(),
                                                 m_Graphics.getInternalContext().getPhysicalPixelScaleFactor());
    FillPathInItsBox(m_Graphics, stroke);
}

void SDraw::DrawDiamondSolid(const SPoint& centre, long radius, const SColor& color)
{
    const auto x = static_cast<float>(centre.x);
    const auto y = static_cast<float>(centre.y);
    const auto r = static_cast<float>(radius);
    juce::Path path;
    path.startNewSubPath(x, y - r - 1.0f);
    path.lineTo(x + r + 1.0f, y);
    path.lineTo(x, y + r + 1.0f);
    path.lineTo(x - r, y);
    path.closeSubPath();
    m_Graphics.setColour(JuceColor(color));
    FillPathInItsBox(m_Graphics, path);
}

void SDraw::DrawPatternRect(const SRect& rect, const SColor& first, const SColor& second)
{
    const juce::Colour a = JuceColor(first);
    m_Graphics.setColour(a);
    m_Graphics.fillCheckerBoard(JuceRect(rect).toFloat(), 4.0f, 4.0f, a, JuceColor(second));
}
