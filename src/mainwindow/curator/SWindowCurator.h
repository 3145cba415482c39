#pragma once

#include "curator/controller/SCuratorLink.h"
#include "curator/controller/SCuratorSpottingSearch.h"
#include "curator/controller/SQVRCuratorController.h"
#include "curator/search/SCuratorSearchState.h"

class SCuratorHost;

/**
    The main window's Curator: the program's one Curator controller with what the search panel
    searches with (its search state), the link the host links reach the controller through
    (registered with the application while it lives) and the markers panel's way to its tempo
    search. The window makes it before its panels and lets it go after them; the panels are
    handed the controller, and none keeps a copy of what it holds. Main thread.
*/
class SWindowCurator final
{
public:
    /** Over the window's side of the Curator (not owned; may be null). */
    explicit SWindowCurator(SCuratorHost* host);
    ~SWindowCurator();
    SWindowCurator(const SWindowCurator&) = delete;
    SWindowCurator& operator=(const SWindowCurator&) = delete;

    SQVRCuratorController& GetController() { return m_Curator; }
    /** What the search panel searches with; only the controller changes it. */
    SCuratorSearchState& GetSearchState() { return m_Search; }
    SCuratorLink& GetLink() { return m_Link; }
    /** What the markers panel sets on its spotting tools. */
    SSpottingSearch* GetSpottingSearch() { return &m_SpottingSearch; }

private:
    // In this order: the link and the spotting search reach the controller, so they go after it.
    SQVRCuratorController m_Curator;
    SCuratorSearchState m_Search;
    SCuratorLink m_Link;
    SCuratorSpottingSearch m_SpottingSearch;
};
