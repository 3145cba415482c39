#include "timeline/framework/STimelineScrollCache.h"

#include <algorithm>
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

void STimelineScrollCache::PaintDirect(juce::Graphics& g, const juce::Rectangle<int>& clip, bool keepMemory)
{
    if (keepMemory)
    {
        m_Stale = juce::RectangleList<int>(m_Area);
    }
    else
    {
        m_Image = {};
        m_Area = {};
        m_Stale.clear();
    }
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

bool STimelineScrollCache::Fits(const juce::Rectangle<int>& visible)
{
    return !visible.isEmpty() && visible.getWidth() * visible.getHeight() <= kMaxPixels;
}

int STimelineScrollCache::Reach(const juce::Rectangle<int>& visible)
{
    // A view's height above and below, as far as the largest picture allows.
    const int rows = kMaxPixels / std::max(1, visible.getWidth());
    return std::clamp((rows - visible.getHeight()) / 2, 0, visible.getHeight());
}

juce::Rectangle<int> STimelineScrollCache::PictureArea(const juce::Rectangle<int>& visible) const
{
    const int reach = Reach(visible);
    return visible.withTop(std::max(0, visible.getY() - reach))
        .withBottom(std::min(m_Owner.getHeight(), visible.getBottom() + reach));
}

void STimelineScrollCache::PreparePicture(const juce::Rectangle<int>& visible)
{
    const juce::Image::PixelFormat format = m_Owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB;
    // The ring's height does not depend on where the view is, nor on the component's height.
    const int rows = visible.getHeight() + 2 * Reach(visible);
    if (m_Image.isValid() && m_Image.getWidth() == visible.getWidth() && m_Image.getHeight() == rows &&
        m_Image.getFormat() == format)
        return;
    m_Image = juce::Image(format, visible.getWidth(), rows, true);
    m_Area = PictureArea(visible);
    m_Stale = juce::RectangleList<int>(m_Area);
}

template <typename Visit> void STimelineScrollCache::ForEachBand(const juce::Rectangle<int>& area, Visit visit) const
{
    const int rows = m_Image.getHeight();
    if (area.isEmpty() || rows <= 0)
        return;
    for (int band = area.getY() / rows; band * rows < area.getBottom(); ++band)
    {
        const juce::Rectangle<int> part = area.getIntersection({area.getX(), band * rows, area.getWidth(), rows});
        if (!part.isEmpty())
            visit(part, band);
    }
}

void STimelineScrollCache::Scroll(const juce::Rectangle<int>& visible)
{
    const juce::Rectangle<int> area = PictureArea(visible);
    if (m_Area == area)
        return;
    if (area.getX() == m_Area.getX() && area.getWidth() == m_Area.getWidth())
    {
        // Up or down: every row kept is where it was in the ring. What came into reach holds
        // nothing yet; stale parts that stayed stay stale.
        m_bWentUp = area.getY() < m_Area.getY();
        m_Stale.clipTo(area);
        juce::RectangleList<int> added(area);
        added.subtract(m_Area);
        m_Stale.add(added);
        m_Area = area;
        return;
    }
    // Sideways: the rows in view move along themselves; those above and below are painted again
    // once the component rests.
    const juce::Rectangle<int> kept = m_Area.getIntersection(area).getIntersection(visible);
    ForEachBand(kept, [&](const juce::Rectangle<int>& part, int band) {
        const int row = part.getY() - band * m_Image.getHeight();
        m_Image.moveImageSection(part.getX() - area.getX(), row, part.getX() - m_Area.getX(), row, part.getWidth(),
                                 part.getHeight());
    });
    juce::RectangleList<int> stale(area);
    stale.subtract(kept);
    m_Stale.clipTo(kept);
    stale.add(m_Stale);
    // The view's first and last columns hold what a paint of the view draws where its clip cuts
    // the shapes (see PaintIntoBand), which differs from what an inner column shows: a sideways
    // scroll draws again the columns that left those places and those that came to them.
    if (!kept.isEmpty())
        for (const int column : {m_Area.getX(), m_Area.getRight() - 1, area.getX(), area.getRight() - 1})
            stale.add(juce::Rectangle<int>(column, kept.getY(), 1, kept.getHeight()).getIntersection(kept));
    m_Stale = stale;
    m_Area = area;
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

void STimelineScrollCache::PaintIntoPicture(const juce::RectangleList<int>& areas)
{
    ForEachBand(areas.getBounds(), [&](const juce::Rectangle<int>& part, int band) {
        juce::RectangleList<int> inBand(areas);
        inBand.clipTo(part);
        if (!inBand.isEmpty())
            PaintIntoBand(inBand, band);
    });
}

void STimelineScrollCache::PaintIntoBand(const juce::RectangleList<int>& areas, int band)
{
    // The toolkit draws a shape's row that a clip cuts differently at the cut: the first pixel
    // of a row cut on the left is blended alone where the rest of the row is blended as a run
    // (a level apart after rounding), and a shape that runs past the right side of the clip is
    // taken to end a 256th of a pixel inside it. So a column more is painted on each side that
    // lies inside the view, and those columns are given their pixels back afterwards: the areas
    // then hold what a paint of the whole view draws. The view's own first and last columns are
    // cut there as well, as in a paint of the view. A cut across the rows changes no pixel.
    const juce::Point<int> origin(m_Area.getX(), band * m_Image.getHeight());
    juce::RectangleList<int> spare;
    for (const juce::Rectangle<int>& area : areas)
        spare.add({area.getX() - 1, area.getY(), 1, area.getHeight()});
    const juce::Rectangle<int> bounds = areas.getBounds();
    spare.add({bounds.getRight(), bounds.getY(), 1, bounds.getHeight()});
    spare.subtract(areas);
    spare.clipTo(m_Area);
    std::vector<SparedPixels> spared;
    for (const juce::Rectangle<int>& area : spare)
        spared.push_back(Spare(m_Image, area - origin));

    if (!m_Owner.isOpaque())
        for (const juce::Rectangle<int>& area : areas)
            m_Image.clear(area - origin);
    {
        juce::RectangleList<int> clip(areas);
        clip.add(spare);
        juce::Graphics picture(m_Image);
        picture.setOrigin(-origin);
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
    m_bKeeps = Fits(visible) && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    if (!m_bKeeps)
    {
        stopTimer();
        return PaintDirect(g, clip);
    }
    Rest();
    // When nothing of the picture would be kept, straight to the window. The picture's memory
    // stays, everything in it marked, for the rest to paint into.
    const bool nothingKept = !m_Image.isValid() || m_Area.isEmpty() || m_Stale.containsRectangle(m_Area);
    if (!scrolled && nothingKept && clip.contains(visible))
        return PaintDirect(g, clip, true);
    PreparePicture(visible);
    Scroll(visible);

    // The stale parts the paint asks for are painted into the picture; the rest wait.
    juce::RectangleList<int> painted(m_Stale);
    painted.clipTo(clip.getIntersection(visible));
    if (!painted.isEmpty())
    {
        for (const juce::RectangleList<int>& group : Groups(painted))
            PaintIntoPicture(group);
        m_Stale.subtract(painted);
        m_LastPainted = painted;
    }
    ForEachBand(visible, [&](const juce::Rectangle<int>& part, int band) {
        const juce::Rectangle<int> source(part.getX() - m_Area.getX(), part.getY() - band * m_Image.getHeight(),
                                          part.getWidth(), part.getHeight());
        g.drawImageAt(m_Image.getClippedImage(source), part.getX(), part.getY());
    });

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

bool STimelineScrollCache::IsShown() const
{
    for (const juce::Component* component = &m_Owner; component != nullptr; component = component->getParentComponent())
        if (!component->isVisible())
            return false;
    return true;
}

void STimelineScrollCache::Rest()
{
    if (!m_bKeeps)
        return;
    // A repaint comes for each part an edit changes: starting the timer again each time would
    // wake the timer thread as often. The time is noted, and the timer checks it.
    m_LastActivity = juce::Time::getMillisecondCounter();
    if (!isTimerRunning())
        startTimer(kRestMs);
}

void STimelineScrollCache::timerCallback()
{
    const juce::uint32 rested = juce::Time::getMillisecondCounter() - m_LastActivity;
    if (rested < static_cast<juce::uint32>(kRestMs))
    {
        startTimer(kRestMs - static_cast<int>(rested));
        return;
    }
    if (PaintAhead())
        startTimer(kStripGapMs);
    else
        stopTimer();
}

bool STimelineScrollCache::PaintAhead()
{
    const juce::Rectangle<int> visible = VisibleArea();
    if (!m_bKeeps || !IsShown() || !Fits(visible))
        return false;
    PreparePicture(visible);
    Scroll(visible);
    // Strips of about kStripPixels: those in view from the top, then those below and above it.
    const int rows = std::max(16, kStripPixels / std::max(1, visible.getWidth()));
    const auto paintStrip = [&](int top, int bottom) {
        juce::RectangleList<int> strip(m_Stale);
        strip.clipTo(juce::Rectangle<int>(m_Area.getX(), top, m_Area.getWidth(), bottom - top));
        if (strip.isEmpty())
            return false;
        for (const juce::RectangleList<int>& group : Groups(strip))
            PaintIntoPicture(group);
        m_Stale.subtract(strip);
        return true;
    };
    // A repaint in view brings a paint of its own: the view is painted here only when the
    // picture holds nothing of it (a paint of everything went straight to the window).
    bool painted = false;
    if (m_Stale.containsRectangle(visible))
        m_bRebuilding = true;
    if (m_bRebuilding)
    {
        for (int y = visible.getY(); !painted && y < visible.getBottom(); y += rows)
            painted = paintStrip(y, std::min(y + rows, visible.getBottom()));
        m_bRebuilding = painted;
    }
    // The way the view last went first: a held Page Down needs the rows below.
    const auto paintBelow = [&] {
        for (int y = visible.getBottom(); !painted && y < m_Area.getBottom(); y += rows)
            painted = paintStrip(y, std::min(y + rows, m_Area.getBottom()));
    };
    const auto paintAbove = [&] {
        for (int y = visible.getY(); !painted && y > m_Area.getY(); y -= rows)
            painted = paintStrip(std::max(y - rows, m_Area.getY()), y);
    };
    if (m_bWentUp)
    {
        paintAbove();
        paintBelow();
    }
    else
    {
        paintBelow();
        paintAbove();
    }
    if (!painted)
        return false;
    juce::RectangleList<int> left(m_Stale);
    if (!m_bRebuilding)
        left.subtract(visible);
    return !left.isEmpty();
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
    Rest();
    return true;
}

bool STimelineScrollCache::invalidate(const juce::Rectangle<int>& area)
{
    const juce::Rectangle<int> stale = area.getIntersection(m_Area);
    if (stale.isEmpty())
        return true;
    const juce::Rectangle<int> visible = VisibleArea();
    if (visible.contains(stale))
    {
        m_Stale.add(stale);
        return true;
    }
    // Rows out of view get no paint: they are painted ahead after the rest. An edit repaints
    // its elements one by one, most of them out of view: those rows are marked whole, so that
    // the marks stay a few bands however many parts are repainted.
    m_Stale.add(stale.getIntersection(visible));
    const juce::Rectangle<int> rows(m_Area.getX(), stale.getY(), m_Area.getWidth(), stale.getHeight());
    for (const juce::Rectangle<int>& band : {rows.withBottom(std::min(rows.getBottom(), visible.getY())),
                                             rows.withTop(std::max(rows.getY(), visible.getBottom()))})
        if (!band.isEmpty() && !m_Stale.containsRectangle(band))
            m_Stale.add(band);
    Rest();
    return true;
}

juce::RectangleList<int> STimelineScrollCache::GetPendingArea() const
{
    const juce::Rectangle<int> visible = VisibleArea();
    if (!m_Image.isValid() || m_bScrolled || m_Area.getX() != visible.getX() || m_Area.getWidth() != visible.getWidth())
        return juce::RectangleList<int>(visible);
    // Rows that came into the picture's reach since (the component grew where it was) hold nothing.
    juce::RectangleList<int> pending(visible);
    pending.subtract(m_Area);
    pending.add(m_Stale);
    pending.clipTo(visible);
    return pending;
}

void STimelineScrollCache::releaseResources()
{
    stopTimer();
    m_Image = {};
    m_Area = {};
    m_Stale.clear();
}
