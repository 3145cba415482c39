// The main window's frames: which frame stands at a place of a strip, and the upper-right and
// upper-middle frames and the pop-out window placed as the panel layout says.

#include "mainwindow/window/SMasterWindow.h"

#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/tabs/SStoreBinTabComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/video/ExternalVideoWindow.h"
#include "mainwindow/video/SVideoComponent.h"
#include "ui/look/SColorMgr.h"

// Builds the frame for one place of a strip and returns null for a strip other than 0 or 1.
// Contents are handed over as raw pointers to the window's own components, so ownership stays with
// the window's members and the same component can later be shown in another frame.
std::unique_ptr<SWindowPanel> SMasterWindow::CreatePanel(SHorizontalWindowStrip* strip, int frameIndex,
                                                         int stripIndex, int frameCount)
{
    juce::String name;
    EPanel_ID id = kPanelNone;
    juce::Component* content = nullptr;
    if (stripIndex == 0)
    {
        // The place alone doesn't settle the panel, because the middle frame is optional. With
        // three frames, index 1 is the video and index 2 the inspector; with two frames, index 1
        // is already the inspector.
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

// Walks the upper strip's frames in index order and returns the first whose ID is any of those
// given, so the order of the IDs in the list doesn't matter. The result is null when there is no
// upper strip or no match.
SWindowPanel* SMasterWindow::FindUpperFrame(std::initializer_list<EPanel_ID> ids) const
{
    const SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return nullptr;
    for (int i = 0; i < upper->GetNumPanels(); ++i)
        if (SWindowPanel* frame = upper->GetPanel(i))
            for (const EPanel_ID id : ids)
                if (frame->GetID() == id)
                    return frame;
    return nullptr;
}

// The right slot is known by the ID of what it shows, not by its index, which shifts when the
// middle frame comes or goes. The list has to match the cases in PlaceRightFrame: a panel missing
// here would not be found again, and the next placement would add a second frame beside it.
SWindowPanel* SMasterWindow::GetUpperRightPanel() const
{
    return FindUpperFrame({kPanelInspector, kPanelMarkers, kPanelVideo, kPanelFCPX});
}

SWindowPanel* SMasterWindow::GetUpperMiddlePanel() const
{
    return FindUpperFrame({kPanelUpperMiddle});
}

// Shows a panel in the right slot, reusing the frame that stands there or appending one if there
// is none. A panel that doesn't belong in the slot, kPanelNone included, leaves the strip as it
// is.
void SMasterWindow::PlaceRightFrame(EPanel_ID panel)
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return;
    juce::Component* content = nullptr;
    juce::String name;
    switch (panel)
    {
    case kPanelInspector:
        content = m_pInspector.get();
        name = "Inspector";
        break;
    case kPanelMarkers:
        content = m_pMarkers.get();
        name = "Markers";
        break;
    case kPanelVideo:
        content = m_pVideo.get();
        name = "Video";
        break;
    case kPanelFCPX:
        content = m_pFCPX.get();
        name = "Final Cut Pro X Import";
        break;
    default:
        return;
    }
    if (SWindowPanel* frame = GetUpperRightPanel())
    {
        frame->ShowContent(content);
        frame->setName(name);
        // The ID must follow the content, since later lookups go by it.
        frame->SetID(panel);
        upper->resized();
    }
    else
    {
        auto made = std::make_unique<SWindowPanel>(upper, name, kBackgroundColor, 0, panel);
        made->ShowContent(content);
        upper->AddWindow(upper->GetNumPanels(), 0, std::move(made));
        upper->SizePanelsToSavedWidths();
    }
    if (panel == kPanelFCPX)
        m_pFCPX->Initialize();
}

// A docked video outside the narrow right slot carries kPanelUpperMiddle rather than kPanelVideo,
// which keeps GetUpperRightPanel from taking it for the right frame.
void SMasterWindow::PlaceMiddleFrame()
{
    SHorizontalWindowStrip* upper = GetStrip(0);
    if (upper == nullptr)
        return;
    if (SWindowPanel* frame = GetUpperMiddlePanel())
    {
        frame->ShowContent(m_pVideo.get());
        frame->setName("Video");
        upper->resized();
    }
    else
    {
        auto made = std::make_unique<SWindowPanel>(upper, "Video", kBackgroundColor, 0, kPanelUpperMiddle);
        made->ShowContent(m_pVideo.get());
        // Index 1 lies directly after Store & Bin, so a strip of bin and inspector becomes bin,
        // video, inspector.
        upper->AddWindow(1, 0, std::move(made));
        upper->SizePanelsToSavedWidths();
    }
}

// Callers pass a lookup's result unchecked, so a null frame does nothing.
void SMasterWindow::RemoveUpperFrame(SWindowPanel* frame)
{
    if (SHorizontalWindowStrip* upper = GetStrip(0); upper != nullptr && frame != nullptr)
        upper->DeleteChild(frame);
}

// Brings the frames from one layout state to the next. A closing pop-out goes first, so that it
// has let go of the video before a frame takes it; an opening one comes last, after the frames
// have been rearranged.
void SMasterWindow::PanelLayoutChanged(const SPanelLayout::State& before, const SPanelLayout::State& now)
{
    const bool popOutChanged = before.IsPopOutOpen() != now.IsPopOutOpen();
    if (popOutChanged && !now.IsPopOutOpen())
        ClosePopOut();
    // The docked video changing slots with the width keeps its frame, which changes its id.
    const bool videoToRight = before.middle && !now.middle && now.right == kPanelVideo && before.right != kPanelVideo;
    const bool videoToMiddle = !before.middle && now.middle && before.right == kPanelVideo && now.right != kPanelVideo;
    if (videoToRight)
    {
        // The old right frame has to go before the middle one is renamed. In the other order the
        // lookup would meet the video's frame first, now also a right-slot ID, and remove that
        // instead.
        if (before.right != kPanelNone)
            RemoveUpperFrame(GetUpperRightPanel());
        if (SWindowPanel* middle = GetUpperMiddlePanel())
            middle->SetID(kPanelVideo);
    }
    else if (videoToMiddle)
    {
        if (SWindowPanel* right = GetUpperRightPanel())
            right->SetID(kPanelUpperMiddle);
    }
    else
    {
        if (before.middle != now.middle)
        {
            if (now.middle)
                PlaceMiddleFrame();
            else
                RemoveUpperFrame(GetUpperMiddlePanel());
        }
        if (before.right != now.right)
        {
            // An empty slot is handled here because PlaceRightFrame ignores kPanelNone and would
            // leave the old frame standing.
            if (now.right == kPanelNone)
                RemoveUpperFrame(GetUpperRightPanel());
            else
                PlaceRightFrame(now.right);
        }
    }
    if (popOutChanged && now.IsPopOutOpen())
        OpenPopOut();
    // The video's own place changed, or in the narrow layout the one right slot changed hands;
    // a panel changing beside the wide layout's video leaves the picture (and playback) alone.
    else if (popOutChanged || before.middle != now.middle ||
             (before.right == kPanelVideo) != (now.right == kPanelVideo) || (!now.wide && before.right != now.right))
    {
        // The picture goes with the panel; the player keeps its video while the panel is away.
        const bool shown = now.IsVideoDocked() || now.IsPopOutOpen();
        // ClosePopOut has hidden the video by now, so a video that returns to a frame is shown
        // again here.
        m_pVideo->setVisibleWithoutClearing(shown);
        if (shown)
            m_pVideo->WindowIsVisible();
    }
}

void SMasterWindow::HideFCPX()
{
    // The host links call this after a send whatever the slot shows: another panel stays.
    m_PanelLayout.Hide(kPanelFCPX);
}

// Moves the one video panel into its own window; ClosePopOut undoes the title and window flags set
// here.
void SMasterWindow::OpenPopOut()
{
    if (m_pExternalVideo != nullptr)
        return;
    // The panel leaves its frame for the pop-out window's content.
    if (juce::Component* parent = m_pVideo->getParentComponent())
        parent->removeChildComponent(m_pVideo.get());
    m_pVideo->ShowTitle(false);
    m_pVideo->setExternVideoWindowExists(true);
    m_pExternalVideo = std::make_unique<ExternalVideoWindow>(*this, *m_pVideo);
    m_pVideo->setVisibleWithoutClearing(true);
    m_pVideo->WindowIsVisible();
    // The listeners hold a plain pointer, so the video panel must outlive the pop-out window.
    SVideoComponent* video = m_pVideo.get();
    m_pExternalVideo->SetMenuShowingQuery([video] { return video->isMenuShowing(); });
    m_pExternalVideo->SetOnTopListener([video](bool onTop) { video->setVideoVisorOnTop(onTop); });
    m_pExternalVideo->SetMovedListener([video](bool moved, bool resized) { video->componentMovedOrResized(moved, resized); });
    m_pExternalVideo->SetShownListener([video](bool shown) { video->setVisibleWithoutClearing(shown); });
    // Closing goes through the layout; dropping the window directly would leave the layout saying
    // that it is open.
    m_pExternalVideo->SetCloseCallback([this] { m_PanelLayout.PopOut(false); });
    // Where the user left it; the first time centred at 40 % of the main display each way.
    if (m_PopOutBounds.getWidth() != 0)
        m_pExternalVideo->setBounds(m_PopOutBounds);
    else if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        m_pExternalVideo->centreWithSize(display->totalArea.getWidth() * 2 / 5, display->totalArea.getHeight() * 2 / 5);
}

void SMasterWindow::ClosePopOut()
{
    if (m_pExternalVideo == nullptr)
        return;
    // A minimised window's bounds are not taken, so those stored earlier remain. They must be read
    // before the window is destroyed.
    if (!m_pExternalVideo->isMinimised())
        m_PopOutBounds = m_pExternalVideo->getBounds();
    m_pExternalVideo.reset();
    m_pVideo->setExternVideoWindowExists(false);
    m_pVideo->ShowTitle(true);
    m_pVideo->setVisibleWithoutClearing(false);
}

void SMasterWindow::ShowStore(bool takeFocus)
{
    // The tab comes to the front first, because a component that isn't showing can't take the
    // keyboard focus.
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
