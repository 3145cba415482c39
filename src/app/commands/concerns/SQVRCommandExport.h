#pragma once

#include "app/commands/concerns/SQVRCommandConcern.h"
#include "foundation/files/SFileSpec.h"
#include "project/export/SExportSettings.h"

/**
    A timeline document's export and cue-sheet report.
    A base of the document's SQVRCommandController, on which its members are called. Main thread only.
*/
class SQVRCommandExport : public SQVRCommandConcern
{
public:
    using SQVRCommandConcern::SQVRCommandConcern;

    /** Anything to export: the latest element end lies after 0. */
    bool IsEnabledExport() const;
    bool IsEnabledExportCutVideo() const { return IsEnabledExport(); }
    bool IsEnabledReport() const { return IsEnabledExport(); }
    /** Stops playback, records the operation and the flag (no dialog) in the application's settings, exports. */
    bool Export(ExportOperation operation, bool flag);
    void ExportCutVideo(ExportOperation operation, bool flag);
    /** The cue-sheet report of the project, titled. */
    bool OnReport(const SString& title);
};
