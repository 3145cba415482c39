#pragma once

#include "foundation/text/SString.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The start-up store-connect dialog's model: shown once at start-up when the silent login did
    not log the user in, unless the user asked not to see it again ("dont_show_store_connect").
    It offers to log in or to go on without logging in.
*/
class SStoreConnectBase : public SCrossPlatformDlg
{
public:
    explicit SStoreConnectBase(juce::Component* parent);
    ~SStoreConnectBase() override;

    /** False when the user asked not to see the dialog again. */
    static bool ShouldShow();

    /** Fills the fields from the account, runs the dialog, then keeps what was typed and the
        don't-show-again choice; false when the dialog could not run. */
    virtual bool Show();

    /** A hidden store login; true when it logged in. Its result code is kept (GetLoginResult). */
    bool Login(const SString& name, const SString& password);
    /** The result code of the last login; 255 before one ran. */
    int GetLoginResult() const { return m_LoginResult; }
    void ForgotPassword();

protected:
    virtual void SetUsername(const SString& name) = 0;
    virtual void SetPassword(const SString& password) = 0;
    virtual SString GetUsername() const = 0;
    virtual SString GetPassword() const = 0;
    virtual bool GetDontShowAgain() const = 0;
    virtual bool ShowInternal() = 0;

private:
    int m_LoginResult = 255;
};
