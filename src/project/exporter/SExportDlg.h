#pragma once
// The modal dialog before a soundtrack export: what to export, the sound format, the file type
// and, when asked for, the markers written with the file.

#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "foundation/text/SText.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

class SExportControllerBase;
class SExportSettings;
class SProjectData;

/**
    Edits the export record in place while the user changes its controls; the controller reads
    the record after Show answered 1 (Export). Every combo box shows the record's value plus 1
    as its item id. The details box shows the controller's words for the current choice.
*/
class SExportDlg : public SQueryDlgBase, public juce::ComboBox::Listener
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 241;
    static constexpr int kHeightWithMarkers = 271;

    SExportDlg();
    ~SExportDlg() override;

    void SetExportController(SExportControllerBase* controller) { m_pController = controller; }
    void SetExportSettings(SExportSettings* settings) { m_pSettings = settings; }
    void SetProjectData(SProjectData* project) { m_pProject = project; }
    void SetHaveVideo(bool haveVideo) { m_bHaveVideo = haveVideo; }
    /** Shows or hides the markers row and sets the height to fit (271 or 241). */
    void SetShowMarkersUI(bool show);

    /** Runs the dialog modally: 1 for Export, 0 for Cancel or a closed window. */
    int Show();

    /** Fills the controls from the record (with the markers row hidden, marker export is switched off). */
    void InitializeOptions();
    /** Marker kind and target follow the markers check box. */
    void EnableMarkersUI(bool on);
    /** The movie item needs a video, the selection items a selection. */
    void EnableExportTypeOptions();
    /** The details box shows the controller's description of the record. */
    void SetDetailInfo();
    void OnCancelClicked() { EndWith(0); }
    void OnExportClicked() { EndWith(1); }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    /**
        Fills the markers row's combos that both export dialogs show: the marker kinds (beat,
        strong beat, block, section, file; section chosen) and the targets (Premiere, FCPX,
        Avid; Premiere chosen), with the texts of the dialog that asks.
    */
    static void FillMarkerCombos(juce::ComboBox& kind, juce::ComboBox& target,
                                 const std::function<juce::String(const char*)>& text);

    juce::ComboBox& GetExportTypeCombo() { return m_ExportType; }
    juce::ComboBox& GetSoundFormatCombo() { return m_SoundFormat; }
    juce::ComboBox& GetFileTypeCombo() { return m_FileType; }
    juce::ComboBox& GetMarkerKindCombo() { return m_MarkerKind; }
    juce::ComboBox& GetMarkerTargetCombo() { return m_MarkerTarget; }
    juce::DrawableButton& GetMarkersCheckbox() { return m_MarkersCheck; }
    juce::TextEditor& GetDetails() { return m_Details; }
    juce::TextButton& GetCancelButton() { return m_Cancel; }
    juce::TextButton& GetExportButton() { return m_Export; }
    juce::Label& GetForLabel() { return m_ForLabel; }

private:
    void ShowMarkersUI(bool show);
    juce::String Text(const char* id) const;

    std::unique_ptr<SStringPak> m_pStringPak;
    SExportControllerBase* m_pController = nullptr;
    SExportSettings* m_pSettings = nullptr;
    SProjectData* m_pProject = nullptr;
    bool m_bHaveVideo = false;
    bool m_bShowMarkersUI = false;

    juce::Label m_ExportLabel;
    juce::ComboBox m_ExportType;
    juce::Label m_SoundFormatLabel;
    juce::ComboBox m_SoundFormat;
    juce::TextEditor m_Details;
    juce::DrawableButton m_MarkersCheck{"Export Markers", juce::DrawableButton::ImageFitted};
    juce::Label m_MarkersLabel;
    juce::ComboBox m_MarkerKind;
    juce::Label m_ForLabel;
    juce::ComboBox m_MarkerTarget;
    juce::Label m_FileTypeLabel;
    juce::ComboBox m_FileType;
    juce::TextButton m_Cancel;
    juce::TextButton m_Export;
};
