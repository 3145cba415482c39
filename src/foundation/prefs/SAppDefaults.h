#pragma once
// The defaults of this build: "Data.def" in the application's resources, read at start-up.

#include <memory>

#include "foundation/xml/SXMLDatabase.h"

class SAppPrefs;

/** A view on the "Purchase" element of the application defaults. */
class SAppPurchaseInfo : public SXMLBase
{
public:
    SAppPurchaseInfo(SXMLDatabase* database, DOMNode* purchase) : SXMLBase(database, purchase) {}

    /** The affiliate code; empty when absent. */
    SString GetAffiliate() const;
    /** Whether this is the consumer edition; false when absent. */
    bool IsConsumerApp() const;
};

/**
    The application defaults: the address of the update list and the purchase settings.
    Opening copies the purchase settings once into the shared preferences (the first start on
    this machine, or the first after they were reset). A missing or unreadable file gives an
    empty document, so every value reads as its default.
*/
class SAppDefaults : public SXMLDatabase
{
public:
    /** The singleton; opened on every call until an opening succeeds. */
    static SAppDefaults* Get();
    /** Deletes the singleton (at quit). */
    static void Delete();

    /** Defaults whose purchase settings go to `prefs` (the shared preferences when null). */
    explicit SAppDefaults(SAppPrefs* prefs = nullptr);
    ~SAppDefaults() override;

    /** Opens the file ("Data.def" of the resources when null); true when a document is available. */
    bool Open(const SFileSpec* file = nullptr) override;

    /** The address of the update list; empty when absent. */
    SString GetUpdateSystemURL() const;
    /** A view on `node`, or on "/AppDefaults/Purchase" when null; null when there is no such element. */
    std::unique_ptr<SAppPurchaseInfo> GetAppPurchaseInfo(DOMNode* node = nullptr) const;
    /** Stores affiliate (default "Tunewright"), first-run date and edition once in the shared preferences. */
    void SaveAffiliateInfoToPrefs();

private:
    SAppPrefs* Prefs() const;

    SAppPrefs* m_pPrefs;
};
