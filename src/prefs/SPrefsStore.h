#pragma once

#include "JuceHeader.h"
#include "foundation/messaging/SMessageListener.h"
#include "prefs/SPrefsPanelBase.h"

/**
    The "Store" page of the preferences: who is logged in, Log In / Log Out, the forgot-password
    link, and the two store options. It keeps nothing of its own: everything is the account's,
    and the page follows the account's login (message 35) and store-option (36) changes.
*/
class SPrefsStore : public SPrefsPanelBase, public SMessageListener, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 575;
    static constexpr int kHeight = 360;

    SPrefsStore();
    ~SPrefsStore() override;

    void PanelDisplayed() override;
    void LoadFromPrefs();
    void UpdateLogin();
    void OnLoginClicked();
    void OnRememberPasswordClicked();
    void OnDownloadAutomaticallyClicked();

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    bool OnLoginChanged() override;
    bool OnStorePrefsChanged() override;

    juce::Label& GetLoginState() { return m_LoginState; }
    juce::TextButton& GetLoginButton() { return m_Login; }
    juce::DrawableButton& GetRememberBox() { return m_Remember; }
    juce::DrawableButton& GetDownloadBox() { return m_Download; }

private:
    juce::Label m_StoreHeading;
    juce::Label m_LoginState;
    juce::TextButton m_Login;
    juce::HyperlinkButton m_Forgot;
    juce::Label m_OptionsHeading;
    juce::DrawableButton m_Remember{"remember", juce::DrawableButton::ImageFitted};
    juce::Label m_RememberLabel;
    juce::DrawableButton m_Download{"download", juce::DrawableButton::ImageFitted};
    juce::Label m_DownloadLabel;
};
