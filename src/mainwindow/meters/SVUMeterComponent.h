#pragma once

#include <functional>

#include "JuceHeader.h"
#include "ui/focus/SFocusable.h"

/**
    The level meters: a stereo pair of bars with peak markers for whatever plays, fed once per
    tick of the application's 25 ms timer, and the master volume slider, whose value goes to the
    control bar (which hands it to the player that holds the transport focus). The bars show
    square-rooted levels; a peak holds for 30 ticks and then falls 0.025 a tick, and idle bars
    fall as fast. The bars are drawn from the meter picture of the image table with the slider
    beside them, so the window's meters are this panel and not the toolkit's multi-channel
    MeteringView (a view for windows that list any number of channels in decibels, with clip
    lights, which no window of the program shows). Main thread.
*/
class SVUMeterComponent final : public juce::Component, public juce::Slider::Listener, public SFocusable
{
public:
    /** Ticks a peak stays where it was raised, counting the tick that raised it. */
    static constexpr unsigned kPeakHoldTicks = 30;
    /** What a falling level or peak loses per tick. */
    static constexpr float kFallPerTick = 0.025f;

    /**
        Where the levels come from on a tick: fills left and right (linear) and answers true
        while a player runs; false lets the bars fall.
    */
    using LevelSource = std::function<bool(float& left, float& right)>;
    /** Where a moved volume slider's value goes (the control bar's VolumeChanged). */
    using VolumeTarget = std::function<void(float volume)>;

    explicit SVUMeterComponent(VolumeTarget volumeChanged);
    ~SVUMeterComponent() override;

    void Initialize() {}
    /** One tick: new levels while a player runs, else the bars fall; then the peaks fall. */
    void OnPeriodicalAction();
    /** The displayed levels become the square roots of the inputs clamped to 0..1 (NaN is 0). */
    void SetMeters(float left, float right, float = 0.0f, float = 0.0f);
    /** Moves the volume slider without telling anybody. */
    void SetVolumeSlider(float value);
    /**
        Replaces the level source: the default reads the active project's sound engine while it
        plays, then the extra source (the search panel's player) when one is set.
    */
    void SetLevelSource(LevelSource source) { m_Source = std::move(source); }
    /** The second source the default asks when no project plays (the search panel's player). */
    void SetSecondarySource(LevelSource source) { m_Secondary = std::move(source); }

    float GetLeftLevel() const { return m_fLeft; }
    float GetRightLevel() const { return m_fRight; }
    float GetLeftPeak() const { return m_fLeftPeak; }
    float GetRightPeak() const { return m_fRightPeak; }
    juce::Slider& GetVolumeSlider() { return m_Volume; }
    /** The volume text under the slider: 20·log10(v²) with one decimal, "-∞" at -100 dB or less. */
    static juce::String VolumeText(double value);
    /** Where a level or peak of the value stands, for a meter of the height. */
    static float BarHeight(float value, int height);

    // SFocusable
    void GotFocused() override {}
    void GotUnfocused() override {}

    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

private:
    /** Reads the project's engine, then the secondary source. */
    bool ReadDefaultSource(float& left, float& right);
    /** Both levels fall one step; true when one fell. */
    bool RampDownMeters();
    /** Hold counts rise; peaks past their hold fall one step; repaints when one fell. */
    void RampDownMaxTrackers();
    /** Sends the slider's value to the control bar. */
    void SendVolume();

    juce::Image m_MeterImage;
    juce::Rectangle<int> m_TitleBand;
    float m_fLeft = 0.0f;
    float m_fRight = 0.0f;
    float m_fLeftPeak = 0.0f;
    float m_fRightPeak = 0.0f;
    unsigned m_nLeftHold = 0;
    unsigned m_nRightHold = 0;
    juce::Label m_Title;
    juce::Slider m_Volume;
    VolumeTarget m_VolumeChanged;
    LevelSource m_Source;
    LevelSource m_Secondary;
};
