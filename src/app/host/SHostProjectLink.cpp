/*
 * Gives the host links a project they can silence, name an export for and export. Each instance
 * has one export controller, built over the same document and used for every export.
 * GetSuggestedExportFile only collects naming inputs, while Export runs the controller and then
 * checks the result on disk.
 */
#include "app/host/SHostProjectLink.h"

#include "app/controllers/SSoundController.h"
#include "project/document/SProjectData.h"
#include "project/export/SExportNaming.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/cues/SSeqElementSmart.h"

SHostProjectLink::SHostProjectLink(SProjectData& project, SSoundController* sound,
                                   std::shared_ptr<SExportEngineFactory> engines)
    : m_Project(project), m_pSound(sound), m_pExport(std::make_unique<SExportController>(&project, std::move(engines)))
{
}

SHostProjectLink::~SHostProjectLink() = default;

void SHostProjectLink::StopPlaying()
{
    if (m_pSound != nullptr)
        m_pSound->Stop();
}

SFileSpec SHostProjectLink::GetSuggestedExportFile(const SExportSettings& settings, unsigned long maxLength)
{
    SExportNaming::SingleFileInputs inputs;
    inputs.noDialog = settings.m_bNoDialog || settings.m_eOperation == eExportToTarget;
    inputs.exportSpec = m_Project.GetExportSpec();
    inputs.projectFile = m_Project.GetProjectFile();
    const SElementPtr first = m_Project.GetFirstElement();
    inputs.element = first.get();
    // Only a smart element with a chosen version adds a version name. The test for a negative
    // index must come first, as the unsigned cast would turn -1 into a huge index.
    if (const auto* smart = dynamic_cast<const SSeqElementSmart*>(first.get()); smart && smart->GetVersionIndex() >= 0)
        inputs.versionName = smart->GetNthVersionName(static_cast<unsigned long>(smart->GetVersionIndex()));
    inputs.maxLength = maxLength;
    return SExportNaming::SuggestedSingleFile(inputs);
}

bool SHostProjectLink::Export(SExportSettings& settings)
{
    // The caller's settings keep this operation after the call.
    settings.m_eOperation = eExportToTarget;
    const bool done = m_pExport->Export(settings, false);
    // A missing result record counts as no error, which leaves the decision to the other checks.
    const bool noError = settings.m_pResult == nullptr || settings.m_pResult->m_lErrorCode == 0;
    return done && noError && settings.m_TargetFile.IsValid() && settings.m_TargetFile.Exists();
}
