#include "mainwindow/strips/SWindowPanel.h"

#include <array>
#include <utility>

#include "app/shell/windows/SMainWindowBase.h"
#include "mainwindow/layout/SPanelTable.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "mainwindow/strips/SPanelContent.h"
#include "mainwindow/strips/SPanelMaker.h"
#include "ui/layout/SWindowLayoutManager.h"
#include "ui/look/SColorMgr.h"

SWindowPanel* SWindowPanel::s_pLastFocusedWindowPanel = nullptr;

namespace
{
/** The quarter circle's points between the two edges, as x and y factors of the radius. */
constexpr std::array<std::pair<float, float>, 4> kFramePanelArc{
    {{0.951f, 0.309f}, {0.809f, 0.588f}, {0.588f, 0.809f}, {0.309f, 0.951f}}};

/**
    One corner of a frame: the path from the edge point 6 pixels from the corner along the
    quarter circle to the other edge; with `closed`, on to the corner point and back.
    (cx, cy) is the circle's centre, (sx, sy) the direction of the corner from it.
*/
juce::Path FramePanelCorner(float cx, float cy, float sx, float sy, bool closed)
{
    const float r = SWindowPanel::kCornerRadius;
    juce::Path path;
    // The edge point on the horizontal edge, then the arc, then the vertical edge.
    path.startNewSubPath(cx, cy + sy * r);
    for (const auto& [fx, fy] : kFramePanelArc)
        path.lineTo(cx + sx * fy * r, cy + sy * fx * r);
    path.lineTo(cx + sx * r, cy);
    if (closed)
    {
        path.lineTo(cx + sx * r, cy + sy * r);
        path.closeSubPath();
    }
    return path;
}
} // namespace

SWindowPanel::SWindowPanel(SHorizontalWindowStrip* strip, const juce::String& name, juce::Colour background, int,
                           EPanel_ID id)
    : juce::ResizableWindow(name, background, false), m_pStrip(strip), m_eID(id)
{
    setName(name);
    // Presses on children that take no focus still reach the frame.
    addMouseListener(this, true);
}

SWindowPanel::~SWindowPanel()
{
    removeMouseListener(this);
    SaveWidth();
    if (s_pLastFocusedWindowPanel == this)
        s_pLastFocusedWindowPanel = nullptr;
    clearContentComponent();
}

void SWindowPanel::ShowContent(juce::Component* content)
{
    setContentNonOwned(content, false);
    if (content != nullptr)
        content->setVisible(true);
}

void SWindowPanel::InsertWindow(SWindowPanel* frame, bool before)
{
    if (frame == nullptr || frame == this || m_pStrip == nullptr)
        return;
    std::unique_ptr<SWindowPanel> moved;
    if (SHorizontalWindowStrip* from = frame->GetStrip())
        moved = from->RemoveFromDisplay(frame);
    if (!moved)
        return;
    moved->SetStrip(m_pStrip);
    m_pStrip->AddWindow(this, before, std::move(moved));
}

bool SWindowPanel::IsShowingContent(const juce::Component* content) const
{
    return content != nullptr && content->getParentComponent() == this;
}

void SWindowPanel::SaveWidth()
{
    if (m_pStrip == nullptr)
        return;
    SWindowLayoutManager& layout = m_pStrip->GetLayout();
    switch (SPanelTable::WidthOf(m_eID))
    {
    case EPanelWidth::kUpperRight:
        layout.SaveUpperRightWidth(getWidth());
        break;
    case EPanelWidth::kUpperMiddle:
        layout.SaveUpperMiddleWidth(getWidth());
        break;
    case EPanelWidth::kNone:
        break;
    }
}

EPanel_ID SWindowPanel::GetReportedID() const
{
    if (const auto* content = dynamic_cast<const SPanelContent*>(getContentComponent()))
        return content->GetPanelID();
    return m_eID;
}

void SWindowPanel::BecomeActive()
{
    if (SMainWindowBase::s_bShuttingDown || s_pLastFocusedWindowPanel == this)
        return;
    SWindowPanel* previous = s_pLastFocusedWindowPanel;
    s_pLastFocusedWindowPanel = this;
    if (SPanelMaker* maker = m_pStrip != nullptr ? m_pStrip->GetMaker() : nullptr)
        maker->PanelBecameActive(GetReportedID());
    if (previous != nullptr && previous != this)
        previous->repaint();
    repaint();
}

void SWindowPanel::mouseDown(const juce::MouseEvent&)
{
    // The toolkit tells only top-level windows that they became active: a frame inside the
    // main window becomes active when it is pressed in (and when it takes the focus).
    BecomeActive();
}

void SWindowPanel::focusGained(FocusChangeType)
{
    BecomeActive();
}

void SWindowPanel::focusOfChildComponentChanged(FocusChangeType)
{
    if (hasKeyboardFocus(true))
        BecomeActive();
}

void SWindowPanel::activeWindowStatusChanged()
{
    repaint();
}

void SWindowPanel::paintOverChildren(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (m_bDropHighlight)
    {
        g.setColour(juce::Colours::red);
        const int half = getWidth() / 2;
        if (m_bInsertBefore)
            g.drawRect(0, 0, half, getHeight(), 2);
        else
            g.drawRect(half, 0, getWidth() - half, getHeight(), 2);
    }

    const float r = kCornerRadius;
    // The circles' centres and the directions of their corners: top left, top right,
    // bottom right, bottom left.
    const std::array<std::array<float, 4>, 4> corners{
        {{r, r, -1.0f, -1.0f}, {w - r, r, 1.0f, -1.0f}, {w - r, h - r, 1.0f, 1.0f}, {r, h - r, -1.0f, 1.0f}}};
    g.setColour(kControlBarColor);
    for (const auto& c : corners)
        g.fillPath(FramePanelCorner(c[0], c[1], c[2], c[3], true));
    g.setColour(juce::Colour(0xff282828));
    for (const auto& c : corners)
        g.strokePath(FramePanelCorner(c[0], c[1], c[2], c[3], false), juce::PathStrokeType(1.0f));

    if (IsActivePanel())
    {
        g.setColour(kActiveWindowColor);
        g.drawRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, r, 2.0f);
    }
}

bool SWindowPanel::isInterestedInDragSource(const SourceDetails& details)
{
    const auto* source = dynamic_cast<const SWindowPanel*>(details.sourceComponent.get());
    return details.description.toString() == kDragDescription && source != nullptr && source != this;
}

void SWindowPanel::itemDragEnter(const SourceDetails&)
{
    m_bDropHighlight = true;
    repaint();
}

void SWindowPanel::itemDragMove(const SourceDetails& details)
{
    m_DragPosition = details.localPosition;
    const bool before = m_DragPosition.x < getWidth() / 2;
    if (before != m_bInsertBefore)
    {
        m_bInsertBefore = before;
        repaint();
    }
}

void SWindowPanel::itemDragExit(const SourceDetails&)
{
    m_bDropHighlight = false;
    repaint();
}

void SWindowPanel::itemDropped(const SourceDetails& details)
{
    m_bDropHighlight = false;
    repaint();
    if (auto* source = dynamic_cast<SWindowPanel*>(details.sourceComponent.get()))
        InsertWindow(source, m_bInsertBefore);
}
