#pragma once

/**
    A panel of the main window that takes and loses the application focus. The main window
    calls GotUnfocused on the panel that had the focus, then GotFocused on the new one, and
    neither when the same panel is focused again. Main thread.
*/
class SFocusable
{
public:
    virtual ~SFocusable() = default;
    /** The panel became the focused panel of the main window. */
    virtual void GotFocused() = 0;
    /** The panel stopped being the focused panel. */
    virtual void GotUnfocused() = 0;
};
