#pragma once

#include "JuceHeader.h"
#include "storeui/login/SLoginDialogBase.h"
#include "ui/components/SBusyIcon.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The login dialog on the screen, 315 x 280: e-mail and password, the status line with the busy
    picture, OK and Cancel, "Remember Password" and the forgot-login link. It runs modally in a
    dialog window titled "Login"; Escape presses Cancel, or Close once that is the dialog's
    only way out.
*/
class SLoginDialog : public SLoginDialogBase, public SQueryDlgBase, public juce::TextEditor::Listener
{
public:
    static constexpr int kWidth = 315;
    static constexpr int kHeight = 280;

    SLoginDialog(const SString& name, const SString& password, bool remember, juce::Component* parent);
    ~SLoginDialog() override;

    /** For the OK and Cancel buttons: true ends the dialog with 1. */
    void HandleNextOperation(bool close);

    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    // The parts a test drives as the user does.
    juce::TextEditor& GetEmailEditor() { return m_Email; }
    juce::TextEditor& GetPasswordEditor() { return m_PasswordEditor; }
    juce::TextButton& GetOkButton() { return m_Ok; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }
    juce::DrawableButton& GetRememberBox() { return m_RememberBox; }
    juce::Label& GetStatusLabel() { return m_Status; }
    SBusyIcon& GetBusyIcon() { return m_Busy; }

protected:
    bool ShowWindow() override;
    void SetStatusText(const SString& text) override;
    void SetBusy(bool busy) override;
    void SetOkayText(const SString& text) override;
    void SetCancelText(const SString& text) override;
    void SetOkayEnable(bool enable) override;
    void SetCancelEnable(bool enable) override;
    void DisableUserPassFields() override;

private:
    /** Return is OK; Escape is Cancel, or OK once that only closes the dialog. */
    void UpdateKeyButtons();

    juce::Label m_Title;
    juce::TextEditor m_Email;
    juce::TextEditor m_PasswordEditor;
    SBusyIcon m_Busy;
    juce::Label m_Status;
    juce::TextButton m_Ok;
    juce::TextButton m_Cancel;
    juce::DrawableButton m_RememberBox{"remember", juce::DrawableButton::ImageFitted};
    juce::Label m_RememberLabel;
    juce::HyperlinkButton m_Forgot;
};
