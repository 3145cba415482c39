/*
 * Owns the Curator controller, publishes it through a link and drives it from a timer.
 * Construction connects the link to the controller before registering it and starts the timer
 * last; destruction stops the ticks first, then withdraws the link and disconnects it.
 */
#include "mainwindow/panels/SSearchPanelPlaceholder.h"

#include <algorithm>
#include <cmath>

#include "app/shell/SApplicationController.h"
#include "app/shell/SQVRApplicationController.h"

namespace
{
SCuratorDlg* SearchPanelCuratorDialog()
{
    SApplicationController* application = SApplicationController::Get();
    return application != nullptr ? application->GetCurator() : nullptr;
}
} // namespace

SSearchPanelPlaceholder::SSearchPanelPlaceholder(SCuratorHost* host)
    : SPanelPlaceholder("Search", kSearchPanel, true), m_Link(SearchPanelCuratorDialog()),
      m_SpottingSearch(host, [this] { return &m_Curator; })
{
    m_Link.SetCuratorController(&m_Curator);
    if (SQVRApplicationController* application = SQVRApplicationController::Get())
        application->SetCuratorLink(&m_Link);
    // Later changes of the active project reach the controller through the Curator dialog.
    if (SApplicationController* application = SApplicationController::Get())
        m_Curator.SetTimelineProjectActive(application->GetActiveProject() != nullptr);
    startTimer(kCuratorTickMs);
}

SSearchPanelPlaceholder::~SSearchPanelPlaceholder()
{
    stopTimer();
    // Only this panel's own link is withdrawn; if another has been registered since, it stays.
    if (SQVRApplicationController* application = SQVRApplicationController::Get())
        if (application->GetCuratorLink() == &m_Link)
            application->SetCuratorLink(nullptr);
    m_Link.SetCuratorController(nullptr);
}

void SSearchPanelPlaceholder::SetStoreLength(const STime& length)
{
    // The difference is tested before the 1 s floor applies: with 30.0 kept, 30.02 is dropped,
    // while 0.5 passes and is stored as 1.0.
    if (std::abs(length.GetSeconds() - m_StoreLength.GetSeconds()) < 0.0333)
        return;
    m_StoreLength = STime(std::max(1.0, length.GetSeconds()));
}

void SSearchPanelPlaceholder::timerCallback()
{
    m_Curator.OnPeriodicalAction();
}
