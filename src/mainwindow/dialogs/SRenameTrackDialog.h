#pragma once

#include "JuceHeader.h"
#include "ui/dialogs/SDialogKeys.h"

/**
    The question for a track's new name: a field of at most 100 characters over Cancel and OK;
    Return in the field confirms. The timeline document's Rename Track command reaches it
    through the prompt the main window installs at start (Prompt). Main thread.
*/
class SRenameTrackDialog final : public juce::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    static constexpr int kMaxNameLength = 100;

    SRenameTrackDialog();
    ~SRenameTrackDialog() override;

    void SetTrackName(const juce::String& name);
    juce::String GetTrackName() const { return m_Name.getText(); }
    /** Runs the dialog "Rename Track"; true on OK or Return. */
    bool Show();

    /**
        The rename prompt: shows the current name, leaves the new one in name and answers true
        when confirmed with a name that is not empty. A longer name is cut at 100 characters; a
        cancel or an empty name leaves name as it was.
    */
    static bool Prompt(juce::String& name);

    juce::TextEditor& GetNameField() { return m_Name; }
    juce::TextButton& GetOKButton() { return m_OK; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }

    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

private:
    void EndWith(int result);

    juce::Label m_Label;
    juce::TextEditor m_Name;
    juce::TextButton m_Cancel{"Cancel"};
    juce::TextButton m_OK{"OK"};
    SDialogKeys m_Keys{*this};
};
