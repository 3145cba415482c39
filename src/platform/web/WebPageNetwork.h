#pragma once
// The page process's network. Its views load only the loopback relay of their window (and blank
// and error pages of their own): no page of theirs may go through a proxy, and the page engine
// need not look one up (the desktop's proxy settings, libproxy and their session-bus start) on
// the view's first page.

namespace platform
{

/**
    Arranges that the web views of this page process reach every address directly, never
    through a proxy, whatever the desktop or the environment configure. Called before the
    toolkit opens the page engine, whose processes inherit the arrangement.
*/
void KeepPagesOffProxies();

} // namespace platform
