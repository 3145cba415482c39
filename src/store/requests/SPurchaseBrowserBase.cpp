/*
 * Runs the store client's requests through a browser, either synchronously in a nested loop or
 * asynchronously, with the listener owning the one request in flight. Both ways meet in
 * HandlePageLoad, which hands a store page's reply to ProcessServerPage and then ends the loop or
 * posts a completion. SAsyncListener answers a completion by copying out the result, destroying
 * the browser and letting AsyncCallback start the next step of the start-up chain. The visible
 * flag and the listener are static, so one visible run and one asynchronous request can be active
 * at a time. TagInstance must come before a run, since reply handling depends on m_Operation.
 */
#include <curl/curl.h>

#include <cstdio>
#include <cstring>

#include "foundation/messaging/SBroadcast.h"
#include "foundation/net/SCurlLibrary.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/FileText.h"
#include "library/records/SCueInfo.h"
#include "store/account/SAccountMgr.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/transport/SStoreHost.h"
#include "store/services/SStoreCollaborators.h"

// Set while a visible run is under way, so that RunBrowserInternal refuses a second one.
bool SPurchaseBrowserBase::s_bVisible = false;
// Made on demand by GetListener. It owns the asynchronous browser in flight, so resetting it
// destroys that browser too.
std::unique_ptr<SAsyncListener> SPurchaseBrowserBase::s_pListener;
// Grows with each TagInstance call, not with each object.
int SPurchaseBrowserBase::s_instanceCount = 0;
bool SPurchaseBrowserBase::s_bCookieWarningDisplayed = false;

namespace
{
// A function-local static is built at first use, so a factory can be installed even from another
// file's static initialiser.
SPurchaseBrowserBase::Factory& InstalledFactory()
{
    static SPurchaseBrowserBase::Factory factory;
    return factory;
}

SString Utf8Text(const std::string& text)
{
    return FileText::FromUTF8(text);
}
} // namespace

// ---- SAsyncListener --------------------------------------------------------------------

SAsyncListener::~SAsyncListener() = default;

// Takes ownership even when it answers false: a browser refused because the slot is taken is
// destroyed with the parameter.
bool SAsyncListener::AddBrowser(std::unique_ptr<SPurchaseBrowserBase> browser)
{
    if (m_Browser != nullptr || browser == nullptr)
        return false;
    m_Browser = std::move(browser);
    return true;
}

// Acts only on the held browser, so a stale or null pointer cannot end another request. The
// caller's pointer dangles after a match.
void SAsyncListener::AbortRemoveBrowser(SPurchaseBrowserBase* browser)
{
    if (browser != nullptr && browser == m_Browser.get())
        m_Browser.reset();
}

// True for the steps of the start-up chain: cart check, login, pending installs. A plain
// kBrowserAsyncCartCheck is not one of them, so its end causes no start-up transition.
bool SAsyncListener::StartupCheckRunning() const
{
    if (m_Browser == nullptr)
        return false;
    const EBrowserType type = m_Browser->GetOperation();
    return type == kBrowserStartupAsyncCartCheck || type == kBrowserAsyncLogin || type == kBrowserAsyncPendingInstalls;
}

// The browser stays held after the cancel; the slot becomes free when its completion message is
// handled.
void SAsyncListener::CancelInstances()
{
    if (m_Browser != nullptr)
        m_Browser->Cancel();
}

bool SAsyncListener::OnMessage(eBroadcastMessage msg, SMessageId* id, void* p1, void* p2)
{
    // The parameter is only compared with the held request before it is used.
    if (msg == kMsgAsyncBrowserCompleted)
        return OnAsyncBrowserCompleted(static_cast<SPurchaseBrowserBase*>(p1));
    return SMessageListener::OnMessage(msg, id, p1, p2);
}

bool SAsyncListener::OnAsyncBrowserCompleted(SPurchaseBrowserBase* completed)
{
    // Drops a completion whose browser is no longer held, which also covers a second completion of
    // the same request.
    if (completed == nullptr || completed != m_Browser.get())
        return true;
    const bool startupCheck = StartupCheckRunning();
    // The order matters: the fields are copied because AsyncCallback needs them after the browser
    // is gone, and the browser is released first because AsyncCallback may start the next request,
    // which needs the free slot.
    SSaveFields fields;
    completed->GetSaveFields(fields);
    completed->SetPageDone();
    m_Browser.reset();
    SPurchaseBrowserBase::AsyncCallback(fields);
    // The transition waits for the end of the chain. If a start-up cart check led to a
    // pending-installs request, StartupCheckRunning is true again and nothing happens yet; when
    // that request ends without a successor, the transition is made.
    if (startupCheck && !StartupCheckRunning())
        SAccountMgr::Get()->AsyncStartupTransition(true);
    return true;
}

