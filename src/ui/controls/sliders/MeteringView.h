#pragma once
// Level meters side by side, 14 pixels apart (an 11-pixel frame and a 3-pixel gap, a 9-pixel
// bar inside), centred in the view. Each channel has a level bar, a peak line and, when
// enabled, a clip light at the top: bright red for nine updates after a clip, then dark red
// until the user clicks it.

#include <vector>

#include "JuceHeader.h"

class MeteringView : public juce::Component
{
public:
    static constexpr int kMeterPitch = 14;
    static constexpr int kBarWidth = 9;
    /** The rows the clip light takes at the top. */
    static constexpr int kClipRows = 8;

    /** What a channel's clip light shows. */
    enum class eClipLight
    {
        kOff,
        kBright,
        kDark
    };

    MeteringView();

    /** Makes the meters anew (all at 0) when the count changes and centres them. */
    void SetNumChannels(int channels);
    void SetMinDB(double db);
    void SetMaxDB(double db);
    void SetMinValue(double amplitude);
    void SetMaxValue(double amplitude);
    void SetHasClipIndicator(bool hasClip);

    int GetNumChannels() const noexcept { return m_iChannels; }
    double GetMinDB() const noexcept { return m_dMinDB; }
    double GetMaxDB() const noexcept { return m_dMaxDB; }
    double GetMinValue() const noexcept { return m_dMinValue; }
    double GetMaxValue() const noexcept { return m_dMaxValue; }
    float GetFirstTrackOffset() const noexcept { return m_fFirstTrackOffset; }

    /** (amplitude − minimum) / (maximum − minimum) × size. */
    float PixelForValue(double amplitude, int size) const;

    /**
        Takes 2 × channels decibel values, the level and the peak of each channel in turn:
        each becomes a height in pixels from the bottom, at most the view's height less 10
        with clip lights (less 2 without); an amplitude above the maximum lights the channel's
        clip light. Only the bars, and the lights that change, are repainted.
    */
    void UpdateMeters(const float* decibels);

    float GetLevelHeight(int channel) const;
    float GetPeakHeight(int channel) const;
    eClipLight GetClipLight(int channel) const;
    /** The clip light's box of a channel (9 × 6, in view coordinates). */
    juce::Rectangle<int> GetClipBox(int channel) const;
    /** The column of a channel's bar: what an update repaints. */
    juce::Rectangle<int> GetBarArea(int channel) const;

    /** A click on a clip light puts it out. */
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void PlaceMeters();
    juce::Colour ClipColour(int channel) const;

    int m_iChannels = 0;
    double m_dMinDB;
    double m_dMaxDB = 0.0;
    double m_dMinValue = 0.0;
    double m_dMaxValue = 1.0;
    std::vector<float> m_Values;      // per channel: level and peak height
    std::vector<float> m_OldValues;
    /** Per channel: 0 off; 1 just clipped; 2 to 10 bright, counting updates; 11 dark. */
    std::vector<int> m_ClipStates;
    std::vector<bool> m_JustClipped;
    float m_fFirstTrackOffset = 0.0f;
    bool m_bHasClip = false;
};
