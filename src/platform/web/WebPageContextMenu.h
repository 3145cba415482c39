#pragma once
// The page process's right-click menu. WebKitGTK offers its own menu (back, forward, reload,
// inspect, copy link…) over every page; none of its items belongs to a store page, so the page
// process shows none.

namespace platform
{

/**
    Arranges that the web views of this page process show no menu of the page engine on a
    right-click: the page's own "contextmenu" event still reaches its scripts. Called before the
    toolkit's page main loop starts; takes effect on its first turn, before any input arrives.
*/
void SwitchOffPageContextMenu();

} // namespace platform
