#pragma once

#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/messaging/SMessageListener.h"
#include "mainwindow/window/EPanelID.h"
#include "ui/focus/SControlBarBase.h"

class STransportInterface;

/**
    The control-bar row between the two panel strips until the control bar's own part builds
    it: it is the resizer of the row boundary (dragging it moves the strips' border), it keeps
    the player that holds the transport focus (message 17), on which the window's Play/Stop
    acts, and it answers the layout questions the window asks: the wide layout from 1430 pixels
    when the user allows it, and what the upper-right frame shows. Main thread.
*/
class SControlBarPlaceholder final : public juce::StretchableLayoutResizerBar,
                                     public SControlBarBase,
                                     public SMessageListener
{
public:
    /** The height of the row. */
    static constexpr int kHeight = 44;
    /** The width from which the wide layout is used. */
    static constexpr int kWideLayoutMinimum = 1430;

    /** The resizer of item `item` of the strips' vertical layout. */
    SControlBarPlaceholder(juce::StretchableLayoutManager* layout, int item);
    ~SControlBarPlaceholder() override;

    void Initialize() { m_Calls.emplace_back("Initialize"); }
    void OnPeriodicalAction() { m_Calls.emplace_back("OnPeriodicalAction"); }
    const std::vector<std::string>& GetCalls() const { return m_Calls; }
    /** The volume display moved without telling anybody; recorded as "SetVolumeDisplay". */
    void SetVolumeDisplay(float volume)
    {
        m_fVolumeDisplay = volume;
        m_Calls.emplace_back("SetVolumeDisplay");
    }
    float GetVolumeDisplay() const { return m_fVolumeDisplay; }
    /** The transport buttons refresh themselves; recorded as "UpdateTransport". */
    void UpdateTransport() { m_Calls.emplace_back("UpdateTransport"); }

    /** The wide layout: at least 1430 pixels wide and the preference "allow_wide_layout" on. */
    bool IsWideLayout();
    /** What the upper-right frame shows: 3, 4, 5, 6 or 10 for none. */
    EPanel_ID GetRightPanelState() const { return m_eRightPanel; }
    void SetRightPanelState(EPanel_ID state) { m_eRightPanel = state; }

    /** The player that holds the transport focus, or null. */
    STransportInterface* GetFocusedPlayer() const { return m_pFocusedPlayer; }
    /** A player that goes away lets go of the transport focus. */
    void PlayerGone(const STransportInterface* player);

    // SControlBarBase
    int GetWideLayoutMinimum() override { return kWideLayoutMinimum; }
    int GetCurrentWidth() override { return getWidth(); }

    // SMessageListener
    bool OnPlayerFocused(STransportInterface* player) override;

    void paint(juce::Graphics& g) override;

private:
    std::vector<std::string> m_Calls;
    STransportInterface* m_pFocusedPlayer = nullptr;
    EPanel_ID m_eRightPanel = kPanelNone;
    float m_fVolumeDisplay = 1.0f;
};
