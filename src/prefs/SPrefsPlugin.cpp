/*
 * Edits the export settings of three host programs through one shared set of controls. m_iHost
 * decides which group of preferences is in use: PanelDisplayed or the host menu sets it,
 * LoadFromPrefs copies that host's values into members and controls, and later changes go to the
 * same host's setters. Premiere Pro and After Effects show the folder panel, Final Cut Pro X the
 * keyword panel in the same place; the file panel below serves all three. Loading sets the
 * controls without notification so that it writes nothing back; only the host menu notifies.
 */
#include "prefs/SPrefsPlugin.h"

#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SAppInfo.h"
#include "foundation/system/SLocation.h"
#include "platform/process/UrlOpener.h"
#include "prefs/SPrefsPageParts.h"
#include "store/transport/SStoreProtocol.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
/** The folder of a stored path; none for an empty one. */
SFileSpec PluginExportFolder(const SString& path)
{
    return path.IsEmpty() ? SFileSpec() : SFileSpec::FromNativePath(path.GetJuceString().toStdString(), true);
}

/** The page of the maker's information link for a host. */
const char* PluginInfoPageKey(int host)
{
    switch (host)
    {
    case SPrefsPlugin::kAfterEffects: return "adobeaeinfo";
    case SPrefsPlugin::kFinalCutProX: return "fcpxinfo";
    // Premiere Pro takes the default here, just as it does in LoadFromPrefs.
    default: return "adobeproinfo";
    }
}

bool IsPluginHost(long host)
{
    return host == SPrefsPlugin::kPremierePro || host == SPrefsPlugin::kAfterEffects ||
           host == SPrefsPlugin::kFinalCutProX;
}
} // namespace

void SPrefsPlugin::LinkButton::clicked()
{
    // With an empty address a click does nothing; SetLearnMoreURL supplies the address on every
    // load.
    if (m_Address.isNotEmpty())
        platform::GetUrlOpener().Open(m_Address.toStdString());
}

