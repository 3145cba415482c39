/*
 * Forwards both search requests to whichever controller the source returns at that moment, and
 * keeps no controller pointer between calls, so the owner may replace or drop its controller at
 * any time.
 */
#include "curator/controller/SCuratorSpottingSearch.h"

#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorHost.h"

void SCuratorSpottingSearch::ShowStore(bool focus)
{
    // Without a Curator there is no search to bring forward.
    if (m_pHost != nullptr && m_Controller && m_Controller() != nullptr)
        m_pHost->ShowStore(focus);
}

void SCuratorSpottingSearch::SelectSearchUsingTempo(float bpm, const STime& start, const STime& length)
{
    if (SCuratorController* controller = m_Controller ? m_Controller() : nullptr)
        controller->SelectSearchUsingTempo(bpm, start, length);
}
