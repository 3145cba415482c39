/*
 * Keeps the store account of the process: login name and password, login phase, cart counts and
 * the purchases waiting to be installed. The password is held in memory and written to the
 * credential store by a worker that answers later, so the logins wait for it first, and a
 * preference carries an unfinished forget to the next start. After a login come the licences and
 * the pending downloads, which are offered to the user and installed one by one. Changes are
 * broadcast, and listeners then read the state through the getters.
 */
#include "store/account/SAccountMgr.h"

#include <algorithm>
#include <string>

#include "foundation/json/SJSONParser.h"
#include "foundation/jobs/SProgressBoxBase.h"
#include "foundation/log/SLogFile.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "foundation/system/SNestedLoop.h"
#include "foundation/text/FileText.h"
#include "foundation/text/SText.h"
#include "foundation/text/SStringObfuscator.h"
#include "foundation/time/STimer.h"
#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/records/SLibraryInfo.h"
#include "JuceHeader.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/credentials/CredentialWorker.h"
#include "store/transport/SBrowserCookie.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/services/SStoreCollaborators.h"

namespace
{
// The one credential-store item that holds the remembered store password: the item the
// per-user preferences forget when they are reset.
const std::string& PasswordService()
{
    static const std::string service = FileText::ToUTF8(SPrefs::kApplicationID);
    return service;
}
constexpr const char* kPasswordAccount = "online_login_password";

std::unique_ptr<SAccountMgr>& Instance()
{
    static std::unique_ptr<SAccountMgr> instance;
    return instance;
}

std::shared_ptr<platform::CredentialStore>& ConfiguredCredentials()
{
    static std::shared_ptr<platform::CredentialStore> store;
    return store;
}

std::chrono::milliseconds& ConfiguredLimit()
{
    static std::chrono::milliseconds limit = SAccountMgr::kCredentialLimit;
    return limit;
}

std::string AsUtf8(const SString& text)
{
    return FileText::ToUTF8(text);
}

// Format takes five values, so the unused ones are passed as zero; "%d Items" with 3 gives "3
// Items".
SString Formatted(const char16_t* format, long value)
{
    SString text;
    text.Format(SString(format), value, 0, 0, 0, 0);
    return text;
}

/** A text of this module's string package; the id itself when the package lacks it. */
SString AccountMgrText(const char* id)
{
    const std::unique_ptr<SStringPak> pak = SText::Get()->GetStringPak(__FILE__);
    return pak ? pak->GetString(id) : SString(juce::String(id));
}

SString Seconds(const char16_t* format, double seconds)
{
    SString text;
    text.Format(SString(format), seconds, 0.0, 0.0, 0.0, 0.0);
    return text;
}

} // namespace

SAccountMgr* SAccountMgr::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SAccountMgr>();
    return Instance().get();
}

// Unlike Get this creates nothing: the result is null before the first Get and after Destroy.
SAccountMgr* SAccountMgr::GetExisting()
{
    return Instance().get();
}

void SAccountMgr::Destroy()
{
    Instance().reset();
}

// Has to be called before the account is created, because the constructor takes its store and
// limit from here; a later change reaches only an instance built after a Destroy.
void SAccountMgr::SetCredentialStore(std::shared_ptr<platform::CredentialStore> store)
{
    ConfiguredCredentials() = std::move(store);
}

void SAccountMgr::SetCredentialLimit(std::chrono::milliseconds limit)
{
    ConfiguredLimit() = limit;
}

