#pragma once

#include "JuceHeader.h"
#include "storeui/login/SStoreConnectBase.h"
#include "ui/components/SBusyIcon.h"

/**
    The store-connect dialog on the screen, 550 x 300, titled "Welcome to Cuesmith Pro 6": e-mail
    and password with "Log In" (then "Retry Login" after a failure, the reason said below), the forgot-password link,
    "Don't show again" and "Continue without logging in".
*/
class SStoreConnect : public SStoreConnectBase, public SQueryDlgBase, public juce::TextEditor::Listener
{
public:
    static constexpr int kWidth = 550;
    static constexpr int kHeight = 300;

    explicit SStoreConnect(juce::Component* parent);
    ~SStoreConnect() override;

    void OnLoginClicked();
    void OnContinueClicked();

    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void paint(juce::Graphics& g) override;

    juce::TextEditor& GetEmailEditor() { return m_Email; }
    juce::TextEditor& GetPasswordEditor() { return m_PasswordEditor; }
    juce::TextButton& GetLoginButton() { return m_Login; }
    juce::TextButton& GetContinueButton() { return m_Continue; }
    juce::Label& GetStatusLabel() { return m_Status; }
    juce::DrawableButton& GetDontShowBox() { return m_DontShow; }

protected:
    void SetUsername(const SString& name) override;
    void SetPassword(const SString& password) override;
    SString GetUsername() const override;
    SString GetPassword() const override;
    bool GetDontShowAgain() const override;
    bool ShowInternal() override;

private:
    void SetWorking(bool working);

    juce::Label m_ProductTitle;
    juce::Label m_Introduction;
    juce::Label m_Heading;
    juce::Label m_EmailCaption;
    juce::TextEditor m_Email;
    juce::Label m_PasswordCaption;
    juce::TextEditor m_PasswordEditor;
    juce::HyperlinkButton m_Forgot;
    SBusyIcon m_Busy;
    juce::TextButton m_Login;
    juce::Label m_Status;
    juce::DrawableButton m_DontShow{"dont show", juce::DrawableButton::ImageFitted};
    juce::Label m_DontShowLabel;
    juce::TextButton m_Continue;
};
