#include "timeline/framework/STimelineScrollCache.h"

#include <cstring>
#include <utility>
#include <vector>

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
    // The view's first and last columns hold what a paint of the view draws where its clip cuts
    // the shapes (see PaintIntoPicture), which differs from what an inner column shows: a
    // sideways scroll draws again the columns that left those places and those that came to them.
    if (visible.getX() != m_Area.getX() && !kept.isEmpty())
        for (const int column : {m_Area.getX(), m_Area.getRight() - 1, visible.getX(), visible.getRight() - 1})
            stale.add(juce::Rectangle<int>(column, kept.getY(), 1, kept.getHeight()).getIntersection(kept));
    m_Stale = stale;
    m_Area = visible;
}

namespace
{
/** The pixels of one part of a picture, taken out to be put back. */
struct SparedPixels
{
    juce::Rectangle<int> area;
    std::vector<juce::uint8> bytes;
};

SparedPixels Spare(juce::Image& image, const juce::Rectangle<int>& area)
{
    SparedPixels spared{area, {}};
    const juce::Image::BitmapData pixels(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                         juce::Image::BitmapData::readOnly);
    const size_t row = static_cast<size_t>(pixels.pixelStride * area.getWidth());
    spared.bytes.resize(row * static_cast<size_t>(area.getHeight()));
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy(spared.bytes.data() + row * static_cast<size_t>(y), pixels.getLinePointer(y), row);
    return spared;
}

// Areas this close to each other are painted as one.
constexpr int kGroupGap = 8;
// Past this many groups the rest are painted with the last.
constexpr size_t kMostGroups = 64;

/**
    The areas in groups of those that lie within kGroupGap of each other. A shape is measured
    out over the part of it within the bounds of the clip it is painted with, so an edit of a
    few scattered elements is painted group by group: painted together, every shape that
    touched one area would be measured out over the bounds of all of them.
*/
std::vector<juce::RectangleList<int>> Groups(const juce::RectangleList<int>& areas)
{
    std::vector<std::pair<juce::Rectangle<int>, juce::RectangleList<int>>> groups;
    for (const juce::Rectangle<int>& area : areas)
    {
        const juce::Rectangle<int> reach = area.expanded(kGroupGap);
        juce::Rectangle<int> bounds = area;
        juce::RectangleList<int> joined(area);
        for (auto group = groups.begin(); group != groups.end();)
        {
            if (!group->first.intersects(reach))
            {
                ++group;
                continue;
            }
            bounds = bounds.getUnion(group->first);
            joined.add(group->second);
            group = groups.erase(group);
        }
        groups.emplace_back(bounds, std::move(joined));
    }
    std::vector<juce::RectangleList<int>> lists;
    for (auto& group : groups)
    {
        if (lists.size() == kMostGroups)
            lists.back().add(group.second);
        else
            lists.push_back(std::move(group.second));
    }
    return lists;
}

void PutBack(juce::Image& image, const SparedPixels& spared)
{
    const juce::Rectangle<int>& area = spared.area;
    const juce::Image::BitmapData pixels(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                         juce::Image::BitmapData::writeOnly);
    const size_t row = static_cast<size_t>(pixels.pixelStride * area.getWidth());
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy(pixels.getLinePointer(y), spared.bytes.data() + row * static_cast<size_t>(y), row);
}
} // namespace

void STimelineScrollCache::PaintIntoPicture(const juce::RectangleList<int>& areas, const juce::Rectangle<int>& visible)
{
    // The toolkit draws a shape's row that a clip cuts differently at the cut: the first pixel
    // of a row cut on the left is blended alone where the rest of the row is blended as a run
    // (a level apart after rounding), and a shape that runs past the right side of the clip is
    // taken to end a 256th of a pixel inside it. So a column more is painted on each side that
    // lies inside the view, and those columns are given their pixels back afterwards: the areas
    // then hold what a paint of the whole view draws. The view's own first and last columns are
    // cut there as well, as in a paint of the view.
    juce::RectangleList<int> spare;
    for (const juce::Rectangle<int>& area : areas)
        spare.add({area.getX() - 1, area.getY(), 1, area.getHeight()});
    const juce::Rectangle<int> bounds = areas.getBounds();
    spare.add({bounds.getRight(), bounds.getY(), 1, bounds.getHeight()});
    spare.subtract(areas);
    spare.clipTo(visible);
    std::vector<SparedPixels> spared;
    for (const juce::Rectangle<int>& area : spare)
        spared.push_back(Spare(m_Image, area - visible.getPosition()));

    if (!m_Owner.isOpaque())
        for (const juce::Rectangle<int>& area : areas)
            m_Image.clear(area - visible.getPosition());
    {
        juce::RectangleList<int> clip(areas);
        clip.add(spare);
        juce::Graphics picture(m_Image);
        picture.setOrigin(-visible.getPosition());
        picture.reduceClipRegion(clip);
        m_Owner.paintEntireComponent(picture, true);
    }
    for (const SparedPixels& pixels : spared)
        PutBack(m_Image, pixels);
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
        for (const juce::RectangleList<int>& group : Groups(painted))
            PaintIntoPicture(group, visible);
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
    if (size.getWidth() == m_Size.getWidth() && size.getHeight() != m_Size.getHeight() &&
        m_Owner.getPosition() == m_Position)
    {
        // Taller or shorter where it was (a row came or went): what was drawn stays right, since
        // the component repaints the rows its change moved; what it newly covers is drawn.
        juce::RectangleList<int> added(size);
        added.subtract(m_Size);
        added.clipTo(m_Area);
        m_Stale.add(added);
        m_Size = size;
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

juce::RectangleList<int> STimelineScrollCache::GetPendingArea() const
{
    const juce::Rectangle<int> visible = VisibleArea();
    if (!m_Image.isValid() || m_bScrolled || m_Area != visible)
        return juce::RectangleList<int>(visible);
    juce::RectangleList<int> pending(m_Stale);
    pending.clipTo(visible);
    return pending;
}

void STimelineScrollCache::releaseResources()
{
    m_Image = {};
    m_Area = {};
    m_Stale.clear();
}
