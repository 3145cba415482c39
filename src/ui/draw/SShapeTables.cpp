#include "ui/draw/SShapeTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using StateStackContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SoftwareState>;

/**
    The software renderer's current state: its clip, transform and fill, and the filling of a
    shape's coverage through them. The toolkit keeps the stack of states for its renderers; a
    pointer to that member, named through this class, reads it.
*/
struct RendererState : StateStackContext
{
    static SoftwareState* Of(juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());
        if (renderer == nullptr)
            return nullptr;
        StateStackContext& context = *renderer;
        return (context.*(&RendererState::stack)).operator->();
    }
};

/**
    Where a shape lies along one axis, as far as the toolkit's rounding can tell: the binade
    [2^(k-1), 2^k) holding every coordinate from first to last (k, from 1), or, when they span
    two or lie below 1 or past the float's whole numbers, 0 and first itself. The toolkit
    rounds alike at any two places of one binade whose distance is whole pixels, and at one
    place.
*/
void PutAxis(int first, int last, int* where)
{
    constexpr int kLimit = 1 << 23;
    const auto binade = [](int v) { return static_cast<int>(std::bit_width(static_cast<unsigned>(v))); };
    const bool within = first >= 1 && last < kLimit && binade(first) == binade(last);
    where[0] = within ? binade(first) : 0;
    where[1] = within ? 0 : first;
}

/**
    A kept table seen from another place, whole pixels away, and cut to one rectangle there:
    its iteration hands the filler each row and run moved by that much, and within the
    rectangle, as the toolkit's iteration of a copy translated and clipped to that rectangle
    would, with no copy made. A row outside gives nothing; a run reaching across the
    rectangle's left side starts with its first pixel inside on its own, as the new edge of
    the cut starts it in a clipped table. The table's columns must not be negative where it
    was made, so that the toolkit's division of its subpixel positions rounds the same at both
    places.
*/
struct ShapeTablesMovedTable
{
    const juce::EdgeTable& table;
    int dx, dy;
    juce::Rectangle<int> within;

    template <class Filler>
    struct Moved
    {
        Filler& filler;
        int dx, dy;
        int left, top, right, bottom;
        bool rowIn = false;

        void setEdgeTableYPos(int y) noexcept
        {
            y += dy;
            rowIn = y >= top && y < bottom;
            if (rowIn)
                filler.setEdgeTableYPos(y);
        }
        void handleEdgeTablePixel(int x, int alpha) noexcept
        {
            x += dx;
            if (rowIn && x >= left && x < right)
                filler.handleEdgeTablePixel(x, alpha);
        }
        void handleEdgeTablePixelFull(int x) noexcept
        {
            x += dx;
            if (rowIn && x >= left && x < right)
                filler.handleEdgeTablePixelFull(x);
        }
        void handleEdgeTableLine(int x, int width, int alpha) noexcept
        {
            x += dx;
            const int end = std::min(x + width, right);
            if (!rowIn || end <= left || x >= end)
                return;
            // A run holding the rectangle's first column began in a column before it; the cut
            // ends the clipped table's segment there and starts the next at that column.
            if (x <= left)
            {
                if (alpha >= 255)
                    filler.handleEdgeTablePixelFull(left);
                else
                    filler.handleEdgeTablePixel(left, alpha);
                x = left + 1;
            }
            if (x < end)
                filler.handleEdgeTableLine(x, end - x, alpha);
        }
        void handleEdgeTableLineFull(int x, int width) noexcept { handleEdgeTableLine(x - dx, width, 255); }
    };

    template <class Filler>
    void iterate(Filler& filler) const noexcept
    {
        Moved<Filler> moved{filler, dx, dy, within.getX(), within.getY(), within.getRight(), within.getBottom()};
        table.iterate(moved);
    }
};

/**
    The one rectangle of the renderer's clip that meets the area, when its clip is a list of
    rectangles and no other of them does; else nothing. The toolkit's clipping of a shape in
    the area to such a list is its clipping to that rectangle.
*/
std::optional<juce::Rectangle<int>> ShapeTablesOnlyClipRectangle(const SoftwareState& state,
                                                                const juce::Rectangle<int>& area)
{
    using Rectangles = SoftwareState::RectangleListRegionType;
    const auto* list = dynamic_cast<const Rectangles*>(state.clip.get());
    if (list == nullptr)
        return std::nullopt;
    std::optional<juce::Rectangle<int>> only;
    for (const juce::Rectangle<int>& rect : list->clip)
        if (rect.intersects(area))
        {
            if (only)
                return std::nullopt;
            only = rect;
        }
    return only;
}
} // namespace

