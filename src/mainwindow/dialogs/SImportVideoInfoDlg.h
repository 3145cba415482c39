#pragma once

#include "JuceHeader.h"
#include "ui/dialogs/SDialogKeys.h"

/**
    The video tips shown before a reference video is chosen: which codecs are likely to work,
    a link to the codecs page of the website, and a box that stops the tips for good (tell-once
    flag 10). Main thread.
*/
class SImportVideoInfoDlg final : public juce::Component, public juce::Button::Listener
{
public:
    SImportVideoInfoDlg();
    ~SImportVideoInfoDlg() override;

    /** Nothing (false) once the user chose not to see it again; else "Video Tips", true on OK. */
    bool Show();
    /** The codecs page, always over HTTPS. */
    static juce::String WebsiteLink();

    bool IsDontShowTicked() const { return m_bDontShow; }
    juce::DrawableButton& GetDontShowBox() { return m_DontShowBox; }
    juce::TextButton& GetOKButton() { return m_OK; }
    juce::Button& GetLinkButton() { return m_Link; }

    void buttonClicked(juce::Button* button) override;

private:
    juce::Label m_Text;
    juce::DrawableButton m_DontShowBox{"Don't Show Again", juce::DrawableButton::ImageFitted};
    juce::Label m_DontShowLabel;
    juce::TextButton m_Link{"Visit Tunewright Website"};
    juce::TextButton m_OK{"OK"};
    /** Return and Escape are OK. */
    SDialogKeys m_Keys{*this};
    bool m_bDontShow = false;
};
