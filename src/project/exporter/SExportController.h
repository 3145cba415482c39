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

    The dialog is installed by the window layer (`SetExportDialog`); it runs modally, edits the
    settings in place and answers true for Export, false for Cancel. Without one installed the
    export goes on with the settings as they are, straight to the save panel.
*/
class SExportController : public SExportControllerBase
{
public:
    using ExportDialog = std::function<bool(const SExportDialogRequest&)>;

    using SExportControllerBase::SExportControllerBase;

    /** Installs the export dialog for every controller; an empty function removes it. */
    static void SetExportDialog(ExportDialog dialog);

protected:
    bool ShowExportDialog(SExportSettings& settings, bool showMarkerOptions) override;
    bool ChooseSaveLocation(SFileSpec& folder) override;
    SFileSpec ChooseSaveFile(const SFileSpec& suggested, long fileType, const SString& prefix) override;
    /** Nothing follows an export on this platform. */
    void ExecutePostExportActions(const SExportSettings& settings, const std::vector<SFileSpec>& files) override;
};
