/*
 * Turns a row of owned frames into resizer layout items and keeps three records in step: the
 * frames, the list of their widths, and the layout items with their bars. The constructor derives
 * the widths from saved x positions. Later insertions and removals go through Rebuild, which reads
 * the widths back from the frames, remakes bars and items in BuildWindowDisplay and lays them out
 * in resized. Saving writes each frame's x, so it has to run while the frames still stand in the
 * strip.
 */
#include "mainwindow/strips/SHorizontalWindowStrip.h"

#include <algorithm>

#include "mainwindow/strips/SPanelMaker.h"
#include "mainwindow/strips/SWindowPanel.h"
#include "ui/layout/SWindowLayoutManager.h"

SHorizontalWindowStrip::SHorizontalWindowStrip(SWindowLayoutManager& layout, SPanelMaker* maker, int x, int y,
                                               int width, int height, int frameCount, int stripIndex)
    : m_Layout(layout), m_pMaker(maker), m_iStripIndex(stripIndex)
{
    const int n = std::max(1, frameCount);
    const auto strip = static_cast<unsigned>(stripIndex);
    for (int i = 0; i < n; ++i)
        if (m_pMaker != nullptr)
            if (std::unique_ptr<SWindowPanel> frame = m_pMaker->CreatePanel(this, i, stripIndex, n))
                m_Frames.push_back(std::move(frame));
    // The maker may return no frame for a place, so the count can be below n; from here on an
    // index means a place in m_Frames.
    const int count = static_cast<int>(m_Frames.size());
    for (int i = 0; i < count; ++i)
    {
        const int xi = m_Layout.GetWindowPosition(static_cast<unsigned>(i), strip);
        // A frame ends one bar before the next one's saved x, and the last ends at the strip's
        // edge. With width 1000 and saved x 0 and 604, the widths are 600 and 396.
        const int next = i + 1 < count ? m_Layout.GetWindowPosition(static_cast<unsigned>(i + 1), strip) - kBarWidth
                                       : width;
        m_FrameWidths.push_back(std::max(0, next - xi));
    }
    // The layout items have to exist before setBounds, because the resize it triggers lays them
    // out.
    BuildWindowDisplay(0, 0, 0, height);
    setBounds(x, y, width, height);
}

SHorizontalWindowStrip::~SHorizontalWindowStrip()
{
    // Count and places are read from the live frames, so this comes before the clear. Each frame
    // then stores its own width through its strip pointer while the strip's members still exist.
    SaveWindowPositionsToManager();
    m_Frames.clear();
    m_Bars.clear();
}

SWindowPanel* SHorizontalWindowStrip::GetPanel(int index) const
{
    return index >= 0 && index < GetNumPanels() ? m_Frames[static_cast<size_t>(index)].get() : nullptr;
}

int SHorizontalWindowStrip::GetIndexOf(const SWindowPanel* frame) const
{
    for (int i = 0; i < GetNumPanels(); ++i)
        if (m_Frames[static_cast<size_t>(i)].get() == frame)
            return i;
    return -1;
}

juce::Component* SHorizontalWindowStrip::GetBar(int index) const
{
    // No bar precedes frame 0, so the bar before frame 1 is element 0.
    return index >= 1 && index <= static_cast<int>(m_Bars.size()) ? m_Bars[static_cast<size_t>(index - 1)].get()
                                                                    : nullptr;
}

void SHorizontalWindowStrip::AddWindow(int position, int, std::unique_ptr<SWindowPanel> frame)
{
    // The maker is told the position as given, before clamping, and the count as it will be with
    // the new frame.
    if (!frame && m_pMaker != nullptr)
        frame = m_pMaker->CreatePanel(this, position, m_iStripIndex, GetNumPanels() + 1);
    if (!frame)
        return;
    frame->SetStrip(this);
    const int at = std::clamp(position, 0, GetNumPanels());
    // A new frame has no width yet, so the layout gives it its minimum.
    frame->setSize(0, frame->getHeight());
    m_Frames.insert(m_Frames.begin() + at, std::move(frame));
    Rebuild();
}