SPrefsPlugin::SPrefsPlugin()
{
    using namespace prefs_parts;
    setSize(575, 360);
    PlaceLabel(*this, m_SettingsFor, {20, 20, 150, 16}, "Settings for:");
    m_Host.addItem("Adobe Premiere Pro", kPremierePro);
    m_Host.addItem("Adobe After Effects", kAfterEffects);
    m_Host.addItem("Apple Final Cut Pro X", kFinalCutProX);
    m_Host.setBounds(110, 15, 300, 25);
    m_Host.addListener(this);
    addAndMakeVisible(m_Host);
    m_LearnMore.setBounds(435, 15, 80, 20);
    addAndMakeVisible(m_LearnMore);

    m_FolderPanel.setBounds(0, 50, 575, 150);
    m_KeywordPanel.setBounds(0, 50, 575, 150);
    m_FilePanel.setBounds(0, 200, 575, 160);
    // The panels are added hidden. The folder and keyword panels cover the same rectangle, so only
    // one of them may be visible at a time; ShowFolderPage and ShowApplePage see to that.
    addChildComponent(m_FolderPanel);
    addChildComponent(m_KeywordPanel);
    addChildComponent(m_FilePanel);

    PlaceLabel(m_FolderPanel, m_FolderHeading, {20, 15, 200, 16}, "Default Music Export Folder");
    const char* const texts[3] = {"<My Project Folder>/Cuesmith Pro/", "Always ask", "Always use:"};
    juce::Label* labels[3] = {&m_ProjectFolderLabel, &m_AskLabel, &m_UseLabel};
    for (int i = 0; i < 3; ++i)
    {
        PlaceCheckBox(m_FolderPanel, *m_Choices[i], {30, 42 + 20 * i, 16, 16}, this);
        // The shared group id makes JUCE turn off the other two boxes when one is turned on. A
        // box's index is also the stored folder option: 0 project folder, 1 always ask, 2 always
        // use.
        m_Choices[i]->setRadioGroupId(14);
        PlaceLabel(m_FolderPanel, *labels[i], {46, 41 + 20 * i, 300, 18}, texts[i]);
    }
    m_Choice1.setToggleState(true, juce::dontSendNotification);
    // The path can't be typed; it comes from the preferences or from the folder chooser.
    m_FolderField.setReadOnly(true);
    m_FolderField.setBounds(50, 101, 360, 20);
    m_FolderPanel.addAndMakeVisible(m_FolderField);
    PlaceButton(m_FolderPanel, m_Choose, {435, 99, 120, 25}, "Choose...", this);

    PlaceCheckBox(m_KeywordPanel, m_Keyword, {20, 15, 16, 16}, this);
    m_Keyword.setToggleState(true, juce::dontSendNotification);
    PlaceLabel(m_KeywordPanel, m_KeywordLabel, {36, 15, 400, 16}, "Add \"Tunewright\" to Final Cut Pro X keywords");

    PlaceLabel(m_FilePanel, m_FileHeading, {20, 5, 200, 16}, "Export File Settings");
    PlaceLabel(m_FilePanel, m_SoundFormatLabel, {30, 31, 120, 16}, "Sound Format:");
    // Menu ids are the stored value plus one, because JUCE reserves id 0 for "nothing selected".
    // Stored 2 is id 3 (44k) and stored 3 is id 4 (48k); for the file type, 0 is WAVE and 1 is
    // AIFF.
    m_SoundFormat.addItem("Audio CD (44k)", 3);
    m_SoundFormat.addItem("Digital Video (48k)", 4);
    m_SoundFormat.setSelectedId(4, juce::dontSendNotification);
    m_SoundFormat.setBounds(130, 26, 200, 25);
    m_SoundFormat.addListener(this);
    m_FilePanel.addAndMakeVisible(m_SoundFormat);
    PlaceLabel(m_FilePanel, m_FileTypeLabel, {30, 61, 120, 16}, "File Type:");
    m_FileType.addItem("AIFF", 2);
    m_FileType.addItem("WAVE", 1);
    m_FileType.setSelectedId(1, juce::dontSendNotification);
    m_FileType.setBounds(130, 56, 100, 25);
    m_FileType.addListener(this);
    m_FilePanel.addAndMakeVisible(m_FileType);

    // The panels are shown disabled until PanelDisplayed has loaded a host's values.
    ShowFolderPage(false);
}

SPrefsPlugin::~SPrefsPlugin() = default;

void SPrefsPlugin::paint(juce::Graphics& g)
{
    // The page paints these lines in its own coordinates, so each panel's top is added: 50 + 29
    // gives y 79, and 200 + 19 below gives y 219.
    if (m_FolderPanel.isVisible())
        prefs_parts::PaintLines(g, {{200, 555, 50 + 29}});
    if (m_FilePanel.isVisible())
        prefs_parts::PaintLines(g, {{150, 555, 200 + 19}});
}

void SPrefsPlugin::PanelDisplayed()
{
    const long stored = SUserPrefs::Get()->GetAppLinkSelectedOption();
    m_iHost = IsPluginHost(stored) ? static_cast<int>(stored) : kPremierePro;
    // When the selection changes (always on the first showing) the host is stored a moment
    // later by the menu's own notification.
    m_Host.setSelectedId(m_iHost, juce::sendNotificationAsync);
    // The direct load is needed because the menu sends nothing when its selection stays the same.
    // When it does change, OnHostChanged loads once more, with the same host.
    LoadFromPrefs();
}

