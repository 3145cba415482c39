#pragma once

#include "foundation/text/SString.h"

/** One purchased item waiting to be downloaded and installed: a single cue or a whole library. */
class SPurchaseItemInfo
{
public:
    SPurchaseItemInfo() = default;

    /** Ids 0 and every text empty. */
    void Reset() { *this = SPurchaseItemInfo(); }

    /** The part of text after the last separator; text unchanged when the separator does not occur. */
    static SString SubStringAfterSeparator(const SString& text, unsigned short separator);

    /** The last path segment of the listing address: the code the store's completed-install page takes. */
    SString GetRemovalCode() const { return SubStringAfterSeparator(m_ListingURL, '/'); }

    long m_CueID = 0;
    long m_LibraryID = 0;
    /** The product name shown in the pending-download list. */
    SString m_Name;
    /** The secure store address of the item's download page, polled until the item is built. */
    SString m_ListingURL;
    /** The secure store address of the built file. */
    SString m_DownloadURL;
};
