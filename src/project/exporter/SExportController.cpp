#include "project/exporter/SExportController.h"

#include "foundation/text/SText.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportCutVideoDlg.h"
#include "project/exporter/SExportDlg.h"
#include "ui/dialogs/SFileChooser.h"

namespace
{
SExportController::ExportDialog& InstalledDialog()
{
    static SExportController::ExportDialog dialog;
    return dialog;
}
SExportController::ExportDialog& InstalledCutVideoDialog()
{
    static SExportController::ExportDialog dialog;
    return dialog;
}
} // namespace

void SExportController::SetCutVideoDialog(ExportDialog dialog)
{
    InstalledCutVideoDialog() = std::move(dialog);
}

bool SExportController::ShowExportCutVideoDialog(SExportSettings& settings)
{
    SExportDialogRequest request;
    request.controller = this;
    request.settings = &settings;
    request.project = m_pProject;
    // An empty function tests as false, which makes the real dialog the default.
    if (const ExportDialog& standIn = InstalledCutVideoDialog())
        return standIn(request);
    SExportCutVideoDlg dialog;
    dialog.SetExportController(this);
    dialog.SetExportSettings(&settings);
    dialog.SetProjectData(m_pProject);
    return dialog.Show() == 1;
}

void SExportController::SetExportDialog(ExportDialog dialog)
{
    InstalledDialog() = std::move(dialog);
}

bool SExportController::ShowExportDialog(SExportSettings& settings, bool showMarkerOptions)
{
    SExportDialogRequest request;
    request.controller = this;
    request.settings = &settings;
    request.project = m_pProject;
    request.showMarkerOptions = showMarkerOptions;
    // Only the spec's validity is asked here. Whether the file exists is tested in
    // ExportSoundtrackAndVideo, which refuses a missing one.
    if (m_pProject->GetRefVideo().IsValid())
    {
        request.hasVideo = true;
        m_VideoFile = m_pProject->GetRefVideo();
    }
    const ExportDialog& dialog = InstalledDialog();
    return dialog ? dialog(request) : RunExportDialog(request);
}

bool SExportController::RunExportDialog(const SExportDialogRequest& request)
{
    SExportDlg dialog;
    dialog.SetExportController(request.controller);
    dialog.SetExportSettings(request.settings);
    dialog.SetProjectData(request.project);
    dialog.SetHaveVideo(request.hasVideo);
    dialog.SetShowMarkersUI(request.showMarkerOptions);
    // Only the result 1 means Export; with anything else the base class stops before it touches a
    // file.
    return dialog.Show() == 1;
}

bool SExportController::ChooseSaveLocation(SFileSpec& folder)
{
    SFileChooser chooser;
    folder = chooser.ChooseFolder(nullptr, GetStringPak().GetString("TEXT_SELECT_FOLDER_FOR_EXPORT"), SFileSpec(), true,
                                  true);
    return folder.IsValid();
}

SFileSpec SExportController::ChooseSaveFile(const SFileSpec& suggested, long fileType, const SString& prefix)
{
    SFileChooser chooser;
    chooser.SetFilePrefix(prefix);
    // The panel goes on from the export dialog and is titled as it is.
    const SString title = GetStringPak().GetString("EXPORT_SAVE_SOUNDTRACK");
    // The base class asks IsSavePanelType before it comes here, so what is not AIFF is WAV.
    if (fileType == SExportSettings::eFileAIFF)
        return chooser.DesignateAIFFFile(nullptr, suggested.GetPath(), title);
    return chooser.DesignateWaveFile(nullptr, suggested.GetPath(), title);
}

SFileSpec SExportController::ChooseMovieFile(const SFileSpec& suggested)
{
    SFileChooser chooser;
    return chooser.DesignateMovieFile(nullptr, suggested.GetPath(), GetStringPak().GetString("EXPORT_MUXED_SAVE_MOVIE"));
}

void SExportController::ExecutePostExportActions(const SExportSettings&, const std::vector<SFileSpec>&)
{
}
