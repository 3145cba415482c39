#pragma once

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "mainwindow/layout/EPanelID.h"
#include "mainwindow/layout/SPanelLayout.h"
#include "mainwindow/layout/SPanelTable.h"

class ExternalVideoWindow;
class SFCPXComponent;
class SHorizontalWindowStrip;
class SVideoComponent;
class SWindowPanel;

/**
    The frames the main window's panels stand in: the frame made for each place of the two
    strips, the upper-right and upper-middle frames placed as the panel layout says (the
    docked video keeping its frame as it changes slots with the width), and the pop-out video
    window, which opens where the user last left it (the first time centred at 40 % of the main
    display each way). It shows the window's panels without owning them. Main thread.
*/
class SPanelFrames final : private SPanelLayout::Listener
{
public:
    /**
        The window's panels the frames show (not owned): the two tab holders and the meters,
        which stand in frames of their own, and each panel of the upper slots by the id the
        panel table gives it (the video and the import panel also by name: the pop-out takes
        the video, and the import panel starts when its frame shows it).
    */
    struct Panels
    {
        juce::Component& searchAndBin;
        juce::Component& previewAndDocuments;
        juce::Component& meters;
        SVideoComponent& video;
        SFCPXComponent& fcpx;
        std::function<juce::Component*(EPanel_ID)> panel;
    };

    /** Follows the layout; the strip of an index comes from `strip` (null while there is none). */
    SPanelFrames(juce::Component& mainWindow, SPanelLayout& layout, Panels panels,
                 std::function<SHorizontalWindowStrip*(int)> strip);
    ~SPanelFrames() override;
    SPanelFrames(const SPanelFrames&) = delete;
    SPanelFrames& operator=(const SPanelFrames&) = delete;

    /** The frame for place `frameIndex` of strip `stripIndex` with `frameCount` frames; null for none. */
    std::unique_ptr<SWindowPanel> CreatePanel(SHorizontalWindowStrip* strip, int frameIndex, int stripIndex,
                                              int frameCount);
    /** The upper strip's frame of the upper-right slot, or null. */
    SWindowPanel* GetUpperRightPanel() const;
    /** The upper strip's frame of the upper-middle slot, or null. */
    SWindowPanel* GetUpperMiddlePanel() const;
    /** The pop-out video window, or null. */
    ExternalVideoWindow* GetPopOut() const { return m_pPopOut.get(); }

private:
    void PanelLayoutChanged(const SPanelLayout::State& before, const SPanelLayout::State& now) override;
    /** The upper-right frame shows the panel (made when there is none). */
    void PlaceRightFrame(EPanel_ID panel);
    /** The upper-middle frame shows the video (made when there is none). */
    void PlaceMiddleFrame();
    /** The frame leaves the upper strip; nothing for null. */
    void RemoveUpperFrame(SWindowPanel* frame);
    /** The video panel moves into the pop-out window, which opens above the main window. */
    void OpenPopOut();
    /** The pop-out window closes; the video panel stays out of any frame, hidden. */
    void ClosePopOut();
    /** The upper strip's frame whose id stands in the slot, or null. */
    SWindowPanel* FindUpperFrame(EPanelSlot slot) const;
    /** What a frame of the id shows, or null. */
    juce::Component* Content(EPanel_ID id) const;

    juce::Component& m_MainWindow;
    SPanelLayout& m_Layout;
    Panels m_Panels;
    std::function<SHorizontalWindowStrip*(int)> m_Strip;
    std::unique_ptr<ExternalVideoWindow> m_pPopOut;
    // Where the pop-out video window was last closed unminimised (screen coordinates); a
    // width of 0 until the video was first popped out.
    juce::Rectangle<int> m_PopOutBounds;
};
