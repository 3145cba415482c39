#pragma once

#include "JuceHeader.h"
#include "foundation/files/SFileSpec.h"
#include "prefs/SPrefsPanelBase.h"

/**
    The "Plug-in Hosts" page of the preferences: per host editor (Premiere Pro 3, After Effects
    5, Final Cut Pro X 6) where exported music goes and in which sound format and file type;
    for Final Cut Pro X a keyword option instead of the folder. Every change is written at once
    to the host's own keys, which the host links read when a host asks for music.
*/
class SPrefsPlugin : public SPrefsPanelBase, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    static constexpr int kPremierePro = 3;
    static constexpr int kAfterEffects = 5;
    static constexpr int kFinalCutProX = 6;

    /** A link that opens its address through the desktop's address opener. */
    class LinkButton : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        void SetAddress(const juce::String& address) { m_Address = address; }
        const juce::String& GetAddress() const { return m_Address; }

    protected:
        void clicked() override;

    private:
        juce::String m_Address;
    };

    SPrefsPlugin();
    ~SPrefsPlugin() override;

    void PanelDisplayed() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void paint(juce::Graphics& g) override;

    int GetSelectedHost() const { return m_iHost; }
    juce::ComboBox& GetHostMenu() { return m_Host; }
    LinkButton& GetLearnMore() { return m_LearnMore; }
    juce::Component& GetFolderPanel() { return m_FolderPanel; }
    juce::Component& GetKeywordPanel() { return m_KeywordPanel; }
    juce::Component& GetFilePanel() { return m_FilePanel; }
    juce::DrawableButton& GetFolderChoice(int option) { return *m_Choices[juce::jlimit(0, 2, option)]; }
    juce::TextEditor& GetFolderField() { return m_FolderField; }
    juce::TextButton& GetChooseButton() { return m_Choose; }
    juce::DrawableButton& GetKeywordBox() { return m_Keyword; }
    juce::ComboBox& GetSoundFormatMenu() { return m_SoundFormat; }
    juce::ComboBox& GetFileTypeMenu() { return m_FileType; }

private:
    void LoadFromPrefs();
    void ShowFolderPage(bool enabled);
    void ShowApplePage(bool enabled);
    void SelectFolderOption(int option);
    void SetLearnMoreURL();
    void OnHostChanged();
    void OnQualityChanged();
    void OnFileTypeChanged();
    void OnFolderOptionClicked(int option);
    void SaveFolderOptionToPrefs();
    void OnBnClickedBrowse();
    void OnBnClickedTunewright();

    int m_iHost = kPremierePro;
    int m_iFolderOption = 0;
    SFileSpec m_ExportFolder;
    int m_iSoundFormat = 3;
    int m_iFileType = 1;
    bool m_bKeyword = true;

    juce::Label m_SettingsFor;
    juce::ComboBox m_Host;
    LinkButton m_LearnMore{"Learn More...", juce::URL()};
    juce::Component m_FolderPanel, m_KeywordPanel, m_FilePanel;
    juce::Label m_FolderHeading, m_ProjectFolderLabel, m_AskLabel, m_UseLabel;
    juce::DrawableButton m_Choice1{"Option 1", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_Choice2{"Option 2", juce::DrawableButton::ImageFitted};
    juce::DrawableButton m_Choice3{"Option 3", juce::DrawableButton::ImageFitted};
    juce::DrawableButton* m_Choices[3] = {&m_Choice1, &m_Choice2, &m_Choice3};
    juce::TextEditor m_FolderField;
    juce::TextButton m_Choose;
    juce::DrawableButton m_Keyword{"Add Tunewright", juce::DrawableButton::ImageFitted};
    juce::Label m_KeywordLabel;
    juce::Label m_FileHeading, m_SoundFormatLabel, m_FileTypeLabel;
    juce::ComboBox m_SoundFormat, m_FileType;
};
