#pragma once
// The one modal message box of the program.

#include <functional>

#include "JuceHeader.h"
#include "foundation/SResult.h"
#include "foundation/SString.h"

class SMessageDialogBase
{
public:
    /** 0 shows OK and Cancel; any other value (1 for errors) shows OK only. */
    enum EErrType
    {
        kErrTypeOkCancel = 0,
        kErrTypeOk = 1
    };

    virtual ~SMessageDialogBase() = default;

    /** The string key of an error code; "ERR_GENERIC" for codes without one of their own. */
    static SString GetErrorKey(long code);
};

/**
    The message box: an icon, the message, an optional "don't show again" check box, OK and
    Cancel. It runs modally in a dialog window. When the run mode forbids message boxes, or
    there is no display, nothing is shown and the box answers as if cancelled.
*/
class SMessageDialog : public SMessageDialogBase, public juce::Component, public juce::Button::Listener
{
public:
    /** A function that answers an open box instead of the user (1 OK, 0 Cancel); for tests. */
    using Answerer = std::function<int(SMessageDialog&)>;

    /** The singleton, made on first use. */
    static SMessageDialog* Get();
    /** Deletes the singleton. */
    static void Destroy();

    /** Whether boxes may be shown: not when the run mode is silent. */
    static void SetRunMode(const SRunModeInfo& mode);
    /** Answers every box shortly after it opened, instead of the user; an empty function stops it. */
    static void SetAnswerer(Answerer answerer);

    SMessageDialog();
    ~SMessageDialog() override;

    /** Shows the text unchanged with OK (okText) and, when cancelText is not empty, Cancel; true for OK. */
    bool ShowMessage(const juce::String& text, const juce::String& okText, const juce::String& cancelText);

    /** The message shown (or last shown). */
    juce::String GetMessageText() const { return m_Message.getText(); }
    bool IsCancelShown() const { return m_Cancel.isVisible(); }
    bool IsCheckboxShown() const { return m_DontShow.isVisible(); }

    void buttonClicked(juce::Button* button) override;

private:
    /** Runs the box modally under the title; returns the dialog's result (1 OK, 0 otherwise). */
    int ShowInternal(const juce::String& title);
    void EndWith(int result);

    juce::ImageComponent m_Icon;
    juce::Label m_Message;
    juce::DrawableButton m_DontShow{"Don't Show", juce::DrawableButton::ImageFitted};
    juce::Label m_DontShowLabel;
    juce::TextButton m_Ok;
    juce::TextButton m_Cancel;

    static std::unique_ptr<SMessageDialog> s_pInstance;
};
