#pragma once
// The open project as the host links see it: its document, its playback and its export
// controller, exporting without a dialog to the target the link chose.

#include <memory>

#include "app/host/SHostLinkServices.h"

class SExportController;
class SExportEngineFactory;
class SSoundController;

/**
    A project behind the host links' SHostLinkProject: the links export it with operation 4
    through its own export controller, and stop its playback through its sound controller
    when it has one. Main thread.
*/
class SHostProjectLink : public SHostLinkProject
{
public:
    /** Over the document (not owned) and, when given, its sound controller (not owned). */
    SHostProjectLink(SProjectData& project, SSoundController* sound = nullptr,
                     std::shared_ptr<SExportEngineFactory> engines = nullptr);
    ~SHostProjectLink() override;

    SProjectData* GetProjectData() override { return &m_Project; }
    void StopPlaying() override;
    SFileSpec GetSuggestedExportFile(const SExportSettings& settings, unsigned long maxLength) override;
    /** True only when the export reported success, its record has no error and the file exists. */
    bool Export(SExportSettings& settings) override;

private:
    SProjectData& m_Project;
    SSoundController* m_pSound;
    std::unique_ptr<SExportController> m_pExport;
};
