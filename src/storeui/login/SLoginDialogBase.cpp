/*
 * Carries a store login from the typed name and password to a final answer, leaving everything
 * visible to the view's virtual methods. Show sets the starting texts and blocks in ShowWindow;
 * each OK press then comes through OnOkay, which hands the typed values to the account and acts on
 * m_NextOp. LoginInternal does the work and picks the next operation: close after a success or
 * without a store, retry after other failures. The result code it leaves in m_Result is what Show
 * finally answers with.
 */
#include "storeui/login/SLoginDialogBase.h"

#include <memory>

#include "foundation/system/SLocation.h"
#include "store/account/SAccountMgr.h"

SLoginDialogBase::SLoginDialogBase(const SString& name, const SString& password, bool remember, juce::Component*)
    : m_UserName(name), m_Password(password), m_bCanRemember(SAccountMgr::Get()->CanRememberPassword())
{
    // Set here and not in the initialiser list: m_bRemember is declared before m_bCanRemember, so
    // there it would read a value not yet initialised.
    m_bRemember = remember && m_bCanRemember;
}

SLoginDialogBase::~SLoginDialogBase() = default;

// The captions, buttons and status are put in place before ShowWindow, since that returns once the
// dialog is over.
bool SLoginDialogBase::Show(bool closeOnSuccess, bool fetch)
{
    m_bCloseOnSuccess = closeOnSuccess;
    m_bFetch = fetch;
    SetOkayEnable(true);
    SetOkayText(SString(kLoginTitle));
    SetCancelEnable(true);
    SetCancelText(SString(kCancelTitle));
    SetStatusText(SAccountMgr::Get()->GetLoggedInAs());
    if (!ShowWindow())
        return false;
    // LoginInternal raises this flag while the dialog is still up; acting on it here starts the
    // installs after the window's run has ended.
    if (m_bOfferPending)
        SAccountMgr::Get()->ProcessPendingInstalls(nullptr);
    // The login's result decides, not the button that ended the dialog: logging in and then
    // pressing Close still gives true.
    return m_Result.m_Code == SOnlineResult::kLoggedIn;
}

bool SLoginDialogBase::OnOkay()
{
    PushLoginInfo();
    // Login and retry run the same code; they differ in what the button reads.
    switch (m_NextOp)
    {
    case kOpLogin:
    case kOpRetry:
        return LoginInternal();
    case kOpClose:
        return true;
    }
    return false;
}

bool SLoginDialogBase::OnCancel()
{
    PushLoginInfo();
    return true;
}

void SLoginDialogBase::OnForgotLogin()
{
    SAccountMgr::ForgotUsernamePassword();
}

void SLoginDialogBase::PushLoginInfo()
{
    // The user's choice stays as it was while no keyring can keep the password.
    if (m_bCanRemember)
        SAccountMgr::SetRememberPassword(m_bRemember);
    SAccountMgr* account = SAccountMgr::Get();
    account->SetUsername(m_UserName);
    // Remembered only once a login with it succeeds: a mistyped password never reaches the keyring.
    account->HoldPassword(m_Password);
}

bool SLoginDialogBase::IsStoreSetUp()
{
    return !SLocation::Get()->GetWebHost().IsEmpty();
}

SString SLoginDialogBase::LoginFailureText(int result)
{
    // Asked before the result codes, so without a store each failure gets the same text, whatever
    // code the request returned.
    if (!IsStoreSetUp())
        return SString(kNoStore);
    if (result == SOnlineResult::kBadLogin)
        return SString(kLoginFailInval);
    if (result == SOnlineResult::kLoginFailed)
        return SString(kLoginFailMiss);
    return SString(kUnknownError);
}

bool SLoginDialogBase::LoginInternal()
{
    // Both checks return before the busy state and the login phase change, so the dialog stays
    // usable and m_NextOp keeps its value.
    if (m_UserName.IsEmpty())
    {
        SetStatusText(SString(kLoginMissingUser));
        return false;
    }
    if (m_Password.IsEmpty())
    {
        SetStatusText(SString(kLoginMissingPass));
        return false;
    }
    SAccountMgr* account = SAccountMgr::Get();
    SetBusy(true);
    SetStatusText(SString(kLoginRunning));
    account->SetLoginPhase(SAccountMgr::kLoggingIn);
    // Both buttons stay off during the request and the fetches. Each branch below that leaves the
    // dialog open must turn OK on again, or the user could not go on.
    SetOkayEnable(false);
    SetCancelEnable(false);

    {
        // Without a store the status line below says so: the request tells of it in no box too.
        const std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
        browser->SetTellsFailure(IsStoreSetUp());
        m_Result.m_Code = browser->Login(m_UserName, m_Password);
    }

    bool answer = false;
    SString status;
    if (m_Result.m_Code == SOnlineResult::kLoggedIn)
    {
        if (m_bFetch)
        {
            SetStatusText(SString(kLicenseFetch));
            account->SetLoginPhase(SAccountMgr::kGettingLicenses);
            SPurchaseBrowserBase::Make()->GetAllMusicLicenses();
            SetStatusText(SString(kCheckPending));
            account->SetLoginPhase(SAccountMgr::kCheckingDownloads);
            const int listed = SPurchaseBrowserBase::Make()->ListPendingInstalls();
            if (listed < SOnlineResult::kPageFailed && account->HasPendingItems())
            {
                // Closes the dialog even if Show was called with closeOnSuccess false, because
                // Show makes the offer once ShowWindow has returned.
                m_bCloseOnSuccess = true;
                m_bOfferPending = true;
            }
        }
        account->SetLoginPhase(SAccountMgr::kLoggedIn);
        status.Format(SString(kLoginSuccess), account->GetDisplayName());
        if (m_bCloseOnSuccess)
            answer = true;
        else
        {
            SetOkayText(SString(kCloseTitle));
            SetOkayEnable(true);
            SetCancelEnable(false);
            DisableUserPassFields();
        }
        // The next OK press then makes OnOkay return true without another login.
        m_NextOp = kOpClose;
    }
    else if (!IsStoreSetUp())
    {
        // Nothing a second try could mend: the dialog only closes.
        status = LoginFailureText(m_Result.m_Code);
        m_NextOp = kOpClose;
        account->SetLoginPhase(SAccountMgr::kNotLoggedIn);
        SetOkayText(SString(kCloseTitle));
        SetOkayEnable(true);
        SetCancelEnable(false);
        DisableUserPassFields();
    }
    else
    {
        status = LoginFailureText(m_Result.m_Code);
        m_NextOp = kOpRetry;
        account->SetLoginPhase(SAccountMgr::kNotLoggedIn);
        SetOkayText(SString(kRetryTitle));
        SetOkayEnable(true);
        SetCancelEnable(true);
    }
    // Written after the branches, so the outcome replaces the last progress text, such as the one
    // about pending downloads.
    SetStatusText(status);
    SetBusy(false);
    return answer;
}
