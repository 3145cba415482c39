/*
 * Keeps a left and a right level with their peaks, draws them as bars, and runs a volume slider
 * beside them. Each call of OnPeriodicalAction asks a source for two linear levels: while
 * something plays, SetMeters stores their square roots and raises the peaks, otherwise the bars
 * sink step by step, and the peaks age last in both cases. Painting only reads this stored state,
 * so code that changes it must also ask for a repaint. The slider does not touch the levels; its
 * value leaves through the callback given to the constructor.
 */
#include "mainwindow/meters/SVUMeterComponent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/shell/controller/SApplicationController.h"
#include "app/shell/controller/SShellProjectCalls.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
/** The meter picture's frame: the source rectangles are given in a picture this size. */
constexpr float kMeterImageWidth = 40.0f;
constexpr float kMeterImageHeight = 400.0f;
/** The first and last scale line of the bars, from the top and from the bottom. */
constexpr float kMeterTop = 45.0f;
constexpr float kMeterBottomMargin = 17.0f;

float ClampMeterInput(float value)
{
    // NaN compares false, so it lands on 0 with the negatives.
    if (!(value > 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

// Stops at 0, so a level of 0.01 ends at 0 and not below it. A full bar needs about 40 steps to
// empty.
float FallOneStep(float value)
{
    return std::max(0.0f, value - SVUMeterComponent::kFallPerTick);
}
} // namespace

SVUMeterComponent::SVUMeterComponent(VolumeTarget volumeChanged) : m_VolumeChanged(std::move(volumeChanged))
{
    setName("VU Meter");
    m_MeterImage = SImage::GetImage(juce::String("VUmeter"));

    m_Title.setText("VU Meter", juce::dontSendNotification);
    m_Title.setColour(juce::Label::textColourId, kBrightTextColor);
    m_Title.setBounds(7, 8, 100, 20);
    addAndMakeVisible(m_Title);

    m_Volume.setName("Volume");
    m_Volume.setSliderStyle(juce::Slider::LinearVertical);
    m_Volume.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // The range is set before the value because a slider clips its value to its range; the
    // interval of 0 leaves the travel without steps.
    m_Volume.setRange(0.0, 1.0, 0.0);
    m_Volume.addListener(this);
    addAndMakeVisible(m_Volume);
    // The control bar hears the first value once the message loop runs.
    m_Volume.setValue(1.0, juce::sendNotificationAsync);

    // Setting the size calls resized, which gives the title band and the slider their bounds.
    setSize(85, 400);
}

SVUMeterComponent::~SVUMeterComponent()
{
    m_Volume.removeListener(this);
}

juce::String SVUMeterComponent::VolumeText(double value)
{
    // The position is squared to a gain first: 0.5 becomes 0.25 and reads -12.0. At 0 the
    // logarithm is minus infinity, which the negated test below catches together with NaN.
    const double gain = 20.0 * std::log10(value * value);
    if (!(gain > -100.0))
        return juce::String(juce::CharPointer_UTF8("-\xe2\x88\x9e"));
    return juce::String(gain, 1);
}

float SVUMeterComponent::BarHeight(float value, int height)
{
    // At a height of 400 the span is 400 - 17 - 45 = 338, so a value of 0.5 gives 169. It must
    // match the span in paint.
    const float span = static_cast<float>(height) - kMeterBottomMargin - kMeterTop;
    return span * value;
}

bool SVUMeterComponent::ReadDefaultSource(float& left, float& right)
{
    // Each link of this chain may be null; a missing link or an idle engine falls through to the
    // secondary source.
    if (SApplicationController* application = SApplicationController::Get())
        if (SShellProjectCalls* project = application->GetActiveProject())
            if (SJuceSoundEngine* engine = project->GetSoundEngine(); engine != nullptr && engine->IsPlaying())
            {
                // Filled by the engine but not used: the peaks shown here are tracked by
                // SetMeters.
                float peak = 0.0f;
                engine->GetMeter(0, &left, &peak);
                engine->GetMeter(1, &right, &peak);
                return true;
            }
    // The secondary source may be unset, and calling an empty std::function would throw.
    return m_Secondary && m_Secondary(left, right);
}

void SVUMeterComponent::OnPeriodicalAction()
{
    float left = 0.0f;
    float right = 0.0f;
    // A source that was set replaces the default entirely: when it answers false, neither the
    // engine nor the secondary source is asked.
    const bool playing = m_Source ? m_Source(left, right) : ReadDefaultSource(left, right);
    if (playing)
        SetMeters(left, right);
    else if (RampDownMeters())
        repaint();
    // Runs after SetMeters, so a peak raised on this tick already counts one tick of hold.
    RampDownMaxTrackers();
}

void SVUMeterComponent::SetMeters(float left, float right, float, float)
{
    // The square root gives quiet levels more of the bar: an input of 0.25 shows at 0.5. The clamp
    // keeps the root defined and the bar inside its track.
    m_fLeft = std::sqrt(ClampMeterInput(left));
    m_fRight = std::sqrt(ClampMeterInput(right));
    // Only a level above the peak restarts the hold; an equal one lets it run on.
    if (m_fLeft > m_fLeftPeak)
    {
        m_fLeftPeak = m_fLeft;
        m_nLeftHold = 0;
    }
    if (m_fRight > m_fRightPeak)
    {
        m_fRightPeak = m_fRight;
        m_nRightHold = 0;
    }
    repaint();
}

bool SVUMeterComponent::RampDownMeters()
{
    bool fell = false;
    for (float* level : {&m_fLeft, &m_fRight})
        if (*level > 0.0f)
        {
            *level = FallOneStep(*level);
            // Set for the step that reaches 0 too, so the caller repaints once more and the bar is
            // drawn empty.
            fell = true;
        }
    return fell;
}

void SVUMeterComponent::RampDownMaxTrackers()
{
    bool fell = false;
    const auto rampChannel = [&fell](float& peak, unsigned& hold) {
        ++hold;
        // A raise sets the count to 0, so it passes 30 on the 31st call, and the peak falls on
        // each call from then on.
        if (hold > kPeakHoldTicks && peak > 0.0f)
        {
            peak = FallOneStep(peak);
            fell = true;
        }
    };
    rampChannel(m_fLeftPeak, m_nLeftHold);
    rampChannel(m_fRightPeak, m_nRightHold);
    if (fell)
        repaint();
}

void SVUMeterComponent::SetVolumeSlider(float value)
{
    // Without a notification sliderValueChanged does not run, so the volume text needs the repaint
    // below.
    m_Volume.setValue(value, juce::dontSendNotification);
    repaint();
}

void SVUMeterComponent::SendVolume()
{
    if (m_VolumeChanged)
        m_VolumeChanged(static_cast<float>(m_Volume.getValue()));
}

void SVUMeterComponent::sliderValueChanged(juce::Slider* slider)
{
    if (slider != &m_Volume)
        return;
    SendVolume();
    repaint();
}

void SVUMeterComponent::sliderDragEnded(juce::Slider* slider)
{
    // Sends the final value again at the end of a drag, even if the last move already sent it.
    if (slider == &m_Volume)
        SendVolume();
}

void SVUMeterComponent::resized()
{
    m_TitleBand = juce::Rectangle<int>(0, 0, getWidth(), 30);
    m_Volume.setBounds(59, 40, 29, getHeight() - 52);
}

void SVUMeterComponent::paint(juce::Graphics& g)
{
    g.setColour(kDarkBackgroundColor);
    g.fillRect(m_TitleBand);

    const float bottom = static_cast<float>(getHeight()) - kMeterBottomMargin;
    const float span = bottom - kMeterTop;
    g.setColour(kDarkBackgroundColor);
    g.fillRect(24.0f, kMeterTop, 12.0f, span);
    g.fillRect(40.0f, kMeterTop, 12.0f, span);

    // drawImage uses the opacity of the current colour, so this keeps the picture opaque whatever
    // alpha the background colour has.
    g.setOpacity(1.0f);
    if (m_MeterImage.isValid())
    {
        // Converts from the 40 by 400 frame to the real picture: one of 80 by 800 gives 2 for both
        // factors.
        const float sx = static_cast<float>(m_MeterImage.getWidth()) / kMeterImageWidth;
        const float sy = static_cast<float>(m_MeterImage.getHeight()) / kMeterImageHeight;
        const auto drawBar = [&](int x, float level) {
            // At a height of 400 and a level of 0.5, the bar starts at 383 - 169 = 214 and is 169
            // high. It takes the lower half of the picture, so a rising level uncovers more of it
            // and does not stretch it.
            const int dy = static_cast<int>(bottom - span * level + 0.5f);
            const int dh = static_cast<int>(span * level + 0.5f);
            const int srcY = static_cast<int>((1.0f - level) * kMeterImageHeight * sy);
            const int srcH = static_cast<int>(level * kMeterImageHeight * sy);
            if (dh > 0 && srcH > 0)
                g.drawImage(m_MeterImage, x, dy, 12, dh, 0, srcY, static_cast<int>(kMeterImageWidth * sx), srcH);
        };
        drawBar(24, m_fLeft);
        drawBar(40, m_fRight);
    }

    g.setColour(kTextColor);
    g.drawLine(24.0f, bottom - m_fLeftPeak * span, 36.0f, bottom - m_fLeftPeak * span, 2.0f);
    g.drawLine(40.0f, bottom - m_fRightPeak * span, 52.0f, bottom - m_fRightPeak * span, 2.0f);

    g.setFont(juce::Font(8.0f, juce::Font::plain));
    for (const int db : {0, -6, -12, -20, -30, -40, -60})
    {
        // Scale lines go through the same square root as the levels, or they would not line up
        // with the bars. For -12 dB the factor is about 0.251 and its root 0.501, so the line
        // stands near the middle.
        const float y = kMeterTop + (1.0f - std::sqrt(std::pow(10.0f, static_cast<float>(db) * 0.05f))) * span;
        g.setColour(kBrightTextColor.withAlpha(0.5f));
        g.drawLine(24.0f, y, 52.0f, y);
        g.setColour(kBrightTextColor);
        const juce::String label = db == 0 ? juce::String("0dB") : juce::String(db);
        g.drawText(label, 4, static_cast<int>(y) - 5, 18, 8, juce::Justification::centredRight, false);
    }
    const int textTop = static_cast<int>(bottom) + 2;
    g.drawText("L", 29, textTop, 10, 8, juce::Justification::centredLeft, false);
    g.drawText("R", 44, textTop, 10, 8, juce::Justification::centredLeft, false);
    g.drawText(VolumeText(m_Volume.getValue()), 64, textTop, 20, 8, juce::Justification::centred, false);
}