// The order of the steps matters. The form of the stored name tells whether an old password is
// plain or hidden, and a waiting forget or a password taken over decides whether the stored
// password is read at all.
SAccountMgr::SAccountMgr()
    : m_Credentials(ConfiguredCredentials() ? ConfiguredCredentials() : platform::CredentialStore::System()),
      m_CredentialLimit(ConfiguredLimit())
{
    // A value of 1 to 159 characters is a plain name; the hidden form is longer.
    const SString stored = SUserPrefs::Get()->GetOnlineLoginName();
    // A length of 12 is taken as a plain name and written back hidden, 160 is recovered from the
    // hidden form, and 0 leaves the user name empty.
    const int length = stored.GetJuceString().length();
    const bool plainName = length >= 1 && length <= 159;
    if (plainName)
    {
        m_Username = stored;
        const SString hidden = SStringObfuscator::Hide(stored);
        // An empty result is not written, as it would erase the name the preference still holds.
        if (!hidden.IsEmpty())
            SUserPrefs::Get()->SetOnlineLoginName(hidden);
    }
    else if (length > 0)
    {
        m_Username = SStringObfuscator::Recover(stored);
    }
    // The last argument posts a call to the message thread. The answers therefore need that
    // thread's loop to run, which is why AwaitCredentialStore turns it while waiting.
    m_Worker = std::make_unique<platform::CredentialWorker>(
        m_Credentials, m_CredentialLimit, [](std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); });
    // A password an older version left in the preferences moves to the credential store (plain
    // beside a plain name, else hidden); the preference goes in every case.
    SString old = SUserPrefs::Get()->TakeOldOnlineLoginPassword();
    if (!old.IsEmpty() && !plainName)
        old = SStringObfuscator::Recover(old);
    // A forget the last run asked for and could not see done before it ended (a keyring that
    // did not answer in time) is done now, and nothing is read: the password stays forgotten.
    if (SUserPrefs::Get()->GetOnlineForgetPasswordPending())
    {
        SLogFile::Get()->Log("Store: the store password the last run was to forget is forgotten now.");
        // The empty password selects the removal, which sets the pending preference again and
        // keeps it until the store confirms.
        SetPasswordInternal(SString());
        return;
    }
    // With remembering switched off the old password is dropped, although it has already been
    // taken out of the preferences.
    const bool takenOver = !old.IsEmpty() && GetRememberPassword();
    if (takenOver)
        SetPasswordInternal(old);
    // After a takeover the flag starts as false, so the answer to the read below is ignored and
    // cannot replace the password just taken over.
    m_bPasswordReadPending = !takenOver;
    m_Worker->Find(PasswordService(), kPasswordAccount, [this](const platform::CredentialWorker::Outcome& outcome) {
        // A password set or cleared meanwhile wins over the one read.
        if (!m_bPasswordReadPending)
            return;
        m_bPasswordReadPending = false;
        if (outcome.secret)
            m_Password = FileText::FromUTF8(*outcome.secret);
        else if (outcome.result == platform::CredentialResult::timedOut)
            SLogFile::Get()->Log("Store: the credential store did not answer; the store password was not read.");
    });
}

SAccountMgr::~SAccountMgr() = default;

void SAccountMgr::Announce(int message)
{
    SBroadcast::Get()->BroadcastGlobal(static_cast<eBroadcastMessage>(message), nullptr, nullptr);
}

// Returns true in both cases, also for a name too long to be stored. The limit counts UTF-8 bytes
// and not characters: 60 characters of two bytes each make 120 and are kept for this run only.
bool SAccountMgr::SetUsername(const SString& name)
{
    if (name == m_Username)
        return true;
    // The hidden form holds at most 100 bytes: a longer name is kept for this run only, and the
    // preference is written empty.
    const SString hidden = name.IsEmpty() || AsUtf8(name).size() > SStringObfuscator::kMaxTextBytes
                               ? SString()
                               : SStringObfuscator::Hide(name);
    m_Username = name;
    SUserPrefs::Get()->SetOnlineLoginName(hidden);
    return true;
}

// Writes only when remembering is on and the password differs from the one held, which spares the
// credential store a needless write. An empty password in place of a held one removes the stored
// item.
void SAccountMgr::SetPassword(const SString& password)
{
    if (GetRememberPassword() && !(password == m_Password))
        SetPasswordInternal(password);
}

// Keeps the password in memory without writing it; RememberHeldPassword stores it once a login has
// succeeded. Clearing the read flag keeps a late answer from the credential store from replacing
// it.
void SAccountMgr::HoldPassword(const SString& password)
{
    if (!GetRememberPassword() || password == m_Password)
        return;
    m_Password = password;
    m_bPasswordHeld = true;
    m_bPasswordReadPending = false;
}

// Runs both when the phase reaches kLoggedIn and when the server reports a login. Whichever comes
// first writes the password, and the other finds the flag cleared. The flag is also dropped when
// remembering was switched off in between.
void SAccountMgr::RememberHeldPassword()
{
    if (m_bPasswordHeld && GetRememberPassword() && !m_Password.IsEmpty())
        SetPasswordInternal(m_Password);
    m_bPasswordHeld = false;
}

// Changes memory at once and the credential store later: an empty password removes the item,
// another one replaces it. Until the worker answers, m_Password can hold a value the store has not
// taken yet, and it keeps that value when the store refuses it.
void SAccountMgr::SetPasswordInternal(const SString& password)
{
    m_Password = password;
    m_bPasswordHeld = false;
    m_bPasswordReadPending = false;
    const bool removal = password.IsEmpty();
    // Numbered before the request goes out, so that CredentialsAnswered can tell whether an answer
    // belongs to a write before or after the last forget.
    const unsigned long write = ++m_CredentialWrites;
    if (removal)
    {
        // Kept in the preferences until the store has forgotten it: a quit before its answer
        // leaves the forget to the next start.
        m_ForgetWrite = write;
        SUserPrefs::Get()->SetOnlineForgetPasswordPending(true);
    }
    auto answered = [this, removal, write](const platform::CredentialWorker::Outcome& outcome) {
        CredentialsAnswered(outcome.result, removal, write);
    };
    if (removal)
        m_Worker->Remove(PasswordService(), kPasswordAccount, answered);
    else
        m_Worker->Store(PasswordService(), kPasswordAccount, Utf8(password), answered);
}

