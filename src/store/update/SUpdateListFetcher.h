#pragma once

#include <vector>

#include "store/update/SUpdateMgr.h"

/**
    Fetches the back end's list (in the caller's thread or on a thread of its own) and
    downloads an entry's file.

    A part of the update manager, which owns it; it works on the manager's open document.
*/
class SUpdateListFetcher
{
public:
    explicit SUpdateListFetcher(SUpdateMgr& mgr);

    bool DownloadFile(const SFileSpec& address, const SFileSpec& destination, bool encrypted);
    /**
        Fetches the back end's list: the zip archive is downloaded into a new private folder,
        checked entry by entry, unpacked there, and the list it holds ("updatesystem.xml" or
        "updatesystem.sxml") is put into the common folder. The list file, invalid when there
        is none. A plain list already in the common folder is used instead only under the
        developer option "local_update_list".
    */
    SFileSpec DownloadUpdateFile() const;
    /**
        DownloadUpdateFile on a thread of its own, without a progress box: the caller only waits
        for its answer, and on the message thread the toolkit's events are handled meanwhile, so
        a back end that is slow to answer never holds the window. Installs asked for meanwhile
        are refused as while another install runs. Once the message loop is told to quit, the
        transfer is cancelled and the answer is an invalid reference.
    */
    SFileSpec DownloadUpdateFileAside() const;
    /** DownloadUpdateFile reporting to the given progress box (null: none). */
    SFileSpec DownloadUpdateFile(SProgressBoxBase* box) const;
    /** The file name a download gets: the address's last path component without query or
        fragment; "download" when that is empty, "." or "..". */
    static SString CleanDownloadName(const SString& address);
    /** DownloadUpdateFile with the box its texts go to and the box the transfer reports to
        (and is cancelled through); either may be null. */
    SFileSpec FetchUpdateList(SProgressBoxBase* box, SProgressBoxBase* transfer) const;

private:
    SUpdateMgr& m_Mgr;
};
