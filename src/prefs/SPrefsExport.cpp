/*
 * Edits the name template of exported segments and the switch that embeds the project in exported
 * files. m_Naming holds the working template between the text field and the user preferences: each
 * edit goes into it and renews the sample, and finishing the edit stores it. PanelDisplayed loads
 * both settings, so the controls show stored values only after it has run.
 */
#include "prefs/SPrefsExport.h"

#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "prefs/SPrefsPageParts.h"

SPrefsExport::SPrefsExport() : m_Strings(SText::Get()->GetStringPak(__FILE__))
{
    using namespace prefs_parts;
    setSize(575, 360);
    const auto text = [this](const char* key) { return m_Strings->GetJuceString(key); };
    PlaceLabel(*this, m_Heading1, {20, 15, 150, 16}, text("TXT_HEADING1"));
    PlaceLabel(*this, m_RecallInfo, {30, 41, 515, 40}, text("TXT_RECALL_INFO"), 12.0f);
    PlaceCheckBox(*this, m_Embed, {30, 86, 16, 16}, this);
    PlaceLabel(*this, m_EmbedLabel, {46, 86, 300, 16}, text("TXT_CHK_EXPORT_EMDEB_PROJECT"));
    PlaceLabel(*this, m_Heading2, {20, 122, 200, 16}, text("TXT_HEADING2"));
    PlaceLabel(*this, m_Heading3, {30, 147, 515, 26}, text("TXT_HEADING3"), 12.0f);
    m_Template.setBounds(40, 178, 405, 20);
    m_Template.addListener(this);
    addAndMakeVisible(m_Template);
    PlaceButton(*this, m_Default, {455, 178, 100, 25}, text("BUTTON_DEFAULT"), this);
    PlaceLabel(*this, m_Sample, {40, 203, 400, 12}, {}, 12.0f);
    PlaceLabel(*this, m_ListHeading, {30, 225, 100, 16}, text("TXT_LIST_HEADING"));
    // Tags and meanings are separate labels paired line by line, so a tag added to one needs its
    // meaning on the same line of the other.
    PlaceLabel(*this, m_SourceTags, {50, 246, 50, 65}, "#SN\n#SM\n#SS\n#SF", 14.0f);
    PlaceLabel(*this, m_SourceMeanings, {100, 246, 140, 65}, "Source Name\nStart Minutes\nStart Seconds\nStart Frames",
               14.0f);
    PlaceLabel(*this, m_BlockTags, {340, 246, 50, 65}, "#BN\n#DM\n#DS\n#DF", 14.0f);
    PlaceLabel(*this, m_BlockMeanings, {390, 246, 140, 65},
               "Block Name\nDuration Minutes\nDuration Seconds\nDuration Frames", 14.0f);
}

SPrefsExport::~SPrefsExport() = default;

void SPrefsExport::paint(juce::Graphics& g)
{
    prefs_parts::PaintLines(g, {{120, 555, 29}, {200, 555, 136}, {90, 525, 239}});
}

void SPrefsExport::PanelDisplayed()
{
    const SString stored = SUserPrefs::Get()->GetExportTemplateString();
    // An empty stored template stands for the default, which is shown here without being written
    // to the preferences.
    if (!stored.IsEmpty())
        m_Naming.SetFormatString(stored);
    else
        m_Naming.SetFormatStringToDefault();
    m_Template.setText(m_Naming.GetFormatString().GetJuceString(), true);
    // Called directly, because a field that already holds the same text sends no change message
    // that would renew the sample.
    DisplayExportFormat();
    m_Embed.setToggleState(SAppPrefs::Get()->GetEmbedProjectDataInExportedFiles(), juce::dontSendNotification);
}

void SPrefsExport::DisplayExportFormat()
{
    // The sample is made from m_Naming and not from the field, so m_Naming has to be set first.
    m_Sample.setText(m_Naming.GetFormattedFilename(SString(), true).GetJuceString(), juce::dontSendNotification);
}

void SPrefsExport::buttonClicked(juce::Button* button)
{
    // The switch is stored at once, whereas the template waits until its edit is finished.
    if (button == &m_Embed)
        SAppPrefs::Get()->SetEmbedProjectDataInExportedFiles(m_Embed.getToggleState());
    else if (button == &m_Default)
        OnSetToDefaultButton();
}

void SPrefsExport::textEditorTextChanged(juce::TextEditor& field)
{
    if (&field == &m_Template)
        OnNamingChanged();
}

void SPrefsExport::textEditorReturnKeyPressed(juce::TextEditor& field)
{
    if (&field == &m_Template)
        OnNamingDone();
}

void SPrefsExport::textEditorFocusLost(juce::TextEditor& field)
{
    if (&field == &m_Template)
        OnNamingDone();
}

void SPrefsExport::OnNamingChanged()
{
    // Only the working copy changes while the user types; half-typed templates do not reach the
    // preferences.
    m_Naming.SetFormatString(SString(m_Template.getText()));
    DisplayExportFormat();
}

void SPrefsExport::OnNamingDone()
{
    // An empty template stores the default; the field itself stays as it is.
    const SString format = m_Naming.GetFormatString();
    SUserPrefs* prefs = SUserPrefs::Get();
    // Return and the later loss of focus both come here for one edit; the second finds the
    // template equal and writes nothing.
    if (prefs->GetExportTemplateString().Compare(format) != 0)
        prefs->SetExportTemplateString(format);
}

void SPrefsExport::OnSetToDefaultButton()
{
    m_Naming.SetFormatStringToDefault();
    // The text is read back from m_Naming, so that the field, the sample and the working template
    // agree.
    m_Template.setText(m_Naming.GetFormatString().GetJuceString(), true);
    DisplayExportFormat();
}
