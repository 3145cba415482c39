/*
 * Fills two separate sets of colours. SetLookAndFeelColors writes a table of toolkit colour ids
 * into the default look and feel, while BuildColors assigns the SColor members that drawing code
 * reads through the one SColorMgr object. That object is made by the first Get, filled only by
 * BuildColors, and lives until Destroy, so Get followed by BuildColors has to come before colours
 * are read. The two sets share no values in code: a shade that should match in both is edited
 * twice.
 */
#include "ui/look/SColorMgr.h"

std::unique_ptr<SColorMgr> SColorMgr::s_pInstance;

void SetLookAndFeelColors()
{
    juce::LookAndFeel& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    // The text editor is the one light surface here, so it takes dark text on 0xffcdcdcd while the
    // other text entries are light on dark. An id that is absent from this table keeps whatever
    // the look and feel already had for it.
    const std::pair<int, juce::Colour> colours[] = {
        {juce::TooltipWindow::backgroundColourId, kDarkBackgroundColor},
        {juce::TooltipWindow::textColourId, kBrightTextColor},
        {juce::TooltipWindow::outlineColourId, kBrightTextColor},
        {juce::TextButton::buttonColourId, kLightBackgroundColor},
        {juce::TextButton::textColourOffId, kBrightTextColor},
        {juce::TabbedButtonBar::tabTextColourId, kTextColor},
        {juce::TabbedButtonBar::frontTextColourId, kBrightTextColor},
        {juce::TabbedComponent::backgroundColourId, kDarkBackgroundColor},
        {juce::TextEditor::backgroundColourId, juce::Colour(0xffcdcdcd)},
        {juce::TextEditor::textColourId, kDarkTextColor},
        {juce::TextEditor::highlightedTextColourId, kHighlightedTextColor},
        {juce::TextEditor::outlineColourId, kDarkBackgroundColor},
        {juce::TextEditor::focusedOutlineColourId, kDimTextColor},
        {juce::Label::textColourId, kTextColor},
        {juce::Label::textWhenEditingColourId, kBrightTextColor},
        {juce::ComboBox::backgroundColourId, kComboBoxBackground},
        {juce::ComboBox::textColourId, kTextColor},
        {juce::ComboBox::outlineColourId, kDarkBackgroundColor},
        {juce::ComboBox::buttonColourId, kDarkBackgroundColor},
        {juce::PopupMenu::backgroundColourId, kComboBoxBackground},
        {juce::PopupMenu::textColourId, kTextColor},
        {juce::Slider::trackColourId, kLightBackgroundColor},
        {juce::Slider::thumbColourId, kDarkBackgroundColor},
        {juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack},
        {juce::ListBox::backgroundColourId, kBackgroundColor},
        {juce::ListBox::outlineColourId, kDarkBackgroundColor},
        {juce::HyperlinkButton::textColourId, kHyperlinkColor},
        {juce::ToggleButton::textColourId, kTextColor},
        {juce::ScrollBar::thumbColourId, kScrollbarColor},
    };
    // The colours go to the object that is the default look and feel at the moment of the call. If
    // another one is made the default later, it does not have them until this runs again.
    for (const auto& [id, colour] : colours)
        lf.setColour(id, colour);
}

SColorMgr& SColorMgr::Get()
{
    if (!s_pInstance)
        s_pInstance = std::make_unique<SColorMgr>();
    // The reference stays valid only until Destroy, so callers should fetch it again rather than
    // keep it across that call.
    return *s_pInstance;
}

void SColorMgr::Destroy()
{
    // Resetting an empty pointer does nothing, so this may be called twice or before the first
    // Get. After it, BuildColors must run again on the object a later Get makes.
    s_pInstance.reset();
}

const SColor& SColorMgr::GetTrackColor(long i) const
{
    // The cast lets one comparison cover both ends of the range: -1 turns into the largest
    // unsigned long and fails the test just as 9 does, and both give entry 0.
    return static_cast<unsigned long>(i) < kTrackColorCount ? m_TrackColors[i] : m_TrackColors[0];
}