void SHorizontalWindowStrip::AddWindow(SWindowPanel* neighbour, bool before, std::unique_ptr<SWindowPanel> frame)
{
    const int index = GetIndexOf(neighbour);
    // The frame was passed by value, so returning here deletes it.
    if (index < 0 || !frame)
        return;
    // SWindowPanel::InsertWindow takes the frame out of its old strip first, so the index is
    // counted without it: moving A after C in A B C finds C at 1 and inserts at 2.
    AddWindow(before ? index : index + 1, 0, std::move(frame));
}

std::unique_ptr<SWindowPanel> SHorizontalWindowStrip::RemoveFromDisplay(SWindowPanel* frame)
{
    const int index = GetIndexOf(frame);
    if (index < 0)
        return nullptr;
    const int count = GetNumPanels();
    const int width = frame->getWidth();
    if (index == 0 && count >= 2)
    {
        // The division drops a remainder: a width of 301 shared by two frames gives 150 each. That
        // pixel and the vanished bar's four are handed out in resized.
        const int share = width / (count - 1);
        for (int i = 1; i < count; ++i)
        {
            SWindowPanel* other = GetPanel(i);
            other->setSize(other->getWidth() + share, other->getHeight());
        }
    }
    else if (index > 0)
    {
        SWindowPanel* first = GetPanel(0);
        first->setSize(first->getWidth() + width, first->getHeight());
    }
    std::unique_ptr<SWindowPanel> taken = std::move(m_Frames[static_cast<size_t>(index)]);
    m_Frames.erase(m_Frames.begin() + index);
    removeChildComponent(taken.get());
    // The widths set above take effect here, since Rebuild reads them back from the remaining
    // frames.
    Rebuild();
    return taken;
}

void SHorizontalWindowStrip::DeleteChild(SWindowPanel* frame)
{
    // The frame saves its width as it goes.
    RemoveFromDisplay(frame);
}

void SHorizontalWindowStrip::Rebuild()
{
    // BuildWindowDisplay indexes this list by frame, so it needs one entry per frame, in the same
    // order.
    m_FrameWidths.clear();
    for (const std::unique_ptr<SWindowPanel>& frame : m_Frames)
        m_FrameWidths.push_back(frame->getWidth());
    BuildWindowDisplay(0, 0, 0, getHeight());
    // The strip's own size has not changed, so no resize event would apply the new items.
    resized();
}

void SHorizontalWindowStrip::BuildWindowDisplay(int, int, int, int height)
{
    m_iPlacement = 0;
    for (const std::unique_ptr<SStretchableLayoutResizerBar2>& bar : m_Bars)
        removeChildComponent(bar.get());
    m_Bars.clear();
    m_HorizontalLayout.clearAllItems();
    const auto strip = static_cast<unsigned>(m_iStripIndex);
    int x = 0;
    for (int i = 0; i < GetNumPanels(); ++i)
    {
        if (i > 0)
        {
            // Frame i is layout item 2i and the bar before it is item 2i - 1, so three frames use
            // items 0 to 4, with bars at 1 and 3.
            auto bar = std::make_unique<SStretchableLayoutResizerBar2>(&m_HorizontalLayout, 2 * i - 1, true);
            bar->setBounds(x, 0, kBarWidth, height);
            addAndMakeVisible(*bar);
            m_HorizontalLayout.setItemLayout(2 * i - 1, kBarWidth, kBarWidth, kBarWidth);
            m_Bars.push_back(std::move(bar));
            x += kBarWidth;
        }
        SWindowPanel* frame = GetPanel(i);
        const int w = m_FrameWidths[static_cast<size_t>(i)];
        frame->setBounds(x, 0, w, height);
        addAndMakeVisible(*frame);
        int minimum = 0;
        int maximum = 0;
        // The limits belong to the place in the strip, not to the panel, so a frame that moves
        // gets those of its new place.
        SWindowLayoutManager::GetPanelMinMaxWidth(static_cast<unsigned>(i), strip, minimum, maximum);
        m_HorizontalLayout.setItemLayout(2 * i, minimum, maximum, w);
        x += w;
        m_iPlacement = i + 1;
    }
    m_iFramesShown = GetNumPanels();
}

