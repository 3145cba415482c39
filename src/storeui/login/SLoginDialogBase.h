#pragma once

#include "foundation/text/SString.h"
#include "store/requests/SPurchaseBrowser.h"

namespace juce
{
class Component;
}

/**
    The login dialog's model: what the OK button does next, the typed name and password, and the
    login with its follow-up fetches of owned-music licences and pending downloads, each step
    reported in the status line. The view (SLoginDialog) shows it modally.
*/
class SLoginDialogBase
{
public:
    /** What the OK button does next. */
    enum EDialogOp : int
    {
        kOpLogin = 0,
        kOpClose = 1,
        kOpRetry = 2
    };

    static constexpr const char16_t* kLoginTitle = u"Log In";
    static constexpr const char16_t* kRetryTitle = u"Retry Login";
    static constexpr const char16_t* kCancelTitle = u"Cancel";
    static constexpr const char16_t* kCloseTitle = u"Close";
    static constexpr const char16_t* kLoginRunning = u"Logging in...";
    static constexpr const char16_t* kLoginSuccess = u"Login successful. Hi %s!";
    static constexpr const char16_t* kLicenseFetch = u"Getting music licenses";
    static constexpr const char16_t* kCheckPending = u"Checking pending downloads";
    static constexpr const char16_t* kLoginMissingUser = u"Missing info. Please enter username.";
    static constexpr const char16_t* kLoginMissingPass = u"Missing info. Please enter password.";
    static constexpr const char16_t* kLoginFailMiss = u"Login failed. Missing username/password.";
    static constexpr const char16_t* kLoginFailInval = u"Login failed. Invalid username/password.";
    static constexpr const char16_t* kUnknownError = u"Error logging in.";
    static constexpr const char16_t* kNoStore = u"No store is set up: there is none to log in to.";

    SLoginDialogBase(const SString& name, const SString& password, bool remember, juce::Component* parent);
    virtual ~SLoginDialogBase();
    SLoginDialogBase(const SLoginDialogBase&) = delete;
    SLoginDialogBase& operator=(const SLoginDialogBase&) = delete;

    /** Runs the dialog; true when it ended logged in. Pending downloads found are offered after it closed. */
    bool Show(bool closeOnSuccess, bool fetch);
    /** The OK button: true closes the dialog. */
    bool OnOkay();
    /** The Cancel button: keeps what was typed and closes. */
    bool OnCancel();
    void OnForgotLogin();
    /** The typed values go to the account (the password only while remember is on). */
    void PushLoginInfo();
    /** What a login that did not log in says: by its result, the name or password wrong, missing, or an error. */
    static SString LoginFailureText(int result);
    /** Whether the installation has a store to log in to; without one a login is never retried. */
    static bool IsStoreSetUp();

    EDialogOp GetNextOperation() const { return m_NextOp; }
    int GetResult() const { return m_Result.m_Code; }
    const SString& GetUserName() const { return m_UserName; }
    const SString& GetPasswordText() const { return m_Password; }
    bool GetRemember() const { return m_bRemember; }
    /** False when no keyring can keep the password this run: remember is off and cannot be chosen. */
    bool CanRemember() const { return m_bCanRemember; }

protected:
    // The view.
    virtual bool ShowWindow() = 0;
    virtual void SetStatusText(const SString& text) = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void SetOkayText(const SString& text) = 0;
    virtual void SetCancelText(const SString& text) = 0;
    virtual void SetOkayEnable(bool enable) = 0;
    virtual void SetCancelEnable(bool enable) = 0;
    virtual void DisableUserPassFields() = 0;

    /** Runs the login and, when asked, the two fetches; true closes the dialog. */
    bool LoginInternal();

    void SetUserName(const SString& name) { m_UserName = name; }
    void SetPasswordText(const SString& password) { m_Password = password; }
    void SetRemember(bool remember) { m_bRemember = remember; }

private:
    bool m_bCloseOnSuccess = false;
    bool m_bFetch = false;
    bool m_bOfferPending = false;
    EDialogOp m_NextOp = kOpLogin;
    SString m_UserName;
    SString m_Password;
    bool m_bRemember = false;
    bool m_bCanRemember = true;
    SOnlineResult m_Result;
};
