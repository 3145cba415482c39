/*
 * Keeps one attached controller pointer and turns incoming calls into calls on it, testing the
 * pointer at the moment of the call. SetCuratorController is the one place that changes the
 * pointer, and it rebuilds the project link and the dialog's callbacks in step, so the three
 * agree. The destructor detaches through the same path.
 */
#include "curator/controller/SCuratorLink.h"

#include "app/controllers/SProjectController.h"
#include "app/host/SHostProjectLink.h"
#include "app/shell/windows/SCuratorDlg.h"
#include "curator/controller/SCuratorController.h"
#include "foundation/types/SCuratorShowStruct.h"

SCuratorLink::SCuratorLink(SCuratorDlg* dialog) : m_pDialog(dialog) {}

SCuratorLink::~SCuratorLink()
{
    // The dialog's callbacks capture this object, so they are replaced before it goes. The dialog
    // must still exist at this point.
    SetCuratorController(nullptr);
}

void SCuratorLink::SetCuratorController(SCuratorController* controller)
{
    if (controller == m_pController)
        return;
    // The old link was built on the old controller's project data and sound controller, so it goes
    // before the pointer moves on.
    m_pProjectLink.reset();
    m_pController = controller;
    // Both getters are dereferenced unchecked: the controller must have its project data and
    // project controller before it is attached.
    if (m_pController != nullptr)
        m_pProjectLink = std::make_unique<SHostProjectLink>(*m_pController->GetProjectData(),
                                                            m_pController->GetProjectController()->GetSoundController());
    if (m_pDialog == nullptr)
        return;
    if (m_pController == nullptr)
    {
        m_pDialog->AttachController({});
        return;
    }
    m_pDialog->AttachController([this](bool active) {
        if (m_pController != nullptr)
            m_pController->SetTimelineProjectActive(active);
    },
                                [this](const SCuratorShowStruct& request) {
                                    if (m_pController != nullptr)
                                        m_pController->ShowInCurator(request);
                                });
}

SHostLinkProject* SCuratorLink::GetProjectController()
{
    return m_pProjectLink.get();
}

bool SCuratorLink::OpenDocument(const SFileSpec& file, const SBitFlags& flags, SRunModeInfo* runMode, SResult* result)
{
    return m_pController != nullptr && m_pController->OpenDocument(file, flags, runMode, result);
}

void SCuratorLink::Export(SExportSettings& settings)
{
    if (m_pController != nullptr)
        m_pController->Export(settings);
}

void SCuratorLink::ResetExportSettings()
{
    if (m_pController != nullptr)
        m_pController->ResetExportSettings();
}

void SCuratorLink::NotifyPluginAvailability()
{
    if (m_pController != nullptr)
        m_pController->NotifyPluginAvailability();
}

SProjectData* SCuratorLink::GetProjectData()
{
    return m_pController != nullptr ? m_pController->GetProjectData() : nullptr;
}
