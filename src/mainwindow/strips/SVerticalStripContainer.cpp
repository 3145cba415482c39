/*
 * Stacks three rows under one vertical layout, where item 0 is the upper strip, 1 the control bar
 * and 2 the lower strip. The constructor splits the height at a single saved position, the lower
 * strip's top, and the destructor reads that position back from the layout before tearing the rows
 * down. Moving the control bar changes the shared layout, and resized applies it to the rows.
 */
#include "mainwindow/strips/SVerticalStripContainer.h"

#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/strips/SHorizontalWindowStrip.h"
#include "ui/layout/SWindowLayoutManager.h"

SVerticalStripContainer::SVerticalStripContainer(SWindowLayoutManager& layout, SPanelMaker* maker,
                                                 SPanelLayout& panels, SControlBarHost& barHost, int width, int height)
    : m_Layout(layout)
{
    // This is the top of the lower strip, and the control bar ends there. With a height of 800 and
    // p 500, the upper strip gets 456 pixels, the bar 44 and the lower strip 300.
    const int p = m_Layout.GetHorizontalStripPosition(1);
    // The lower strip takes the rest of the container's own height (the window's less its menu
    // bar), so that the boundary comes back where it was saved.
    const int h = height;
    const int upperCount = m_Layout.GetNumberWindowsInStrip(0);
    const int lowerCount = m_Layout.GetNumberWindowsInStrip(1);
    // The menu bar is the window's own (SMenuBar): there is no system menu bar to fill here.
    int upperMin = 0;
    int upperMax = 0;
    int lowerMin = 0;
    int lowerMax = 0;
    SWindowLayoutManager::GetPanelMinMaxHeight(0, upperMin, upperMax);
    SWindowLayoutManager::GetPanelMinMaxHeight(1, lowerMin, lowerMax);
    const int bar = SControlBar::kHeight;
    m_VerticalLayout.setItemLayout(0, upperMin, upperMax, p - bar);
    m_VerticalLayout.setItemLayout(1, bar, bar, bar);
    m_VerticalLayout.setItemLayout(2, lowerMin, lowerMax, h - p);

    m_pUpper = std::make_unique<SHorizontalWindowStrip>(m_Layout, maker, 0, 0, width, p - bar, upperCount, 0);
    addAndMakeVisible(*m_pUpper);
    // The bar is given the layout and its own item number, 1, and gets its bounds from resized.
    m_pControlBar = std::make_unique<SControlBar>(&m_VerticalLayout, 1, panels, barHost);
    addAndMakeVisible(*m_pControlBar);
    m_pLower = std::make_unique<SHorizontalWindowStrip>(m_Layout, maker, 0, p, width, h - p, lowerCount, 1);
    addAndMakeVisible(*m_pLower);
    // This comes last because the resize it triggers passes all three rows to the layout.
    setBounds(0, 0, width, height);
}

SVerticalStripContainer::~SVerticalStripContainer()
{
    m_Layout.SaveNumberHorizontalStrips(2);
    // Positions have to be read before clearAllItems. Item 2's position goes to entry 1, the one
    // the constructor reads as p.
    m_Layout.SaveHorizontalStripPosition(0, static_cast<unsigned>(std::max(0, m_VerticalLayout.getItemCurrentPosition(0))));
    m_Layout.SaveHorizontalStripPosition(1, static_cast<unsigned>(std::max(0, m_VerticalLayout.getItemCurrentPosition(2))));
    m_VerticalLayout.clearAllItems();
    // Deleting a strip makes it write its frames' places to the layout record.
    m_pUpper.reset();
    m_pControlBar.reset();
    m_pLower.reset();
}

SHorizontalWindowStrip* SVerticalStripContainer::GetHorizontalStrip(int index) const
{
    if (index == 0)
        return m_pUpper.get();
    if (index == 1)
        return m_pLower.get();
    return nullptr;
}

void SVerticalStripContainer::resized()
{
    // The order has to match item numbers 0 to 2 set in the constructor.
    juce::Component* rows[] = {m_pUpper.get(), m_pControlBar.get(), m_pLower.get()};
    m_VerticalLayout.layOutComponents(rows, 3, 0, 0, getWidth(), getHeight(), true, true);
}
