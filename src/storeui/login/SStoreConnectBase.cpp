/*
 * Runs the store-connect dialog around a view that supplies the fields: account values go in, the
 * modal run follows, and the typed values come back to the account. Login may run several times
 * while ShowInternal blocks, each time replacing the kept result code.
 */
#include "storeui/login/SStoreConnectBase.h"

#include <memory>

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"

SStoreConnectBase::SStoreConnectBase(juce::Component* parent) : SCrossPlatformDlg(parent) {}

SStoreConnectBase::~SStoreConnectBase() = default;

bool SStoreConnectBase::ShouldShow()
{
    return !SUserPrefs::Get()->GetDontShowStoreConnect();
}

bool SStoreConnectBase::Show()
{
    SAccountMgr* account = SAccountMgr::Get();
    // The fields must be filled before ShowInternal, which returns after the user has finished
    // with them.
    SetUsername(account->GetUsername());
    SetPassword(account->GetPassword());
    if (!ShowInternal())
        return false;
    // The name is kept whether or not a login succeeded; the password goes to the account here
    // just while remembering is on.
    account->SetUsername(GetUsername());
    if (SAccountMgr::GetRememberPassword())
    {
        // Remembered only after a login with it succeeded.
        if (account->IsLoggedIn())
            account->SetPassword(GetPassword());
        else
            account->HoldPassword(GetPassword());
    }
    // An unticked box writes nothing, so this dialog can set the preference but not clear it.
    if (GetDontShowAgain())
        SUserPrefs::Get()->SetDontShowStoreConnect(true);
    return true;
}

bool SStoreConnectBase::Login(const SString& name, const SString& password)
{
    SAccountMgr* account = SAccountMgr::Get();
    account->SetLoginPhase(SAccountMgr::kLoggingIn);
    // Without a store the dialog's status line says so: the request tells of it in no box too.
    const std::unique_ptr<SPurchaseBrowserBase> browser = SPurchaseBrowserBase::Make();
    browser->SetTellsFailure(!SLocation::Get()->GetWebHost().IsEmpty());
    m_LoginResult = browser->Login(name, password);
    const bool loggedIn = m_LoginResult == SOnlineResult::kLoggedIn;
    if (!loggedIn)
        account->SetLoginPhase(SAccountMgr::kNotLoggedIn);
    return loggedIn;
}

void SStoreConnectBase::ForgotPassword()
{
    SAccountMgr::ForgotUsernamePassword();
}
