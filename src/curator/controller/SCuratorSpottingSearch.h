#pragma once

#include <functional>

#include "app/spotting/SSpottingTools.h"

class SCuratorController;
class SCuratorHost;

/**
    The markers panel's way to the Curator: the window's store panel comes forward and the
    owner's current Curator controller runs the tempo search. Without a controller both calls
    do nothing; without a host the store does not come forward. Main thread.
*/
class SCuratorSpottingSearch : public SSpottingSearch
{
public:
    /** The owner's current controller, asked on every call (null: none). */
    using ControllerSource = std::function<SCuratorController*()>;

    SCuratorSpottingSearch(SCuratorHost* host, ControllerSource controller)
        : m_pHost(host), m_Controller(std::move(controller))
    {
    }

    void ShowStore(bool focus) override;
    void SelectSearchUsingTempo(float bpm, const STime& start, const STime& length) override;

private:
    SCuratorHost* m_pHost;
    ControllerSource m_Controller;
};
