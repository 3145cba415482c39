#pragma once

class SJuceSoundEngine;
class SJuceTimelineView;

/**
    The control bar as code that must not depend on the main window sees it (the General
    preferences page): the layout widths and the sound engine that playback acts on. One
    instance at a time: constructing a bar makes it s_pInstance, destroying any bar clears it.
    Main thread.
*/
class SControlBarBase
{
public:
    SControlBarBase();
    virtual ~SControlBarBase();
    SControlBarBase(const SControlBarBase&) = delete;
    SControlBarBase& operator=(const SControlBarBase&) = delete;

    /** The main-window width from which the bar can use its wide layout. */
    virtual int GetWideLayoutMinimum() { return 0; }
    /** The bar's present width. */
    virtual int GetCurrentWidth() { return 0; }
    /** The preference that allows the wide layout changed to the value. */
    virtual void AllowWideLayoutPrefChanged(bool /*allowed*/) {}
    /** The sound engine playback controls act on now, or null. */
    virtual SJuceSoundEngine* GetCurrentSoundEngine() { return nullptr; }
    /** A document view is being destroyed: a bar that drives its transport lets go of it. */
    virtual void DocumentClosed(SJuceTimelineView* /*view*/) {}

    /** The control bar that exists now, or null. */
    static SControlBarBase* s_pInstance;
};
