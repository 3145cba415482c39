#pragma once

class SFileSpec;

/**
    What the application's controllers ask of the main window: whether the search panel has the
    focus (an export then takes the Curator's cue), the search panel brought forward, and a
    project file opened in a new document. The main window answers; the application controller
    is given it at start-up (SetWindowHost) and holds it while the window lives. Main thread.
*/
class SAppWindowHost
{
public:
    virtual ~SAppWindowHost() = default;
    /** Whether the search panel has the application focus. */
    virtual bool IsStoreFocused() = 0;
    /** Brings the search panel to the front, with the keyboard focus when asked. */
    virtual void ShowStore(bool focus) = 0;
    /** Opens a project file in a new document; false when it cannot be opened. */
    virtual bool OpenDocument(const SFileSpec& file) = 0;
};
