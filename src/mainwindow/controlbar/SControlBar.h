#pragma once

#include <array>
#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "app/controllers/SProjectMessageListener.h"
#include "mainwindow/controlbar/SControlBarTools.h"
#include "mainwindow/window/EPanelID.h"
#include "timeline/display/STimeDisplayComponent.h"
#include "ui/components/SStretchableLayoutManager2.h"
#include "ui/focus/SControlBarBase.h"

class SQVRProjectController;
class STransportInterface;

/**
    The 44-pixel bar between the upper and the lower panel strip: the splitter the user drags to
    share the window's height between the strips, and the home of the timeline tool buttons
    (left), the transport buttons with the time display (centre) and the panel toggles (right).
    It owns no player: its buttons, Space and the arrow keys, the Playback commands and the
    master volume act on whichever player panel last took the transport focus (message 17).
    The panel toggles come in a narrow set (inspector, markers and video share the upper-right
    slot) and a wide one (the video has a middle slot of its own); the layout changes when the
    width crosses 1430 pixels and the user allows the wide layout. The steps that show and hide
    the video wait between them with timed continuations on the bar's own timer, never by
    blocking the main thread; a continuation does nothing once the window shuts down and goes
    with the bar. Main thread.
*/
class SControlBar final : public SControlBarBase,
                          public SProjectMessageListener,
                          public SStretchableLayoutResizerBar2,
                          public juce::Button::Listener,
                          public juce::KeyListener
{
public:
    static constexpr int kHeight = 44;
    static constexpr int kWideLayoutMinimum = 1430;
    /** The waits after showing the video and after hiding it (or closing the pop-out). */
    static constexpr int kShowVideoPauseMs = 100;
    static constexpr int kHideVideoPauseMs = 300;

    enum EPanelButton : int
    {
        kInspectorButton = 0,
        kMarkersButton = 1,
        kVideoButton = 2,
        kVideoPopoutButton = 3
    };

    /** Item `item` of the strips' vertical layout, dragged up and down. */
    SControlBar(SStretchableLayoutManager2* layout, int item, bool vertical = false);
    ~SControlBar() override;

    /** The one control bar, or null. */
    static SControlBar* Get();

    /** The panels stand: the toggles take the shown panels' states. */
    void Initialize();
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
    /** A closing document view lets go of the transport focus when it held it. */
    void DocumentClosed(SJuceTimelineView* view) override;
    /** Any player that goes away lets go of the transport focus. */
    void PlayerGone(const STransportInterface* player);
    STransportInterface* GetFocusedPlayer() const { return m_pFocusedTransport; }
    SQVRProjectController* GetCurrentProject() const { return m_pProject; }

    // ----- panels -----
    void ShowVideoPanel();
    void HideVideoPanel(bool = false);
    void ShowFCPXPanel();
    void HideFCPX();
    /** Closes the pop-out video window; its close button calls this too. */
    void CloseExternVideoWindow();
    /** Sets toggle states only, by the panel-button rule, without notification. */
    void PressPanelButton(EPanelButton button, bool on);
    /** Whether a show or hide of the video is still waiting for its continuation. */
    bool IsVideoSequencePending() const { return m_bVideoSequencePending; }

    bool IsWideLayout() const { return !m_bNarrow; }
    EPanel_ID GetRightPanelState() const { return m_eRightPanel; }
    void SetRightPanelState(EPanel_ID state) { m_eRightPanel = state; }

    /** The tool buttons ask this target instead of the current project's commands; null restores them. */
    void SetToolTarget(SControlBarTools* target) { m_pToolOverride = target; }

    // ----- the children, for the window and the tests -----
    juce::DrawableButton& GetToolButton(SControlBarTools::EToolButton button) { return *m_ToolButtons[button]; }
    juce::DrawableButton& GetRewindButton() { return *m_pRewind; }
    juce::DrawableButton& GetPlayButton() { return *m_pPlay; }
    juce::DrawableButton& GetFastForwardButton() { return *m_pFastForward; }
    STimeDisplayComponent& GetTimeDisplay() { return m_TimeDisplay; }
    /** A panel toggle of the narrow (wide false) or wide set. */
    juce::DrawableButton& GetPanelButton(EPanelButton button, bool wide);

    // SControlBarBase
    int GetWideLayoutMinimum() override { return kWideLayoutMinimum; }
    int GetCurrentWidth() override { return getWidth(); }
    void AllowWideLayoutPrefChanged(bool allow) override;
    SJuceSoundEngine* GetCurrentSoundEngine() override;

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

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;

private:
    SControlBarTools& Tools();
    void UpdateToolButtons();
    void UpdateVolumeSlider();
    void ChangeToWideLayout();
    void ChangeToNarrowLayout();
    void PlaceButtons();
    void OnPanelButton(EPanelButton button, bool on);
    /** The hide's steps, then next once its wait has passed. */
    void HideVideoPanelThen(std::function<void(SControlBar&)> next);
    /** Breaks the video out: hide the docked video, then open the pop-out window. */
    void BreakOutVideo();
    /**
        Runs the step after ms, unless the bar is gone or the window shuts down by then: the
        timer is the bar's own, so no continuation outlives it.
    */
    void After(int ms, std::function<void(SControlBar&)> step);

    class ContinuationTimer final : public juce::Timer
    {
    public:
        explicit ContinuationTimer(SControlBar& bar) : m_Bar(bar) {}
        void timerCallback() override;

    private:
        SControlBar& m_Bar;
    };

    STransportInterface* m_pFocusedTransport = nullptr;
    SQVRProjectController* m_pProject = nullptr;
    EPanel_ID m_eRightPanel = kPanelInspector;
    bool m_bNarrow = true;
    int m_iLastWidth = 0;
    bool m_bVideoSequencePending = false;
    std::function<void(SControlBar&)> m_PendingStep;
    ContinuationTimer m_Continuation{*this};

    SControlBarTools m_CommandTools;
    SControlBarTools* m_pToolOverride = nullptr;
    std::array<std::unique_ptr<juce::DrawableButton>, SControlBarTools::kNumToolButtons> m_ToolButtons;
    std::unique_ptr<juce::DrawableButton> m_pRewind;
    std::unique_ptr<juce::DrawableButton> m_pPlay;
    std::unique_ptr<juce::DrawableButton> m_pFastForward;
    STimeDisplayComponent m_TimeDisplay;
    /** Narrow set then wide set, each in the order inspector, markers, video, pop-out. */
    std::array<std::unique_ptr<juce::DrawableButton>, 4> m_NarrowButtons;
    std::array<std::unique_ptr<juce::DrawableButton>, 4> m_WideButtons;
};
