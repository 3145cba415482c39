/*
 * Puts three pages on one rectangle below a 30 pixel band and switches between them by visibility
 * alone, so a hidden page keeps its bounds and content. The page made visible in the constructor
 * has to agree with the initial value of m_eShown, since Show does not run there.
 */
#include "mainwindow/inspector/SInspectorComponent.h"

#include "ui/look/SColorMgr.h"

SInspectorComponent::SInspectorComponent()
{
    setName("Inspector");
    m_Caption.setColour(juce::Label::textColourId, kBrightTextColor);
    addAndMakeVisible(m_Caption);
    addAndMakeVisible(m_Store);
    addChildComponent(m_Bin);
    addChildComponent(m_Timeline);
}

SInspectorComponent::~SInspectorComponent() = default;

void SInspectorComponent::Show(EInspector which)
{
    m_eShown = which;
    m_Store.setVisible(which == kInspectorStore);
    m_Bin.setVisible(which == kInspectorBin);
    m_Timeline.setVisible(which == kInspectorTimeline);
}

void SInspectorComponent::paint(juce::Graphics& g)
{
    g.fillAll(kBackgroundColor);
    g.setColour(kDarkBackgroundColor);
    g.fillRect(0, 0, getWidth(), 30);
}

void SInspectorComponent::resized()
{
    m_Caption.setBounds(10, 5, 100, 18);
    // The height stops at 0: a panel 20 high would otherwise ask for -10.
    const juce::Rectangle<int> pages(0, 30, getWidth(), std::max(0, getHeight() - 30));
    m_Store.setBounds(pages);
    m_Bin.setBounds(pages);
    m_Timeline.setBounds(pages);
}
