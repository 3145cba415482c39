#pragma once

#include <string>
#include <vector>

#include "JuceHeader.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "foundation/time/STime.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"

/**
    A panel of the main window that a later part of the program builds: it takes the place the
    real panel will take (frame, tab, focus and transport), draws its title, and writes down
    every call the window and the control bar make on it, so the window's routing can be
    checked before the panel exists. A player placeholder claims the transport focus (message
    17) when it gets the application focus, as the real players do. Main thread.
*/
class SPanelPlaceholder : public juce::Component, public SFocusable, public STransportInterface
{
public:
    SPanelPlaceholder(const juce::String& title, ePlayerPanelID player, bool isPlayer);
    ~SPanelPlaceholder() override;

    /** The window's start-up call. */
    void Initialize();
    /** The window's share of the application tick. */
    void OnPeriodicalAction();

    // SFocusable
    void GotFocused() override;
    void GotUnfocused() override;

    // STransportInterface
    void OnPlay(bool fromStart) override;
    void OnPlayPressed(bool fromStart) override;
    void OnStop() override;
    void OnRewindPressed() override;
    void OnFastForwardPressed() override;
    void OnVolumeChanged(float position) override;
    void GetPlaybackState(bool& playing, bool& canPlay, STime& time) override;
    float GetPlaybackVolume() override { return 1.0f; }
    SJuceSoundEngine* GetSoundEngine() override { return nullptr; }

    bool IsPlayer() const { return m_bPlayer; }
    const juce::String& GetTitle() const { return m_sTitle; }
    /** Every call made on the panel, oldest first ("GotFocused", "Initialize", …). */
    const std::vector<std::string>& GetCalls() const { return m_Calls; }
    /** How often the call was made. */
    int CountCalls(const std::string& call) const;
    void ClearCalls() { m_Calls.clear(); }

    void paint(juce::Graphics& g) override;
    /** A placeholder laid over other controls draws only its title and lets clicks through. */
    void SetOverlay(bool overlay);

protected:
    void Record(std::string call) { m_Calls.push_back(std::move(call)); }

private:
    const juce::String m_sTitle;
    const bool m_bPlayer;
    bool m_bOverlay = false;
    std::vector<std::string> m_Calls;
    bool m_bPlaying = false;
};

/**
    The inspector until its own part builds it: the store, bin and timeline pages it is asked
    to show, and the cue the store page is given, each written down. It stands as the store
    page the Curator reaches.
*/
class SInspectorPlaceholder final : public SPanelPlaceholder, public SCuratorInspectorStore
{
public:
    SInspectorPlaceholder();

    void ShowInspectorStore() { Record("ShowInspectorStore"); }
    void ShowInspectorBin() { Record("ShowInspectorBin"); }
    void ShowInspectorTimeline() { Record("ShowInspectorTimeline"); }

    // SCuratorInspectorStore
    /** Records "SetCue <id>". */
    void SetCue(const SCueInfo& cue) override;
    /** Records "ShowCueInfo" or "HideCueInfo". */
    void ShowCueInfo(bool show) override { Record(show ? "ShowCueInfo" : "HideCueInfo"); }
    long GetCueId() const { return m_lCueId; }

private:
    long m_lCueId = 0;
};