// ---- Construction ----------------------------------------------------------------------

void SPurchaseBrowserBase::SetFactory(Factory factory)
{
    InstalledFactory() = std::move(factory);
}

// AsyncBrowserStartup gets its browsers here. Installing an empty factory brings back the plain
// SPurchaseBrowser.
std::unique_ptr<SPurchaseBrowserBase> SPurchaseBrowserBase::Make()
{
    if (InstalledFactory())
        return InstalledFactory()();
    return std::make_unique<SPurchaseBrowser>();
}

SPurchaseBrowserBase::SPurchaseBrowserBase() : m_StartTime(STimer().GetTime())
{
    // Makes sure the listener exists before this browser can post a completion.
    GetListener();
}

SPurchaseBrowserBase::~SPurchaseBrowserBase()
{
    m_ValidityMark = 0;
}

SAsyncListener* SPurchaseBrowserBase::GetListener()
{
    if (!s_pListener)
        s_pListener = std::make_unique<SAsyncListener>();
    return s_pListener.get();
}

// Looks at an existing listener without creating one, as the next queries do; no listener means no
// request.
bool SPurchaseBrowserBase::IsAsyncRequestHeld()
{
    return s_pListener != nullptr && !s_pListener->CanStartNewAsync();
}

// Also destroys a request still held. A later GetListener call, and so a new browser, creates a
// fresh listener.
void SPurchaseBrowserBase::DestroyListener()
{
    s_pListener.reset();
}

bool SPurchaseBrowserBase::IsStartupCheckRunning()
{
    return s_pListener != nullptr && s_pListener->StartupCheckRunning();
}

void SPurchaseBrowserBase::CancelAsyncInstances()
{
    if (s_pListener)
        s_pListener->CancelInstances();
}

const char* SPurchaseBrowserBase::TypeName(EBrowserType type)
{
    switch (type)
    {
    case kBrowserNone: return "None";
    case kBrowserStartupAsyncCartCheck: return "Startup async cart check";
    case kBrowserAsyncLogin: return "Async login";
    case kBrowserAsyncCartCheck: return "Async cart check";
    case kBrowserAsyncPendingInstalls: return "Async pending installs";
    case kBrowserLogin: return "Login";
    case kBrowserAddCue: return "Add cue";
    case kBrowserUpgradeCue: return "Upgrade cue license";
    case kBrowserHiddenCartCheck: return "Hidden cart check";
    case kBrowserViewCart: return "View cart";
    case kBrowserBuildDownload: return "Build download";
    case kBrowserPendingInstallsList: return "Pending installs list";
    case kBrowserInstallCompleteRemove: return "Install complete remove";
    case kBrowserForgotPassword: return "Forgot password page";
    case kBrowserDisplayWebpage: return "Display webpage";
    case kBrowserQueryAllLicenses: return "Query all licenses";
    }
    // Reached for a value outside the cases above; the tag then holds just the number.
    return "";
}

void SPurchaseBrowserBase::TagInstance(EBrowserType type)
{
    m_Operation = type;
    const char* name = TypeName(type);
    // A name of 70 characters plus the 4 of " (#" and ")" leaves room in the 80 bytes for 5 digits
    // and the terminator. With a larger count snprintf cuts the end instead of overrunning.
    if (std::strlen(name) >= 71)
        name = "too long!";
    char tag[80];
    std::snprintf(tag, sizeof tag, "%s (#%d)", name, ++s_instanceCount);
    m_Tag = tag;
}

// ---- Addresses and form values ---------------------------------------------------------

