#pragma once
// The modal dialog before the cut-video-to-music export: which markers, for which editor,
// whether only the selected blocks count, and the sound format and file type of the audio.

#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

class SExportControllerBase;
class SExportSettings;
class SProjectData;

/**
    Edits the export record in place (combo ids are the record's value plus 1); Export always
    switches marker export on. The Avid target takes no audio file, so it disables the sound
    format and file type.
*/
class SExportCutVideoDlg : public SQueryDlgBase, public juce::ComboBox::Listener
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 205;

    SExportCutVideoDlg();
    ~SExportCutVideoDlg() override;

    void SetExportController(SExportControllerBase* controller) { m_pController = controller; }
    void SetExportSettings(SExportSettings* settings) { m_pSettings = settings; }
    void SetProjectData(SProjectData* project) { m_pProject = project; }

    /** Runs the dialog modally: 1 for Export, 0 for Cancel or a closed window. */
    int Show();

    void InitializeOptions();
    void EnableFileOptions(bool on);
    void OnCancelClicked() { EndWith(0); }
    void OnExportClicked();
    void OnMarkerTargetChanged();

    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    juce::ComboBox& GetMarkerKindCombo() { return m_MarkerKind; }
    juce::ComboBox& GetMarkerTargetCombo() { return m_MarkerTarget; }
    juce::ComboBox& GetSoundFormatCombo() { return m_SoundFormat; }
    juce::ComboBox& GetFileTypeCombo() { return m_FileType; }
    juce::DrawableButton& GetOnlySelectedCheckbox() { return m_OnlySelected; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }
    juce::TextButton& GetExportButton() { return m_Export; }

private:
    juce::String Text(const char* id) const;

    std::unique_ptr<SStringPak> m_pStringPak;
    SExportControllerBase* m_pController = nullptr;
    SExportSettings* m_pSettings = nullptr;
    SProjectData* m_pProject = nullptr;

    juce::Label m_MarkersLabel;
    juce::ComboBox m_MarkerKind;
    juce::Label m_ForLabel;
    juce::ComboBox m_MarkerTarget;
    juce::DrawableButton m_OnlySelected{"Only Selected", juce::DrawableButton::ImageFitted};
    juce::Label m_OnlySelectedLabel;
    juce::Label m_SoundFormatLabel;
    juce::ComboBox m_SoundFormat;
    juce::Label m_FileTypeLabel;
    juce::ComboBox m_FileType;
    juce::TextButton m_Cancel;
    juce::TextButton m_Export;
};
