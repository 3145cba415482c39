/*
 * Forwards each request of the Curator to a part of the window that is looked up at the moment of
 * the call. Panels come through one lookup by id, the two bars through lookups of their own, and
 * the documents through a held reference. No panel or bar pointer is kept between calls, so a
 * panel may go or be made again without this object being told.
 */
#include "mainwindow/window/SWindowCuratorHost.h"

#include <utility>

#include "app/host/SPluginManager.h"
#include "foundation/time/STime.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "mainwindow/tabs/SDocumentTabs.h"
#include "app/controllers/SQVRProjectController.h"
#include "timeline/document/SJuceTimelineView.h"

// The move takes over the callbacks, but the documents member is a reference, so the tabs must
// outlive this object.
SWindowCuratorHost::SWindowCuratorHost(Window window) : m_Window(std::move(window))
{
}

template <class Panel>
Panel* SWindowCuratorHost::PanelOf(EPanel_ID id) const
{
    // The cast also gives null when the id holds a component of another type, so callers need a
    // single null test. Only this callback may be left empty: calling an empty std::function
    // throws.
    return m_Window.panel ? dynamic_cast<Panel*>(m_Window.panel(id)) : nullptr;
}

void SWindowCuratorHost::ShowStore(bool focus)
{
    m_Window.showStore(focus);
}

STime SWindowCuratorHost::GetStoreLength() const
{
    const SStoreComponent* search = PanelOf<SStoreComponent>(kPanelSearch);
    return search != nullptr ? search->GetLength() : STime();
}

void SWindowCuratorHost::SetStoreLength(const STime& length)
{
    if (SStoreComponent* search = PanelOf<SStoreComponent>(kPanelSearch))
        search->SetLength(length);
}

void SWindowCuratorHost::SetVolumeDisplay(float volume)
{
    if (SControlBar* bar = m_Window.controlBar())
        bar->SetVolumeDisplay(volume);
}

void SWindowCuratorHost::ShowFCPXPanel()
{
    m_Window.showFCPX();
}

void SWindowCuratorHost::UpdateTransport()
{
    if (SControlBar* bar = m_Window.controlBar())
        bar->UpdateTransport();
}

void SWindowCuratorHost::UpdateAddUpgradeButton(const SCueInfo& cue)
{
    if (SStatusBarComponent* status = m_Window.statusBar())
        status->UpdateAddUpgradeButton(cue);
}

bool SWindowCuratorHost::MarkersAutoShow() const
{
    const SMarkersComponent* markers = PanelOf<SMarkersComponent>(kPanelMarkers);
    return markers != nullptr && markers->AutoShow();
}

bool SWindowCuratorHost::GetMarkersTempoSearchParams(float& tempo, STime& start, STime& length) const
{
    SMarkersComponent* markers = PanelOf<SMarkersComponent>(kPanelMarkers);
    // On false the three outputs are left untouched, so the caller must check the result before
    // reading them.
    if (markers == nullptr || !markers->IsValidTempoSelected())
        return false;
    markers->GetTempoSearchParams(tempo, start, length);
    return true;
}

SProjectController* SWindowCuratorHost::GetCurrentDocument() const
{
    SJuceTimelineView* view = m_Window.documents.Get(m_Window.documents.GetFrontIndex());
    return view != nullptr ? view->GetProjectController() : nullptr;
}

void SWindowCuratorHost::ShowCurrentDocument(bool focus)
{
    // Tested first because the front index means nothing without documents.
    if (!m_Window.documents.IsEmpty())
        m_Window.documents.Show(m_Window.documents.GetFrontIndex(), focus);
}

void SWindowCuratorHost::ShowBin()
{
    m_Window.showBin();
}

void SWindowCuratorHost::CancelPluginOperation()
{
    // Goes to the shared manager, not through the window's lookups, so it works whichever panels
    // exist.
    SPluginManager::Get().CancelPluginOperation();
}

void SWindowCuratorHost::ShowInspectorStore()
{
    if (SInspectorComponent* inspector = PanelOf<SInspectorComponent>(kPanelInspector))
        inspector->ShowInspectorStore();
}

SCuratorInspectorStore* SWindowCuratorHost::GetInspectorStore()
{
    SInspectorComponent* inspector = PanelOf<SInspectorComponent>(kPanelInspector);
    return inspector != nullptr ? inspector->GetInspectorStore() : nullptr;
}
