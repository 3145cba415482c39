#pragma once

#include <functional>

#include "project/exporter/SExportControllerBase.h"

/** What the export dialog is shown with. */
struct SExportDialogRequest
{
    SExportControllerBase* controller = nullptr;
    SExportSettings* settings = nullptr; ///< edited in place while the dialog runs
    SProjectData* project = nullptr;
    bool hasVideo = false;          ///< the project has a valid reference video
    bool showMarkerOptions = false;
};

/**
    The export controller of the toolkit: the export dialog, the save panels of single-file
    exports and the folder panel of multi-file exports.

    The export dialog (`SExportDlg`) runs modally, edits the settings in place and answers true
    for Export, false for Cancel; where no window may open it answers Cancel. Tests install a
    stand-in (`SetExportDialog`).
*/
class SExportController : public SExportControllerBase
{
public:
    using ExportDialog = std::function<bool(const SExportDialogRequest&)>;

    using SExportControllerBase::SExportControllerBase;

    /** Installs a stand-in for the export dialog for every controller; an empty function removes it. */
    static void SetExportDialog(ExportDialog dialog);
    /** Installs a stand-in for the cut-video dialog (hasVideo and showMarkerOptions unused). */
    static void SetCutVideoDialog(ExportDialog dialog);
    /** Runs the program's export dialog for the request; true for Export. */
    static bool RunExportDialog(const SExportDialogRequest& request);

protected:
    bool ShowExportDialog(SExportSettings& settings, bool showMarkerOptions) override;
    bool ShowExportCutVideoDialog(SExportSettings& settings) override;
    bool ChooseSaveLocation(SFileSpec& folder) override;
    SFileSpec ChooseSaveFile(const SFileSpec& suggested, long fileType, const SString& prefix) override;
    SFileSpec ChooseMovieFile(const SFileSpec& suggested) override;
    /** Nothing follows an export on this platform. */
    void ExecutePostExportActions(const SExportSettings& settings, const std::vector<SFileSpec>& files) override;
};
