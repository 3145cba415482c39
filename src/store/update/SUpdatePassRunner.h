#pragma once

#include <functional>
#include <vector>

#include "store/update/SUpdateHost.h"

namespace juce
{
class Component;
}

class SUpdateInfo;
class SUpdateMgr;

/**
    What a window that drives a run is told and asked: the entries read, the question before
    installing, each entry before and after it installs, whether the user cancelled (asked
    between entries, so the entry being installed always finishes), and the end of the run.
*/
class SUpdatePassView
{
public:
    virtual ~SUpdatePassView() = default;

    /** The list or the queue was read (`read` false: it could not be); its entries. */
    virtual void ListRead(const std::vector<SUpdateInfo>& entries, bool read) = 0;
    /** The entries found, before installing; the user's choice. */
    virtual SUpdateHost::EChoice AskToInstall(const std::vector<SUpdateInfo>& entries) = 0;
    /** A pass begins over these entries (the first pass's are those of ListRead). */
    virtual void PassLoaded(const std::vector<SUpdateInfo>& entries) = 0;
    /** The entry is about to install (row `index` of `count` of the pass, from 1). */
    virtual void WillInstall(const SUpdateInfo& entry, long index, long count) = 0;
    /** The entry was installed (its status says how) with a result code. */
    virtual void DidInstall(const SUpdateInfo& entry, long result) = 0;
    /** Whether the user asked to stop (and confirmed it); asked before each entry. */
    virtual bool IsCancelRequested() = 0;
    /**
        The passes ended: whether an entry failed and whether the user stopped them. Called
        before the queue's clean-up and the restart advice; a window returns once the user
        closed it (or at once when there is nothing to wait for).
    */
    virtual void RunEnded(bool failure, bool cancelled) = 0;
    /**
        The steps after the passes (the catalogue brought up to date, the files the run
        brought shown), before RunEnded. A window runs them under a progress box of their own;
        by default they simply run.
    */
    virtual void RunStepsAfterPasses(bool cancelled, const std::function<void()>& steps)
    {
        (void)cancelled;
        steps();
    }
};

/**
    The passes of one update run in the foreground: reads the back end's list or the updater's
    queue, asks whether to install (unless told to install without asking), then installs the
    ready entries pass after pass until a pass installs nothing more, an entry stops the run or
    the user cancels, and ends with the steps after a run and the queue's clean-up. It needs no
    window: without a view, what a window would ask or show goes through the installed
    SUpdateHost; the update window is the view of this same driver.

    A cancel stops before the next entry. The library catalogue is still brought up to date
    for the entries installed before it; the files to show and the completion message are left
    out. "Remove" (of a queue) deletes the queue with its work items.
*/
class SUpdatePassRunner
{
public:
    explicit SUpdatePassRunner(SUpdateMgr& manager) : m_Manager(manager) {}

    /** Reads the back end's list (true) or the queue (false, the default). */
    void SetCheckServer(bool check) { m_bCheckServer = check; }
    void SetInstallWithoutAsking(bool install) { m_bInstallWithoutAsking = install; }
    /** The window that is told and asked instead of the host; null for none. Not owned. */
    void SetView(SUpdatePassView* view) { m_pView = view; }
    SUpdateMgr& GetManager() const { return m_Manager; }
    bool GetCheckServer() const { return m_bCheckServer; }
    bool GetInstallWithoutAsking() const { return m_bInstallWithoutAsking; }

    /** Runs; true when a run was completed without a failed entry. */
    bool Run(juce::Component* window);

    /** Whether the list could not be read. */
    bool GetCheckFailed() const { return m_bCheckFailed; }
    /** The user's choice (1 when installing without asking). */
    SUpdateHost::EChoice GetChoice() const { return m_Choice; }
    /** Whether the user stopped the last run. */
    bool GetCancelled() const { return m_bCancelled; }

private:
    /** Shows the restart advice and cleans up the list or the queue. */
    void Close();

    SUpdateMgr& m_Manager;
    bool m_bCheckServer = false;
    bool m_bInstallWithoutAsking = false;
    bool m_bCheckFailed = false;
    bool m_bCancelled = false;
    SUpdatePassView* m_pView = nullptr;
    SUpdateHost::EChoice m_Choice = SUpdateHost::eChoiceNone;
};
