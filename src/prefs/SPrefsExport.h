#pragma once

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "prefs/SPrefsPanelBase.h"
#include "project/export/SExportFileSegmentNaming.h"

/**
    The "Export" page of the preferences: whether exported audio carries the project (for all
    users), and the template of exported segment files' names with a live sample, a Default
    button and the legend of its tags. The template is stored on Return or when the field
    loses the focus, and only when it differs from the stored one.
*/
class SPrefsExport : public SPrefsPanelBase, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    SPrefsExport();
    ~SPrefsExport() override;

    void PanelDisplayed() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& field) override;
    void textEditorReturnKeyPressed(juce::TextEditor& field) override;
    void textEditorFocusLost(juce::TextEditor& field) override;
    void paint(juce::Graphics& g) override;

    juce::DrawableButton& GetEmbedBox() { return m_Embed; }
    juce::TextEditor& GetTemplateField() { return m_Template; }
    juce::TextButton& GetDefaultButton() { return m_Default; }
    juce::Label& GetSampleLabel() { return m_Sample; }

private:
    void DisplayExportFormat();
    void OnNamingChanged();
    void OnNamingDone();
    void OnSetToDefaultButton();

    SExportFileSegmentNaming m_Naming{SString()};
    std::unique_ptr<SStringPak> m_Strings;
    juce::Label m_Heading1, m_RecallInfo, m_EmbedLabel, m_Heading2, m_Heading3, m_Sample, m_ListHeading;
    juce::Label m_SourceTags, m_SourceMeanings, m_BlockTags, m_BlockMeanings;
    juce::DrawableButton m_Embed{"Enable", juce::DrawableButton::ImageFitted};
    juce::TextEditor m_Template;
    juce::TextButton m_Default;
};
