#pragma once
// The program's one dark colour scheme: the toolkit colours that panels, dialogs and the look
// and feel use, and the palette of SColor values that the timeline drawing reads.

#include "JuceHeader.h"
#include "foundation/types/SColor.h"

inline const juce::Colour kBackgroundColor{0xff282828};
inline const juce::Colour kDarkBackgroundColor{0xff1b1b1b};
inline const juce::Colour kLightBackgroundColor{0xff3f3f3f};
inline const juce::Colour kControlBarColor{0xff4f4f4f};
inline const juce::Colour kComboBoxBackground{0xff333333};
inline const juce::Colour kHighlightedTextColor{0xffd0d0ff};
inline const juce::Colour kBrightTextColor{0xffd7d7d7};
inline const juce::Colour kTextColor{0xff9c9c9c};
inline const juce::Colour kDimTextColor{0xff696969};
inline const juce::Colour kDarkTextColor{0xff202020};
inline const juce::Colour kHyperlinkColor{0xff4a97db};
inline const juce::Colour kTableSelectedColor{0xff134775};
inline const juce::Colour kTableDarkRowColor{0xff222222};
inline const juce::Colour kActiveWindowColor{0x80ddaa2d};
inline const juce::Colour kScrollbarColor{0xff3f3f3f};

/** Installs the program's colours for the standard colour ids on the default look and feel. */
void SetLookAndFeelColors();

/**
    The palette singleton. Every colour is opaque white until BuildColors runs (once, at start-up).
*/
class SColorMgr
{
public:
    static constexpr int kTrackColorCount = 9;

    /** The palette, created on first use. */
    static SColorMgr& Get();
    /** Deletes the palette; a later Get creates a new, all-white one. */
    static void Destroy();

    /** Writes the scheme's values into every member. */
    void BuildColors();
    /** Track colour i for 0 <= i < 9, otherwise track colour 0. */
    const SColor& GetTrackColor(long i) const;

    SColor m_Background;
    SColor m_RulerBackground;
    SColor m_RulerLine;
    SColor m_RulerText;
    SColor m_RulerTick;
    SColor m_MarkerLaneBackground;
    SColor m_PatternLight;
    SColor m_PatternDark;
    SColor m_RangeHighlight;
    SColor m_MarkerGreen;
    SColor m_MarkerRed;
    SColor m_HeaderColumnBackground;
    SColor m_LanesBackground;
    SColor m_LaneFrontShade;
    SColor m_BorderLine;
    SColor m_Playhead;
    SColor m_TrackColors[kTrackColorCount];
    SColor m_HeaderBackground;
    SColor m_HeaderBackgroundMarked;
    SColor m_HeaderBackgroundSelected;
    SColor m_HeaderColumnMark;
    SColor m_LabelBack;
    SColor m_LabelBackAlt;
    SColor m_GroupHeaderLine;
    SColor m_LabelFront;
    SColor m_BarGraphBackground;
    SColor m_BarGraphLevel;
    SColor m_BarGraphFrame;
    SColor m_LaneBackground;
    SColor m_LaneBackgroundMarked;
    SColor m_TimingAreaBackground;
    SColor m_ElementFill;
    SColor m_ElementOutline;
    SColor m_ElementOutlineSelected;
    SColor m_ElementText;
    SColor m_ElementTextAlt;
    SColor m_WaveLine;
    SColor m_WavePixel;
    SColor m_SizeMixFill;
    SColor m_SizeBlockShade;
    SColor m_EdgeMark;
    SColor m_CrossFadeLine;
    SColor m_CrossFadeFill;
    SColor m_CrossFadeShade;
    SColor m_FadeTriangle;
    SColor m_Particle;
    SColor m_ParticleSelected;
    SColor m_ParticleHover;
    SColor m_SectionKeyframe;
    SColor m_ParticleBox;
    SColor m_ParticleBoxActive;
    SColor m_ParticleLine;
    SColor m_ParticleLineMarked;
    SColor m_ParticleLineOther;
    SColor m_AnchorParticle;
    SColor m_MoveBlockShade;
    SColor m_MoveBlockHighlight;
    SColor m_VolumePoint;
    SColor m_VolumePointSelected;
    SColor m_VolumeLine;
    SColor m_VolumeLineHalo;
    SColor m_MixFill;
    SColor m_MixText;
    SColor m_MixTextSelected;
    SColor m_MixBack;
    SColor m_MixBackAlt;
    SColor m_MixTriangle;
    SColor m_BlockWindowFill;
    SColor m_BlockWindowOutline;

private:
    static std::unique_ptr<SColorMgr> s_pInstance;
};
