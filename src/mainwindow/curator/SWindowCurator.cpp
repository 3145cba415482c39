/*
 * Builds the window's Curator controller and publishes it through a link registered with the
 * application. The constructor completes the link before registering it, so whoever gets the link
 * finds the controller behind it; the destructor withdraws both. Either application singleton may
 * be absent, and the step that needs it is then skipped.
 */
#include "mainwindow/curator/SWindowCurator.h"

#include "app/shell/controller/SApplicationController.h"
#include "app/shell/controller/SQVRApplicationController.h"

namespace
{
SCuratorDlg* WindowCuratorDialog()
{
    SApplicationController* application = SApplicationController::Get();
    return application != nullptr ? application->GetCurator() : nullptr;
}
} // namespace

SWindowCurator::SWindowCurator(SCuratorHost* host)
    : m_Curator(host), m_Link(WindowCuratorDialog()), m_SpottingSearch(host, [this] { return &m_Curator; })
{
    // The controller is reached by the host links and the command controller while it lives.
    m_Link.SetCuratorController(&m_Curator);
    if (SQVRApplicationController* application = SQVRApplicationController::Get())
        application->SetCuratorLink(&m_Link);
    if (SApplicationController* application = SApplicationController::Get())
        m_Curator.SetTimelineProjectActive(application->GetActiveProject() != nullptr);
}

SWindowCurator::~SWindowCurator()
{
    m_Curator.SetNotificationTarget(nullptr);
    // Only this window's own link is withdrawn; another one registered in the meantime stays.
    if (SQVRApplicationController* application = SQVRApplicationController::Get())
        if (application->GetCuratorLink() == &m_Link)
            application->SetCuratorLink(nullptr);
    m_Link.SetCuratorController(nullptr);
}