void SHorizontalWindowStrip::resized()
{
    // A lone frame fills the strip whatever its width limits are.
    if (m_iFramesShown == 1 && GetNumPanels() == 1)
    {
        GetPanel(0)->setBounds(getLocalBounds());
        return;
    }
    // The toolkit's layout scales the preferred sizes to the width and lets the last item fill
    // what is left, past its maximum: each item prefers a size within its limits, and the width
    // they leave goes to the first frame.
    int preferred = 0;
    for (int item = 0; item < 2 * GetNumPanels() - 1; ++item)
    {
        double minimum = 0.0;
        double maximum = 0.0;
        double size = 0.0;
        if (!m_HorizontalLayout.getItemLayout(item, minimum, maximum, size))
            continue;
        // The inner max keeps the limits in order for jlimit when the maximum is below the
        // minimum.
        const double limited = juce::jlimit(minimum, std::max(minimum, maximum), size);
        if (limited != size)
            m_HorizontalLayout.setItemLayout(item, minimum, maximum, limited);
        preferred += static_cast<int>(limited);
    }
    if (preferred < getWidth() && GetNumPanels() > 1)
    {
        // If the items prefer 1000 pixels and the strip is 1200 wide, the first frame's preferred
        // size grows by 200, but not past its maximum.
        double minimum = 0.0;
        double maximum = 0.0;
        double size = 0.0;
        if (m_HorizontalLayout.getItemLayout(0, minimum, maximum, size))
            m_HorizontalLayout.setItemLayout(0, minimum, maximum,
                                             std::min(std::max(minimum, maximum), size + getWidth() - preferred));
    }
    // The array order has to match the item numbers: frame, bar, frame and so on.
    std::vector<juce::Component*> components;
    for (int i = 0; i < GetNumPanels(); ++i)
    {
        if (i > 0)
            components.push_back(m_Bars[static_cast<size_t>(i - 1)].get());
        components.push_back(GetPanel(i));
    }
    if (!components.empty())
        m_HorizontalLayout.layOutComponents(components.data(), static_cast<int>(components.size()), 0, 0, getWidth(),
                                            getHeight(), false, true);
}

void SHorizontalWindowStrip::SizePanelsToSavedWidths()
{
    const int w = getWidth();
    const int middle = m_Layout.GetUpperMiddleWidth();
    const int right = m_Layout.GetUpperRightWidth();
    if (GetNumPanels() == 3)
    {
        // With w 1000, middle 300 and right 200, the bars go to 492 and 796, leaving 496 to 796
        // for the middle frame and 800 to 1000 for the right one.
        m_HorizontalLayout.setItemPosition(1, w - middle - right - 2 * kBarWidth);
        m_HorizontalLayout.setItemPosition(3, w - right - kBarWidth);
    }
    else if (GetNumPanels() == 2)
    {
        // With two frames the second is either the upper-middle or the upper-right one, and the
        // maker tells which saved width applies.
        const bool hasMiddle = m_pMaker != nullptr && m_pMaker->HasUpperMiddlePanel();
        m_HorizontalLayout.setItemPosition(1, w - (hasMiddle ? middle : right) - kBarWidth);
    }
    else
        return;
    resized();
}

void SHorizontalWindowStrip::SaveWindowPositionsToManager()
{
    const auto strip = static_cast<unsigned>(m_iStripIndex);
    m_Layout.SaveNumberWindowsInStrip(strip, static_cast<unsigned>(GetNumPanels()));
    // A negative x would wrap to a huge value in the unsigned cast, so it is stored as 0.
    for (int i = 0; i < GetNumPanels(); ++i)
        m_Layout.SaveWindowPosition(static_cast<unsigned>(i), strip, static_cast<unsigned>(std::max(0, GetPanel(i)->getX())));
}
