#pragma once
// The panel strips' layout: moving a resizer bar resizes only the two items beside it, where
// the toolkit's own rule moves every item after the bar. The toolkit's setItemPosition is not
// virtual, so the bars of a strip are SStretchableLayoutResizerBar2s, whose drags call this
// manager's rule.

#include "JuceHeader.h"

class SStretchableLayoutManager2 : public juce::StretchableLayoutManager
{
public:
    /**
        Moves the bar at index to the position (pixels from the start of the laid-out area):
        the item before it stays within its limits, then the item after it does (that clamp
        wins), and every other item keeps its size. Items are numbered without gaps; an index
        below 1 or not below the last index changes nothing. Negative (proportional) limits
        and sizes count as their share of the laid-out total.
        The new sizes become the preferred sizes; the owner lays the components out again.
    */
    void setItemPosition(int itemIndex, int newPosition);

    /** The number of items, counted from 0 while they have a layout. */
    int GetNumItems() const;
};

/** A bar of an SStretchableLayoutManager2: its drags move only its two neighbours. */
class SStretchableLayoutResizerBar2 : public juce::StretchableLayoutResizerBar
{
public:
    SStretchableLayoutResizerBar2(SStretchableLayoutManager2* layout, int itemIndex, bool isVertical);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

private:
    SStretchableLayoutManager2* m_pLayout;
    int m_iItemIndex;
    bool m_bVertical;
    int m_iMouseDownPos = 0;
};