// Settles the pending forget and then reports trouble. A removal that finds no item counts as
// done, since nothing is left to forget, whereas storing a password has to answer ok.
void SAccountMgr::CredentialsAnswered(platform::CredentialResult result, bool removal, unsigned long write)
{
    // Writes are made in the order asked: once the last forget or a write after it is done, the
    // item holds what the user last asked for, and no forget waits any more.
    const bool done = result == platform::CredentialResult::ok || (removal && result == platform::CredentialResult::notFound);
    // With the forget as write 3, the answer to write 2 changes nothing because 2 is below 3.
    // Success of write 3 clears the preference, and so does that of a later write 4 if write 3
    // failed, since the new password has then replaced the old item.
    if (done && m_ForgetWrite != 0 && write >= m_ForgetWrite)
    {
        m_ForgetWrite = 0;
        SUserPrefs::Get()->SetOnlineForgetPasswordPending(false);
    }
    // Only a password that could not be stored because the store is out of reach is told to the
    // user; a failed removal and a refusal are just logged. The password in memory is untouched in
    // each case.
    switch (result)
    {
    case platform::CredentialResult::ok:
    case platform::CredentialResult::notFound:
        return;
    case platform::CredentialResult::unavailable:
    case platform::CredentialResult::timedOut:
        if (removal)
            SLogFile::Get()->Log("Store: the credential store could not be reached to forget the store password.");
        else
            TellNoCredentialStore();
        return;
    case platform::CredentialResult::failed:
        SLogFile::Get()->Log(removal ? "Store: the credential store refused to forget the store password."
                                     : "Store: the credential store refused the store password.");
        return;
    }
}

// Lets the message loop run until the password read and the awaited writes are answered. Other
// messages are handled meanwhile, so callers must read the name and password after this returns
// and not before. Off the message thread it returns at once, because the loop can be turned only
// there. With a limit of 1000 ms the wait is bounded at about 2000 ms.
void SAccountMgr::AwaitCredentialStore()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return;
    // The worker answers every read within the limit, and a write past it is still made but not
    // waited for here; the second bound only guards this loop.
    // A quit ends the wait; what the worker still writes is made without it.
    const double end = juce::Time::getMillisecondCounterHiRes() + 2.0 * static_cast<double>(m_CredentialLimit.count());
    SNestedLoop loop;
    while ((m_bPasswordReadPending || m_Worker->Awaited() > 0) && juce::Time::getMillisecondCounterHiRes() < end)
        if (!loop.Turn(10))
            break;
}

bool SAccountMgr::GetRememberPassword()
{
    return SUserPrefs::Get()->GetOnlineRememberPassword();
}

// Switching on saves just the choice; a password is written when one is next set or held.
// Switching off also forgets the password held or stored.
void SAccountMgr::SetRememberPassword(bool remember)
{
    if (remember == GetRememberPassword())
        return;
    SUserPrefs::Get()->SetOnlineRememberPassword(remember);
    Announce(kMsgStorePrefsChanged);
    // While the remembered password is still being read, the item may be there although none
    // is held yet: it goes too (the removal runs after the read, whose answer is then dropped).
    if (remember)
        return;
    // Get creates the account when there is none yet, so the stored item goes even if nothing has
    // used the account in this run. A new instance holds no password but normally has its read
    // pending, which is what the second condition catches.
    SAccountMgr* account = Get();
    if (!account->m_Password.IsEmpty() || account->m_bPasswordReadPending)
        account->ClearPassword();
}

bool SAccountMgr::GetDownloadAutomatically()
{
    return SUserPrefs::Get()->GetOnlineDownloadAutomatically();
}

void SAccountMgr::SetDownloadAutomatically(bool automatically)
{
    if (automatically == GetDownloadAutomatically())
        return;
    SUserPrefs::Get()->SetOnlineDownloadAutomatically(automatically);
    Announce(kMsgStorePrefsChanged);
}

// Shows the login dialog filled with what is known and returns its result. The remember choice is
// preset only when the preference is on and a password can be remembered.
bool SAccountMgr::Login(ELoginAttribute attribute)
{
    if (SPurchaseBrowserBase::IsStartupCheckRunning())
        return false;
    // A login that follows an asynchronous failure leaves the asynchronous requests alone; the
    // other attributes stop them so that two logins do not run side by side.
    if (attribute != kLoginAfterAsyncFailure)
        SPurchaseBrowserBase::CancelAsyncInstances();
    AwaitCredentialStore();
    // Follows the wait because the read may just have filled m_Password; with remembering off it
    // must not appear in the dialog.
    if (!GetRememberPassword() && !m_Password.IsEmpty())
        ClearPassword();
    return SStoreCollaborators::Get().ShowLoginDialog(m_Username, m_Password, GetRememberPassword() && CanRememberPassword(),
                                                      attribute == kLoginChange,
                                                      attribute == kLoginFromMenu || attribute == kLoginChange);
}

