/*
 * Loads the application's built-in defaults from an XML document and copies the purchase details
 * into the preferences on the first start. Get creates the shared instance and opens it on demand;
 * Open loads the document, sets the node that later value lookups start from, and then calls
 * SaveAffiliateInfoToPrefs. The purchase object reads its values from its own node of the same
 * document.
 */
#include "foundation/prefs/SAppDefaults.h"

#include <ctime>

#include "foundation/prefs/SAppPrefs.h"
#include "foundation/files/SFileSpec.h"

namespace
{
const SString ksRootName(u"AppDefaults");
const SString ksRootPath(u"/AppDefaults");
const SString ksPurchasePath(u"/AppDefaults/Purchase");
const SString ksDefaultAffiliate(u"Tunewright");

std::unique_ptr<SAppDefaults> s_Instance;


/** Today's local date as day.month.year without leading zeros (5.3.2014). */
SString TodayText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    ::localtime_r(&now, &local);
    char text[32] = {};
    // struct tm counts months from 0 and years from 1900: a tm_mon of 2 and a tm_year of 114 print
    // as 3 and 2014.
    std::snprintf(text, sizeof(text), "%d.%d.%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    SString date;
    date.AssignCString(text);
    return date;
}
} // namespace

SString SAppPurchaseInfo::GetAffiliate() const
{
    return GetValueString(SString(u"Affiliate"));
}

bool SAppPurchaseInfo::IsConsumerApp() const
{
    return GetValueBool(SString(u"ConsumerAppType"));
}

SAppDefaults* SAppDefaults::Get()
{
    if (!s_Instance)
        s_Instance = std::make_unique<SAppDefaults>();
    // Checked on each call, so an instance whose opening failed tries again next time. The
    // instance is returned even if it is still not open.
    if (!s_Instance->IsOpen())
        s_Instance->Open();
    return s_Instance.get();
}

void SAppDefaults::Delete()
{
    s_Instance.reset();
}

SAppDefaults::SAppDefaults(SAppPrefs* prefs) : m_pPrefs(prefs)
{
    InitializeXMLFramework();
}

SAppDefaults::~SAppDefaults()
{
    // The document has to be closed while the XML framework is still running, so the base class
    // cannot be left to do it afterwards.
    SXMLDatabase::Close();
    TerminateXMLFramework();
}

SAppPrefs* SAppDefaults::Prefs() const
{
    // Looked up at the time of use, so preferences given to the constructor take precedence over
    // the shared ones.
    return m_pPrefs != nullptr ? m_pPrefs : SAppPrefs::Get();
}

bool SAppDefaults::Open(const SFileSpec* file)
{
    SFileSpec resources;
    if (file == nullptr)
    {
        resources.SetToResourcesDirectory();
        resources.AppendToPath(SString(u"Data.def"));
        file = &resources;
    }
    // A file that is missing or does not parse leaves the defaults of an empty document.
    if (!SXMLDatabase::Open(file) && !CreateDocument(ksRootName))
        return false;
    // Must precede any value lookup on the defaults; a null node here makes GetUpdateSystemURL
    // answer with an empty text.
    SetDefaultNode(FindOneOf(ksRootPath));
    SaveAffiliateInfoToPrefs();
    return true;
}

SString SAppDefaults::GetUpdateSystemURL() const
{
    if (GetDefaultNode() == nullptr)
        return SString();
    return GetValueString(SString(u"UpdateURL"));
}

std::unique_ptr<SAppPurchaseInfo> SAppDefaults::GetAppPurchaseInfo(DOMNode* node) const
{
    if (node == nullptr)
        node = FindOneOf(ksPurchasePath);
    if (node == nullptr)
        return nullptr;
    return std::make_unique<SAppPurchaseInfo>(const_cast<SAppDefaults*>(this), node);
}

void SAppDefaults::SaveAffiliateInfoToPrefs()
{
    SString affiliate;
    bool consumer = false;
    if (const auto purchase = GetAppPurchaseInfo())
    {
        affiliate = purchase->GetAffiliate();
        consumer = purchase->IsConsumerApp();
    }
    // The fallback also guarantees a non-empty value, which the check below relies on to recognise
    // later starts.
    if (affiliate.IsEmpty())
        affiliate = ksDefaultAffiliate;

    SAppPrefs* prefs = Prefs();
    // A stored affiliate marks the first start as done, so the date and the consumer flag are left
    // alone together with it.
    if (!prefs->GetAffiliate().IsEmpty())
        return; // the values of the first start stay
    prefs->SetAffiliate(affiliate);
    prefs->SetDateFirstRun(TodayText());
    prefs->SetConsumerApp(consumer);
}
