// The main window's frames: which frame stands at a place of a strip, and the upper-right and
// upper-middle frames the control bar asks for.

#include "mainwindow/window/SMasterWindow.h"

#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/panels/SPanelPlaceholder.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/SStoreBinTabComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/video/ExternalVideoWindow.h"
#include "mainwindow/video/SVideoComponent.h"
#include "ui/look/SColorMgr.h"

std::unique_ptr<SWindowPanel> SMasterWindow::CreatePanel(SHorizontalWindowStrip* strip, int frameIndex,
                                                         int stripIndex, int frameCount)
{
    juce::String name;
    EPanel_ID id = kPanelNone;
    juce::Component* content = nullptr;
    if (stripIndex == 0)
    {
        if (frameIndex == 0)
        {
            name = "Store & Bin";
            id = kPanelSearch;
            content = m_pStoreBinTabs.get();
        }
        else if (frameIndex == 1 && frameCount == 3)
        {
            name = "Video";
            id = kPanelUpperMiddle;
            content = m_pVideo.get();
        }
        else
        {
            name = "Inspector";
            id = (frameIndex == 2 || (frameIndex == 1 && frameCount == 2)) ? kPanelInspector : kPanelMeters;
            content = m_pInspector.get();
        }
    }
    else if (stripIndex == 1)
    {
        if (frameIndex == 0)
        {
            name = "Store Preview & Timeline";
            id = kPanelClipPreview;
            content = m_pPreviewTimelineTabs.get();
        }
        else
        {
            name = "VU Meter";
            id = kPanelMeters;
            content = m_pMeters.get();
        }
    }
    else
        return nullptr;
    auto frame = std::make_unique<SWindowPanel>(strip, name, kBackgroundColor, 0, id);
    frame->ShowContent(content);
    return frame;
}

bool SMasterWindow::IsWideLayout() const
{
    SControlBar* bar = GetControlBar();
    return bar != nullptr && bar->IsWideLayout();
}

SWindowPanel* SMasterWindow::GetUpperRightPanel() const
{
    const SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return nullptr;
    switch (upper->GetNumPanels())
    {
    case 3:
        return upper->GetPanel(2);
    case 2:
    {
        SWindowPanel* second = upper->GetPanel(1);
        if (IsWideLayout() && second->IsShowingContent(m_pVideo.get()))
            return nullptr;
        return second;
    }
    default:
        return nullptr;
    }
}

SWindowPanel* SMasterWindow::GetUpperMiddlePanel() const
{
    const SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return nullptr;
    switch (upper->GetNumPanels())
    {
    case 3:
        return upper->GetPanel(1);
    case 2:
    {
        SWindowPanel* second = upper->GetPanel(1);
        return IsWideLayout() && second->IsShowingContent(m_pVideo.get()) ? second : nullptr;
    }
    default:
        return nullptr;
    }
}

void SMasterWindow::ShowUpperRightPanel(juce::Component* content, const juce::String& name, EPanel_ID id)
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return;
    if (SWindowPanel* frame = GetUpperRightPanel())
    {
        frame->ShowContent(content);
        frame->setName(name);
        frame->SetID(id);
        upper->resized();
    }
    else
    {
        auto made = std::make_unique<SWindowPanel>(upper, name, kBackgroundColor, 0, id);
        made->ShowContent(content);
        upper->AddWindow(upper->GetNumPanels(), 0, std::move(made));
        upper->SizePanelsToSavedWidths();
    }
    if (SControlBar* bar = GetControlBar())
        bar->SetRightPanelState(id);
    if (!IsWideLayout())
        m_pVideo->setVisible(content == m_pVideo.get());
}

void SMasterWindow::ShowUpperMiddlePanel(juce::Component* content, const juce::String& name)
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return;
    if (SWindowPanel* frame = GetUpperMiddlePanel())
    {
        frame->ShowContent(content);
        frame->setName(name);
        upper->resized();
    }
    else
    {
        auto made = std::make_unique<SWindowPanel>(upper, name, kBackgroundColor, 0, kPanelUpperMiddle);
        made->ShowContent(content);
        upper->AddWindow(1, 0, std::move(made));
        upper->SizePanelsToSavedWidths();
    }
    m_pVideo->setVisible(true);
}

void SMasterWindow::ShowInspector()
{
    ShowUpperRightPanel(m_pInspector.get(), "Inspector", kPanelInspector);
}

void SMasterWindow::ShowMarkers()
{
    ShowUpperRightPanel(m_pMarkers.get(), "Markers", kPanelMarkers);
}

