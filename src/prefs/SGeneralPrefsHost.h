#pragma once

class SJuceSoundEngine;

/**
    What the General preferences page asks of the window that shows it: the width the wide
    layout needs and the present one, the preference's change, and the sound engine playback
    acts on now. The main window answers. Main thread.
*/
class SGeneralPrefsHost
{
public:
    virtual ~SGeneralPrefsHost() = default;
    /** The main-window width from which the wide layout can be used. */
    virtual int GetWideLayoutMinimum() = 0;
    /** The present width the rule compares. */
    virtual int GetCurrentWidth() = 0;
    /** The preference that allows the wide layout changed to the value. */
    virtual void AllowWideLayoutPrefChanged(bool allowed) = 0;
    /** The sound engine playback controls act on now, or null. */
    virtual SJuceSoundEngine* GetCurrentSoundEngine() = 0;
};
