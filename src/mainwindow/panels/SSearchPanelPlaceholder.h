#pragma once

#include "JuceHeader.h"
#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorLink.h"
#include "curator/controller/SCuratorSpottingSearch.h"
#include "foundation/time/STime.h"
#include "mainwindow/panels/SPanelPlaceholder.h"

class SCuratorHost;

/**
    The search panel until its own part builds it. It holds the one Curator controller of the
    program, with the link through which the host links and the command controller reach it
    (registered with the application controller while the panel lives) and the markers
    panel's way to its tempo search; it runs the controller's periodic work every 50 ms. No
    cue can be bought from it yet, and its target length is only kept. Main thread.
*/
class SSearchPanelPlaceholder final : public SPanelPlaceholder, private juce::Timer
{
public:
    /** How often the Curator's periodic work runs, in milliseconds. */
    static constexpr int kCuratorTickMs = 50;

    /** Over the window's side of the Curator (not owned; may be null). */
    explicit SSearchPanelPlaceholder(SCuratorHost* host);
    ~SSearchPanelPlaceholder() override;
    SSearchPanelPlaceholder(const SSearchPanelPlaceholder&) = delete;
    SSearchPanelPlaceholder& operator=(const SSearchPanelPlaceholder&) = delete;

    /** Whether the cue on show can be bought: never without the store's panel. */
    bool CanPurchaseCue() const { return false; }
    /** The target length of a search (at least 1 s; changes below 0.0333 s are ignored). */
    void SetStoreLength(const STime& length);
    STime GetStoreLength() const { return m_StoreLength; }

    SCuratorController& GetCurator() { return m_Curator; }
    SCuratorLink& GetCuratorLink() { return m_Link; }
    /** What the markers panel sets on its spotting tools. */
    SSpottingSearch* GetSpottingSearch() { return &m_SpottingSearch; }

private:
    void timerCallback() override;

    STime m_StoreLength = STime(30.0);
    // In this order: the link and the spotting search reach the controller, so they go first.
    SCuratorController m_Curator;
    SCuratorLink m_Link;
    SCuratorSpottingSearch m_SpottingSearch;
};
