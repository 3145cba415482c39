/*
 * Lays out the login window and passes what the user does in it to the base class. Typed text
 * reaches the base through its setters when a field loses the focus, on Return, and again on OK or
 * Cancel. OnOkay and OnCancel then decide whether the window closes. The status, busy and enabling
 * methods only change what is shown, and those that affect the meaning of Escape also renew the
 * key buttons.
 */
#include "storeui/login/SLoginDialog.h"

#include "ui/dialogs/SModalBox.h"
#include "ui/look/SColorMgr.h"

namespace
{
const juce::Colour kLoginButtonColour{0xFF336797};
const juce::Colour kLoginPlaceholderColour{0x80808080};
constexpr int kLoginFieldCharacters = 80;

void PrepareLoginEditor(juce::TextEditor& editor, const juce::String& placeholder, const juce::String& tip)
{
    editor.setTextToShowWhenEmpty(placeholder, kLoginPlaceholderColour);
    // Limits typing to 80 characters, with no restriction on which ones.
    editor.setInputRestrictions(kLoginFieldCharacters);
    editor.setTooltip(tip);
}
} // namespace

SLoginDialog::SLoginDialog(const SString& name, const SString& password, bool remember, juce::Component* parent)
    : SLoginDialogBase(name, password, remember, parent)
{
    setSize(kWidth, kHeight);

    AddLabel(m_Title, {42, 20, 230, 20}, "Sign In To Access Your Account", juce::Justification::centred);
    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);

    PrepareLoginEditor(m_Email, "Email", "Enter your email here");
    m_Email.setBounds(42, 55, 230, 25);
    // Filled without a change message and before the listener is added, so the starting text does
    // not count as user input.
    m_Email.setText(name.GetJuceString(), false);
    m_Email.addListener(this);
    addAndMakeVisible(m_Email);

    PrepareLoginEditor(m_PasswordEditor, "Password", "Enter your password here");
    m_PasswordEditor.setPasswordCharacter(static_cast<juce::juce_wchar>('*'));
    m_PasswordEditor.setBounds(42, 90, 230, 25);
    m_PasswordEditor.setText(password.GetJuceString(), false);
    m_PasswordEditor.addListener(this);
    addAndMakeVisible(m_PasswordEditor);

    m_Busy.setBounds(26, 124, 16, 16);
    // Stays hidden until SetBusy shows it.
    addChildComponent(m_Busy);

    AddLabel(m_Status, {42, 125, 230, 15}, {}, juce::Justification::centredLeft);
    m_Status.setFont(juce::Font(12.0f));

    AddButton(m_Ok, {42, 150, 230, 25}, "Login");
    m_Ok.setColour(juce::TextButton::buttonColourId, kLoginButtonColour);
    AddButton(m_Cancel, {42, 185, 230, 25}, "Cancel");
    m_Cancel.setColour(juce::TextButton::buttonColourId, kLoginButtonColour);
    SetKeyButtons(&m_Ok, &m_Cancel);

    AddCheckbox(m_RememberBox, {80, 220, 16, 16});
    // The box only mirrors the value the base already holds; without a notification, setting it
    // does not come back through buttonClicked.
    m_RememberBox.setToggleState(GetRemember(), juce::dontSendNotification);
    AddLabel(m_RememberLabel, {96, 219, 150, 16}, "Remember Password", juce::Justification::centredLeft);
    if (!CanRemember())
    {
        // No keyring keeps it this run, as the user was told: the box cannot promise it.
        const juce::String why = "No password keyring answered: the password is asked for at each login.";
        m_RememberBox.setEnabled(false);
        m_RememberLabel.setEnabled(false);
        m_RememberBox.setTooltip(why);
        m_RememberLabel.setTooltip(why);
    }

    m_Forgot.setButtonText("Forgot Your Login? | Sign Up");
    m_Forgot.setBounds(65, 245, 181, 20);
    m_Forgot.addListener(this);
    addAndMakeVisible(m_Forgot);
}

SLoginDialog::~SLoginDialog() = default;

