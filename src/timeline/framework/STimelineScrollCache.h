#pragma once
// The picture of a scrolled pane's visible part, kept between paints so that a scroll moves
// what was drawn and draws only the strip that came into view.

#include "JuceHeader.h"

/**
    The cached image of a component shown through a viewport (its parent is the viewport's
    content holder): it holds the part of the component in view and rows above and below it,
    and which parts of them are no longer right (each repaint of the component marks its area).
    The picture's rows are a ring: a component row lies in the picture row of its number modulo
    the picture's height, so a scroll up or down moves no pixel; it forgets the rows that left
    the picture's reach and marks those that came into it. A paint has the component paint the
    marked parts of what the paint asks for into the picture and draws the picture. Once the
    component has rested (no paint and no repaint for kRestMs), the marked rows in view, below
    and above are painted into the picture a strip at a time, between other messages, so that a
    scroll of up to a page shows what was drawn already. A sideways move of the component marks
    the rows above and below, and in view only the columns that came into the view or come to or
    leave its first and last places; a change of its height alone, where it is, marks what it
    newly covers (the component repaints what its change moved); any other change of its size or
    a repaint of the whole component marks everything. Each part is painted with a column more on
    either side inside the view, given back afterwards, so that the picture holds what a paint of
    the whole view draws where the clip cuts shapes. Parts far apart (an edit of elements in many
    lanes) are painted group by group, so that no shape is measured out over more than the bounds
    of its group.
    The owner tells it of every move (NoteMoved from Component::moved). A paint that must draw
    all of the view and follows no scroll (a zoom, an edit of everything) paints the component
    straight into the window, keeping the picture's memory, and the picture is painted again once
    the component rests.
    Without a parent, at a pixel scale other than 1 or in view beyond kMaxPixels, it paints the
    component as usual and keeps no picture. An opaque component's picture has no alpha channel
    and is not cleared before it is painted.
*/
class STimelineScrollCache final : public juce::CachedComponentImage, private juce::Timer
{
public:
    /** The largest picture kept, in pixels. */
    static constexpr int kMaxPixels = 4096 * 4096;
    /** How long the component rests before the rows around the view are painted, in ms. */
    static constexpr int kRestMs = 20;
    /** About how many pixels one strip of that painting draws, and the wait before the next. */
    static constexpr int kStripPixels = 1600 * 160;
    static constexpr int kStripGapMs = 1;

    explicit STimelineScrollCache(juce::Component& owner);

    void paint(juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** The component moved: what was drawn stays right, at its new place. */
    void NoteMoved() noexcept;

    /**
        The parts of the view, in the component's coordinates, that were repainted since the
        last paint, when a picture is kept and the component has not moved since; otherwise
        the whole of what is in view. A window's paint clips to no less than this.
    */
    juce::RectangleList<int> GetPendingArea() const;

    /** The part of the component the last paint painted itself (the rest came from the picture). */
    const juce::RectangleList<int>& GetLastPainted() const noexcept { return m_LastPainted; }

    /**
        Paints the next strip of the marked parts of the picture's reach below and above the
        view (nearest first, on the side the view last scrolled to first), and before them the
        view's own when the picture holds nothing of it (a repaint in view brings a paint of its
        own); whether any are left. The component's rest ends in a call of this, and each call
        that leaves some in another.
    */
    bool PaintAhead();
    /** Whether a rest or the painting after it is under way. */
    bool IsWaitingToPaintAhead() const { return isTimerRunning(); }

private:
    void timerCallback() override;

    // The component's part in view, in its own coordinates; empty without a parent.
    juce::Rectangle<int> VisibleArea() const;
    // Whether a picture of the view may be kept: not empty, and not past kMaxPixels.
    static bool Fits(const juce::Rectangle<int>& visible);
    // How many rows above and below a view of that size the picture reaches.
    static int Reach(const juce::Rectangle<int>& visible);
    // The view and the rows the picture reaches around it, within the component.
    juce::Rectangle<int> PictureArea(const juce::Rectangle<int>& visible) const;
    // A picture for a view of that size, everything in it marked when it is new.
    void PreparePicture(const juce::Rectangle<int>& visible);
    // Brings the picture's reach to the view's, forgetting what fell out of it.
    void Scroll(const juce::Rectangle<int>& visible);
    // Calls visit(part, band) for the parts of area in each band of the ring's height.
    template <typename Visit> void ForEachBand(const juce::Rectangle<int>& area, Visit visit) const;
    // Paints the component's areas (in its coordinates, inside m_Area) into the picture.
    void PaintIntoPicture(const juce::RectangleList<int>& areas);
    void PaintIntoBand(const juce::RectangleList<int>& areas, int band);
    // Paints the component straight into g, keeping no picture; or, with keepMemory, keeping
    // the picture's memory with everything in it marked.
    void PaintDirect(juce::Graphics& g, const juce::Rectangle<int>& clip, bool keepMemory = false);
    // Whether the component and every parent of it are visible.
    bool IsShown() const;
    // Starts (again) the rest after which the rows around the view are painted.
    void Rest();

    juce::Component& m_Owner;
    juce::Image m_Image;               // rows as a ring: component row y in picture row y % height
    juce::Rectangle<int> m_Area;       // what the picture holds, in the component's coordinates
    juce::RectangleList<int> m_Stale;  // the parts of m_Area that no longer show the component
    juce::Point<int> m_Position;       // the component's position the picture knows of
    juce::Rectangle<int> m_Size;       // and its size
    juce::Rectangle<int> m_PaintedSize; // its size at the last paint
    bool m_bScrolled = false;           // moved, at that size, since the last paint
    bool m_bKeeps = false;              // the last paint could keep a picture
    bool m_bRebuilding = false;         // painting ahead paints the view too: the picture had none of it
    bool m_bWentUp = false;             // the last scroll up or down went up
    juce::uint32 m_LastActivity = 0;    // when the last paint or repaint came, in ms
    juce::RectangleList<int> m_LastPainted;
};
