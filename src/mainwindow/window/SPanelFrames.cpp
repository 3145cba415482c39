#include "mainwindow/window/SPanelFrames.h"

#include "mainwindow/fcpx/SFCPXComponent.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "mainwindow/video/ExternalVideoWindow.h"
#include "mainwindow/video/SVideoComponent.h"
#include "ui/look/SColorMgr.h"

SPanelFrames::SPanelFrames(juce::Component& mainWindow, SPanelLayout& layout, Panels panels,
                           std::function<SHorizontalWindowStrip*(int)> strip)
    : m_MainWindow(mainWindow), m_Layout(layout), m_Panels(panels), m_Strip(std::move(strip))
{
    m_Layout.AddListener(this);
}

SPanelFrames::~SPanelFrames()
{
    m_Layout.RemoveListener(this);
    m_pPopOut.reset();
}

std::unique_ptr<SWindowPanel> SPanelFrames::CreatePanel(SHorizontalWindowStrip* strip, int frameIndex,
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
            content = &m_Panels.searchAndBin;
        }
        else if (frameIndex == 1 && frameCount == 3)
        {
            name = "Video";
            id = kPanelUpperMiddle;
            content = &m_Panels.video;
        }
        else
        {
            name = "Inspector";
            id = (frameIndex == 2 || (frameIndex == 1 && frameCount == 2)) ? kPanelInspector : kPanelMeters;
            content = &m_Panels.inspector;
        }
    }
    else if (stripIndex == 1)
    {
        if (frameIndex == 0)
        {
            name = "Store Preview & Timeline";
            id = kPanelClipPreview;
            content = &m_Panels.previewAndDocuments;
        }
        else
        {
            name = "VU Meter";
            id = kPanelMeters;
            content = &m_Panels.meters;
        }
    }
    else
        return nullptr;
    auto frame = std::make_unique<SWindowPanel>(strip, name, kBackgroundColor, 0, id);
    frame->ShowContent(content);
    return frame;
}

SWindowPanel* SPanelFrames::FindUpperFrame(std::initializer_list<EPanel_ID> ids) const
{
    const SHorizontalWindowStrip* upper = m_Strip(0);
    if (upper == nullptr)
        return nullptr;
    for (int i = 0; i < upper->GetNumPanels(); ++i)
        if (SWindowPanel* frame = upper->GetPanel(i))
            for (const EPanel_ID id : ids)
                if (frame->GetID() == id)
                    return frame;
    return nullptr;
}

SWindowPanel* SPanelFrames::GetUpperRightPanel() const
{
    return FindUpperFrame({kPanelInspector, kPanelMarkers, kPanelVideo, kPanelFCPX});
}

SWindowPanel* SPanelFrames::GetUpperMiddlePanel() const
{
    return FindUpperFrame({kPanelUpperMiddle});
}

void SPanelFrames::PlaceRightFrame(EPanel_ID panel)
{
    SHorizontalWindowStrip* upper = m_Strip(0);
    if (upper == nullptr)
        return;
    juce::Component* content = nullptr;
    juce::String name;
    switch (panel)
    {
    case kPanelInspector:
        content = &m_Panels.inspector;
        name = "Inspector";
        break;
    case kPanelMarkers:
        content = &m_Panels.markers;
        name = "Markers";
        break;
    case kPanelVideo:
        content = &m_Panels.video;
        name = "Video";
        break;
    case kPanelFCPX:
        content = &m_Panels.fcpx;
        name = "Final Cut Pro X Import";
        break;
    default:
        return;
    }
    if (SWindowPanel* frame = GetUpperRightPanel())
    {
        frame->ShowContent(content);
        frame->setName(name);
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
        m_Panels.fcpx.Initialize();
}

void SPanelFrames::PlaceMiddleFrame()
{
    SHorizontalWindowStrip* upper = m_Strip(0);
    if (upper == nullptr)
        return;
    if (SWindowPanel* frame = GetUpperMiddlePanel())
    {
        frame->ShowContent(&m_Panels.video);
        frame->setName("Video");
        upper->resized();
    }
    else
    {
        auto made = std::make_unique<SWindowPanel>(upper, "Video", kBackgroundColor, 0, kPanelUpperMiddle);
        made->ShowContent(&m_Panels.video);
        upper->AddWindow(1, 0, std::move(made));
        upper->SizePanelsToSavedWidths();
    }
}

void SPanelFrames::RemoveUpperFrame(SWindowPanel* frame)
{
    if (SHorizontalWindowStrip* upper = m_Strip(0); upper != nullptr && frame != nullptr)
        upper->DeleteChild(frame);
}

void SPanelFrames::PanelLayoutChanged(const SPanelLayout::State& before, const SPanelLayout::State& now)
{
    const bool popOutChanged = before.IsPopOutOpen() != now.IsPopOutOpen();
    if (popOutChanged && !now.IsPopOutOpen())
        ClosePopOut();
    // The docked video changing slots with the width keeps its frame, which changes its id.
    const bool videoToRight = before.middle && !now.middle && now.right == kPanelVideo && before.right != kPanelVideo;
    const bool videoToMiddle = !before.middle && now.middle && before.right == kPanelVideo && now.right != kPanelVideo;
    if (videoToRight)
    {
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
        m_Panels.video.setVisibleWithoutClearing(shown);
        if (shown)
            m_Panels.video.WindowIsVisible();
    }
}

void SPanelFrames::OpenPopOut()
{
    if (m_pPopOut != nullptr)
        return;
    // The panel leaves its frame for the pop-out window's content.
    if (juce::Component* parent = m_Panels.video.getParentComponent())
        parent->removeChildComponent(&m_Panels.video);
    m_Panels.video.ShowTitle(false);
    m_Panels.video.setExternVideoWindowExists(true);
    m_pPopOut = std::make_unique<ExternalVideoWindow>(m_MainWindow, m_Panels.video);
    m_Panels.video.setVisibleWithoutClearing(true);
    m_Panels.video.WindowIsVisible();
    SVideoComponent* video = &m_Panels.video;
    m_pPopOut->SetMenuShowingQuery([video] { return video->isMenuShowing(); });
    m_pPopOut->SetOnTopListener([video](bool onTop) { video->setVideoVisorOnTop(onTop); });
    m_pPopOut->SetMovedListener([video](bool moved, bool resized) { video->componentMovedOrResized(moved, resized); });
    m_pPopOut->SetShownListener([video](bool shown) { video->setVisibleWithoutClearing(shown); });
    m_pPopOut->SetCloseCallback([this] { m_Layout.PopOut(false); });
    // Where the user left it; the first time centred at 40 % of the main display each way.
    if (m_PopOutBounds.getWidth() != 0)
        m_pPopOut->setBounds(m_PopOutBounds);
    else if (const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        m_pPopOut->centreWithSize(display->totalArea.getWidth() * 2 / 5, display->totalArea.getHeight() * 2 / 5);
}

void SPanelFrames::ClosePopOut()
{
    if (m_pPopOut == nullptr)
        return;
    if (!m_pPopOut->isMinimised())
        m_PopOutBounds = m_pPopOut->getBounds();
    m_pPopOut.reset();
    m_Panels.video.setExternVideoWindowExists(false);
    m_Panels.video.ShowTitle(true);
    m_Panels.video.setVisibleWithoutClearing(false);
}