void SPrefsPlugin::LoadFromPrefs()
{
    SUserPrefs* prefs = SUserPrefs::Get();
    long format = 3;
    long type = -1;
    // Final Cut Pro X has no folder option, so its branch leaves this value, and m_ExportFolder,
    // as the previous host set them.
    long option = m_iFolderOption;
    switch (m_iHost)
    {
    case kAfterEffects:
        format = prefs->GetAfterEffectsSampleRate();
        type = prefs->GetAfterEffectsFileType();
        option = prefs->GetAfterEffectsFolderOption();
        m_ExportFolder = PluginExportFolder(prefs->GetAfterEffectsExportFolder());
        ShowFolderPage(true);
        break;
    case kFinalCutProX:
        format = prefs->GetFCPXSampleRate();
        type = prefs->GetFCPXFileType();
        m_bKeyword = prefs->GetFCPXTunewrightKeyword();
        ShowApplePage(true);
        break;
    default:
        format = prefs->GetPremProSampleRate();
        type = prefs->GetPremProFileType();
        option = prefs->GetPremProFolderOption();
        m_ExportFolder = PluginExportFolder(prefs->GetPremProExportFolder());
        ShowFolderPage(true);
        break;
    }
    // Out-of-range values are corrected here only; the preferences keep what they hold.
    m_iSoundFormat = (format == 2 || format == 3) ? static_cast<int>(format) : 3;
    // A stored type of 7, for example, becomes 1 and shows as AIFF; a folder option of 5 becomes 0
    // on the next line.
    m_iFileType = (type == 0 || type == 1) ? static_cast<int>(type) : 1;
    m_iFolderOption = (option >= 0 && option <= 2) ? static_cast<int>(option) : 0;
    SetLearnMoreURL();
    SelectFolderOption(m_iFolderOption);
    m_FolderField.setText(m_ExportFolder.IsValid() ? juce::String(m_ExportFolder.GetNativePath()) : juce::String(),
                          juce::dontSendNotification);
    m_SoundFormat.setSelectedId(m_iSoundFormat + 1, juce::dontSendNotification);
    m_FileType.setSelectedId(m_iFileType + 1, juce::dontSendNotification);
    // The keyword box shows the flag just loaded, never another host's state.
    m_Keyword.setToggleState(m_bKeyword, juce::dontSendNotification);
}

void SPrefsPlugin::ShowFolderPage(bool enabled)
{
    m_KeywordPanel.setVisible(false);
    m_FolderPanel.setVisible(true);
    m_FilePanel.setVisible(true);
    // Disabling a JUCE parent disables its children in effect but keeps their own flags, so what
    // SelectFolderOption sets on the field and the button still counts once the panel is enabled.
    m_FolderPanel.setEnabled(enabled);
    m_FilePanel.setEnabled(enabled);
    // paint chooses the separator lines by panel visibility, so the page itself must be redrawn
    // after a switch.
    repaint();
}

void SPrefsPlugin::ShowApplePage(bool enabled)
{
    m_FolderPanel.setVisible(false);
    m_KeywordPanel.setVisible(true);
    m_FilePanel.setVisible(true);
    m_KeywordPanel.setEnabled(enabled);
    m_FilePanel.setEnabled(enabled);
    repaint();
}

void SPrefsPlugin::SelectFolderOption(int option)
{
    juce::DrawableButton& choice = option == 2 ? m_Choice3 : option == 1 ? m_Choice2 : m_Choice1;
    // The radio group clears the other two boxes, also without notification, so nothing is saved
    // here. Any option other than 1 or 2 selects the first box.
    choice.setToggleState(true, juce::dontSendNotification);
    m_FolderField.setEnabled(option == 2);
    m_Choose.setEnabled(option == 2);
}

void SPrefsPlugin::SetLearnMoreURL()
{
    SAppInfo* info = SAppInfo::Get();
    SString link;
    // The endpoint is built over https; the fields: page, platform, product, version, maker.
    link.Format(SLocation::Get()->GetURL(eUrlPlugInInfo), SString(PluginInfoPageKey(m_iHost)),
                SString(StoreProtocol::kPlatformTag), info->GetProductShortCode(), info->GetVersionString(),
                SString(u"Tunewright"));
    m_LearnMore.SetAddress(link.GetJuceString());
}

void SPrefsPlugin::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &m_Host)
        OnHostChanged();
    else if (box == &m_SoundFormat)
        OnQualityChanged();
    else if (box == &m_FileType)
        OnFileTypeChanged();
}

