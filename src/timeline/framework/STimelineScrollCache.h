#pragma once
// The picture of a scrolled pane's visible part, kept between paints so that a scroll moves
// what was drawn and draws only the strip that came into view.

#include "JuceHeader.h"

/**
    The cached image of a component shown through a viewport (its parent is the viewport's
    content holder): it holds the part of the component in view and which parts of it are no
    longer right (each repaint of the component marks its area). A paint moves the pixels that
    are still right to where the scroll put them, has the component paint the rest of what the
    paint asks for into the picture, and draws the picture. A move of the component (the scroll)
    marks only, when sideways, the columns that come to or leave the view's first and last
    places; a change of its height alone, where it is, marks what it newly covers (the
    component repaints what its change moved); any other change of its size or a repaint of the
    whole component marks everything. Each
    part is painted with a column more on either side inside the view, given back afterwards,
    so that the picture holds what a paint of the whole view draws where the clip cuts shapes.
    Parts far apart (an edit of elements in many lanes) are painted group by group, so that no
    shape is measured out over more than the bounds of its group.
    The owner tells it of every move (NoteMoved from Component::moved). A paint that must draw
    all of the view and follows no scroll (a zoom, an edit of everything) paints the component
    straight into the window and lets the picture go, since nothing of it would be kept; the
    next scroll takes a picture again. Without a parent, at a pixel scale other than 1 or in
    view beyond kMaxPixels, it paints the component as usual. An opaque component's picture
    has no alpha channel and is not cleared before it is painted.
*/
class STimelineScrollCache final : public juce::CachedComponentImage
{
public:
    /** The largest picture kept, in pixels. */
    static constexpr int kMaxPixels = 4096 * 4096;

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

private:
    // The component's part in view, in its own coordinates; empty without a parent.
    juce::Rectangle<int> VisibleArea() const;
    // Moves the picture's pixels from m_Area to their place in visible, forgetting what fell out.
    void Scroll(const juce::Rectangle<int>& visible);
    // Paints the component's areas (in its coordinates, inside visible) into the picture.
    void PaintIntoPicture(const juce::RectangleList<int>& areas, const juce::Rectangle<int>& visible);
    // Paints the component straight into g, keeping no picture.
    void PaintDirect(juce::Graphics& g, const juce::Rectangle<int>& clip);

    juce::Component& m_Owner;
    juce::Image m_Image;
    juce::Rectangle<int> m_Area;       // what the picture shows, in the component's coordinates
    juce::RectangleList<int> m_Stale;  // the parts of m_Area that no longer show the component
    juce::Point<int> m_Position;       // the component's position the picture knows of
    juce::Rectangle<int> m_Size;       // and its size
    juce::Rectangle<int> m_PaintedSize; // its size at the last paint
    bool m_bScrolled = false;           // moved, at that size, since the last paint
    juce::RectangleList<int> m_LastPainted;
};
