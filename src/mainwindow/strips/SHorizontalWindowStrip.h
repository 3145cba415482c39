#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "ui/components/SStretchableLayoutManager2.h"

class SPanelMaker;
class SWindowLayoutManager;
class SWindowPanel;

/**
    A horizontal row of panel frames separated by 4-pixel resizer bars, which the user drags to
    share the width between neighbours. It owns its frames; the window that holds it (an
    SPanelMaker) makes them. The frames' places come from the layout record, and go back there
    when the strip is destroyed. Main thread.
*/
class SHorizontalWindowStrip final : public juce::Component
{
public:
    /** The width of a resizer bar. */
    static constexpr int kBarWidth = 4;

    /**
        Strip `stripIndex` (0 upper, 1 lower) at the bounds with `frameCount` frames (at least
        one), each made by the maker and placed at the layout record's x.
    */
    SHorizontalWindowStrip(SWindowLayoutManager& layout, SPanelMaker* maker, int x, int y, int width, int height,
                           int frameCount, int stripIndex);
    /** Stores the frames' count and places (SaveWindowPositionsToManager), then deletes them. */
    ~SHorizontalWindowStrip() override;

    /** The frame at the index, null outside 0 … count − 1. */
    SWindowPanel* GetPanel(int index) const;
    int GetNumPanels() const { return static_cast<int>(m_Frames.size()); }
    int GetIndexOf(const SWindowPanel* frame) const;
    int GetStripIndex() const { return m_iStripIndex; }
    SWindowLayoutManager& GetLayout() { return m_Layout; }
    /** The window that makes the frames and takes their focus, or null. */
    SPanelMaker* GetMaker() const { return m_pMaker; }

    /**
        Inserts the frame at the position (clamped to 0 … count); without a frame the maker
        makes one for that place (nothing when it makes none). The second argument is not used.
    */
    void AddWindow(int position, int, std::unique_ptr<SWindowPanel> frame);
    /** Inserts the frame just before or after the neighbour; nothing when it is not here. */
    void AddWindow(SWindowPanel* neighbour, bool before, std::unique_ptr<SWindowPanel> frame);
    /**
        Takes the frame out of the strip and hands it back; its width goes to the others (the
        first frame's evenly to the rest, any other frame's to the first). Null for a frame not
        in the strip.
    */
    std::unique_ptr<SWindowPanel> RemoveFromDisplay(SWindowPanel* frame);
    /** RemoveFromDisplay, then deletes the frame. */
    void DeleteChild(SWindowPanel* frame);
    /** Puts the bars so that the upper-middle and upper-right frames get their saved widths. */
    void SizePanelsToSavedWidths();
    /** Rebuilds the layout from the frames and their widths; only the height is used. */
    void BuildWindowDisplay(int, int, int, int height);
    /** Writes the frame count and each frame's x into the layout record. */
    void SaveWindowPositionsToManager();

    /** The bar before frame `index` (from 1), or null. */
    juce::Component* GetBar(int index) const;

    void resized() override;
    void paint(juce::Graphics&) override {}

private:
    /** The width list refilled from the frames' present widths, then the display rebuilt. */
    void Rebuild();

    SWindowLayoutManager& m_Layout;
    SPanelMaker* m_pMaker;
    int m_iFramesShown = 0;
    std::vector<int> m_FrameWidths;
    const int m_iStripIndex;
    SStretchableLayoutManager2 m_HorizontalLayout;
    std::vector<std::unique_ptr<SStretchableLayoutResizerBar2>> m_Bars;
    std::vector<std::unique_ptr<SWindowPanel>> m_Frames;
    int m_iPlacement = 0;
};