// Logs in without a dialog, which needs a name, the remember preference and a password. It is true
// at once when already logged in, so no second request is made.
bool SAccountMgr::SilentLogin()
{
    if (m_bLoggedIn)
        return true;
    AwaitCredentialStore();
    if (m_Username.IsEmpty() || !GetRememberPassword() || m_Password.IsEmpty())
        return false;
    SPurchaseBrowserBase::CancelAsyncInstances();
    // The request gets copies, so its arguments stay the same if the members are set while it
    // runs.
    const SString user = m_Username;
    const SString password = m_Password;
    return SPurchaseBrowserBase::Make()->Login(user, password) == SOnlineResult::kLoggedIn;
}

bool SAccountMgr::TryAsyncLogin()
{
    AwaitCredentialStore();
    if (m_Username.IsEmpty() || !GetRememberPassword() || m_Password.IsEmpty())
        return false;
    return SPurchaseBrowserBase::AsyncLogin(m_Username, m_Password);
}

// Ends the session but keeps the name and password, so a later login can use them again. Nothing
// happens while the start-up check is running.
void SAccountMgr::Logout()
{
    if (SPurchaseBrowserBase::IsStartupCheckRunning())
        return;
    // Cancelled first, so that a request still under way does not bring back the state cleared
    // below.
    SPurchaseBrowserBase::CancelAsyncInstances();
    SBrowserCookie::DeleteLoginCookie();
    m_DisplayName = SString();
    // Cleared before the phase, because SetLoginPhase broadcasts and listeners then read both.
    m_bLoggedIn = false;
    SetLoginPhase(kNotLoggedIn);
    m_Cart.ClearCart();
    // Forced, so that listeners hear of the emptied cart even if both counts were already zero.
    SetNumItemsInCart(0, 0, true);
}

void SAccountMgr::ChangeLogin()
{
    if (SPurchaseBrowserBase::IsStartupCheckRunning())
        return;
    if (m_bLoggedIn)
        Logout();
    Login(kLoginChange);
}

// Tries the silent login, then the store connect dialog, and goes on to licences and downloads
// only if one of them logged in. The result tells just that: true does not mean that anything was
// installed.
bool SAccountMgr::StartupStoreConnect(juce::Component* parent)
{
    STimer clock;
    double start = clock.GetTime();
    auto logStep = [&](const char16_t* format) {
        const double now = clock.GetTime();
        SLogFile::Get()->Log(Seconds(format, now - start));
        // Restarting the clock here makes each logged time cover one step instead of the whole
        // start-up.
        start = now;
    };
    SetLoginPhase(kLoggingIn);
    SilentLogin();
    // The flag decides and not the result of SilentLogin, since it also covers a login made
    // through the dialog further down.
    if (m_bLoggedIn)
    {
        logStep(u"Login time: %0.2f sec");
    }
    else
    {
        // No login runs while the welcome waits for the user: the header says so.
        SetLoginPhase(kNotLoggedIn);
        SStoreCollaborators& dialogs = SStoreCollaborators::Get();
        if (dialogs.ShouldShowStoreConnect())
            dialogs.ShowStoreConnect(parent);
        if (!m_bLoggedIn)
        {
            // Set again because a login tried from the dialog may have moved the phase before it
            // failed.
            SetLoginPhase(kNotLoggedIn);
            return false;
        }
        // Keeps the time the user spent in the dialog out of the licence fetch time.
        start = clock.GetTime();
    }
    SetLoginPhase(kGettingLicenses);
    SPurchaseBrowserBase::Make()->GetAllMusicLicenses();
    logStep(u"License fetch time: %0.2f sec");
    SetLoginPhase(kCheckingDownloads);
    const int listed = SPurchaseBrowserBase::Make()->ListPendingInstalls();
    logStep(u"Pending downloads fetch time: %0.2f sec");
    // Comes before the pending list is offered, so the header no longer speaks of a check while
    // the user is deciding.
    SetLoginPhase(kLoggedIn);
    // Results from kPageFailed upwards are failures, after which nothing is offered even if items
    // are still held.
    if (listed < SOnlineResult::kPageFailed && m_bHasPendingItems)
        ProcessPendingInstalls(parent);
    return true;
}

// The answer arrives later through the worker, so a caller cannot rely on the user having been
// told when this returns.
void SAccountMgr::TellIfPasswordCannotBeRemembered()
{
    m_Worker->CheckAvailable([this](const platform::CredentialWorker::Outcome& outcome) {
        if (outcome.result != platform::CredentialResult::ok)
            TellNoCredentialStore();
    });
}

