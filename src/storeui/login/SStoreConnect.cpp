/*
 * Lays out the store-connect dialog and turns its clicks into calls of the base class, which does
 * the login and keeps the typed values. The base's Show fills the fields through the setters, runs
 * ShowInternal and reads the fields back through the getters once the window has ended. A login
 * attempt locks the controls through SetWorking, runs to its end inside OnLoginClicked, and then
 * either ends the dialog or shows the reason and leaves it open for another try.
 */
#include "storeui/login/SStoreConnect.h"

#include "storeui/login/SLoginDialogBase.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
constexpr int kConnectFieldCharacters = 100;
}

SStoreConnect::SStoreConnect(juce::Component* parent) : SStoreConnectBase(parent)
{
    setSize(kWidth, kHeight);
    AddLabel(m_ProductTitle, {20, 15, 200, 20}, juce::String::fromUTF8("Cuesmith\xc2\xae Pro 6"),
             juce::Justification::centredLeft);
    m_ProductTitle.setFont(juce::Font(20.0f));
    AddLabel(m_Introduction, {30, 50, 465, 35},
             "Cuesmith Pro integrates with your Tunewright account to make\npurchasing and downloading music easy.",
             juce::Justification::topLeft);
    AddLabel(m_Heading, {30, 105, 250, 20}, "Existing Tunewright Users", juce::Justification::centredLeft);
    m_Heading.setFont(juce::Font(20.0f));

    AddLabel(m_EmailCaption, {30, 142, 100, 16}, "Email Address:", juce::Justification::centredLeft);
    m_Email.setBounds(140, 140, 190, 20);
    m_Email.setInputRestrictions(kConnectFieldCharacters);
    m_Email.addListener(this);
    addAndMakeVisible(m_Email);
    AddLabel(m_PasswordCaption, {60, 172, 70, 16}, "Password:", juce::Justification::centredLeft);
    m_PasswordEditor.setBounds(140, 170, 190, 20);
    m_PasswordEditor.setInputRestrictions(kConnectFieldCharacters);
    m_PasswordEditor.setPasswordCharacter(static_cast<juce::juce_wchar>('*'));
    m_PasswordEditor.addListener(this);
    addAndMakeVisible(m_PasswordEditor);

    m_Forgot.setButtonText("Forgot Password?");
    m_Forgot.setBounds(30, 210, 120, 20);
    m_Forgot.addListener(this);
    addAndMakeVisible(m_Forgot);
    m_Busy.setBounds(180, 210, 20, 20);
    // Added without being made visible, unlike the other controls: SetWorking shows it for the
    // length of a login.
    addChildComponent(m_Busy);
    AddButton(m_Login, {230, 208, 100, 25}, "Log In");
    // Why a login failed, under the fields it names.
    AddLabel(m_Status, {30, 236, 460, 18}, juce::String(), juce::Justification::centredLeft);
    m_Status.setFont(juce::Font(12.0f));

    AddCheckbox(m_DontShow, {20, 260, 16, 16});
    AddLabel(m_DontShowLabel, {36, 260, 150, 16}, "Don't show again", juce::Justification::centredLeft);
    AddButton(m_Continue, {380, 258, 150, 20}, "Continue without logging in");
    SetKeyButtons(&m_Login, &m_Continue);
}

SStoreConnect::~SStoreConnect() = default;

void SStoreConnect::paint(juce::Graphics& g)
{
    g.setColour(kDarkBackgroundColor);
    // A one-pixel rule between the heading, which ends at y 125, and the e-mail field, which
    // starts at 140.
    g.fillRect(juce::Rectangle<int>(30, 130, 300, 1));
}

bool SStoreConnect::ShowInternal()
{
    // Where no dialog can open (no display, boxes silenced) nothing was typed: the account
    // keeps what it has.
    if (!SModalBox::CanShow())
        return false;
    // The way the dialog ended is not passed on: true means that it ran, so the base keeps the
    // typed values after Continue as well as after a login.
    RunModal(*this, "Welcome to Cuesmith Pro 6", SModalBox::FrontWindow());
    return true;
}

// The fields become read-only instead of disabled, so the typed text stays in view while the
// request runs. Every call with true needs a matching call with false, or the dialog can be
// neither used nor left by its buttons.
void SStoreConnect::SetWorking(bool working)
{
    m_Busy.setVisible(working);
    if (working)
        m_Busy.Start();
    else
        m_Busy.Stop();
    m_Email.setReadOnly(working);
    m_PasswordEditor.setReadOnly(working);
    m_Forgot.setEnabled(!working);
    m_Login.setEnabled(!working);
    m_Continue.setEnabled(!working);
}

void SStoreConnect::OnLoginClicked()
{
    // Clears the reason of an earlier failure, so it does not stand beside the new attempt.
    m_Status.setText(juce::String(), juce::dontSendNotification);
    SetWorking(true);
    const bool loggedIn = Login(GetUsername(), GetPassword());
    // Comes before the result is handled: it enables the Log In button again, which would undo the
    // disabling below for an installation without a store.
    SetWorking(false);
    if (loggedIn)
        EndWith(0);
    else
    {
        m_Status.setText(SLoginDialogBase::LoginFailureText(GetLoginResult()).GetJuceString(), juce::dontSendNotification);
        // Without a store there is nothing to retry: only Continue is left.
        if (SLoginDialogBase::IsStoreSetUp())
            m_Login.setButtonText("Retry Login");
        else
            m_Login.setEnabled(false);
    }
}

void SStoreConnect::OnContinueClicked()
{
    // The same code as after a successful login; the base tells the two apart by asking the
    // account whether it is logged in.
    EndWith(0);
}

void SStoreConnect::buttonClicked(juce::Button* button)
{
    if (button == &m_Forgot)
        ForgotPassword();
    else if (button == &m_Login)
        OnLoginClicked();
    else if (button == &m_Continue)
        OnContinueClicked();
}

void SStoreConnect::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // Return in the e-mail field starts nothing here, as the password may still be empty.
    if (&editor == &m_PasswordEditor)
        OnLoginClicked();
}

void SStoreConnect::SetUsername(const SString& name)
{
    // The false keeps the editor from reporting this as a text change, as the text comes from the
    // account and not from the user.
    m_Email.setText(name.GetJuceString(), false);
}

void SStoreConnect::SetPassword(const SString& password)
{
    m_PasswordEditor.setText(password.GetJuceString(), false);
}

SString SStoreConnect::GetUsername() const
{
    return SString(m_Email.getText());
}

SString SStoreConnect::GetPassword() const
{
    return SString(m_PasswordEditor.getText());
}

bool SStoreConnect::GetDontShowAgain() const
{
    return m_DontShow.getToggleState();
}