void SPrefsPlugin::OnHostChanged()
{
    // getSelectedId returns 0 when nothing is selected; such an id must not reach m_iHost or the
    // preferences.
    if (!IsPluginHost(m_Host.getSelectedId()))
        return;
    m_iHost = m_Host.getSelectedId();
    SUserPrefs::Get()->SetAppLinkSelectedOption(m_iHost);
    // m_iHost has to be set before this call, since LoadFromPrefs picks the preferences by that
    // member and not by the stored selection.
    LoadFromPrefs();
}

void SPrefsPlugin::OnQualityChanged()
{
    // This reverses the id offset: choosing 48k, id 4, stores 3.
    m_iSoundFormat = m_SoundFormat.getSelectedId() - 1;
    SUserPrefs* prefs = SUserPrefs::Get();
    // The last branch means Premiere Pro, because PanelDisplayed and OnHostChanged let only the
    // three known hosts into m_iHost.
    if (m_iHost == kAfterEffects)
        prefs->SetAfterEffectsSampleRate(m_iSoundFormat);
    else if (m_iHost == kFinalCutProX)
        prefs->SetFCPXSampleRate(m_iSoundFormat);
    else
        prefs->SetPremProSampleRate(m_iSoundFormat);
}

void SPrefsPlugin::OnFileTypeChanged()
{
    // The same offset as for the sound format: WAVE, id 1, stores 0 and AIFF, id 2, stores 1.
    m_iFileType = m_FileType.getSelectedId() - 1;
    SUserPrefs* prefs = SUserPrefs::Get();
    if (m_iHost == kAfterEffects)
        prefs->SetAfterEffectsFileType(m_iFileType);
    else if (m_iHost == kFinalCutProX)
        prefs->SetFCPXFileType(m_iFileType);
    else
        prefs->SetPremProFileType(m_iFileType);
}

void SPrefsPlugin::buttonClicked(juce::Button* button)
{
    for (int i = 0; i < 3; ++i)
        if (button == m_Choices[i])
        {
            // A choice that reports a click while off is ignored.
            if (m_Choices[i]->getToggleState())
                OnFolderOptionClicked(i);
            return;
        }
    if (button == &m_Choose)
        OnBnClickedBrowse();
    else if (button == &m_Keyword)
        OnBnClickedTunewright();
}

void SPrefsPlugin::OnFolderOptionClicked(int option)
{
    m_iFolderOption = option;
    SaveFolderOptionToPrefs();
    // The box is already on after the click, so only the field and the button need to follow; both
    // are usable with option 2 alone.
    m_FolderField.setEnabled(option == 2);
    m_Choose.setEnabled(option == 2);
}

void SPrefsPlugin::SaveFolderOptionToPrefs()
{
    // Both hosts are tested by name and there is no final else, so nothing is written for Final
    // Cut Pro X.
    if (m_iHost == kAfterEffects)
        SUserPrefs::Get()->SetAfterEffectsFolderOption(m_iFolderOption);
    else if (m_iHost == kPremierePro)
        SUserPrefs::Get()->SetPremProFolderOption(m_iFolderOption);
}

void SPrefsPlugin::OnBnClickedBrowse()
{
    SFileChooser chooser;
    const SFileSpec folder = chooser.ChooseFolder(nullptr, SString(), SFileSpec(), true, true);
    // Without a usable folder, the member, the field and the preferences all keep the previous
    // path.
    if (!folder.IsValid() || folder.GetNativePath().empty())
        return;
    m_ExportFolder = folder;
    const juce::String path(folder.GetNativePath());
    m_FolderField.setText(path, juce::dontSendNotification);
    // Only the path is stored here; the folder option has its own preference, written by
    // SaveFolderOptionToPrefs.
    if (m_iHost == kAfterEffects)
        SUserPrefs::Get()->SetAfterEffectsExportFolder(SString(path));
    else if (m_iHost == kPremierePro)
        SUserPrefs::Get()->SetPremProExportFolder(SString(path));
}

void SPrefsPlugin::OnBnClickedTunewright()
{
    m_bKeyword = m_Keyword.getToggleState();
    // No host test is needed, as the keyword box sits in the panel that is shown for Final Cut Pro
    // X only.
    SUserPrefs::Get()->SetFCPXTunewrightKeyword(m_bKeyword);
}
