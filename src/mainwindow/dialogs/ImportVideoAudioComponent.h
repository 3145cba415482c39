#pragma once

#include "JuceHeader.h"
#include "ui/dialogs/SDialogKeys.h"

/**
    The question asked when a reference video is added and its audio is not imported
    automatically: import the video's audio into a new track now (otherwise the video plays
    muted), and whether to do so always. The result's bit 0 is "import now", bit 1 "always";
    Escape or the close button give 0. Main thread.
*/
class ImportVideoAudioComponent final : public juce::Component, public juce::Button::Listener
{
public:
    enum EResultBits : int
    {
        kImportNow = 1,
        kImportAlways = 2
    };

    ImportVideoAudioComponent();
    ~ImportVideoAudioComponent() override;

    int GetResult() const { return m_iResult; }
    juce::TextButton& GetYesButton() { return m_Yes; }
    juce::TextButton& GetNoButton() { return m_No; }
    juce::DrawableButton& GetAlwaysBox() { return m_Always; }

    /** Runs the question "Import Video's Audio" modally; its result bits, 0 without an answer. */
    static int Run();

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    juce::Label m_Question;
    juce::TextButton m_Yes;
    juce::TextButton m_No;
    juce::DrawableButton m_Always{"No ask", juce::DrawableButton::ImageFitted};
    juce::Label m_AlwaysLabel;
    /** Return is Yes; Escape closes the window, as its launch options say. */
    SDialogKeys m_Keys{*this};
    int m_iResult = 0;
};
