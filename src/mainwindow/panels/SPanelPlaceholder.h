#pragma once

#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/time/STime.h"
#include "ui/focus/SFocusable.h"
#include "ui/focus/STransportInterface.h"

class SCueInfo;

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
