#pragma once

#include <functional>
#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    The queue files of the manager and the writers that add entries to them.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdateQueueWriter
{
public:
    explicit SUpdateQueueWriter(SUpdateMgr& mgr);

    /** "BG Updates.sxml" in background runs, else "Master Updates.sxml", in the update-packs folder. */
    SFileSpec GetMasterUpdatesFile() const;
    void SetDefaultUpdateFile();
    void DeleteMasterUpdatesFile();
    /** Opens the queue unless it is open (`opened` tells whether this call opened it); its root. */
    DOMNode* StartUpdateFile(bool& opened);
    void CleanupUpdates(bool deleteWork);
    /** Deletes every entry's clean-up folder and file that lie in the updater's own folders. */
    void DeleteArchiveWorkItems() const;
    /** Hands the store item the queue records as being installed back to the account; false
        when the queue records none. */
    bool RebuildItemInfo() const;
    bool PrepareUpdate(const SFileSpec& file, bool cleanup, long cueId);
    bool AddBackgroundFileHeader(const SFileSpec& file);
    /** A download to build or fetch, titled with the name of the account's current item. */
    bool PrepareDownloadUpdate(const SString& address, bool build);
    /** Records the store item being installed. */
    bool AddDownloadInfo(const SPurchaseItemInfo& item);
    bool AddNotifyStep();
    bool PrepareDisplayUpdate(const SPurchaseItemInfo& item);
    DOMNode* GetFileUpdatesNode(const SFileSpec& file);
    bool AddFileMoveUpdate(const SFileSpec& destination, const SFileSpec& source, bool copy);
    bool AddFileDeleteUpdate(const SFileSpec& file);
    /** Saves and closes the queue when the writer opened it. */
    bool FinishWriter(bool opened);
    /**
        Has a writer add to the queue under its root: the manager's own document when that is
        the queue (or nothing is open), else the queue file opened beside the back end's list,
        which stays loaded. The writer's answer.
    */
    bool WriteToQueue(const std::function<bool(SXMLBase& queue, DOMNode* root)>& write);
    DOMNode* NewUpdateNode(SXMLBase& queue, DOMNode* root, bool tied = true);
    void AddMessage(SXMLBase& queue, DOMNode* update, const SString& text, const SString& title, const SString& language);

private:
    SUpdateMgr& m_Mgr;
};
