#pragma once

#include <memory>

#include "JuceHeader.h"
#include "ui/components/SStretchableLayoutManager2.h"

class SControlBar;
class SControlBarHost;
class SHorizontalWindowStrip;
class SPanelLayout;
class SPanelMaker;
class SWindowLayoutManager;

/**
    The main window's content: the upper panel strip, the control-bar row (44 pixels, which
    the user drags to move the border between the strips) and the lower panel strip, stacked
    top to bottom. The rows' places come from the layout record and go back there when the
    container is destroyed. Main thread.
*/
class SVerticalStripContainer final : public juce::Component
{
public:
    /** Builds both strips (their frames made by the maker) and the control bar between them, on the panel layout. */
    SVerticalStripContainer(SWindowLayoutManager& layout, SPanelMaker* maker, SPanelLayout& panels,
                            SControlBarHost& barHost, int width, int height);
    /** Stores the rows' positions in the layout record; the strips store their frames. */
    ~SVerticalStripContainer() override;

    /** Strip 0 (upper) or 1 (lower); null for any other index. */
    SHorizontalWindowStrip* GetHorizontalStrip(int index) const;
    SControlBar* GetControlBar() const { return m_pControlBar.get(); }

    void resized() override;
    void paint(juce::Graphics&) override {}

private:
    SWindowLayoutManager& m_Layout;
    SStretchableLayoutManager2 m_VerticalLayout;
    std::unique_ptr<SHorizontalWindowStrip> m_pUpper;
    std::unique_ptr<SControlBar> m_pControlBar;
    std::unique_ptr<SHorizontalWindowStrip> m_pLower;
};
