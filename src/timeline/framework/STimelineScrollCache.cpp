#include "timeline/framework/STimelineScrollCache.h"

STimelineScrollCache::STimelineScrollCache(juce::Component& owner)
    : m_Owner(owner), m_Position(owner.getPosition()), m_Size(owner.getLocalBounds())
{
}

void STimelineScrollCache::NoteMoved() noexcept
{
    if (m_Owner.getPosition() != m_Position && m_Owner.getLocalBounds() == m_PaintedSize)
        m_bScrolled = true;
    m_Position = m_Owner.getPosition();
}

void STimelineScrollCache::PaintDirect(juce::Graphics& g, const juce::Rectangle<int>& clip)
{
    m_Image = {};
    m_Area = {};
    m_Stale.clear();
    m_LastPainted.add(clip);
    m_Owner.paintEntireComponent(g, true);
}

juce::Rectangle<int> STimelineScrollCache::VisibleArea() const
{
    const juce::Component* parent = m_Owner.getParentComponent();
    if (parent == nullptr)
        return {};
    return m_Owner.getLocalArea(parent, parent->getLocalBounds()).getIntersection(m_Owner.getLocalBounds());
}

void STimelineScrollCache::Scroll(const juce::Rectangle<int>& visible)
{
    if (m_Area == visible)
        return;
    const juce::Rectangle<int> kept = m_Area.getIntersection(visible);
    if (!kept.isEmpty())
        m_Image.moveImageSection(kept.getX() - visible.getX(), kept.getY() - visible.getY(), kept.getX() - m_Area.getX(),
                                 kept.getY() - m_Area.getY(), kept.getWidth(), kept.getHeight());
    // What came into view holds nothing yet; stale parts that stayed in view stay stale.
    juce::RectangleList<int> stale(visible);
    stale.subtract(kept);
    m_Stale.clipTo(kept);
    stale.add(m_Stale);
    m_Stale = stale;
    m_Area = visible;
}

void STimelineScrollCache::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    const juce::Rectangle<int> visible = VisibleArea();
    const bool scrolled = m_bScrolled;
    m_bScrolled = false;
    m_PaintedSize = m_Owner.getLocalBounds();
    m_LastPainted.clear();
    if (visible.isEmpty() || visible.getWidth() * visible.getHeight() > kMaxPixels ||
        g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return PaintDirect(g, clip);
    const bool nothingKept = !m_Image.isValid() || m_Area.isEmpty() || m_Stale.containsRectangle(m_Area);
    if (!scrolled && nothingKept && clip.contains(visible))
        return PaintDirect(g, clip);
    const juce::Image::PixelFormat format = m_Owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB;
    if (!m_Image.isValid() || m_Image.getWidth() != visible.getWidth() || m_Image.getHeight() != visible.getHeight() ||
        m_Image.getFormat() != format)
    {
        m_Image = juce::Image(format, visible.getWidth(), visible.getHeight(), true);
        m_Area = visible;
        m_Stale = juce::RectangleList<int>(visible);
    }
    Scroll(visible);

    // The stale parts the paint asks for are painted into the picture; the rest wait.
    juce::RectangleList<int> painted(m_Stale);
    painted.clipTo(clip);
    if (!painted.isEmpty())
    {
        if (!m_Owner.isOpaque())
            for (const juce::Rectangle<int>& area : painted)
                m_Image.clear(area - visible.getPosition());
        juce::Graphics picture(m_Image);
        picture.setOrigin(-visible.getPosition());
        picture.reduceClipRegion(painted);
        m_Owner.paintEntireComponent(picture, true);
        m_Stale.subtract(painted);
        m_LastPainted = painted;
    }
    g.drawImageAt(m_Image, visible.getX(), visible.getY());

    // Anything asked for outside the view is painted as usual.
    juce::RectangleList<int> outside(clip);
    outside.subtract(visible);
    if (!outside.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state(g);
        if (g.reduceClipRegion(outside))
            m_Owner.paintEntireComponent(g, true);
        m_LastPainted.add(outside);
    }
}

bool STimelineScrollCache::invalidateAll()
{
    const juce::Rectangle<int> size = m_Owner.getLocalBounds();
    if (size == m_Size && m_Owner.getPosition() != m_Position)
    {
        // A move of a component that is not on the screen: the scroll, nothing to draw again.
        NoteMoved();
        return true;
    }
    m_Size = size;
    m_Position = m_Owner.getPosition();
    m_Stale = juce::RectangleList<int>(m_Area);
    return true;
}

bool STimelineScrollCache::invalidate(const juce::Rectangle<int>& area)
{
    m_Stale.add(area.getIntersection(m_Area));
    return true;
}

void STimelineScrollCache::releaseResources()
{
    m_Image = {};
    m_Area = {};
    m_Stale.clear();
}
