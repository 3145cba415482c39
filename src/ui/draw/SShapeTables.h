#pragma once
// The toolkit's edge tables of the shapes a thread fills most (the rounded bodies and outlines
// of a lane's elements, the slanted lines of its volume envelope), kept and filled again where
// the same shape comes back.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>

#include "JuceHeader.h"

/**
    The software renderer turns every filled path into an edge table, the shape's coverage row
    by row, and for rounded rectangles that is most of what drawing them costs. A shape's table
    is kept here by the shape's form and size and a thickness (0 for a fill, else its stroke's), and by
    the binades (powers of two) its coordinates fall into, on the page and in the picture: the
    toolkit's float arithmetic rounds alike everywhere in a binade, so the table made anywhere
    there, moved by whole pixels, is the one the toolkit makes at the new place. Along an axis
    where the shape spans two binades, its place itself is kept instead (a row of elements
    across such a line still shares one table per element column). A table is made the second
    time its shape is drawn; the first time is left to the caller. A shape whose clip ends
    inside it on the right, where the toolkit moves the shape's edges onto the clip's last
    column, is left to the caller.
*/
class SShapeTables
{
public:
    /** What a shape is, given its rectangle and thickness. */
    enum class Form
    {
        rounded,   // the rounded rectangle, or the stroke of its outline
        lineDown,  // a line that thick between the centres of the top left and bottom right pixels
        lineUp,    // the same between the bottom left and top right pixels
    };

    /** The tables of the calling thread's paints, kept from one paint to the next. */
    static SShapeTables& ForThisThread();

    /**
        g.fillPath(path()), pixel for pixel, where path() is the shape of that form on rect:
        rect's rounded rectangle when the thickness is 0, else the stroke of its outline that
        thick, or a line across it (the key holds nothing else of the shape), and is asked for
        only when its table is made. False, drawing nothing, when it is not done so here: the
        shape's first drawing, a renderer other than the toolkit's software one, a transform
        other than a move by whole pixels, a shape cut on its right or taller than a table is
        kept.
    */
    bool Fill(juce::Graphics& g, const juce::Rectangle<int>& rect, float thickness,
              const std::function<const juce::Path&()>& path, Form form = Form::rounded);

private:
    struct Key
    {
        Form form = Form::rounded;
        int width = 0, height = 0;
        float thickness = 0.0f;
        // x and y on the page, x and y in the picture: each a binade, or 0 and the place itself
        std::array<int, 8> where{};
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Entry
    {
        std::optional<Key> key;
        juce::Point<int> origin;             // the picture's pixel the table was made at
        std::optional<juce::EdgeTable> table;   // none while the shape was drawn once
    };

    /** Rows past which a shape is not kept: a kept table holds two ints per edge in each row. */
    static constexpr int kMaxRows = 160;
    /** A window of lanes shows a few hundred sizes and places. */
    static constexpr std::size_t kKept = 512;
    std::array<Entry, kKept> m_Entries;
    std::unordered_map<Key, std::size_t, KeyHash> m_Slots;   // the slot of each kept key
    std::size_t m_Next = 0;    // the slot the next new shape takes (the oldest when all are used)
};
