/*
 * Stands in for a window panel by logging focus, transport and window calls and drawing a title.
 * The transport calls also keep a playing flag, which GetPlaybackState reports, though nothing is
 * played. When a player panel gains the focus, it goes on to claim the transport focus.
 */
#include "mainwindow/panels/SPanelPlaceholder.h"

#include <algorithm>

#include "library/records/SCueInfo.h"
#include "ui/look/SColorMgr.h"

SPanelPlaceholder::SPanelPlaceholder(const juce::String& title, ePlayerPanelID player, bool isPlayer)
    : STransportInterface(player), m_sTitle(title), m_bPlayer(isPlayer)
{
    setName(title);
    // A click on the panel gives it the keyboard focus, so its frame becomes the active one.
    setWantsKeyboardFocus(true);
    setSize(400, 300);
}

SPanelPlaceholder::~SPanelPlaceholder()
{
    DeleteFocusedMessage();
}

void SPanelPlaceholder::Initialize()
{
    Record("Initialize");
}

void SPanelPlaceholder::OnPeriodicalAction()
{
    Record("OnPeriodicalAction");
}

void SPanelPlaceholder::GotFocused()
{
    Record("GotFocused");
    // The call is logged before the claim, so entries the claim sets off come after it.
    if (m_bPlayer)
        PlayerFocused();
}

void SPanelPlaceholder::GotUnfocused()
{
    Record("GotUnfocused");
}

void SPanelPlaceholder::OnPlay(bool fromStart)
{
    Record(fromStart ? "OnPlay from start" : "OnPlay");
    m_bPlaying = true;
}

void SPanelPlaceholder::OnPlayPressed(bool fromStart)
{
    Record(fromStart ? "OnPlayPressed from start" : "OnPlayPressed");
    // A press toggles, so two presses end where they began, whereas OnPlay leaves the flag true
    // however often it is called.
    m_bPlaying = !m_bPlaying;
}

void SPanelPlaceholder::OnStop()
{
    Record("OnStop");
    m_bPlaying = false;
}

void SPanelPlaceholder::OnRewindPressed()
{
    Record("OnRewindPressed");
}

void SPanelPlaceholder::OnFastForwardPressed()
{
    Record("OnFastForwardPressed");
}

void SPanelPlaceholder::OnVolumeChanged(float)
{
    Record("OnVolumeChanged");
}

void SPanelPlaceholder::GetPlaybackState(bool& playing, bool& canPlay, STime& time)
{
    playing = m_bPlaying;
    canPlay = false;
    time = STime(0.0);
}

int SPanelPlaceholder::CountCalls(const std::string& call) const
{
    // Whole strings are compared: "OnPlay" does not count "OnPlay from start".
    return static_cast<int>(std::count(m_Calls.begin(), m_Calls.end(), call));
}

void SPanelPlaceholder::SetOverlay(bool overlay)
{
    m_bOverlay = overlay;
    // Both arguments change together, so neither the panel nor its children catch clicks meant for
    // the controls below.
    setInterceptsMouseClicks(!overlay, !overlay);
    setWantsKeyboardFocus(!overlay);
    repaint();
}

void SPanelPlaceholder::paint(juce::Graphics& g)
{
    if (!m_bOverlay)
        g.fillAll(kBackgroundColor);
    g.setColour(kDimTextColor);
    g.setFont(15.0f);
    g.drawText(m_sTitle, getLocalBounds().reduced(8), juce::Justification::centred, true);
}

