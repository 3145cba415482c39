#include "mainwindow/tabs/SDocumentTabs.h"

#include <algorithm>

#include "app/controllers/SQVRProjectController.h"
#include "app/shell/controller/SApplicationController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/tabs/STabCloseButton.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/commands/SCommandChain.h"
#include "ui/look/SColorMgr.h"

SDocumentTabs::SDocumentTabs(SMainWindowBase& owner, STabsHost& tabsHost, SCommandChain& chain, GoneHook gone)
    : m_Owner(owner), m_TabsHost(tabsHost), m_Chain(chain), m_Gone(std::move(gone))
{
}

SDocumentTabs::~SDocumentTabs()
{
    ReleaseAll();
}

void SDocumentTabs::SetTabHolder(SStorePreviewTimelineTabComponent& holder)
{
    m_pHolder = &holder;
}

SStorePreviewTimelineTabs* SDocumentTabs::Tabs() const
{
    return m_pHolder != nullptr ? &m_pHolder->GetTabs() : nullptr;
}

SJuceTimelineView* SDocumentTabs::Add(const SProjectData* data)
{
    auto view = std::make_unique<SJuceTimelineView>(m_iNextNumber, &m_Owner);
    view->NewDocument(data);
    return Place(std::move(view));
}

SJuceTimelineView* SDocumentTabs::Open(const SFileSpec& file)
{
    if (!file.IsValid())
        return nullptr;
    auto view = std::make_unique<SJuceTimelineView>(m_iNextNumber, &m_Owner);
    // A file that cannot be read has been reported by the view, which goes again without a number.
    if (!view->OpenDocument(file))
        return nullptr;
    return Place(std::move(view));
}

SJuceTimelineView* SDocumentTabs::Place(std::unique_ptr<SJuceTimelineView> view)
{
    SStorePreviewTimelineTabs* tabs = Tabs();
    if (tabs == nullptr)
        return nullptr;
    SJuceTimelineView* shown = view.get();
    m_Views.push_back(std::move(view));
    tabs->addTab(shown->GetDocumentTitle(), kBackgroundColor, shown, false);
    // The tab's button owns its close button.
    auto close = std::make_unique<STabCloseButton>(shown, m_TabsHost);
    if (juce::TabBarButton* button = tabs->getTabbedButtonBar().getTabButton(tabs->getNumTabs() - 1))
        button->setExtraComponent(close.release(), juce::TabBarButton::afterText);
    Show(GetCount() - 1, true);
    ++m_iNextNumber;
    return shown;
}

void SDocumentTabs::Show(int index, bool takeFocus)
{
    SJuceTimelineView* view = Get(index);
    SStorePreviewTimelineTabs* tabs = Tabs();
    if (view == nullptr || tabs == nullptr)
        return;
    tabs->setCurrentTabIndex(index + 1);
    if (!takeFocus)
        return;
    view->grabKeyboardFocus();
    // The frame follows the focus; where the desktop gives the window no keyboard focus (an X
    // server without a window manager) it is made the active frame all the same.
    if (auto* frame = view->findParentComponentOfClass<SWindowPanel>())
        frame->BecomeActive();
}

SJuceTimelineView* SDocumentTabs::GetFront() const
{
    SStorePreviewTimelineTabs* tabs = Tabs();
    const int front = tabs != nullptr ? tabs->getCurrentTabIndex() : 0;
    return front >= 1 ? Get(front - 1) : nullptr;
}

int SDocumentTabs::GetFrontIndex() const
{
    if (m_Views.empty())
        return -1;
    SStorePreviewTimelineTabs* tabs = Tabs();
    const int front = tabs != nullptr ? tabs->getCurrentTabIndex() : 0;
    return front >= 1 ? front - 1 : 0;
}

SJuceTimelineView* SDocumentTabs::Get(int index) const
{
    return index >= 0 && index < GetCount() ? m_Views[static_cast<size_t>(index)].get() : nullptr;
}

int SDocumentTabs::IndexOf(const SJuceTimelineView* view) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_Views[static_cast<size_t>(i)].get() == view)
            return i;
    return -1;
}

bool SDocumentTabs::Holds(const SQVRProjectController* project) const
{
    return project != nullptr && std::any_of(m_Views.begin(), m_Views.end(), [project](const auto& view) {
               return &view->GetController() == project;
           });
}

juce::String SDocumentTabs::GetTabText(const SJuceTimelineView* view) const
{
    const int index = IndexOf(view);
    SStorePreviewTimelineTabs* tabs = Tabs();
    return index >= 0 && tabs != nullptr ? tabs->getTabNames()[index + 1] : juce::String();
}

void SDocumentTabs::SetTitle(SJuceTimelineView* view, const juce::String& title)
{
    if (const int index = IndexOf(view); index >= 0)
        if (SStorePreviewTimelineTabs* tabs = Tabs())
            tabs->setTabName(index + 1, title);
}

bool SDocumentTabs::CloseFront(bool force)
{
    // A forced close (after a document was sent to a host) closes the document in front and
    // nothing else: with the Clip Preview tab in front no document is named.
    if (force)
        return Close(GetFront(), true);
    return Close(GetFrontIndex(), false);
}

bool SDocumentTabs::Close(SJuceTimelineView* view, bool force)
{
    const int index = IndexOf(view);
    return index >= 0 && Close(index, force);
}

bool SDocumentTabs::Close(int index, bool force)
{
    SJuceTimelineView* view = Get(index);
    SStorePreviewTimelineTabs* tabs = Tabs();
    if (view == nullptr || tabs == nullptr)
        return false;
    const int front = tabs->getCurrentTabIndex();
    const int count = GetCount();
    if (!force && !view->CloseDocument())
        return false;

    view->PreDestroy();
    if (m_Gone)
        m_Gone(view);
    m_Chain.Remove(view);
    // The list loses the view before the tabs do, so a front tab that changes on the way
    // names a document that stays.
    std::unique_ptr<SJuceTimelineView> closed = std::move(m_Views[static_cast<size_t>(index)]);
    m_Views.erase(m_Views.begin() + index);
    tabs->removeTab(index + 1);
    closed.reset();

    const bool wasInFront = index == front - 1 || (front == 0 && count > 0 && index == 0);
    if (wasInFront)
    {
        if (!IsEmpty())
            Show(std::min(index, GetCount() - 1), true);
        else
            tabs->setCurrentTabIndex(0);
    }
    if (IsEmpty())
        if (SApplicationController* application = SApplicationController::Get())
            application->SetActiveProject(nullptr);
    return true;
}

bool SDocumentTabs::CloseAll()
{
    while (!IsEmpty())
        if (!CloseFront(false))
            return false;
    return true;
}

void SDocumentTabs::ReleaseAll()
{
    for (const std::unique_ptr<SJuceTimelineView>& view : m_Views)
        view->PreDestroy();
    // Out of the list before they go: what a closing view tells the panels finds no documents.
    std::vector<std::unique_ptr<SJuceTimelineView>> closing = std::move(m_Views);
    m_Views.clear();
    closing.clear();
}