// The result tells whether the dialog could be shown, not how the login went: false means it never
// ran, true that it ran and has ended.
bool SLoginDialog::ShowWindow()
{
    if (!SModalBox::CanShow())
        return false;
    SCrossPlatformDlg::RunModal(*this, "Login", SModalBox::FrontWindow());
    return true;
}

// Takes the answer of OnOkay or OnCancel. False leaves the dialog open, for instance while there
// is more to do; true ends it with the same value for both buttons, so that value cannot tell them
// apart.
void SLoginDialog::HandleNextOperation(bool close)
{
    if (close)
        EndWith(1);
}

void SLoginDialog::buttonClicked(juce::Button* button)
{
    // What the fields show is what counts, also when no field lost the focus before the click.
    if (button == &m_Ok || button == &m_Cancel)
    {
        // Both values are stored before OnOkay or OnCancel runs, since those take no arguments and
        // can only see what the base holds.
        SetUserName(SString(m_Email.getText()));
        SetPasswordText(SString(m_PasswordEditor.getText()));
    }
    if (button == &m_Ok)
        HandleNextOperation(OnOkay());
    else if (button == &m_Cancel)
        HandleNextOperation(OnCancel());
    else if (button == &m_RememberBox)
        SetRemember(m_RememberBox.getToggleState());
    else if (button == &m_Forgot)
        OnForgotLogin();
}

void SLoginDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // Return in the email field only stores the name. In the password field it stores the password
    // and then acts as a click on OK; the name was stored when its own field lost the focus.
    if (&editor == &m_Email)
        SetUserName(SString(m_Email.getText()));
    else if (&editor == &m_PasswordEditor)
    {
        SetPasswordText(SString(m_PasswordEditor.getText()));
        HandleNextOperation(OnOkay());
    }
}

// Keeps the base up to date as the user moves between the fields, without starting a login.
void SLoginDialog::textEditorFocusLost(juce::TextEditor& editor)
{
    if (&editor == &m_Email)
        SetUserName(SString(m_Email.getText()));
    else if (&editor == &m_PasswordEditor)
        SetPasswordText(SString(m_PasswordEditor.getText()));
}

void SLoginDialog::SetStatusText(const SString& text)
{
    m_Status.setText(text.GetJuceString(), juce::dontSendNotification);
}

void SLoginDialog::SetBusy(bool busy)
{
    // Visibility and animation change together, so the picture does not run while hidden.
    m_Busy.setVisible(busy);
    if (busy)
        m_Busy.Start();
    else
        m_Busy.Stop();
}

void SLoginDialog::SetOkayText(const SString& text)
{
    m_Ok.setButtonText(text.GetJuceString());
    // The caption is part of the test in UpdateKeyButtons, so a new one can change what Escape
    // does.
    UpdateKeyButtons();
}

void SLoginDialog::SetCancelText(const SString& text)
{
    m_Cancel.setButtonText(text.GetJuceString());
}

void SLoginDialog::SetOkayEnable(bool enable)
{
    m_Ok.setEnabled(enable);
}

void SLoginDialog::SetCancelEnable(bool enable)
{
    m_Cancel.setEnabled(enable);
    // Cancel's state is the other half of that test; as both setters renew the keys, they may be
    // called in either order.
    UpdateKeyButtons();
}

void SLoginDialog::UpdateKeyButtons()
{
    // Once the dialog can only close (Cancel off, OK reads "Close"), Escape closes it as that
    // button does.
    const bool onlyCloses = !m_Cancel.isEnabled() && m_Ok.getButtonText() == SString(kCloseTitle).GetJuceString();
    // Both conditions must hold. With Cancel off but OK still reading "Login", Escape stays with
    // Cancel; once OK reads the close title as well, OK takes both roles. Enabling Cancel again
    // gives Escape back to it.
    SetKeyButtons(&m_Ok, onlyCloses ? &m_Ok : &m_Cancel);
}

// Locks only the two text fields; the buttons and the remember box keep their state.
void SLoginDialog::DisableUserPassFields()
{
    m_Email.setEnabled(false);
    m_PasswordEditor.setEnabled(false);
}