void SAccountMgr::TellNoCredentialStore()
{
    // Without a keyring that takes it (none running, none open, or none answering in time) the
    // password cannot be remembered; the user hears it once a run.
    if (m_bToldNoCredentialStore)
        return;
    // Set before the message is shown, so that another answer arriving meanwhile does not bring up
    // a second one.
    m_bToldNoCredentialStore = true;
    SLogFile::Get()->Log("Store: no keyring is running, open and answering; the store password is not remembered.");
    // An open Store preferences page greys its "Remember password" from here on.
    Announce(kMsgStorePrefsChanged);
    SStoreCollaborators::Get().ShowMessage("ERR_NO_CREDENTIAL_STORE");
}

void SAccountMgr::SetLoginPhase(ELoginPhase phase)
{
    // Stands before the comparison below: the held password has to be stored even when the phase
    // is already kLoggedIn.
    if (phase == kLoggedIn)
        RememberHeldPassword();
    if (phase == m_LoginPhase)
        return;
    m_LoginPhase = phase;
    Announce(kMsgLoginChanged);
}

// Takes over what the server says about the session; an empty email means logged out.
void SAccountMgr::UpdateServerLogin(const SString& email, const SString& name)
{
    // Returns only if both the email and the login flag already agree. After Logout the same email
    // can come back: the flag is false and the email is not empty, so the test fails and the login
    // is recorded again.
    if (email == m_ServerLogin && email.IsEmpty() != m_bLoggedIn)
        return;
    m_bLoggedIn = !email.IsEmpty();
    if (m_bLoggedIn)
        RememberHeldPassword();
    m_ServerLogin = email;
    m_DisplayName = name;
    // A login made outside start-up jumps straight to the last phase. During start-up the phase is
    // already past kNotLoggedIn, and StartupStoreConnect moves it on itself. Setting the member
    // directly leaves one broadcast for the whole change.
    if (m_bLoggedIn && m_LoginPhase == kNotLoggedIn)
        m_LoginPhase = kLoggedIn;
    Announce(kMsgLoginChanged);
}

void SAccountMgr::AsyncStartupTransition(bool)
{
    Announce(kMsgLoginChanged);
    Announce(kMsgCartChanged);
}

// Broadcasts when a count differs, or in any case with force, for callers whose cart changed in
// ways the two counts do not show.
void SAccountMgr::SetNumItemsInCart(unsigned long items, unsigned long saved, bool force)
{
    const bool changed = items != m_ItemCount || saved != m_SavedCount;
    m_ItemCount = items;
    m_SavedCount = saved;
    if (changed || force)
        Announce(kMsgCartChanged);
}

// The broadcast goes out even if the text could not be read; only the result tells the caller of
// that.
bool SAccountMgr::SaveCartContents(const char* json)
{
    const bool read = m_Cart.SetCartContents(json);
    Announce(kMsgCartChanged);
    return read;
}

// Gathers the licence of each child that has a cue id and hands them to the library in one Process
// call after the loop. Children without a cue id are skipped. False means null or unreadable text;
// a list with no usable child still returns true.
bool SAccountMgr::ProcessMusicLicenses(const char* json)
{
    if (json == nullptr || SJSONParser::ParseJSON(json) == nullptr)
        return false;
    SJSONParser parser(json);
    SCueLicenseSetter setter;
    STimer clock;
    double addTime = 0.0;
    const size_t count = parser.GetNumChildren();
    for (unsigned i = 0; i < count; ++i)
    {
        JSONNode* child = parser.GetChildAt(i);
        if (child == nullptr || parser.GetChildNamed("cueid", child) == nullptr)
            continue;
        const SString license = FileText::FromUTF8(parser.GetChildNamedAsString("license", child));
        const long cueId = parser.GetChildNamedAsLong("cueid", child);
        const double before = clock.GetTime();
        setter.Add(cueId, license);
        // Summed over the entries, so that the log can set the time for adding them against that
        // of the final Process.
        addTime += clock.GetTime() - before;
    }
    const double before = clock.GetTime();
    setter.Process();
    SString line;
    line.Format(SString(u"    Database time: %0.3fs query and %0.3fs set"), addTime, clock.GetTime() - before, 0.0, 0.0, 0.0);
    SLogFile::Get()->Log(line);
    return true;
}

// Replaces the waiting list with the one the store sent. A cue id takes precedence over a library
// id, so an item gets at most one of the two from the list.
void SAccountMgr::SavePurchasedLinks(SJSONParser& list)
{
    const size_t count = list.GetNumChildren();
    m_PendingItems.clear();
    for (unsigned i = 0; i < count; ++i)
    {
        JSONNode* child = list.GetChildAt(i);
        if (child == nullptr)
            continue;
        SPurchaseItemInfo item;
        item.m_Name = FileText::FromUTF8(list.GetChildNamedAsString("name", child));
        item.m_ListingURL = SPurchaseBrowserBase::StoreLinkOfPath(list.GetChildNamedAsString("url", child));
        if (list.GetChildNamed("cueid", child) != nullptr)
            item.m_CueID = list.GetChildNamedAsLong("cueid", child);
        else if (list.GetChildNamed("libid", child) != nullptr)
            item.m_LibraryID = list.GetChildNamedAsLong("libid", child);
        m_PendingItems.push_back(item);
    }
    m_bHasPendingItems = count != 0;
}

