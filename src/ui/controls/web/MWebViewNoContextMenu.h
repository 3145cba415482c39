#pragma once
// A web view whose page is never loaded again behind its owner's back.

#include "JuceHeader.h"

/**
    Keeps its page while hidden, so the toolkit does not load the last address again when the
    view is shown, and its own reload does nothing: a page that came from a posted form is
    never sent again. The right-click menu is the web engine's own, drawn in the engine's
    process, which the toolkit gives no way to take away.
*/
class MWebViewNoContextMenu : public juce::WebBrowserComponent
{
public:
    MWebViewNoContextMenu();

    /** Does nothing. */
    void reload();
};
