// A timeline document's export and cue-sheet report.

#include "app/commands/concerns/SQVRCommandExport.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/commands/SQVRCommandServices.h"
#include "foundation/files/SFileSpec.h"
#include "project/document/SProjectData.h"
#include "project/exporter/SExportController.h"
#include "project/report/SReportController.h"

namespace
{
// The settings object comes from the application services and is not a copy, so both fields are
// written before every export; otherwise the operation or dialog choice of an earlier one would
// apply.
void StoreRequest(SExportSettings& settings, ExportOperation operation, bool flag)
{
    settings.m_eOperation = operation;
    settings.m_bNoDialog = flag;
}
} // namespace

// ----- export and report -----

bool SQVRCommandExport::IsEnabledExport() const
{
    // The comparison is strict: a latest end of exactly 0 leaves the command disabled.
    return Project() != nullptr && Project()->GetLatestElementEnd() > STime(0.0);
}

bool SQVRCommandExport::Export(ExportOperation operation, bool flag)
{
    SQVRCommandServices* application = Services();
    SExportSettings* settings = application != nullptr ? application->GetExportSettings() : nullptr;
    SExportControllerBase* exporter =
        m_Commands.GetOwner() != nullptr ? m_Commands.GetOwner()->GetExportController() : nullptr;
    // Both objects are checked before playback stops, so a refused call changes neither the
    // transport nor the stored settings. Settings that are not null also prove that the services
    // pointer used below is not null.
    if (settings == nullptr || exporter == nullptr)
        return false;
    m_Commands.StopPlaying();
    StoreRequest(*settings, operation, flag);
    return exporter->Export(*settings, application->IsStoreFocused());
}

void SQVRCommandExport::ExportCutVideo(ExportOperation operation, bool flag)
{
    SQVRCommandServices* application = Services();
    SExportSettings* settings = application != nullptr ? application->GetExportSettings() : nullptr;
    SExportControllerBase* exporter =
        m_Commands.GetOwner() != nullptr ? m_Commands.GetOwner()->GetExportController() : nullptr;
    if (settings == nullptr || exporter == nullptr)
        return;
    m_Commands.StopPlaying();
    StoreRequest(*settings, operation, flag);
    // Unlike Export, this passes no store focus and hands no result back, so a caller cannot tell
    // a refusal from a finished call.
    exporter->ExportCutVideo(*settings);
}

bool SQVRCommandExport::OnReport(const SString& title)
{
    if (Project() == nullptr)
        return false;
    // The controller lives on the stack and is gone once ShowReport has returned.
    SReportController report;
    return report.ShowReport(Project(), title);
}