// Records where the item being installed is downloaded from. If items 0 and 1 lead to the same
// address, item 0 keeps it and item 1 is reset, so one package is not recorded twice. An empty
// address resets the item as well.
void SAccountMgr::SaveDownloadInfo(SJSONParser& status)
{
    // The index can outlive the list, since ClearSavedPurchaseInfo empties the list without
    // resetting it; it therefore has to be checked against the size before use.
    if (m_CurrentItem < 0 || m_CurrentItem >= static_cast<long>(m_PendingItems.size()))
        return;
    const SString url = SPurchaseBrowserBase::StoreLinkOfPath(status.GetChildNamedAsString("url"));
    const bool known = std::any_of(m_PendingItems.begin(), m_PendingItems.end(),
                                   [&](const SPurchaseItemInfo& item) { return item.m_DownloadURL == url; });
    SPurchaseItemInfo& current = m_PendingItems[static_cast<size_t>(m_CurrentItem)];
    if (known || url.IsEmpty())
        current.Reset();
    else
        current.m_DownloadURL = url;
}

// Makes a single item the current one, but only when no list is held, so it cannot disturb an
// installation that is walking the list. The pending flag stays as it is, so
// ProcessPendingInstalls does not offer this item on its account.
void SAccountMgr::SaveItemInfo(const SString& url, const SString& name, long cueId, long libraryId)
{
    if (!m_PendingItems.empty())
        return;
    SPurchaseItemInfo item;
    item.m_ListingURL = url;
    item.m_Name = name;
    item.m_CueID = cueId;
    item.m_LibraryID = libraryId;
    m_PendingItems.push_back(item);
    m_CurrentItem = 0;
}

void SAccountMgr::ClearSavedPurchaseInfo()
{
    m_PendingItems.clear();
    m_bHasPendingItems = false;
}

// Drops the items the catalogue reports as fully installed and renames the others it knows. An
// item that the catalogue does not know, or that has neither id, stays in the list. The result
// tells whether anything is left to offer.
bool SAccountMgr::FilterInstalledItems()
{
    SLibraryMgr* library = SLibraryMgr::Get();
    // Walks from the back because erasing shifts only later items: of three items, erasing index 1
    // moves index 2 to 1, which has already been checked.
    for (size_t i = m_PendingItems.size(); i-- > 0;)
    {
        SPurchaseItemInfo& item = m_PendingItems[i];
        bool installed = false;
        // What the user reads names an item the catalogue knows by the catalogue's title.
        SString title;
        if (item.m_CueID != 0)
        {
            SCueInfo cue;
            const bool known = library->GetCueFromID(item.m_CueID, cue);
            installed = known && cue.IsFullyInstalled();
            if (known && !cue.GetCueName().IsEmpty())
                title = cue.GetLibraryName().IsEmpty() ? cue.GetCueName()
                                                       : cue.GetCueName() + SString(u" (") + cue.GetLibraryName() + SString(u")");
        }
        else if (item.m_LibraryID != 0)
        {
            SLibraryInfo info;
            const bool known = library->GetLibraryFromID(item.m_LibraryID, info);
            installed = known && info.IsFullyInstalled();
            if (known)
                title = info.GetLibraryName();
        }
        // Has to precede the erase, after which the reference no longer stands for this item.
        if (!title.IsEmpty())
            item.m_Name = title;
        if (installed)
            m_PendingItems.erase(m_PendingItems.begin() + static_cast<long>(i));
    }
    m_bHasPendingItems = !m_PendingItems.empty();
    return m_bHasPendingItems;
}

// Installs the waiting items in list order, then clears the list and has the cart checked, which
// also happens when nothing was waiting.
void SAccountMgr::GetNewPurchases()
{
    if (m_bHasPendingItems)
    {
        SStoreCollaborators& updater = SStoreCollaborators::Get();
        bool installedAny = false;
        // The updater may read the current item while it installs; the list is copied so
        // that what it writes back cannot move the walk.
        const std::vector<SPurchaseItemInfo> items = m_PendingItems;
        for (size_t i = 0; i < items.size(); ++i)
        {
            // Set before the installation starts, because SaveDownloadInfo and GetItemInfo find
            // their item through this index.
            m_CurrentItem = static_cast<long>(i);
            // The call stands on the left of the || so that it is made for each item. With the
            // operands swapped, the first success would skip the remaining installations.
            installedAny = updater.InstallFromURL(items[i].m_ListingURL) || installedAny;
        }
        // One scan after the last item serves the whole batch, and none is made if nothing was
        // installed.
        if (installedAny)
            updater.AfterInstallScan();
    }
    ClearSavedPurchaseInfo();
    SPurchaseBrowserBase::AsyncCartCheck(false);
}

