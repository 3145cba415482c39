#pragma once
// The document tab's timeline: the corner, ruler, header and lanes panes in four viewports
// that scroll as one (the lanes drag the ruler along horizontally and the header column
// vertically, and each of those drags the lanes back), and the zoom strip of Zoom Out, the
// slider, Zoom In and Zoom All over the bottom left corner. The project's controller is
// the document's; the tab keeps the slider and the project's stored zoom in step with the lanes.

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "assembly/blocking/SLayerMix.h"
#include "app/controllers/SProjectMessageListener.h"
#include "timeline/document/STimelineCommandTable.h"
#include "timeline/document/STimelineMenuModel.h"
#include "timeline/headers/STimelineContextMenus.h"
#include "timeline/headers/SJuceTimelineViewInfo.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"
#include "timeline/titles/SJuceTimelineViewInfoTitle.h"
#include "ui/components/SLinkedViewport.h"
#include "ui/focus/STransportInterface.h"

class SMixParam;
class SProjectData;
class SQVRCommandController;
class SQVRProjectController;
class SQVRViewController;
class SSeqElementSmart;

class SJuceTimelineView : public juce::Component,
                          public juce::Button::Listener,
                          public juce::Slider::Listener,
                          public SProjectMessageListener,
                          public STransportInterface,
                          public juce::ApplicationCommandTarget,
                          public STimelineContextMenus
{
public:
    static constexpr int kHeaderWidth = 235;
    static constexpr int kRulerHeight = 30;
    /** The zoom a project without a stored one opens with. */
    static constexpr unsigned long kDefaultZoom = 75;

    /** Builds the panes over the document's controller, which outlives the tab. */
    explicit SJuceTimelineView(SQVRProjectController* controller);
    ~SJuceTimelineView() override;

    /** The panes' PreDestroy: corner, ruler, headers, lanes; nothing draws tracks after it. */
    void PreDestroy();
    /** Reads the project's zoom (75 without one) into the slider, the project and the lanes. */
    void ApplyProjectZoom();
    /** The lanes' new zoom: the slider shows it (silently when notify is true), the project stores it. */
    void SetZoom(unsigned long zoom, bool notify);

    /** The slider's value as a zoom: + 0.00005, truncated. */
    static unsigned long SliderZoom(double value);
    /** The zoom after a magnify gesture of the scale factor on the slider's value: 0 to 100. */
    static double MagnifiedZoom(double sliderValue, float scaleFactor);

    SJuceTimelineViewElements& GetLanesHost() noexcept { return m_Lanes; }
    SJuceTimelineViewInfo& GetHeaderHost() noexcept { return m_Headers; }
    SJuceTimelineViewElementsTitle& GetRulerHost() noexcept { return m_Ruler; }
    SJuceTimelineViewInfoTitle& GetCornerHost() noexcept { return m_Corner; }
    SLinkedViewport& GetLanesViewport() noexcept { return m_LanesViewport; }
    SLinkedViewport& GetRulerViewport() noexcept { return m_RulerViewport; }
    SLinkedViewport& GetHeaderViewport() noexcept { return m_HeaderViewport; }
    juce::Slider& GetZoomSlider() noexcept { return m_ZoomSlider; }
    juce::DrawableButton& GetZoomInButton() noexcept { return m_ZoomIn; }
    juce::DrawableButton& GetZoomOutButton() noexcept { return m_ZoomOut; }
    juce::DrawableButton& GetZoomAllButton() noexcept { return m_ZoomAll; }

    void paint(juce::Graphics&) override {}
    void resized() override;
    void mouseMagnify(const juce::MouseEvent& e, float scaleFactor) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    /** For this tab's project: its zoom applied to the slider, the project and the lanes. */
    bool OnDocumentOpened(SProjectController* controller) override;

private:
    void SetUpZoomButton(juce::DrawableButton& button, int image, const juce::String& tooltip);

    SQVRProjectController* m_pController;
    juce::Viewport m_CornerViewport;
    SLinkedViewport m_RulerViewport;
    SLinkedViewport m_HeaderViewport;
    SLinkedViewport m_LanesViewport;
    SJuceTimelineViewInfoTitle m_Corner;
    SJuceTimelineViewElementsTitle m_Ruler;
    SJuceTimelineViewInfo m_Headers;
    SJuceTimelineViewElements m_Lanes;
    juce::DrawableButton m_ZoomIn{"Zoom In", juce::DrawableButton::ImageFitted};
    juce::Slider m_ZoomSlider;
    juce::DrawableButton m_ZoomOut{"Zoom Out", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_ZoomAll{"Zoom All", juce::DrawableButton::ImageFitted};
    int m_iScrollBarThickness = 0;

    // ----- commands and menus -----
public:
    // The application command target: the commands of STimelineCommandTable.
    /** The main window's target: the commands the tab does not answer go there. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // The transport, all through the command controller.
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override;
    /** To the snap point behind, or the one ahead. */
    void OnRewindPressed() override;
    void OnFastForwardPressed() override;
    /** The soundtrack's gain becomes the position squared (0.98 to 1.02 counting as 1). */
    void OnVolumeChanged(float position) override;
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override;
    /** The square root of the soundtrack's gain. */
    float GetPlaybackVolume() override;
    SJuceSoundEngine* GetSoundEngine() override;
    /** The gain of a volume slider position. */
    static float TransportGain(float position);

    /**
        Builds the menu of the id (STimelineMenuModel) from the document's state, shows it
        modally at the mouse (the point is not used) and acts on the choice once it closed.
        Returns the chosen id, 0 when dismissed.
    */
    int ShowContextMenu(int menuId, juce::Point<int> point);
    /** The header column's request. */
    void ShowContextMenu(long menuId, const juce::MouseEvent& event) override;
    /** The entries' state of a menu: the fixed items, the bin's files, the hit sets, moods and versions. */
    STimelineMenuModel::State GetMenuState(int menuId);
    /** A fixed item's state; false for an unknown item or without a document. */
    bool GetMenuItem(STimelineMenuModel::eContextMenuItem item, bool& enabled, bool& ticked, juce::String& text);
    /** Acts on a chosen id: fixed items, then the four generated ranges; 0 and others do nothing. */
    void RespondToContextMenu(int id);
    void RespondToMenuItem(STimelineMenuModel::eContextMenuItem item);
    void RespondToInsertOpenFile(int index);
    /** 100 × set + file: replaces the one selected element's hit, or inserts at the last click with none selected. */
    void RespondToAddHitFile(int index);
    void RespondToChangeMoodItem(int index);
    void RespondToChangeVariationItem(int index);
    /** Insert Hit File: with no element selected, or one whose file is a hit. */
    bool EnableAddHitFile() const;
    /** Renames the one selected audio track through the rename-track prompt. */
    void OnRenameTrack();
    /** Renames the selected marker through the text prompt. */
    void OnRenameMarker();

    /** The rename-track prompt: gets the current name, leaves the new one, true when confirmed. */
    using RenameTrackPrompt = std::function<bool(juce::String& name)>;
    /** Replaces the stand-in prompt (the text prompt titled "Rename Track"); empty restores it. */
    static void SetRenameTrackPrompt(RenameTrackPrompt prompt);

private:
    /** The hosts' menu requests routed to ShowContextMenu. */
    void WireContextMenus();
    STimelineCommandContext CommandContext();
    SQVRProjectController* MenuController() const;
    SQVRCommandController* MenuCommands() const;
    SQVRViewController* MenuView() const;
    SProjectData* MenuProject() const;
    std::shared_ptr<SSeqElementSmart> GetSingleSelectedCue() const;
    std::shared_ptr<SMixParam> GetSingleSelectedMix() const;

    /** The mixes the last Change Mood menu listed, read when a mood is chosen. */
    std::vector<SLayerMix> m_MoodList;
};
