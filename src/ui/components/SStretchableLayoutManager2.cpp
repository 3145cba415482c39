/*
 * Lets a dragged bar trade space between its two neighbours while the other items keep their
 * sizes. A bar's mouseDown stores where the bar lies, and mouseDrag adds the drag distance to that
 * and hands the sum to setItemPosition. That method works on the sizes of the last layout and
 * writes its result back as preferred sizes. Nothing moves until hasBeenMoved makes the parent lay
 * its children out again.
 */
#include "ui/components/SStretchableLayoutManager2.h"

#include <cmath>
#include <vector>

namespace
{
int RealSize(double size, int total)
{
    // A negative size is a share of the total: -0.25 of 400 gives 100, while 100 stays 100.
    return size < 0.0 ? juce::roundToInt(-size * total) : juce::roundToInt(size);
}
} // namespace

int SStretchableLayoutManager2::GetNumItems() const
{
    int count = 0;
    double minimum = 0, maximum = 0, preferred = 0;
    while (getItemLayout(count, minimum, maximum, preferred))
        ++count;
    return count;
}

void SStretchableLayoutManager2::setItemPosition(int itemIndex, int newPosition)
{
    const int count = GetNumItems();
    // The bar needs an item on both sides, so the first and the last index are refused.
    if (itemIndex < 1 || itemIndex >= count - 1)
        return;

    std::vector<int> sizes(static_cast<size_t>(count));
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += (sizes[static_cast<size_t>(i)] = getItemCurrentAbsoluteSize(i));

    // Items outside the bar and its neighbours are summed as fixed space at either end.
    int before = 0;
    for (int i = 0; i < itemIndex - 1; ++i)
        before += sizes[static_cast<size_t>(i)];
    int after = 0;
    for (int i = itemIndex + 2; i < count; ++i)
        after += sizes[static_cast<size_t>(i)];
    const int bar = sizes[static_cast<size_t>(itemIndex)];

    double minBefore = 0, maxBefore = 0, minAfter = 0, maxAfter = 0, preferred = 0;
    getItemLayout(itemIndex - 1, minBefore, maxBefore, preferred);
    getItemLayout(itemIndex + 1, minAfter, maxAfter, preferred);

    int position = juce::jlimit(before + RealSize(minBefore, total), before + RealSize(maxBefore, total), newPosition);
    // With sizes 100, 5, 100, 5, 90 and bar 1 moved to 150, before is 0 and after is 95. If the
    // limits allow it, item 0 gets 150 and item 2 gets 300 - 150 - 5 - 95 = 50, so the total stays
    // 300.
    position = juce::jlimit(total - after - RealSize(maxAfter, total) - bar, total - after - RealSize(minAfter, total) - bar,
                            position);
    sizes[static_cast<size_t>(itemIndex - 1)] = position - before;
    sizes[static_cast<size_t>(itemIndex + 1)] = total - position - bar - after;

    // Every item's preferred size becomes its size, so the next layout puts them exactly there.
    for (int i = 0; i < count; ++i)
    {
        double minimum = 0, maximum = 0, unused = 0;
        getItemLayout(i, minimum, maximum, unused);
        // The limits go back unchanged, but a proportional preferred size becomes a fixed number
        // of pixels.
        setItemLayout(i, minimum, maximum, sizes[static_cast<size_t>(i)]);
    }
}

SStretchableLayoutResizerBar2::SStretchableLayoutResizerBar2(SStretchableLayoutManager2* layout, int itemIndex,
                                                             bool isVertical)
    : juce::StretchableLayoutResizerBar(layout, itemIndex, isVertical), m_pLayout(layout), m_iItemIndex(itemIndex),
      m_bVertical(isVertical)
{
}

void SStretchableLayoutResizerBar2::mouseDown(const juce::MouseEvent& e)
{
    juce::StretchableLayoutResizerBar::mouseDown(e);
    m_iMouseDownPos = m_pLayout->getItemCurrentPosition(m_iItemIndex);
}

void SStretchableLayoutResizerBar2::mouseDrag(const juce::MouseEvent& e)
{
    const int distance = m_bVertical ? e.getDistanceFromDragStartX() : e.getDistanceFromDragStartY();
    const int position = m_iMouseDownPos + distance;
    // A drag event that leaves the bar where it is causes no new layout.
    if (position != m_pLayout->getItemCurrentPosition(m_iItemIndex))
    {
        m_pLayout->setItemPosition(m_iItemIndex, position);
        hasBeenMoved();
    }
}
