#pragma once

#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    The runs over the queue: the background run, the pending packages, the steps after a run
    and the end of a run, which keeps what failed for the next one.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdateQueueRun
{
public:
    explicit SUpdateQueueRun(SUpdateMgr& mgr);

    bool RunBackgroundUpdateLoop();
    /** Installs what the queue still holds and the packages in the update-packs folder. True. */
    bool ProcessPendingUpdates(bool installWithoutAsking, juce::Component* window);
    /** Queues each package of the update-packs folder the queue does not name; their number. */
    long CheckForPendingLocalFiles();
    /** Resumes a background run left in the background queue; true when a worker runs it. */
    bool RestartBackgroundUpdates();
    bool PerformDBRebuild(const std::vector<SUpdateInfo>& list);
    bool ShowRestart(const std::vector<SUpdateInfo>& list);
    bool ShowFile(const std::vector<SUpdateInfo>& list, juce::Component* window);
    /** Applies the library changes left for later to the background updater's library manager. */
    bool ApplyLibraryUpdates();
    /**
        Ends a run over the queue: finished entries (installed or discarded) leave it with their
        work items, failed ones and the purchases they belong to stay for the next run, and a
        queue left empty is deleted. The queue is closed.
    */
    void FinishQueueRun();
    /** The entries of the open document still to install in the next pass, filtered. */
    void LoadPass(std::vector<SUpdateInfo>& list);
    /** Whether an entry of this tie failed in the open document. */
    bool TieHasFailure(const SString& tie) const;
    DOMNode* FindItemInfo(const SString& tie) const;
    /** Deletes the entries of a tie (or, for the pending list, marked for display). */
    void RemoveEntriesOfTie(const SString& tie);

private:
    SUpdateMgr& m_Mgr;
};
