#pragma once

#include <functional>
#include <memory>

#include "JuceHeader.h"

/** The pop-out window's content: fills with dark grey and gives its first child all of itself. */
class ExternalVideoComponent final : public juce::Component
{
public:
    ExternalVideoComponent();
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override {}
};

/**
    The separate, resizable window the video panel lives in while it is popped out. It floats
    above the main window: every 100 ms it stays always-on-top, except while a modal component
    blocks the main window (then it lets dialogs show above it, unless the video menu is open),
    and it keeps the main window directly behind it. Its close button runs the close callback
    (the control bar's closing of the pop-out). Main thread.

    The popped-out video is hosted as a toolkit component, not in a native window of its own:
    the video panel moves into this window whole, and the panel's player keeps the panel as its
    parent component (CVideoPlayer::setParentComponent, updateDisplayRect), so the view follows
    the panel into this window and back. The player therefore needs no native-window hosting:
    no CVideoPlayer::setParentWindow or showWindow, no CVideoCompWrapper attached to a foreign
    window reference by attachComponentToWindowRef; the toolkit's own peer of this window is
    the native window the view is drawn in.
*/
class ExternalVideoWindow final : public juce::DocumentWindow,
                                  public juce::ComponentMovementWatcher,
                                  private juce::Timer
{
public:
    /** How often the window checks its place above the main window. */
    static constexpr int kTickMs = 100;

    /** Over the main window, holding the panel (not owned; it goes back to its frame on close). */
    ExternalVideoWindow(juce::Component& mainWindow, juce::Component& panel);
    ~ExternalVideoWindow() override;

    void SetCloseCallback(std::function<void()> callback) { m_Close = std::move(callback); }
    /** Whether the video menu is open: the window then keeps its always-on-top. */
    void SetMenuShowingQuery(std::function<bool()> query) { m_MenuShowing = std::move(query); }
    /** Told each time the window's always-on-top changes (the visor follows it). */
    void SetOnTopListener(std::function<void(bool)> listener) { m_OnTop = std::move(listener); }

    /** Told of the window's own moves and resizes (the panel's player follows them). */
    void SetMovedListener(std::function<void(bool moved, bool resized)> listener) { m_Moved = std::move(listener); }
    /** Told whether the panel is to show: false while the window is minimised. */
    void SetShownListener(std::function<void(bool)> listener) { m_Shown = std::move(listener); }

    /** One check of the timer, in the order of its steps; the tests call it directly. */
    void Tick();

    void resized() override;
    void closeButtonPressed() override;

    // juce::ComponentMovementWatcher, watching this window
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    void timerCallback() override { Tick(); }

    juce::Component& m_MainWindow;
    juce::Component& m_Panel;
    juce::LookAndFeel_V4 m_LookAndFeel;
    std::function<void()> m_Close;
    std::function<bool()> m_MenuShowing;
    std::function<void(bool)> m_OnTop;
    std::function<void(bool, bool)> m_Moved;
    std::function<void(bool)> m_Shown;
};
