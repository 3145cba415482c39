/*
 * Builds the preferences page for the store account and passes its clicks on to SAccountMgr. The
 * constructor lays the page out with placeholder text; PanelDisplayed then fills it through
 * LoadFromPrefs for the two tick boxes and UpdateLogin for the login line and button. Clicks
 * arrive in buttonClicked, which picks the handler by the button's address. The account's change
 * messages lead back into the same two refresh methods, so what is shown comes from the account
 * and not from the click.
 */
#include "prefs/SPrefsStore.h"

#include "store/account/SAccountMgr.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
void PlaceStoreLabel(juce::Component& page, juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text)
{
    label.setBounds(bounds);
    label.setText(text, juce::dontSendNotification);
    // A label normally has a border around its text. Without it the text begins exactly at the
    // bounds' left edge, so a caption at x 46 sits directly against its 16 wide box at x 30.
    label.setBorderSize({});
    page.addAndMakeVisible(label);
}
} // namespace

SPrefsStore::SPrefsStore()
{
    setSize(kWidth, kHeight);
    PlaceStoreLabel(*this, m_StoreHeading, {20, 20, 100, 16}, "Store");
    PlaceStoreLabel(*this, m_LoginState, {30, 56, 500, 16}, "Login state here");
    m_Login.setBounds(30, 92, 120, 25);
    m_Login.setButtonText("Log In");
    m_Login.addListener(this);
    addAndMakeVisible(m_Login);
    m_Forgot.setButtonText("Forgot Password");
    m_Forgot.setBounds(425, 92, 120, 20);
    m_Forgot.addListener(this);
    addAndMakeVisible(m_Forgot);
    PlaceStoreLabel(*this, m_OptionsHeading, {20, 140, 100, 16}, "Options");
    for (auto* box : {&m_Remember, &m_Download})
    {
        SImage::SetupCheckboxImages(*box);
        box->addListener(this);
        addAndMakeVisible(*box);
    }
    m_Remember.setBounds(30, 176, 16, 16);
    PlaceStoreLabel(*this, m_RememberLabel, {46, 176, 200, 16}, "Remember password");
    m_Download.setBounds(30, 202, 16, 16);
    PlaceStoreLabel(*this, m_DownloadLabel, {46, 202, 300, 16}, "Download purchases automatically");
}

SPrefsStore::~SPrefsStore() = default;

void SPrefsStore::paint(juce::Graphics& g)
{
    g.setColour(kDarkBackgroundColor);
    // Both rules end at x 555 (60 + 495 and 80 + 475), 20 short of the page's width of 575.
    g.fillRect(juce::Rectangle<int>(60, 34, 495, 1));
    g.fillRect(juce::Rectangle<int>(80, 156, 475, 1));
}

void SPrefsStore::PanelDisplayed()
{
    LoadFromPrefs();
    UpdateLogin();
}

void SPrefsStore::LoadFromPrefs()
{
    // Once the user was told that no keyring keeps passwords this run, the box cannot promise
    // it: unticked and greyed, as in the login dialog; the stored choice stays for a later run.
    const bool canRemember = SAccountMgr::Get()->CanRememberPassword();
    const juce::String why = canRemember ? juce::String()
                                         : "No password keyring answered: the password is asked for at each login.";
    // Set without notification, since a notified change would arrive in buttonClicked like a click
    // and store the forced untick over the user's choice.
    m_Remember.setToggleState(canRemember && SAccountMgr::GetRememberPassword(), juce::dontSendNotification);
    for (juce::Component* part : {static_cast<juce::Component*>(&m_Remember), static_cast<juce::Component*>(&m_RememberLabel)})
        part->setEnabled(canRemember);
    m_Remember.setTooltip(why);
    m_RememberLabel.setTooltip(why);
    m_Download.setToggleState(SAccountMgr::GetDownloadAutomatically(), juce::dontSendNotification);
}

void SPrefsStore::UpdateLogin()
{
    SAccountMgr* account = SAccountMgr::Get();
    m_LoginState.setText(account->GetLoggedInAs().GetJuceString(), juce::dontSendNotification);
    m_Login.setButtonText(account->IsLoggedIn() ? "Log Out" : "Log In");
}

void SPrefsStore::OnLoginClicked()
{
    SAccountMgr* account = SAccountMgr::Get();
    // The account is asked at the click, not the button's text. Neither branch touches the page;
    // the new state shows once OnLoginChanged runs.
    if (account->IsLoggedIn())
        account->Logout();
    else
        account->Login(SAccountMgr::kLoginChange);
}

void SPrefsStore::OnRememberPasswordClicked()
{
    SAccountMgr::SetRememberPassword(m_Remember.getToggleState());
}

void SPrefsStore::OnDownloadAutomaticallyClicked()
{
    SAccountMgr::SetDownloadAutomatically(m_Download.getToggleState());
}

void SPrefsStore::buttonClicked(juce::Button* button)
{
    if (button == &m_Login)
        OnLoginClicked();
    else if (button == &m_Forgot)
        SAccountMgr::ForgotUsernamePassword();
    else if (button == &m_Remember)
        OnRememberPasswordClicked();
    else if (button == &m_Download)
        OnDownloadAutomaticallyClicked();
}

bool SPrefsStore::OnLoginChanged()
{
    UpdateLogin();
    return true;
}

bool SPrefsStore::OnStorePrefsChanged()
{
    LoadFromPrefs();
    return true;
}
