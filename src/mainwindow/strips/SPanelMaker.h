#pragma once

#include <memory>

class SHorizontalWindowStrip;
class SWindowPanel;

/**
    What the panel strips ask of the window that holds them: the frame that stands at a place
    of a strip, and whether an upper-middle frame is shown. The main window answers.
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
};
