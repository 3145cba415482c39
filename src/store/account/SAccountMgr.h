#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/text/SString.h"
#include "store/account/SPurchaseItemInfo.h"
#include "store/account/SShoppingCart.h"

namespace juce
{
class Component;
}
namespace platform
{
class CredentialStore;
class CredentialWorker;
enum class CredentialResult;
}

class SCueInfo;
class SJSONParser;
class SProgressBoxBase;

/**
    The user's account with the store: the credentials, how far a login has come, what the
    store last reported about the login, the cart counts and contents, and the purchased items
    that wait to be installed. It runs the store sequences of more than one page (login, silent
    login, the start-up connection, new purchases, the pending-installs action) one store page
    at a time, on the main thread, and answers the interface's questions about store texts and
    button states. Changes are announced with messages 34 (cart), 35 (login), 36 (store options).

    The user name is kept in the preferences in its hidden form ("online_login_name"); the
    password is kept only in the credential store, and only while remember-password is on.
    The credential store is asked on a worker (its daemon may be slow, absent or wait on a
    prompt): the message thread never waits for it, and a store that does not answer a read
    within kCredentialLimit counts as one that cannot remember; a password stored or forgotten
    is still written however long the store takes. A forget not yet done when the program ends
    (the quit waits for no keyring) is kept in the preferences and done at the next start,
    before anything is read. A password typed for a login is written to
    the store only once a login with it succeeds.
*/
class SAccountMgr
{
public:
    enum ELoginPhase : int
    {
        kNotLoggedIn = 0,
        kLoggingIn = 1,
        kGettingLicenses = 2,
        kCheckingDownloads = 3,
        kLoggedIn = 4
    };

    /** Who asks for the login dialog. */
    enum ELoginAttribute : int
    {
        kLoginFromMenu = 2,
        kLoginChange = 3,
        kLoginAfterAsyncFailure = 4
    };

    /** The action of the store action button. */
    enum eCuratorAction : int
    {
        kActionNone = 0,
        kActionInsert = 1,
        kActionSend = 2
    };

    /** The singleton, created on first use. */
    static SAccountMgr* Get();
    /** The singleton when it has been made, else null (making it reads the credential store). */
    static SAccountMgr* GetExisting();
    /** Deletes the singleton. */
    static void Destroy();
    /** The credential store the next singleton uses (null: the system's); for tests. */
    static void SetCredentialStore(std::shared_ptr<platform::CredentialStore> store);
    /** The credential limit the next singleton uses (kCredentialLimit unless set); for tests. */
    static void SetCredentialLimit(std::chrono::milliseconds limit);

    /** Set once the application's termination sequence has ended; never cleared. */
    static inline bool s_bAppTerminated = false;

    /** How long the credential store may take to answer before the password counts as not
        remembered: past the credential store's own limit for one call, so that limit ends it first. */
    static constexpr std::chrono::milliseconds kCredentialLimit{6000};

    SAccountMgr();
    virtual ~SAccountMgr();
    SAccountMgr(const SAccountMgr&) = delete;
    SAccountMgr& operator=(const SAccountMgr&) = delete;

    // Credentials
    const SString& GetUsername() const { return m_Username; }
    /** Stores a different name and writes its hidden form; a name over 100 characters is refused (false). */
    bool SetUsername(const SString& name);
    const SString& GetPassword() const { return m_Password; }
    /** Only while remember-password is on and the password differs: keeps it and stores it. */
    void SetPassword(const SString& password);
    /**
        A password typed for a login: kept in memory as SetPassword keeps it, and written to the
        credential store only when a login succeeds (the server reports the user, or the login
        phase reaches logged in), so a failed login asks nothing of the credential store.
    */
    void HoldPassword(const SString& password);
    /** True while the remembered password is still being read from the credential store. */
    bool IsPasswordReadPending() const { return m_bPasswordReadPending; }
    /**
        Lets the toolkit's events run until the credential store has answered every call asked
        of it, the read of the remembered password among them (each within the credential
        limit). For the operations that need the password (silent and asynchronous logins, the
        login dialog), which run the event loop themselves anyway; on another thread it returns.
    */
    void AwaitCredentialStore();
    void ClearPassword() { SetPasswordInternal(SString()); }
    static bool GetRememberPassword();
    static void SetRememberPassword(bool remember);
    static bool GetDownloadAutomatically();
    static void SetDownloadAutomatically(bool automatically);