void SMasterWindow::ShowFCPX()
{
    ShowUpperRightPanel(m_pFCPX.get(), "Final Cut Pro X Import", kPanelFCPX);
    m_pFCPX->Initialize();
}

void SMasterWindow::ShowVideo()
{
    ShowUpperRightPanel(m_pVideo.get(), "Video", kPanelVideo);
    m_pVideo->setVisible(true);
}

void SMasterWindow::ShowVideoWide()
{
    ShowUpperMiddlePanel(m_pVideo.get(), "Video");
    m_pVideo->setVisible(true);
}

void SMasterWindow::HideInspector(bool keepVideo)
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    if (SWindowPanel* frame = GetUpperRightPanel(); upper != nullptr && frame != nullptr)
        upper->DeleteChild(frame);
    if (SControlBar* bar = GetControlBar())
        bar->SetRightPanelState(kPanelNone);
    if (!IsWideLayout() && !keepVideo)
        m_pVideo->setVisible(false);
}

void SMasterWindow::HideMarkers(bool keepVideo)
{
    HideInspector(keepVideo);
}

void SMasterWindow::HideFCPX()
{
    // The host links call this after a send whatever the frame shows: another panel stays.
    if (IsShowingFCPX())
        HideInspector(false);
}

void SMasterWindow::HideVideoPanelIfShown()
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    SWindowPanel* frame = GetUpperRightPanel();
    if (upper != nullptr && frame != nullptr && frame->GetID() == kPanelVideo)
    {
        upper->DeleteChild(frame);
        if (SControlBar* bar = GetControlBar())
            bar->SetRightPanelState(kPanelNone);
    }
    m_pVideo->setVisible(false);
}

void SMasterWindow::HideVideoWide(bool)
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    if (SWindowPanel* frame = GetUpperMiddlePanel(); upper != nullptr && frame != nullptr)
        upper->DeleteChild(frame);
    m_pVideo->setVisible(false);
}

void SMasterWindow::ShowVideoWindowExternal()
{
    if (m_pExternalVideo != nullptr)
        return;
    // The panel leaves its frame for the pop-out window's content.
    if (juce::Component* parent = m_pVideo->getParentComponent())
        parent->removeChildComponent(m_pVideo.get());
    m_pVideo->ShowTitle(false);
    m_pVideo->setExternVideoWindowExists(true);
    m_pExternalVideo = std::make_unique<ExternalVideoWindow>(*this, *m_pVideo);
    m_pVideo->setVisible(true);
    SVideoComponent* video = m_pVideo.get();
    m_pExternalVideo->SetMenuShowingQuery([video] { return video->isMenuShowing(); });
    m_pExternalVideo->SetOnTopListener([video](bool onTop) { video->setVideoVisorOnTop(onTop); });
    m_pExternalVideo->SetMovedListener([video](bool moved, bool resized) { video->componentMovedOrResized(moved, resized); });
    m_pExternalVideo->SetShownListener([video](bool shown) { video->setVisibleWithoutClearing(shown); });
    m_pExternalVideo->SetCloseCallback([] {
        if (SControlBar* bar = SControlBar::Get())
            bar->CloseExternVideoWindow();
    });
    // Where the user left it; the first time centred at 40 % of the main display each way.
    if (m_PopOutBounds.getWidth() != 0)
        m_pExternalVideo->setBounds(m_PopOutBounds);
    else if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        m_pExternalVideo->centreWithSize(display->totalArea.getWidth() * 2 / 5, display->totalArea.getHeight() * 2 / 5);
}

void SMasterWindow::CloseVideoWindowExternal()
{
    if (m_pExternalVideo == nullptr)
        return;
    if (!m_pExternalVideo->isMinimised())
        m_PopOutBounds = m_pExternalVideo->getBounds();
    m_pExternalVideo.reset();
    m_pVideo->setExternVideoWindowExists(false);
    m_pVideo->ShowTitle(true);
    m_pVideo->setVisible(false);
}

void SMasterWindow::ShowStore(bool takeFocus)
{
    m_pStoreBinTabs->GetTabs().setCurrentTabIndex(0);
    if (!takeFocus)
        return;
    m_pSearch->grabKeyboardFocus();
    if (auto* frame = m_pSearch->findParentComponentOfClass<SWindowPanel>())
        frame->BecomeActive();
}

void SMasterWindow::ShowBin()
{
    m_pStoreBinTabs->GetTabs().setCurrentTabIndex(1);
}
