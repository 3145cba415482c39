#pragma once

#include <vector>

#include "foundation/sql/SSQLDatabase.h"
#include "foundation/text/SString.h"

class SCueInfo;
class SLibraryMgr;

/** How much of a library lies on online locations, as the album lists show it. */
extern const SString ksNotOnline;       ///< "No"
extern const SString ksFullyOnline;     ///< "Yes"
extern const SString ksPartiallyOnline; ///< "Partial"

/** One library (album of cues), filled from a `Libs` row joined with the user's ownership. */
class SLibraryInfo
{
public:
    SLibraryInfo() = default;
    /** Copies the texts, the id and the owned flag; the copy starts with its cue counts not yet counted. */
    SLibraryInfo(const SLibraryInfo& other);
    /** Copies every field, the cue counts included. */
    SLibraryInfo& operator=(const SLibraryInfo& other) = default;

    /**
     * Assigns the columns the row has: `LibID`, `LibName`, `Description`, `Company`, `VolName`,
     * `BlockingFilename`, `BlockingURL`, `LicAgree`, `LicAgreePurchase`, and `IsOwned` above 0.
     */
    void SetLibInfoValues(const SSQLRow& row);

    const SString& GetBlockingFileName() const { return m_BlockingFileName; }
    const SString& GetBlockingURL() const { return m_BlockingURL; }
    const SString& GetCompany() const { return m_Company; }
    const SString& GetDescription() const { return m_Description; }
    /** The licence-agreement code that applies to owners of the library. */
    const SString& GetLicenseCode() const { return m_LicenseCode; }
    /** The licence-agreement code that applies to buyers. */
    const SString& GetPurchaseLicenseCode() const { return m_PurchaseLicenseCode; }
    const SString& GetLibraryName() const { return m_LibraryName; }
    const SString& GetVolumeName() const { return m_VolumeName; }
    long GetLibraryID() const { return m_LibraryID; }
    bool IsOwned() const { return m_Owned; }

    void SetBlockingFileName(const SString& text) { m_BlockingFileName = text; }
    void SetBlockingURL(const SString& text) { m_BlockingURL = text; }
    void SetCompany(const SString& text) { m_Company = text; }
    void SetDescription(const SString& text) { m_Description = text; }
    void SetLicenseCode(const SString& text) { m_LicenseCode = text; }
    void SetPurchaseLicenseCode(const SString& text) { m_PurchaseLicenseCode = text; }
    void SetLibraryName(const SString& text) { m_LibraryName = text; }
    void SetVolumeName(const SString& text) { m_VolumeName = text; }
    void SetLibraryID(long id) { m_LibraryID = id; }

    /** The cached cue counts; -1 while not yet counted. */
    long GetCachedNumCues() const { return m_NumCues; }
    long GetCachedNumCuesLocal() const { return m_NumCuesLocal; }
    void SetCachedNumCues(long count) { m_NumCues = count; }
    void SetCachedNumCuesLocal(long count) { m_NumCuesLocal = count; }

    /** Sets the owned flag of the record only; the database keeps its own. */
    void SetOwnedFlag(bool owned) { m_Owned = owned; }

    // Questions answered through the library manager

    /** The library's cues; their number. */
    long GetCues(std::vector<SCueInfo>& cues) const;
    /** The agreement text of the owners' code when `owned`, else of the purchase code; empty when none. */
    SString GetLicenseAgreement(bool owned) const;
    /** The link of that agreement as stored; empty when none. */
    SString GetLicenseLink(bool owned) const;
    /** The number of cues, counted on the first request and kept. */
    long GetNumCues() const;
    /** The number of cues whose files lie on an online location, counted on the first request and kept. */
    long GetNumCuesLocal() const;
    /** Counts the local cues again; the new count. */
    long RecacheNumCuesLocal();
    /** ksNotOnline without local cues, ksFullyOnline when every cue is local, else ksPartiallyOnline. */
    SString IsOnlineString() const;
    /**
     * An owned library whose every cue is local and fully installed (online, with every layer
     * file present at the recorded tempo). False for library id 0 and for a library without cues.
     */
    bool IsFullyInstalled() const;
    /**
     * Sets the owned flag and writes it through `manager` (the singleton when null); false,
     * with nothing changed, for library id 0.
     */
    bool SetOwned(bool owned, SLibraryMgr* manager = nullptr);

private:
    SString m_BlockingFileName;
    SString m_BlockingURL;
    SString m_Company;
    SString m_Description;
    SString m_LicenseCode;
    SString m_PurchaseLicenseCode;
    SString m_LibraryName;
    SString m_VolumeName;
    long m_LibraryID = 0;
    mutable long m_NumCues = -1;
    mutable long m_NumCuesLocal = -1;
    bool m_Owned = false;
};

/** The library format types, named in update descriptors and stored user data. */
enum eFormatType
{
    eFormatUndefined = 0,
    eFormat22k = 1,
    eFormat44k = 2,
    eFormat48k = 3,
    eFormatStreaming = 4,
    eFormatLocalAndLocked = 5,
    eFormatUserFile = 6
};

/** "Undefined", "22k", "44k", "48k", "Streaming", "LocalAndLocked", "User File"; empty for other values. */
SString FormatToString(eFormatType format);
/** 1 to 6 for an exact match of the names "22k" to "User File"; 0 for any other text. */
eFormatType StringToFormat(const SString& name);
