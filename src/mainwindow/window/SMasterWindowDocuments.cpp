// The main window's documents: one tab per open project after the Clip Preview tab, in the
// order of the document list.

#include "mainwindow/window/SMasterWindow.h"

#include <algorithm>

#include "app/shell/SApplicationController.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/STabCloseButton.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SFileChooser.h"
#include "ui/look/SColorMgr.h"

SJuceTimelineView* SMasterWindow::AddDocumentView(const SProjectData* data)
{
    auto view = std::make_unique<SJuceTimelineView>(m_iNextDocumentNumber, this);
    view->NewDocument(data);
    return PlaceDocument(std::move(view));
}

SJuceTimelineView* SMasterWindow::OpenDocumentView(const SFileSpec& file)
{
    if (!file.IsValid())
        return nullptr;
    auto view = std::make_unique<SJuceTimelineView>(m_iNextDocumentNumber, this);
    // A file that cannot be read has been reported by the view, which goes again without a number.
    if (!view->OpenDocument(file))
        return nullptr;
    return PlaceDocument(std::move(view));
}

SJuceTimelineView* SMasterWindow::PlaceDocument(std::unique_ptr<SJuceTimelineView> view)
{
    SJuceTimelineView* shown = view.get();
    SStorePreviewTimelineTabs& tabs = m_pPreviewTimelineTabs->GetTabs();
    m_Documents.push_back(std::move(view));
    tabs.addTab(shown->GetDocumentTitle(), kBackgroundColor, shown, false);
    // The tab's button owns its close button.
    auto close = std::make_unique<STabCloseButton>(shown, *this);
    if (juce::TabBarButton* button = tabs.getTabbedButtonBar().getTabButton(tabs.getNumTabs() - 1))
        button->setExtraComponent(close.release(), juce::TabBarButton::afterText);
    ShowDocument(GetNumDocuments() - 1, true);
    ++m_iNextDocumentNumber;
    return shown;
}

bool SMasterWindow::OpenDocument()
{
    SFileChooser chooser;
    const SFileSpec file = chooser.ChooseQVRProject(this);
    if (!file.IsValid())
        return false;
    return OpenDocumentInTimelineOrCurator(file);
}

bool SMasterWindow::OpenDocumentInTimelineOrCurator(const SFileSpec& file)
{
    return OpenDocumentView(file) != nullptr;
}

void SMasterWindow::ShowDocument(int index, bool takeFocus)
{
    SJuceTimelineView* view = GetDocument(index);
    if (view == nullptr)
        return;
    m_pPreviewTimelineTabs->GetTabs().setCurrentTabIndex(index + 1);
    if (!takeFocus)
        return;
    view->grabKeyboardFocus();
    // The frame follows the focus; where the desktop gives the window no keyboard focus (an X
    // server without a window manager) it is made the active frame all the same.
    if (auto* frame = view->findParentComponentOfClass<SWindowPanel>())
        frame->BecomeActive();
}

SJuceTimelineView* SMasterWindow::GetCurrentDocument()
{
    if (!m_pPreviewTimelineTabs)
        return nullptr;
    const int front = m_pPreviewTimelineTabs->GetTabs().getCurrentTabIndex();
    return front >= 1 ? GetDocument(front - 1) : nullptr;
}

int SMasterWindow::GetCurrentDocumentIndex() const
{
    if (m_Documents.empty())
        return -1;
    const int front = m_pPreviewTimelineTabs->GetTabs().getCurrentTabIndex();
    return front >= 1 ? front - 1 : 0;
}

SJuceTimelineView* SMasterWindow::GetDocument(int index) const
{
    return index >= 0 && index < GetNumDocuments() ? m_Documents[static_cast<size_t>(index)].get() : nullptr;
}

int SMasterWindow::IndexOfDocument(const SJuceTimelineView* view) const
{
    for (int i = 0; i < GetNumDocuments(); ++i)
        if (m_Documents[static_cast<size_t>(i)].get() == view)
            return i;
    return -1;
}

juce::String SMasterWindow::GetTabText(const SJuceTimelineView* view) const
{
    const int index = IndexOfDocument(view);
    return index >= 0 ? m_pPreviewTimelineTabs->GetTabs().getTabNames()[index + 1] : juce::String();
}

bool SMasterWindow::CloseCurrentDocument(bool force)
{
    // A forced close (after a document was sent to a host) closes the document in front and
    // nothing else: with the Clip Preview tab in front no document is named.
    if (force)
        return CloseDocument(GetCurrentDocument(), true);
    return CloseDocument(GetCurrentDocumentIndex(), false);
}

bool SMasterWindow::CloseDocument(SJuceTimelineView* view, bool force)
{
    const int index = IndexOfDocument(view);
    return index >= 0 && CloseDocument(index, force);
}

bool SMasterWindow::CloseDocument(int index, bool force)
{
    SJuceTimelineView* view = GetDocument(index);
    if (view == nullptr)
        return false;
    SStorePreviewTimelineTabs& tabs = m_pPreviewTimelineTabs->GetTabs();
    const int front = tabs.getCurrentTabIndex();
    const int count = GetNumDocuments();
    if (!force && !view->CloseDocument())
        return false;

    view->PreDestroy();
    if (SControlBar* bar = GetControlBar())
        bar->PlayerGone(view);
    if (m_pFocusedPanel == view)
        m_pFocusedPanel = nullptr;
    if (m_Commands.getFirstCommandTarget(0) == view)
        m_Commands.setFirstCommandTarget(GetCommandTarget());
    // The list loses the view before the tabs do, so a front tab that changes on the way
    // names a document that stays.
    std::unique_ptr<SJuceTimelineView> closed = std::move(m_Documents[static_cast<size_t>(index)]);
    m_Documents.erase(m_Documents.begin() + index);
    tabs.removeTab(index + 1);
    closed.reset();

    const bool wasInFront = index == front - 1 || (front == 0 && count > 0 && index == 0);
    if (wasInFront)
    {
        if (HaveDocuments())
            ShowDocument(std::min(index, GetNumDocuments() - 1), true);
        else
            tabs.setCurrentTabIndex(0);
    }
    if (!HaveDocuments())
    {
        m_Commands.setFirstCommandTarget(GetCommandTarget());
        if (SApplicationController* application = SApplicationController::Get())
            application->SetActiveProject(nullptr);
    }
    return true;
}

bool SMasterWindow::CloseAllDocuments()
{
    while (HaveDocuments())
        if (!CloseCurrentDocument(false))
            return false;
    return true;
}

void SMasterWindow::SetDocumentTitle(SJuceTimelineView* view, const juce::String& title)
{
    if (const int index = IndexOfDocument(view); index >= 0)
        m_pPreviewTimelineTabs->GetTabs().setTabName(index + 1, title);
}
