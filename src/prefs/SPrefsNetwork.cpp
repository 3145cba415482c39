/*
 * Shows and stores the strict export naming switch. The constructor places empty labels in a
 * hidden panel; each PanelDisplayed runs LoadFromPrefs, which fills in the state and the texts and
 * then reveals the panel. A click on the box writes its new state to SAppPrefs at once.
 */
#include "prefs/SPrefsNetwork.h"

#include "foundation/prefs/SAppPrefs.h"
#include "prefs/SPrefsPageParts.h"

SPrefsNetwork::SPrefsNetwork() : m_Strings(SText::Get()->GetStringPak(__FILE__))
{
    using namespace prefs_parts;
    setSize(575, 360);
    PlaceLabel(*this, m_Heading, {20, 20, 100, 16}, "Network");
    m_Panel.setBounds(0, 50, 575, 310);
    addChildComponent(m_Panel);
    PlaceLabel(m_Panel, m_Description, {30, 0, 515, 110}, {}, 14.0f);
    PlaceCheckBox(m_Panel, m_Strict, {30, 124, 16, 16}, this);
    PlaceLabel(m_Panel, m_StrictLabel, {46, 124, 400, 16}, {});
}

SPrefsNetwork::~SPrefsNetwork() = default;

void SPrefsNetwork::paint(juce::Graphics& g)
{
    prefs_parts::PaintLines(g, {{80, 555, 34}});
}

void SPrefsNetwork::PanelDisplayed()
{
    LoadFromPrefs();
}

void SPrefsNetwork::LoadFromPrefs()
{
    m_Strict.setToggleState(SAppPrefs::Get()->GetStrictExportNaming(), juce::dontSendNotification);
    m_Description.setText(m_Strings->GetJuceString("TEXT_NETWORK_DESC"), juce::dontSendNotification);
    m_StrictLabel.setText(m_Strings->GetJuceString("TEXT_NETWORK_ADD_PREFIX"), juce::dontSendNotification);
    m_Panel.setVisible(true);
}

void SPrefsNetwork::buttonClicked(juce::Button* button)
{
    if (button == &m_Strict)
        SAppPrefs::Get()->SetStrictExportNaming(m_Strict.getToggleState());
}