void SColorMgr::BuildColors()
{
    // The names give the fraction, not a byte value: 0.157 of 255 is 40, or 0x28, the grey of
    // kBackgroundColor, and 0.2 of 255 is 51, or 0x33, the grey of kComboBoxBackground.
    const SColor grey157(0.157f, 0.157f, 0.157f, 1.0f);
    const SColor grey200(0.2f, 0.2f, 0.2f, 1.0f);
    const SColor black(0.0f, 0.0f, 0.0f, 1.0f);
    const SColor white(1.0f, 1.0f, 1.0f, 1.0f);
    // Shared by the selected outlines, particles and volume points and by the edge mark and anchor
    // particle, so a change here shows in all of them.
    const SColor gold(0.878f, 0.663f, 0.017f, 1.0f);

    m_Background = grey157;
    m_RulerBackground = grey157;
    m_RulerLine = black;
    m_RulerText = SColor(0.51f, 0.51f, 0.51f, 1.0f);
    m_RulerTick = SColor(0.271f, 0.271f, 0.271f, 1.0f);
    m_MarkerLaneBackground = grey157;
    m_PatternLight = grey200;
    m_PatternDark = SColor(0.133f, 0.133f, 0.133f, 1.0f);
    m_RangeHighlight = SColor(0.2f, 0.302f, 0.396f, 0.5f);
    m_MarkerGreen = SColor(0.2f, 0.8f, 0.0f, 1.0f);
    m_MarkerRed = SColor(0.8f, 0.2f, 0.0f, 1.0f);
    m_HeaderColumnBackground = grey157;
    m_LanesBackground = grey157;
    m_LaneFrontShade = SColor(0.5f, 0.5f, 0.5f, 0.75f);
    m_BorderLine = black;
    m_Playhead = SColor(0.894f, 0.569f, 0.055f, 0.6f);

    const SColor trackColours[3] = {SColor(0.843f, 0.071f, 0.071f, 1.0f), SColor(0.404f, 0.678f, 0.278f, 1.0f),
                                    SColor(0.21f, 0.761f, 0.812f, 1.0f)};
    // Three colours repeat over the nine entries: i = 4 gives 4 % 3 = 1, the second colour, and
    // entries 0, 3 and 6 are equal. The 3 here has to follow the size of trackColours.
    for (int i = 0; i < kTrackColorCount; ++i)
        m_TrackColors[i] = trackColours[i % 3];

    m_HeaderBackground = grey157;
    m_HeaderBackgroundMarked = grey200;
    m_HeaderBackgroundSelected = SColor(0.533f, 0.533f, 0.533f, 1.0f);
    m_HeaderColumnMark = SColor(0.31f, 0.318f, 0.0f, 1.0f);
    m_LabelBack = SColor(0.525f, 0.525f, 0.525f, 1.0f);
    m_LabelBackAlt = SColor(0.525f, 0.525f, 0.525f, 1.0f);
    m_GroupHeaderLine = white;
    m_LabelFront = SColor(0.557f, 0.557f, 0.557f, 1.0f);
    m_BarGraphBackground = black;
    m_BarGraphLevel = SColor(0.894f, 0.569f, 0.055f, 1.0f);
    m_BarGraphFrame = SColor(0.4f, 0.4f, 0.4f, 1.0f);
    m_LaneBackground = grey157;
    m_LaneBackgroundMarked = grey200;
    m_TimingAreaBackground = SColor(0.106f, 0.106f, 0.106f, 1.0f);
    m_ElementFill = SColor(0.027f, 0.275f, 0.467f, 1.0f);
    m_ElementOutline = black;
    m_ElementOutlineSelected = gold;
    m_ElementText = white;
    m_ElementTextAlt = white;
    m_WaveLine = SColor(0.2f, 0.404f, 0.592f, 1.0f);
    m_WavePixel = SColor(0.027f, 0.204f, 0.341f, 1.0f);
    m_SizeMixFill = SColor(0.153f, 0.541f, 0.973f, 1.0f);
    m_SizeBlockShade = SColor(0.106f, 0.106f, 0.106f, 0.75f);
    m_EdgeMark = gold;
    m_CrossFadeLine = SColor(0.557f, 0.557f, 0.557f, 1.0f);
    m_CrossFadeFill = SColor(0.016f, 0.145f, 0.247f, 1.0f);
    m_CrossFadeShade = SColor(0.298f, 0.298f, 0.298f, 0.75f);
    m_FadeTriangle = SColor(0.173f, 0.384f, 0.545f, 0.5f);
    m_Particle = SColor(0.4f, 0.4f, 0.4f, 1.0f);
    m_ParticleSelected = gold;
    m_ParticleHover = SColor(0.624f, 0.624f, 0.624f, 1.0f);
    m_SectionKeyframe = SColor(1.0f, 0.0f, 0.0f, 1.0f);
    m_ParticleBox = grey157;
    m_ParticleBoxActive = SColor(0.196f, 0.196f, 0.196f, 1.0f);
    m_ParticleLine = SColor(0.392f, 0.275f, 0.275f, 1.0f);
    m_ParticleLineMarked = SColor(0.392f, 0.275f, 0.275f, 1.0f);
    m_ParticleLineOther = SColor(0.275f, 0.275f, 0.275f, 1.0f);
    m_AnchorParticle = gold;
    m_MoveBlockShade = SColor(0.4f, 0.4f, 0.4f, 0.5f);
    m_MoveBlockHighlight = SColor(1.0f, 1.0f, 0.0f, 0.5f);
    m_VolumePoint = SColor(0.8f, 0.8f, 0.8f, 1.0f);
    m_VolumePointSelected = gold;
    m_VolumeLine = black;
    m_VolumeLineHalo = SColor(0.322f, 0.494f, 0.627f, 0.24f);
    // The contrast given below for m_MixText is measured against this fill, so changing either
    // colour means working it out again.
    m_MixFill = SColor(0.02f, 0.184f, 0.314f, 1.0f);
    // Light enough on the mix fill to be read (a contrast of 6.5 : 1, at least 4.5 : 1 wanted).
    m_MixText = SColor(0.557f, 0.718f, 0.863f, 1.0f);
    m_MixTextSelected = white;
    m_MixBack = SColor(0.165f, 0.376f, 0.541f, 1.0f);
    m_MixBackAlt = black;
    m_MixTriangle = SColor(0.165f, 0.306f, 0.416f, 1.0f);
    m_BlockWindowFill = SColor(0.0f, 0.2f, 0.4f, 1.0f);
    m_BlockWindowOutline = SColor(0.027f, 0.275f, 0.467f, 1.0f);
}