// Returns true when the user chose to install, whatever the installations then gave. The list is
// cleared after either choice, so a later offer needs a new listing from the store.
bool SAccountMgr::ProcessPendingInstalls(juce::Component* parent)
{
    if (!m_bHasPendingItems)
        return false;
    const int choice = SStoreCollaborators::Get().DisplayPendingList(m_PendingItems, parent);
    if (choice == SStoreCollaborators::kInstallNow)
        GetNewPurchases();
    ClearSavedPurchaseInfo();
    return choice == SStoreCollaborators::kInstallNow;
}

// Checks for pending downloads and tells the user how it ended, except after a cancel, which stays
// silent. True means that a list was offered and the user chose to install it.
bool SAccountMgr::GetPendingInstalls(juce::Component* parent)
{
    if (!m_bLoggedIn)
    {
        // The advice names what the user can do now: Store > Login is off while the start-up
        // check runs and while the store window is open.
        const char* key = SPurchaseBrowserBase::IsStartupCheckRunning() ? "ERR_NOT_LOGGED_IN_CHECKING"
                          : SPurchaseBrowserBase::IsVisibleWindowOpen()  ? "ERR_NOT_LOGGED_IN_STORE_OPEN"
                                                                         : "ERR_NOT_LOGGED_IN";
        SStoreCollaborators::Get().ShowMessage(key);
        return false;
    }
    // Only a list the store sent answers the check; anything else is a check that failed, told
    // in one box of its own (the request does not tell of it too).
    const std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
    browser->SetTellsFailure(false);
    const int listed = browser->ListPendingInstalls();
    SStoreCollaborators& dialogs = SStoreCollaborators::Get();
    if (listed == SOnlineResult::kPendingListRead)
    {
        if (m_bHasPendingItems)
            return ProcessPendingInstalls(parent);
        dialogs.ShowMessage("PENDING_DOWNLOADS_NONE");
        return false;
    }
    if (browser->IsCancelled())
        return false;
    // Tested before the error details, because without a configured host the missing set-up is the
    // useful answer and not the request's own error.
    if (SLocation::Get()->GetWebHost().IsEmpty())
    {
        dialogs.ShowMessage("ERR_STORE_NOT_SET_UP");
        return false;
    }
    // The request's error text comes first, then a page status of 400 or more, then a general
    // text. Without an error text, status 503 gives both the reason and the code 503.
    SString reason = browser->GetErrorText();
    long code = browser->GetErrorCode();
    if (reason.IsEmpty() && browser->GetPageStatus() >= 400)
    {
        code = browser->GetPageStatus();
        reason.Format(AccountMgrText("PENDING_CHECK_HTTP_STATUS"), code, 0, 0, 0, 0);
    }
    else if (reason.IsEmpty())
        reason = AccountMgrText("PENDING_CHECK_NO_LIST");
    // An error text without a code still gets a number in the message: the result of the listing
    // itself.
    if (code == 0)
        code = listed;
    SLogFile::Get()->Log(SString(u"Store: the pending downloads check failed: ") + reason);
    dialogs.ShowMessage("PENDING_DOWNLOADS_CHECK_FAILED", reason, SString(code));
    return false;
}

// Asks the store to take each waiting item off the account's pending list, using one request
// object for all of them. The list held here is left as it is.
void SAccountMgr::RemovePendingInstalls(SProgressBoxBase* box)
{
    const std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
    // A copy, so that the count and the index stay valid if the list changes during the requests.
    const std::vector<SPurchaseItemInfo> items = m_PendingItems;
    const long count = static_cast<long>(items.size());
    for (long i = 0; i < count; ++i)
    {
        if (box != nullptr)
        {
            SString message;
            // Counts from 1 for the user: index 1 of 5 items reads (2/5). Items without a removal
            // code are counted too, although no request is made for them.
            message.Format(SString(u"Updating account (%d/%d)"), i + 1, count, 0, 0, 0);
            box->SetProgressMessage(message);
        }
        const SString code = items[static_cast<size_t>(i)].GetRemovalCode();
        if (!code.IsEmpty())
            browser->RemoveFromPendingList(code, SString(SPurchaseBrowserBase::kPendingRemoved));
    }
}

// On false, when there is no current item, the caller's object is left unchanged.
bool SAccountMgr::GetItemInfo(SPurchaseItemInfo& out) const
{
    if (m_CurrentItem < 0 || m_CurrentItem >= static_cast<long>(m_PendingItems.size()))
        return false;
    out = m_PendingItems[static_cast<size_t>(m_CurrentItem)];
    return true;
}