std::size_t SShapeTables::KeyHash::operator()(const Key& key) const noexcept
{
    std::size_t hash = std::hash<float>()(key.thickness);
    const auto mix = [&hash](int value) { hash = hash * 1000003u ^ std::hash<int>()(value); };
    mix(static_cast<int>(key.form));
    mix(key.width);
    mix(key.height);
    for (const int value : key.where)
        mix(value);
    return hash;
}

SShapeTables& SShapeTables::ForThisThread()
{
    // Made by the threads that draw, not held by every thread of the process.
    thread_local const std::unique_ptr<SShapeTables> tables = std::make_unique<SShapeTables>();
    return *tables;
}

bool SShapeTables::Fill(juce::Graphics& g, const juce::Rectangle<int>& rect, float thickness,
                        const std::function<const juce::Path&()>& path, Form form)
{
    SoftwareState* state = RendererState::Of(g);
    if (state == nullptr || !state->transform.isOnlyTranslated || thickness < 0.0f)
        return false;
    if (state->clip == nullptr)
        return true; // nothing of any shape shows
    // The shape with its stroke and soft edge, on the page and in the picture.
    const juce::Rectangle<int> box = rect.expanded(static_cast<int>(std::ceil(thickness * 0.5f)) + 3);
    const juce::Rectangle<int> at = box + state->transform.offset;
    if (at.getHeight() > kMaxRows)
        return false;
    const juce::Rectangle<int> clip = state->clip->getClipBounds();
    if (!clip.intersects(at))
        return true;
    if (clip.getRight() < at.getRight())
        return false;
    Key key{form, rect.getWidth(), rect.getHeight(), thickness, {}};
    PutAxis(box.getX(), box.getRight(), &key.where[0]);
    PutAxis(box.getY(), box.getBottom(), &key.where[2]);
    PutAxis(at.getX(), at.getRight(), &key.where[4]);
    PutAxis(at.getY(), at.getBottom(), &key.where[6]);

    const auto found = m_Slots.find(key);
    if (found == m_Slots.end())
    {
        // A shape seen once is noted and left to the caller, which draws only the rows of its
        // corners from the path: a table pays where its shape comes back. The oldest note or
        // table goes.
        Entry& slot = m_Entries[m_Next];
        if (slot.key)
            m_Slots.erase(*slot.key);
        m_Slots.emplace(key, m_Next);
        m_Next = (m_Next + 1) % kKept;
        slot.key = key;
        slot.table.reset();
        return false;
    }
    Entry& kept = m_Entries[found->second];
    if (!kept.table)
    {
        kept.origin = at.getPosition();
        const juce::Point<float> offset = state->transform.offset.toFloat();
        kept.table.emplace(at, path(), juce::AffineTransform::translation(offset.x, offset.y));
        // Rows sized for the edges the shape has (a few), not the toolkit's default room.
        kept.table->optimiseTable();
    }

    // Under a clip of rectangles of which only one meets the shape, the kept table is filled
    // where it is now and within that rectangle, as the toolkit fills a solid colour.
    if (state->fillType.isColour() && kept.origin.x >= 0)
        if (const std::optional<juce::Rectangle<int>> within = ShapeTablesOnlyClipRectangle(*state, at))
        {
            ShapeTablesMovedTable moved{*kept.table, at.getX() - kept.origin.x, at.getY() - kept.origin.y,
                                        within->getIntersection(at)};
            state->fillWithSolidColour(moved, state->fillType.colour.getPixelARGB(), false);
            return true;
        }
    // Elsewhere the region takes its own copy of the table, which the clip then cuts; like the
    // toolkit's own regions it counts its references, and the pointer holds the first.
    using Region = SoftwareState::EdgeTableRegionType;
    const SoftwareState::BaseRegionType::Ptr region(new Region(*kept.table));
    auto& table = static_cast<Region&>(*region).edgeTable;
    table.translate(static_cast<float>(at.getX() - kept.origin.x), at.getY() - kept.origin.y);
    state->fillShape(region, false);
    return true;
}