    // Login
    bool Login(ELoginAttribute attribute);
    bool SilentLogin();
    bool TryAsyncLogin();
    void Logout();
    void ChangeLogin();
    bool StartupStoreConnect(juce::Component* parent);
    /**
        Asks the credential store whether it can keep the password; when it cannot (no Secret
        Service, no open keyring, no answer in time), tells the user once a run and logs it. The
        answer comes later, through the event loop, unless the store answers at once.
    */
    void TellIfPasswordCannotBeRemembered();
    /** False once the user was told that no keyring keeps the password: this run remembers none. */
    bool CanRememberPassword() const { return !m_bToldNoCredentialStore; }
    void SetLoginPhase(ELoginPhase phase);
    ELoginPhase GetLoginPhase() const { return m_LoginPhase; }
    void UpdateServerLogin(const SString& email, const SString& name);
    void AsyncStartupTransition(bool);
    bool IsLoggedIn() const { return m_bLoggedIn; }
    const SString& GetDisplayName() const { return m_DisplayName; }
    const SString& GetServerLogin() const { return m_ServerLogin; }

    // Cart
    void SetNumItemsInCart(unsigned long items, unsigned long saved, bool force);
    unsigned long GetNumItemsInCart() const { return m_ItemCount; }
    unsigned long GetNumItemsSaved() const { return m_SavedCount; }
    bool SaveCartContents(const char* json);
    const SShoppingCart& GetShoppingCart() const { return m_Cart; }

    // Licences, purchases and pending installs
    bool ProcessMusicLicenses(const char* json);
    void SavePurchasedLinks(SJSONParser& list);
    void SaveDownloadInfo(SJSONParser& status);
    void SaveItemInfo(const SString& url, const SString& name, long cueId, long libraryId);
    void ClearSavedPurchaseInfo();
    bool FilterInstalledItems();
    void GetNewPurchases();
    bool ProcessPendingInstalls(juce::Component* parent);
    bool GetPendingInstalls(juce::Component* parent);
    void RemovePendingInstalls(SProgressBoxBase* box);
    bool GetItemInfo(SPurchaseItemInfo& out) const;
    bool GetCurrentDownload(SString& url) const;
    const std::vector<SPurchaseItemInfo>& GetPendingItems() const { return m_PendingItems; }
    bool HasPendingItems() const { return m_bHasPendingItems; }

    // Texts and button states
    SString GetLoggedInAs() const;
    SString GetQFWelcomeText() const;
    bool IsLoginRunning() const;
    void GetCartButtonState(SString& label, bool& enabled) const;
    void GetStoreActionButtonState(const SCueInfo& cue, SString& label, bool& enabled, eCuratorAction& action,
                                   SString& tip) const;
    void GetAddUpgradeButtonState(const SCueInfo& cue, SString& label, SString& tip, bool& enabled) const;
    void AddOrUpgradeCue(const SCueInfo& cue);
    static void ForgotUsernamePassword();

private:
    /** Tells once in the account's life (a run) that the password cannot be remembered. */
    void TellNoCredentialStore();
    void SetPasswordInternal(const SString& password);
    /** Writes a held password once a login has succeeded with it. */
    void RememberHeldPassword();
    /** What the credential store answered to a write or a removal, the `write`-th asked. */
    void CredentialsAnswered(platform::CredentialResult result, bool removal, unsigned long write);
    static void Announce(int message);

    SString m_Username;
    SString m_Password;
    SString m_ServerLogin;
    SString m_DisplayName;
    bool m_bLoggedIn = false;
    ELoginPhase m_LoginPhase = kNotLoggedIn;
    unsigned long m_ItemCount = 0;
    unsigned long m_SavedCount = 0;
    SShoppingCart m_Cart;
    std::vector<SPurchaseItemInfo> m_PendingItems;
    long m_CurrentItem = 0;
    bool m_bHasPendingItems = false;
    std::shared_ptr<platform::CredentialStore> m_Credentials;
    bool m_bToldNoCredentialStore = false;
    bool m_bPasswordReadPending = false;
    /** The password in memory was typed for a login that has not succeeded yet. */
    bool m_bPasswordHeld = false;
    std::chrono::milliseconds m_CredentialLimit;
    /** The writes asked of the credential store, and which of them is the forget not yet done (0: none). */
    unsigned long m_CredentialWrites = 0;
    unsigned long m_ForgetWrite = 0;
    /** Last, so it goes first: no answer reaches an account being destroyed. */
    std::unique_ptr<platform::CredentialWorker> m_Worker;
};