std::string SPurchaseBrowserBase::URLEncode(const SString& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string encoded;
    // Works on UTF-8 bytes, so a character outside ASCII gives several escapes: "é b" becomes
    // "%C3%A9%20b". The unsigned type keeps bytes above 0x7F valid for isalnum and for the table
    // index.
    for (unsigned char c : FileText::ToUTF8(text))
    {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~')
            encoded += static_cast<char>(c);
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

SString SPurchaseBrowserBase::URLDecode(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // Form encoding writes a blank as '+'. URLEncode writes "%20" instead, and a real plus as
        // "%2B", so both forms decode correctly here.
        if (c == '+')
            decoded += ' ';
        else if (c == '%' && i + 2 < text.size() + 0 && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0 &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0)
        {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            decoded += c;
    }
    // Converted only after the whole text is decoded, because one character may be spread over
    // several escapes.
    return Utf8Text(decoded);
}

SString SPurchaseBrowserBase::AppendAffiliateInfo(const SString& url)
{
    const juce::String text = url.GetJuceString();
    const int slash = text.lastIndexOfChar('/');
    const int question = text.lastIndexOfChar('?');
    // A question mark after the last slash means the address already has a query: "shop/cue?id=5"
    // goes on with "&affiliate=", while "shop/cart" goes on with "/?affiliate=".
    const bool joinWithAmpersand = question > slash && slash > 0 && question > 0;
    SAppPrefs* app = SAppPrefs::Get();
    const std::string query = std::string(joinWithAmpersand ? "&" : "/?") + "affiliate=" + URLEncode(app->GetAffiliate()) +
                              "&firstRunDate=" + URLEncode(app->GetDateFirstRun()) +
                              "&isConsumer=" + (app->GetConsumerApp() ? "1" : "0") +
                              "&isProView=" + (SUserPrefs::Get()->GetShowConsumerCues() ? "0" : "1");
    return SString(text + juce::String::fromUTF8(query.c_str()));
}

bool SPurchaseBrowserBase::IsStoreAddress(const SString& url)
{
    return SStoreHost::IsStoreAddress(url);
}

SString SPurchaseBrowserBase::StoreLinkOfPath(const std::string& path)
{
    // One absolute path on the store: not a scheme-relative "//host", not a full address,
    // no control characters or blanks.
    if (path.size() < 1 || path[0] != '/' || (path.size() > 1 && (path[1] == '/' || path[1] == '\\')))
        return SString();
    for (unsigned char c : path)
        if (c <= 0x20 || c == 0x7F || c == '\\')
            return SString();
    // An empty link gives the base of the store; without one no path can be joined and the result
    // is empty.
    const SString base = SLocation::Get()->BuildSecureLink(SString());
    if (base.IsEmpty())
        return SString();
    CURLU* handle = curl_url();
    SString joined;
    // Setting a relative reference on a handle that already holds an address makes libcurl resolve
    // it against that address, so the path replaces the one of the base. If a step fails, joined
    // stays empty.
    if (handle != nullptr && curl_url_set(handle, CURLUPART_URL, FileText::ToUTF8(base).c_str(), 0) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, path.c_str(), 0) == CURLUE_OK)
    {
        char* full = nullptr;
        if (curl_url_get(handle, CURLUPART_URL, &full, 0) == CURLUE_OK && full != nullptr)
            joined = Utf8Text(full);
        curl_free(full);
    }
    curl_url_cleanup(handle);
    // The joined address is tested again, so what is returned is a store address or empty.
    return IsStoreAddress(joined) ? joined : SString();
}

// ---- Synchronous run -------------------------------------------------------------------

void SPurchaseBrowserBase::RunBrowserPre()
{
    // Resets just these members. The error text and code and the cancel flag carry over when an
    // object runs again, as in the polling of PrepareDownload.
    m_Result.m_Code = SOnlineResult::kRunning;
    m_bPageDone = false;
    m_StartTime = STimer().GetTime();
}

// Performs one whole synchronous request: it opens the address, with an optional form body, and
// returns when the loop has ended. The outcome is left in m_Result, which the operations return.
void SPurchaseBrowserBase::RunBrowserInternal(bool visible, juce::Component* parent, const SString& url, const SString& post)
{
    RunBrowserPre();
    bool setVisible = false;
    if (visible && s_bVisible)
    {
        m_Result.m_Code = SOnlineResult::kStoreWindowBusy;
        // False, because the visible flag belongs to the run that is already open; clearing it
        // here would let a third window in.
        RunBrowserPost(false);
        return;
    }
    if (visible)
    {
        s_bVisible = true;
        setVisible = true;
    }
    // The flag is static, so the warning comes once for the process, whether the run is hidden or
    // visible.
    if (!SBrowserCookie::CheckCookiesAllowed() && !s_bCookieWarningDisplayed)
    {
        s_bCookieWarningDisplayed = true;
        SStoreCollaborators::Get().ShowMessage("ERR_COOKIES_DISABLED");
    }
    m_bVisible = visible;
    if (InitBrowser(parent))
    {
        if (visible)
            Show();
        OpenURL(url, post);
        const int setup = LoopSetup();
        // The loop and its teardown need a setup of 0. Another value skips them and goes on to
        // Close as the reason.
        if (setup == 0)
        {
            m_bInLoop = true;
            m_bLoopContinues = true;
            {
                // A quit cancels the page as the user's Cancel (or the window's close) does.
                const SNestedLoop loop([this] { Cancel(); });
                while (m_bLoopContinues)
                {
                    if (Loop() != 0)
                        m_bLoopContinues = false;
                    if (loop.IsEnded())
                        break;
                    // Also reached on the turn in which Loop asked to stop, so a purchase reported
                    // by the last page is still serviced. A quit leaves the loop before this
                    // point.
                    ServicePurchase();
                }
                // Covers an ended loop whose handler has not cancelled yet; the test avoids a
                // second Cancel.
                if (loop.IsEnded() && !m_bCancelled)
                    Cancel();
            }
            m_bInLoop = false;
            LoopTeardown(kLoopContinue, visible);
        }
        Close(static_cast<ELoopContinue>(setup), visible);
    }
    m_bVisible = false;
    // No reply or failure set a result, so the run simply counts as finished. Other codes, such as
    // kLoggedIn or kBuilding, are kept.
    if (m_Result.m_Code == SOnlineResult::kRunning)
        m_Result.m_Code = SOnlineResult::kFinished;
    RunBrowserPost(setVisible);
}

// Result codes are ordered: kPageFailed and those above it are failures that may be told to the
// user. A new code must be placed on the right side of it, as ListPendingInstalls compares in the
// same way.
void SPurchaseBrowserBase::RunBrowserPost(bool setVisible)
{
    // Without a store host there is nothing a connection or a second try could mend: the user
    // is told that no store is set up, not of a failed page.
    // Without the network library neither would: the user is told what is missing.
    if (m_Result.m_Code >= SOnlineResult::kPageFailed && !m_bCancelled && m_bTellsFailure &&
        !SCurlLibrary::Problem().empty())
        SStoreCollaborators::Get().ShowMessage("STORE_LIBRARY_MISSING", FileText::FromUTF8(SCurlLibrary::Problem()));
    else if (m_Result.m_Code >= SOnlineResult::kPageFailed && !m_bCancelled && m_bTellsFailure)
        SStoreCollaborators::Get().ShowMessage(SLocation::Get()->GetWebHost().IsEmpty() ? "ERR_STORE_NOT_SET_UP" : "ERR_BROWSER_FAILURE",
                                               m_ErrorText, SString(m_ErrorCode));
    if (setVisible)
        s_bVisible = false;
}

// GetPurchaseInfo only raises the flag while a page is being read; the questions and downloads
// happen here, from the loop, outside the page handling.
void SPurchaseBrowserBase::ServicePurchase()
{
    if (!m_bPurchaseWaiting)
        return;
    // Cleared before the work starts, so one purchase is not serviced twice.
    m_bPurchaseWaiting = false;
    if (SAccountMgr::GetDownloadAutomatically() || SStoreCollaborators::Get().AskDownloadPurchases())
        SAccountMgr::Get()->GetNewPurchases();
    else
        AsyncCartCheck(false);
}

void SPurchaseBrowserBase::Cancel()
{
    m_bCancelled = true;
    PlatformCancel();
}

// Sends the bare address of this browser; the listener compares it with the one it holds and then
// destroys the object.
void SPurchaseBrowserBase::PostCompletion()
{
    SBroadcast::Get()->BroadcastGlobal(kMsgAsyncBrowserCompleted, true, static_cast<void*>(this), nullptr);
}

// Takes every finished page, good or bad, of both kinds of run. It answers whether the page was
// understood; a failed load whose reply was still understood does not count as a failure.
bool SPurchaseBrowserBase::HandlePageLoad(const SString& reply, EBrowser_Error error)
{
    if (!IsValidObject())
        return false;
    // A cancelled request reads nothing from the page but still reports its end, since the
    // listener keeps the slot taken until the completion arrives.
    if (m_bCancelled)
    {
        EndLoop();
        m_bPageDone = true;
        if (m_bAsynchronous)
            PostCompletion();
        return false;
    }
    // Only a page of the store host answers for the store.
    m_bTrustedPage = IsStoreAddress(GetPageURL());
    bool handled = false;
    if (m_bTrustedPage && !reply.IsEmpty())
        handled = ProcessServerPage(FileText::ToUTF8(reply).c_str());
    else
        handled = m_Operation == kBrowserDisplayWebpage;
    // Trust lasts just for the call above; afterwards MetaTag finds nothing until the next store
    // page.
    m_bTrustedPage = false;
    if (error != kPageLoaded && !handled)
    {
        m_Result.m_Code = SOnlineResult::kPageFailed;
        // Text and code set earlier, for example from the server's message, win over these general
        // ones.
        if (m_ErrorText.IsEmpty())
            m_ErrorText = SString(u"There was a problem connecting.");
        if (m_ErrorCode == 0)
            m_ErrorCode = -1;
        EndLoop();
    }
    // A hidden run is over after one page. A visible one stays open for the user until something
    // else ends its loop.
    if (!m_bVisible)
        EndLoop();
    // No member is touched after the post, because handling the message destroys this object. The
    // listener sets the page-done mark in that case.
    if (m_bAsynchronous)
        PostCompletion();
    else
        m_bPageDone = true;
    return handled;
}

SString SPurchaseBrowserBase::MetaTag(const char* name, bool& found)
{
    found = false;
    if (!m_bTrustedPage)
        return SString();
    return GetPageMetaTag(SString(juce::String(name)), found);
}

void SPurchaseBrowserBase::GetSaveFields(SSaveFields& fields) const
{
    fields.m_Type = m_Operation;
    fields.m_Result = m_Result;
    fields.m_bCancelled = m_bCancelled;
}

// Keeps the first error: later, more general ones do not replace it.
void SPurchaseBrowserBase::SetErrorMaybe(long code, const SString& text)
{
    if (m_ErrorCode == 0 && m_ErrorText.IsEmpty())
        SetError(code, text);
}

void SPurchaseBrowserBase::UpdateBuildTimeString(SProgressBoxBase* box, double startTime) const
{
    if (box == nullptr)
        return;
    // Whole seconds, split for the display: 125 gives 125 / 60 = 2 and 125 % 60 = 5, shown as
    // "2:05".
    const long seconds = static_cast<long>(STimer().GetTime() - startTime);
    SString text;
    text.Format(SString(u"Building your purchase: %d:%.2d"), seconds / 60, seconds % 60, 0, 0, 0);
    box->SetProgressMessage(text);
}

// ---- Operations ------------------------------------------------------------------------

namespace
{
SString StoreURL(eUrlLocation kind)
{
    return SLocation::Get()->GetURL(kind);
}

// Form body of a login. Without the application the three last fields are still sent, but empty.
// kPlatformTag goes in unescaped, so it must hold only characters that need no escaping.
SString LoginBody(const SString& name, const SString& password, bool withApplication)
{
    SString app;
    SString version;
    std::string platform;
    if (withApplication)
    {
        platform = SPurchaseBrowserBase::kPlatformTag;
        app = SAppInfo::Get()->GetProductShortCode();
        version = SAppInfo::Get()->GetVersionString();
    }
    const std::string body = "email=" + SPurchaseBrowserBase::URLEncode(name) + "&pwd=" +
                             SPurchaseBrowserBase::URLEncode(password) + "&platform=" + platform +
                             "&app=" + SPurchaseBrowserBase::URLEncode(app) +
                             "&version=" + SPurchaseBrowserBase::URLEncode(version);
    return FileText::FromUTF8(body);
}

// The configured address serves as a format string that takes the cue and then the library.
// Affiliate values are appended to the result, never before, since their percent escapes would be
// read as conversions.
SString CueURL(eUrlLocation kind, const SCueInfo& cue)
{
    SString url;
    url.Format(StoreURL(kind), cue.GetCueID(), cue.GetLibraryID(), 0, 0, 0);
    return url;
}
} // namespace

int SPurchaseBrowserBase::Login(const SString& name, const SString& password)
{
    TagInstance(kBrowserLogin);
    RunBrowserInternal(false, nullptr, AppendAffiliateInfo(StoreURL(eUrlStoreLogin)), LoginBody(name, password, true));
    return m_Result.m_Code;
}

// True means the request was started, not that the user is logged in; the outcome comes through
// AsyncCallback.
bool SPurchaseBrowserBase::AsyncLogin(const SString& name, const SString& password)
{
    // The asynchronous login names the platform and the application as the hidden one does.
    return AsyncBrowserStartup(AppendAffiliateInfo(StoreURL(eUrlStoreLogin)), LoginBody(name, password, true),
                               kBrowserAsyncLogin);
}

int SPurchaseBrowserBase::AddCueToCart(const SCueInfo& cue, juce::Component* parent)
{
    TagInstance(kBrowserAddCue);
    RunBrowserInternal(true, parent, AppendAffiliateInfo(CueURL(eUrlAddToCart, cue)), SString());
    return m_Result.m_Code;
}

int SPurchaseBrowserBase::UpgradeCue(const SCueInfo& cue, juce::Component* parent)
{
    TagInstance(kBrowserUpgradeCue);
    RunBrowserInternal(true, parent, AppendAffiliateInfo(CueURL(eUrlUpgradeCue, cue)), SString());
    return m_Result.m_Code;
}

int SPurchaseBrowserBase::ViewCart(juce::Component* parent)
{
    TagInstance(kBrowserViewCart);
    RunBrowserInternal(true, parent, AppendAffiliateInfo(StoreURL(eUrlCart)), SString());
    return m_Result.m_Code;
}

// The type decides what follows: the start-up check goes on to pending installs or a login, while
// the plain one ends once its reply has updated the account.
bool SPurchaseBrowserBase::AsyncCartCheck(bool startup)
{
    return AsyncBrowserStartup(StoreURL(eUrlCart), SString(),
                               startup ? kBrowserStartupAsyncCartCheck : kBrowserAsyncCartCheck);
}

int SPurchaseBrowserBase::ListPendingInstalls()
{
    TagInstance(kBrowserPendingInstallsList);
    // Cleared first, so entries of an earlier list cannot mix with the reply, which is saved while
    // the page is read.
    SAccountMgr::Get()->ClearSavedPurchaseInfo();
    RunBrowserInternal(false, nullptr, StoreURL(eUrlPendingInstalls), SString());
    if (m_Result.m_Code < SOnlineResult::kPageFailed)
        SAccountMgr::Get()->FilterInstalledItems();
    return m_Result.m_Code;
}

bool SPurchaseBrowserBase::AsyncListPendingInstalls()
{
    // A start that is refused (another request runs) leaves the list as it is.
    if (!GetListener()->CanStartNewAsync())
        return false;
    SAccountMgr::Get()->ClearSavedPurchaseInfo();
    return AsyncBrowserStartup(StoreURL(eUrlPendingInstalls), SString(), kBrowserAsyncPendingInstalls);
}

int SPurchaseBrowserBase::RemoveFromPendingList(const SString& code, const SString& reason)
{
    TagInstance(kBrowserInstallCompleteRemove);
    // The code is one path segment: it is percent-encoded like every other value.
    SString url;
    url.Format(StoreURL(eUrlCompletedInstall), FileText::FromUTF8(URLEncode(code)));
    RunBrowserInternal(false, nullptr, AppendAffiliateInfo(url), FileText::FromUTF8("reason=" + URLEncode(reason)));
    return m_Result.m_Code;
}

int SPurchaseBrowserBase::OpenForgotPasswordPage(juce::Component* parent)
{
    TagInstance(kBrowserForgotPassword);
    RunBrowserInternal(true, parent, StoreURL(eUrlForgottenPassword), SString());
    return m_Result.m_Code;
}

// The licences reach the account through ExtractMusicLicenses during the run; the returned code
// tells only how the run ended.
int SPurchaseBrowserBase::GetAllMusicLicenses()
{
    TagInstance(kBrowserQueryAllLicenses);
    RunBrowserInternal(false, nullptr, StoreURL(eUrlMusicOwned), SString());
    return m_Result.m_Code;
}

int SPurchaseBrowserBase::PrepareDownload(const SString& url, SProgressBoxBase* box)
{
    TagInstance(kBrowserBuildDownload);
    // Kept apart from m_StartTime, which each poll resets, so the display shows the time of the
    // whole build.
    const double start = STimer().GetTime();
    if (box != nullptr)
        box->SetIndeterminate(true);
    // Polled every 5 seconds for as long as the store says it is building, until the box is
    // cancelled.
    auto cancelled = [&] { return box != nullptr && box->IsCancelled(); };
    while (true)
    {
        UpdateBuildTimeString(box, start);
        RunBrowserInternal(false, nullptr, url, SString());
        // Built, failed, unreachable or cancelled runs all end the polling. Without a box there is
        // no way to cancel between polls.
        if (m_Result.m_Code != SOnlineResult::kBuilding)
            break;
        // Waits in one-second steps so that the clock moves on and a cancel is noticed within
        // about a second instead of after five.
        for (int i = 0; i < 5 && !cancelled(); ++i)
        {
            UpdateBuildTimeString(box, start);
            DelayWhileHandlingEvents(1.0);
        }
        if (cancelled())
        {
            m_Result.m_Code = SOnlineResult::kBuildFailed;
            SetErrorMaybe(-3, SString(u"The build of your purchase was cancelled."));
            break;
        }
    }
    if (box != nullptr)
        box->SetIndeterminate(false);
    return m_Result.m_Code;
}

// ---- Asynchronous requests -------------------------------------------------------------

bool SPurchaseBrowserBase::AsyncBrowserStartup(const SString& url, const SString& post, EBrowserType type)
{
    SAsyncListener* listener = GetListener();
    if (!listener->CanStartNewAsync())
        return false;
    std::unique_ptr<SPurchaseBrowserBase> made = Make();
    SPurchaseBrowserBase* browser = made.get();
    browser->TagInstance(type);
    // Handed over before the start, because a completion is accepted only for the held browser.
    // The raw pointer stays valid as long as the listener holds it.
    listener->AddBrowser(std::move(made));
    if (!browser->AsyncBrowserInternal(url, post))
    {
        // Frees the slot after a failed start; no completion is relied on, and the browser must
        // not be used after this line.
        listener->AbortRemoveBrowser(browser);
        return false;
    }
    return true;
}

bool SPurchaseBrowserBase::AsyncBrowserInternal(const SString& url, const SString& post)
{
    m_Result.m_Code = SOnlineResult::kRunning;
    m_bAsynchronous = true;
    m_StartTime = STimer().GetTime();
    return InitBrowser(nullptr) && OpenURL(url, post);
}

// Runs after the finished browser is destroyed, so it works from the copied fields and may start
// the next request. A cancelled request ends the chain.
void SPurchaseBrowserBase::AsyncCallback(const SSaveFields& fields)
{
    if (fields.m_bCancelled)
        return;
    SAccountMgr* account = SAccountMgr::Get();
    switch (fields.m_Type)
    {
    case kBrowserAsyncPendingInstalls:
        if (fields.m_Result.m_Code == SOnlineResult::kPendingListRead && account->FilterInstalledItems())
            account->ProcessPendingInstalls(nullptr);
        break;
    case kBrowserAsyncLogin:
        if (fields.m_Result.m_Code != SOnlineResult::kLoggedIn)
        {
            // The password is dropped only when the store refused the login. After a failed
            // connection it is kept, as it may well be right.
            if (fields.m_Result.m_Code == SOnlineResult::kBadLogin || fields.m_Result.m_Code == SOnlineResult::kLoginFailed)
                account->ClearPassword();
            account->Login(SAccountMgr::kLoginAfterAsyncFailure);
        }
        // Asked again after the fallback login above, which may have succeeded where the
        // asynchronous one did not.
        if (account->IsLoggedIn())
            AsyncListPendingInstalls();
        break;
    case kBrowserStartupAsyncCartCheck:
        // The cart reply has already passed through ExtractUserInfo, so the account knows by now
        // whom the store reports as logged in.
        if (account->IsLoggedIn())
            AsyncListPendingInstalls();
        else
            account->TryAsyncLogin();
        break;
    default: break;
    }
}
