#pragma once

#include "foundation/sql/SSQLDatabase.h"
#include "foundation/text/SString.h"

/** One purchase option of a cue or library, filled from a `Purchase2` row. */
class SPurchaseInfo
{
public:
    SPurchaseInfo() = default;

    /** Assigns the columns the row has: `CueID`, `LibID`, `Description`, `URL`, `Price`. */
    void SetPurchaseInfoValues(const SSQLRow& row);

    /** An empty text changes nothing; otherwise the id becomes the text's number. */
    void SetCueID(const SString& id);
    void SetLibraryID(const SString& id);

    const SString& GetDescription() const { return m_Description; }
    /** The price as the database holds it, unconverted. */
    const SString& GetPrice() const { return m_Price; }
    const SString& GetURL() const { return m_URL; }
    long GetCueID() const { return m_CueID; }
    long GetLibraryID() const { return m_LibraryID; }

private:
    SString m_Description;
    SString m_Price;
    SString m_URL;
    long m_CueID = 0;
    long m_LibraryID = 0;
};
