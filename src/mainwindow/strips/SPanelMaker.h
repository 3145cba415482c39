#pragma once

#include <memory>

class SHorizontalWindowStrip;
class SWindowPanel;

/**
    What the panel strips and their frames ask of the window that holds them: the frame that
    stands at a place of a strip, whether an upper-middle frame is shown, and the focus for a
    frame that became active. The main window answers.
*/
class SPanelMaker
{
public:
    virtual ~SPanelMaker() = default;
    /** The frame for place `frameIndex` of strip `stripIndex` with `frameCount` frames; null for none. */
    virtual std::unique_ptr<SWindowPanel> CreatePanel(SHorizontalWindowStrip* strip, int frameIndex, int stripIndex,
                                                      int frameCount) = 0;
    /** Whether the upper strip has an upper-middle frame now. */
    virtual bool HasUpperMiddlePanel() = 0;
    /** The panel the id names takes the application focus (ids above 10 focus nothing). */
    virtual void PanelBecameActive(int id) = 0;
};
