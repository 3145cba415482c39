#pragma once

class SJuceSoundEngine;

/**
    What the control bar asks of the window beyond the panel layout: the front document's Go To
    Time, the level meters' volume slider, and the search panel's sound engine while no player
    holds the transport focus. The main window answers. Main thread.
*/
class SControlBarHost
{
public:
    virtual ~SControlBarHost() = default;
    /** The front document asks for a time to go to; nothing without one. */
    virtual void GoToTimeInFrontDocument() = 0;
    /** The level meters' volume slider moves to the value without notifying anybody. */
    virtual void ShowVolumeOnMeters(float volume) = 0;
    /** The search panel's sound engine, or null. */
    virtual SJuceSoundEngine* GetSearchSoundEngine() = 0;
};
