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
    // The upper strip: the search panel and bin, then the video in the middle when there are
    // three frames, then the right slot (the inspector at start-up); the lower strip: the clip
    // preview and documents, then the meters. A place of the upper strip beyond those (a frame
    // the user moved up from the lower strip, its count saved) shows the inspector under the
    // meters' id: it is no frame of the upper-right slot, so the slot's frame stays the one at
    // index 2 and only that one keeps the slot's saved width.
    EPanel_ID id = kPanelNone;
    EPanel_ID shows = kPanelNone;
    if (stripIndex == 0)
    {
        if (frameIndex == 0)
            id = kPanelSearch;
        else if (frameIndex == 1 && frameCount == 3)
            id = kPanelUpperMiddle;
        else if (frameIndex == 2 || (frameIndex == 1 && frameCount == 2))
            id = kPanelInspector;
        else
        {
            id = kPanelMeters;
            shows = kPanelInspector;
        }
    }
    else if (stripIndex == 1)
        id = frameIndex == 0 ? kPanelClipPreview : kPanelMeters;
    if (shows == kPanelNone)
        shows = id;
    const SPanelRow* row = SPanelTable::Find(shows);
    if (row == nullptr)
        return nullptr;
    auto frame = std::make_unique<SWindowPanel>(strip, row->frameName, kBackgroundColor, 0, id);
    frame->ShowContent(Content(shows));
    return frame;
}

juce::Component* SPanelFrames::Content(EPanel_ID id) const
{
    const SPanelRow* row = SPanelTable::Find(id);
    if (row == nullptr)
        return nullptr;
    switch (row->slot)
    {
    case EPanelSlot::kUpperLeft:
        return &m_Panels.searchAndBin;
    case EPanelSlot::kLowerLeft:
        return &m_Panels.previewAndDocuments;
    case EPanelSlot::kLowerRight:
        return &m_Panels.meters;
    case EPanelSlot::kUpperMiddle:
    case EPanelSlot::kUpperRight:
        break;
    }
    if (row->Panel() == kPanelVideo)
        return &m_Panels.video;
    if (row->Panel() == kPanelFCPX)
        return &m_Panels.fcpx;
    return m_Panels.panel != nullptr ? m_Panels.panel(row->Panel()) : nullptr;
}

SWindowPanel* SPanelFrames::FindUpperFrame(EPanelSlot slot) const
{
    const SHorizontalWindowStrip* upper = m_Strip(0);
    if (upper == nullptr)
        return nullptr;
    for (int i = 0; i < upper->GetNumPanels(); ++i)
        if (SWindowPanel* frame = upper->GetPanel(i))
            if (const SPanelRow* row = SPanelTable::Find(frame->GetID()); row != nullptr && row->slot == slot)
                return frame;
    return nullptr;
}

SWindowPanel* SPanelFrames::GetUpperRightPanel() const
{
    return FindUpperFrame(EPanelSlot::kUpperRight);
}

SWindowPanel* SPanelFrames::GetUpperMiddlePanel() const
{
    return FindUpperFrame(EPanelSlot::kUpperMiddle);
}

void SPanelFrames::PlaceRightFrame(EPanel_ID panel)
{
    SHorizontalWindowStrip* upper = m_Strip(0);
    if (upper == nullptr || !SPanelTable::InRightSlot(panel))
        return;
    juce::Component* content = Content(panel);
    const juce::String name = SPanelTable::Find(panel)->frameName;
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
    const juce::String name = SPanelTable::Find(kPanelUpperMiddle)->frameName;
    if (SWindowPanel* frame = GetUpperMiddlePanel())
    {
        frame->ShowContent(Content(kPanelUpperMiddle));
        frame->setName(name);
        upper->resized();
    }
    else
    {
        auto made = std::make_unique<SWindowPanel>(upper, name, kBackgroundColor, 0, kPanelUpperMiddle);
        made->ShowContent(Content(kPanelUpperMiddle));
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

