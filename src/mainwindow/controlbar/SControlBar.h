#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "mainwindow/controlbar/SControlBarTools.h"
#include "mainwindow/layout/EPanelID.h"
#include "mainwindow/layout/SPanelLayout.h"
#include "mainwindow/layout/SPanelTable.h"
#include "timeline/display/STimeDisplayComponent.h"
#include "ui/components/SStretchableLayoutManager2.h"

class SControlBarHost;
class SJuceSoundEngine;
class SQVRProjectController;
class STransportInterface;

/**
    The 44-pixel bar between the upper and the lower panel strip: the splitter the user drags to
    share the window's height between the strips, and the home of the timeline tool buttons
    (left), the transport buttons with the time display (centre) and the panel toggles (right).
    It owns no player: its buttons, Space and the arrow keys, the Playback commands and the
    master volume act on whichever player panel last took the transport focus (message 17).
    The panel toggles come in a narrow set (inspector, markers and video share the upper-right
    slot) and a wide one (the video has a middle slot of its own): they show the panel layout's
    state and a click toggles it there; the bar's width is the layout's. It sees the window
    through the panel layout and its host only. Main thread.
*/
class SControlBar final : public SProjectMessageListener,
                          public SPanelLayout::Listener,
                          public SStretchableLayoutResizerBar2,
                          public juce::Button::Listener,
                          public juce::KeyListener
{
public:
    static constexpr int kHeight = 44;

    /** The pop-out's toggle, named as the panel layout's Toggle names it. */
    static constexpr EPanel_ID kPopOut = kPanelNone;

    /** Item `item` of the strips' vertical layout, dragged up and down; the toggles follow `panels`. */
    SControlBar(SStretchableLayoutManager2* layout, int item, SPanelLayout& panels, SControlBarHost& host);
    ~SControlBar() override;

    /** The 25 ms tick: the tool buttons follow their queries. */
    void OnPeriodicalAction();

    // ----- transport (nothing while no player has the focus) -----
    void Play(bool fromStart);
    void PlayToggle();
    void Stop();
    void Rewind();
    void FastForward();
    /** The master volume slider's value to the focused player. */
    void VolumeChanged(float value);
    /** Moves the level meters' slider without telling anybody. */
    void SetVolumeDisplay(float value);
    /** The transport buttons and time display follow the focused player. */
    void UpdateTransport();
    /** Any player that goes away lets go of the transport focus. */
    void PlayerGone(const STransportInterface* player);
    STransportInterface* GetFocusedPlayer() const { return m_pFocusedTransport; }
    SQVRProjectController* GetCurrentProject() const { return m_pProject; }

    // ----- panels -----
    /** Sets a toggle's face only, without notification; the layout's next change sets them all again. */
    void PressPanelButton(EPanel_ID panel, bool on);
    /** Whether a show or hide of the video is still waiting (the layout's wait). */
    bool IsVideoSequencePending() const { return m_Panels.IsWaiting(); }
    bool IsWideLayout() const { return m_Panels.IsWide(); }

    /** The tool buttons ask this target instead of the current project's commands; null restores them. */
    void SetToolTarget(SControlBarTools* target) { m_pToolOverride = target; }

    // ----- the children, for the window and the tests -----
    juce::DrawableButton& GetToolButton(SControlBarTools::EToolButton button) { return *m_ToolButtons[button]; }
    juce::DrawableButton& GetRewindButton() { return *m_pRewind; }
    juce::DrawableButton& GetPlayButton() { return *m_pPlay; }
    juce::DrawableButton& GetFastForwardButton() { return *m_pFastForward; }
    STimeDisplayComponent& GetTimeDisplay() { return m_TimeDisplay; }
    /** The toggle of a panel (kPopOut: the pop-out's) of the narrow (wide false) or wide set. */
    juce::DrawableButton& GetPanelButton(EPanel_ID panel, bool wide);
    /** Whether the bar has a toggle for the panel (the panel table's rows that give one, and kPopOut). */
    bool HasPanelButton(EPanel_ID panel) const;

    /** The preference that allows the wide layout changed: the panel layout follows. */
    void AllowWideLayoutPrefChanged(bool allow);
    /** The focused player's sound engine, else the search panel's (the host's), or null. */
    SJuceSoundEngine* GetCurrentSoundEngine();

    // SMessageListener / SProjectMessageListener
    bool OnPlayerFocused(STransportInterface* player) override;
    bool OnPlayStateChanged() override;
    bool OnPlayheadLocate(SProjectController* controller, const STime* position) override;
    bool OnPlayheadPosChanged(SProjectController* controller, const STime* position) override;
    bool OnFramerateChanged() override;
    bool OnSequencePlaybackAction(SProjectController* controller, eSequencePlaybackAction action,
                                  const STime* time) override;
    bool OnDocumentChanged(SProjectController* controller, const SBitFlags& flags) override;
    bool OnDocumentSwitchCurrent(SProjectController* controller) override;
    bool OnDocumentOpened(SProjectController* controller) override;
    bool OnDocumentClosed(SProjectController* controller) override;

    // SPanelLayout::Listener
    void PanelLayoutChanged(const SPanelLayout::State& before, const SPanelLayout::State& now) override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

private:
    /** A panel's toggle in both sets, as its row describes it. */
    struct Toggle
    {
        EPanel_ID panel = kPanelNone;
        SPanelToggle spec;
        std::unique_ptr<juce::DrawableButton> narrow;
        std::unique_ptr<juce::DrawableButton> wide;
    };

    Toggle MakeToggle(EPanel_ID panel, const SPanelToggle& toggle);
    SControlBarTools& Tools();
    void UpdateToolButtons();
    void UpdateVolumeSlider();
    void PlaceButtons();
    /** Both sets of toggles show the layout's state; the set of its width is visible. */
    void ShowPanelState(const SPanelLayout::State& state);

    SPanelLayout& m_Panels;
    SControlBarHost& m_Host;
    STransportInterface* m_pFocusedTransport = nullptr;
    SQVRProjectController* m_pProject = nullptr;

    SControlBarTools m_CommandTools;
    SControlBarTools* m_pToolOverride = nullptr;
    std::array<std::unique_ptr<juce::DrawableButton>, SControlBarTools::kNumToolButtons> m_ToolButtons;
    std::unique_ptr<juce::DrawableButton> m_pRewind;
    std::unique_ptr<juce::DrawableButton> m_pPlay;
    std::unique_ptr<juce::DrawableButton> m_pFastForward;
    STimeDisplayComponent m_TimeDisplay;
    /** The panel table's toggles in its order, then the pop-out's. */
    std::vector<Toggle> m_Toggles;
};
