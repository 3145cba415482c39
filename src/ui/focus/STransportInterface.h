#pragma once

#include <cstdint>

class SJuceSoundEngine;
class STime;

/**
    A player panel that can hold the transport focus: the control bar's buttons, its keys and
    the main window's transport commands act on the one player that holds it. A player takes the
    focus with PlayerFocused (from its GotFocused); the focus stays with it until another player
    takes it or it goes away. Main thread.
*/
class STransportInterface
{
public:
    /** Which kind of panel a player is. Value 3 is not assigned. */
    enum ePlayerPanelID : std::int32_t
    {
        kSearchPanel = 0,
        kBinTable = 1,
        kVideoPanel = 2,
        kTimelineDocument = 4
    };

    explicit STransportInterface(ePlayerPanelID panel) : m_ePanelID(panel) {}
    virtual ~STransportInterface() = default;
    STransportInterface(const STransportInterface&) = delete;
    STransportInterface& operator=(const STransportInterface&) = delete;

    /** Starts playback; from the beginning when the flag is true. */
    virtual void OnPlay(bool fromStart) = 0;
    /** The play/pause control: stops when playing, else starts; true asks for the beginning. */
    virtual void OnPlayPressed(bool fromStart) = 0;
    virtual void OnStop() = 0;
    /** Steps back, in the panel's own sense. */
    virtual void OnRewindPressed() = 0;
    /** Steps forward, in the panel's own sense. */
    virtual void OnFastForwardPressed() = 0;
    /** The volume slider moved to the position (1.0 is unity). */
    virtual void OnVolumeChanged(float position) = 0;
    /** Fills, in order: whether it plays now, whether it has anything to play, the time to show. */
    virtual void GetPlaybackState(bool& playing, bool& canPlay, STime& time) = 0;
    /** The slider position that matches the panel's present volume. */
    virtual float GetPlaybackVolume() = 0;
    /** The panel's sound engine, or null. */
    virtual SJuceSoundEngine* GetSoundEngine() = 0;

    ePlayerPanelID GetPanelID() const { return m_ePanelID; }

    /**
        Announces that this player takes the transport focus: queues global message 17 with this
        interface as the first parameter and null as the second. The control bar receives it at
        the next delivery; posting again while it is still queued adds nothing.
    */
    void PlayerFocused();
    /**
        Removes every queued global message 17 of this player. A player about to be destroyed
        calls it first, so that no queued message hands anyone a destroyed player.
    */
    void DeleteFocusedMessage();

private:
    const ePlayerPanelID m_ePanelID;
};
