#pragma once

#include "store/SUpdateHost.h"

namespace juce
{
class Component;
}

class SUpdateMgr;

/**
    The passes of one update run in the foreground: reads the back end's list or the updater's
    queue, asks whether to install (unless told to install without asking), then installs the
    ready entries pass after pass until a pass installs nothing more or an entry stops the run,
    and ends with the steps after a run and the queue's clean-up. It needs no window: what a
    window would ask or show goes through the installed SUpdateHost, so the update window runs
    this same driver.
*/
class SUpdatePassRunner
{
public:
    explicit SUpdatePassRunner(SUpdateMgr& manager) : m_Manager(manager) {}

    /** Reads the back end's list (true) or the queue (false, the default). */
    void SetCheckServer(bool check) { m_bCheckServer = check; }
    void SetInstallWithoutAsking(bool install) { m_bInstallWithoutAsking = install; }

    /** Runs; true when a run was completed without a failed entry. */
    bool Run(juce::Component* window);

    /** Whether the list could not be read. */
    bool GetCheckFailed() const { return m_bCheckFailed; }
    /** The user's choice (1 when installing without asking). */
    SUpdateHost::EChoice GetChoice() const { return m_Choice; }

private:
    /** Shows the restart advice and cleans up the list or the queue. */
    void Close();

    SUpdateMgr& m_Manager;
    bool m_bCheckServer = false;
    bool m_bInstallWithoutAsking = false;
    bool m_bCheckFailed = false;
    SUpdateHost::EChoice m_Choice = SUpdateHost::eChoiceNone;
};
