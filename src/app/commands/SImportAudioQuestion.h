#pragma once

#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

/**
    The question the import of a video's sound asks when its audio file exists already: use
    the existing file, overwrite it, or cancel the import. It runs modally as every small
    dialog does (tests answer it through SCrossPlatformDlg::SetAnswerer); where no box can be
    answered it answers Cancel. Main thread.
*/
class SImportAudioQuestion final : public SQueryDlgBase
{
public:
    enum eAnswer : int
    {
        kCancel = 0,
        kOverwrite = 1,
        kUseExisting = 2,
    };

    static constexpr const char* kTitle = "Import Video's Audio";

    /** The question about the file at the path. */
    explicit SImportAudioQuestion(const SString& path);

    /** Runs the question; its answer. */
    eAnswer Ask();

    juce::String GetMessageText() const { return m_Message.getText(); }
    juce::TextButton& GetOverwriteButton() { return m_Overwrite; }
    juce::TextButton& GetUseExistingButton() { return m_UseExisting; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    void buttonClicked(juce::Button* button) override;

private:
    juce::ImageComponent m_Icon;
    juce::Label m_Message;
    juce::TextButton m_Overwrite;
    juce::TextButton m_UseExisting;
    juce::TextButton m_Cancel;
};