// True means only that there is a current item; its address may still be empty until
// SaveDownloadInfo has recorded one. On false the address is emptied.
bool SAccountMgr::GetCurrentDownload(SString& url) const
{
    SPurchaseItemInfo item;
    if (!GetItemInfo(item))
    {
        url = SString();
        return false;
    }
    url = item.m_DownloadURL;
    return true;
}

// Shows the login name, whereas GetQFWelcomeText greets with the display name the server sent.
SString SAccountMgr::GetLoggedInAs() const
{
    if (!m_bLoggedIn)
        return SString(u"Not logged in");
    SString text;
    text.Format(SString(u"Currently logged in as  %s"), m_Username);
    return text;
}

SString SAccountMgr::GetQFWelcomeText() const
{
    switch (m_LoginPhase)
    {
    case kNotLoggedIn: return SString(u"Not logged in");
    case kLoggingIn: return SString(u"Logging in...");
    case kGettingLicenses: return SString(u"Getting licenses...");
    case kCheckingDownloads: return SString(u"Checking downloads...");
    case kLoggedIn:
    {
        // The phase alone does not prove a login: an empty email in UpdateServerLogin clears the
        // flag but leaves the phase at kLoggedIn.
        if (!m_bLoggedIn)
            return SString(u"Not logged in");
        SString text;
        text.Format(SString(u"Hi %s!"), m_DisplayName);
        return text;
    }
    }
    return SString();
}

// Covers the steps after the login as well, so it can be true while m_bLoggedIn is already set.
bool SAccountMgr::IsLoginRunning() const
{
    return m_LoginPhase == kLoggingIn || m_LoginPhase == kGettingLicenses || m_LoginPhase == kCheckingDownloads;
}

// Items in the cart win over saved ones: 1 and 3 give "1 Item", 0 and 3 give "3 Saved". With
// neither, the button reads "Empty" and is disabled, even when no start-up check is running.
void SAccountMgr::GetCartButtonState(SString& label, bool& enabled) const
{
    enabled = !SPurchaseBrowserBase::IsStartupCheckRunning();
    if (m_ItemCount > 0)
        label = Formatted(m_ItemCount == 1 ? u"%d Item" : u"%d Items", static_cast<long>(m_ItemCount));
    else if (m_SavedCount > 0)
        label = Formatted(u"%d Saved", static_cast<long>(m_SavedCount));
    else
    {
        label = SString(u"Empty");
        enabled = false;
    }
}

// Label and tip depend only on whether a host plug-in is active and are set before the checks, so
// a disabled button still says what it would do. It is enabled for an owned cue with an id of at
// least 1, outside the start-up check.
void SAccountMgr::GetStoreActionButtonState(const SCueInfo& cue, SString& label, bool& enabled,
                                            eCuratorAction& action, SString& tip) const
{
    const bool send = SStoreCollaborators::Get().IsHostPluginActive();
    label = SString(send ? u"Send" : u"Insert Clip");
    tip = SString(send ? u"Send to plug-in host" : u"Insert selected cue to timeline");
    if (SPurchaseBrowserBase::IsStartupCheckRunning() || cue.GetCueID() < 1 || !cue.IsOwned())
    {
        enabled = false;
        action = kActionNone;
        return;
    }
    enabled = true;
    action = send ? kActionSend : kActionInsert;
}

// A cue that is not owned gets the cart label even with an id of 0, but the button is then
// disabled. For an owned cue it is disabled in both cases.
void SAccountMgr::GetAddUpgradeButtonState(const SCueInfo& cue, SString& label, SString& tip, bool& enabled) const
{
    if (cue.GetCueID() <= 0 || !cue.IsOwned())
    {
        label = SString(u"Add to Cart");
        tip = SString(u"Add selected cue to shopping cart");
        enabled = cue.GetCueID() > 0;
        return;
    }
    // An owned cue: only a licence that can still be upgraded ("w") names the upgrade, and
    // the upgrade is not offered from here; the other owned codes need no purchase button.
    if (cue.GetLicenseCode() == SString(u"w"))
    {
        label = SString(u"Upgrade License");
        tip = SString(u"Upgrade the license of the selected cue");
    }
    else
    {
        label = SString();
        tip = SString();
    }
    enabled = false;
}

// Ignores ids of 0 or below, the same limit at which the button is disabled. Ownership alone picks
// the upgrade here; the licence code is not looked at.
void SAccountMgr::AddOrUpgradeCue(const SCueInfo& cue)
{
    if (cue.GetCueID() <= 0)
        return;
    if (cue.IsOwned())
        SLibraryMgr::Get()->UpgradeCue(cue, nullptr);
    else
        SLibraryMgr::Get()->PurchaseCue(cue, nullptr);
}

void SAccountMgr::ForgotUsernamePassword()
{
    SPurchaseBrowserBase::Make()->OpenForgotPasswordPage(nullptr);
}
