#include "ui/draw/SShapeTables.h"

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
    A kept table seen from another place, whole pixels away: its iteration hands the filler
    each row and run moved by that much, as the toolkit's translate of a copy would, with no
    copy made. The table's columns must not be negative where it was made, so that the
    toolkit's division of its subpixel positions rounds the same at both places.
*/
struct ShapeTablesMovedTable
{
    const juce::EdgeTable& table;
    int dx, dy;

    template <class Filler>
    struct Moved
    {
        Filler& filler;
        int dx, dy;
        void setEdgeTableYPos(int y) noexcept { filler.setEdgeTableYPos(y + dy); }
        void handleEdgeTablePixel(int x, int alpha) noexcept { filler.handleEdgeTablePixel(x + dx, alpha); }
        void handleEdgeTablePixelFull(int x) noexcept { filler.handleEdgeTablePixelFull(x + dx); }
        void handleEdgeTableLine(int x, int width, int alpha) noexcept { filler.handleEdgeTableLine(x + dx, width, alpha); }
        void handleEdgeTableLineFull(int x, int width) noexcept { filler.handleEdgeTableLineFull(x + dx, width); }
    };

    template <class Filler>
    void iterate(Filler& filler) const noexcept
    {
        Moved<Filler> moved{filler, dx, dy};
        table.iterate(moved);
    }
};

/**
    Whether the renderer's clip is a list of rectangles one of which holds the area: there the
    toolkit's clipping of a shape inside the area leaves its table as it is.
*/
bool ShapeTablesClipHolds(const SoftwareState& state, const juce::Rectangle<int>& area)
{
    using Rectangles = SoftwareState::RectangleListRegionType;
    const auto* list = dynamic_cast<const Rectangles*>(state.clip.get());
    if (list == nullptr)
        return false;
    for (const juce::Rectangle<int>& rect : list->clip)
        if (rect.contains(area))
            return true;
    return false;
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

    // Inside one rectangle of the clip, which cuts nothing of it, the kept table is filled
    // where it is now, as the toolkit fills a solid colour.
    if (state->fillType.isColour() && kept.origin.x >= 0 && ShapeTablesClipHolds(*state, at))
    {
        ShapeTablesMovedTable moved{*kept.table, at.getX() - kept.origin.x, at.getY() - kept.origin.y};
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
