/*
 * Turns pairs of decibel values into bar and peak heights, stores them per channel and draws them.
 * UpdateMeters converts a value to an amplitude, maps it to pixels with PixelForValue, advances
 * the clip light's state and requests repaints of what changed; paint just reads the stored state.
 * The range is held both in decibels and as amplitudes, and its setters keep the two in step.
 * Heights are stored in pixels, so a new range or view size reaches them at the next update.
 */
#include "ui/controls/sliders/MeteringView.h"

#include <cmath>

namespace
{
// The value 1 does not outlast an update, as the same pass moves it on to 2. The light is bright
// from 2 to 10, nine updates, and dark at 11, where the count stops.
constexpr int kClipJust = 1;
constexpr int kClipLastBright = 10;
constexpr int kClipDark = 11;

const juce::Colour kUnlit = juce::Colour::greyLevel(0.4f);
const juce::Colour kPeak = juce::Colour::greyLevel(0.8f);
const juce::Colour kFrameDark = juce::Colour::greyLevel(0.37f);
const juce::Colour kFrameLight = juce::Colour::greyLevel(0.53f);
const juce::Colour kDarkRed = juce::Colour::fromFloatRGBA(0.75f, 0.18f, 0.18f, 1.0f);
} // namespace

// Minus infinity decibels is the amplitude 0 that m_dMinValue starts with, so both forms of the
// minimum agree.
MeteringView::MeteringView() : m_dMinDB(-std::numeric_limits<double>::infinity())
{
    setOpaque(true);
}

void MeteringView::SetNumChannels(int channels)
{
    channels = juce::jmax(0, channels);
    // Returning here lets heights and clip lights survive a repeated call with the same count.
    if (channels == m_iChannels)
        return;
    m_iChannels = channels;
    m_Values.assign(static_cast<size_t>(2 * channels), 0.0f);
    m_OldValues.assign(static_cast<size_t>(2 * channels), 0.0f);
    m_ClipStates.assign(static_cast<size_t>(channels), 0);
    m_JustClipped.assign(static_cast<size_t>(channels), false);
    PlaceMeters();
    repaint();
}

void MeteringView::PlaceMeters()
{
    // The last meter has no gap after it, hence the 3 taken off. Two meters span 25 pixels; in a
    // view 100 wide that leaves 75, and half of it, 37.5, is floored to 37.
    m_fFirstTrackOffset = std::floor((static_cast<float>(getWidth()) - static_cast<float>(kMeterPitch * m_iChannels - 3)) * 0.5f);
}

void MeteringView::resized()
{
    PlaceMeters();
}

void MeteringView::SetMinDB(double db)
{
    if (db == m_dMinDB)
        return;
    m_dMinDB = db;
    // A factor of ten in amplitude is 20 dB: -20 gives 0.1, and minus infinity gives 0.
    m_dMinValue = std::pow(10.0, db / 20.0);
    repaint();
}

void MeteringView::SetMaxDB(double db)
{
    if (db == m_dMaxDB)
        return;
    m_dMaxDB = db;
    // This amplitude is also the threshold above which UpdateMeters sees a clip.
    m_dMaxValue = std::pow(10.0, db / 20.0);
    repaint();
}

void MeteringView::SetMinValue(double amplitude)
{
    if (amplitude == m_dMinValue)
        return;
    m_dMinValue = amplitude;
    // The inverse of the step in SetMinDB: 0.5 gives about -6.02, and 0 gives minus infinity.
    m_dMinDB = 20.0 * std::log10(amplitude);
    repaint();
}

void MeteringView::SetMaxValue(double amplitude)
{
    if (amplitude == m_dMaxValue)
        return;
    m_dMaxValue = amplitude;
    m_dMaxDB = 20.0 * std::log10(amplitude);
    repaint();
}

void MeteringView::SetHasClipIndicator(bool hasClip)
{
    if (hasClip == m_bHasClip)
        return;
    m_bHasClip = hasClip;
    repaint();
}

float MeteringView::PixelForValue(double amplitude, int size) const
{
    const double range = m_dMaxValue - m_dMinValue;
    // Linear in amplitude, not in decibels: over a range of 0 to 1 and a size of 100, -6 dB lands
    // near 50 and -20 dB at 10. An empty range gives 0 instead of dividing by zero.
    return range == 0.0 ? 0.0f : static_cast<float>((amplitude - m_dMinValue) / range * size);
}

void MeteringView::UpdateMeters(const float* decibels)
{
    // The array must hold two floats per channel; its length cannot be checked here.
    if (decibels == nullptr || m_iChannels == 0)
        return;
    const int height = getHeight();
    // The tallest bar that fits in the frame: 2 pixels go to the frame's edges and 8 more to the
    // clip light.
    const float top = static_cast<float>(height - (m_bHasClip ? 10 : 2));
    for (int c = 0; c < m_iChannels; ++c)
    {
        // Taken before the state moves, so that the end of the pass can tell whether the light
        // changed colour.
        const juce::Colour lightBefore = ClipColour(c);
        m_JustClipped[static_cast<size_t>(c)] = false;
        for (int v = 2 * c; v < 2 * c + 2; ++v)
        {
            const double amplitude = std::pow(10.0, decibels[v] * 0.05);
            m_OldValues[static_cast<size_t>(v)] = m_Values[static_cast<size_t>(v)];
            // The inner jmax keeps the upper limit from falling below 0 in a view shorter than the
            // margin.
            m_Values[static_cast<size_t>(v)] = juce::jlimit(0.0f, juce::jmax(0.0f, top), PixelForValue(amplitude, height));
            if (m_bHasClip && amplitude > m_dMaxValue)
            {
                // Starts the count again even when the light is still bright or already dark.
                m_ClipStates[static_cast<size_t>(c)] = kClipJust;
                m_JustClipped[static_cast<size_t>(c)] = true;
            }
        }
        // Each update is one step of the light: bright while counting, dark after the ninth.
        int& state = m_ClipStates[static_cast<size_t>(c)];
        if (state >= kClipJust && state < kClipDark)
            ++state;
        // Heights held at the limit may not change, so a fresh clip is tested too; it turns the
        // peak line red.
        if (m_Values[static_cast<size_t>(2 * c)] != m_OldValues[static_cast<size_t>(2 * c)]
            || m_Values[static_cast<size_t>(2 * c + 1)] != m_OldValues[static_cast<size_t>(2 * c + 1)]
            || m_JustClipped[static_cast<size_t>(c)])
            repaint(GetBarArea(c));
        if (m_bHasClip && ClipColour(c) != lightBefore)
            repaint(GetClipBox(c));
    }
}

float MeteringView::GetLevelHeight(int channel) const
{
    return channel >= 0 && channel < m_iChannels ? m_Values[static_cast<size_t>(2 * channel)] : 0.0f;
}

float MeteringView::GetPeakHeight(int channel) const
{
    return channel >= 0 && channel < m_iChannels ? m_Values[static_cast<size_t>(2 * channel + 1)] : 0.0f;
}

MeteringView::eClipLight MeteringView::GetClipLight(int channel) const
{
    if (channel < 0 || channel >= m_iChannels)
        return eClipLight::kOff;
    const int state = m_ClipStates[static_cast<size_t>(channel)];
    if (state == 0)
        return eClipLight::kOff;
    return state <= kClipLastBright ? eClipLight::kBright : eClipLight::kDark;
}

juce::Colour MeteringView::ClipColour(int channel) const
{
    switch (GetClipLight(channel))
    {
    case eClipLight::kBright:
        return juce::Colours::red;
    case eClipLight::kDark:
        return kDarkRed;
    case eClipLight::kOff:
        break;
    }
    return kUnlit;
}

juce::Rectangle<int> MeteringView::GetClipBox(int channel) const
{
    // The same left edge as the bar in paint: with an offset of 37, channel 2 starts at 37 + 28 +
    // 1 = 66.
    const int x = static_cast<int>(m_fFirstTrackOffset) + kMeterPitch * channel + 1;
    return {x, 3, kBarWidth, 6};
}

juce::Rectangle<int> MeteringView::GetBarArea(int channel) const
{
    const int x = static_cast<int>(m_fFirstTrackOffset) + kMeterPitch * channel + 1;
    const int top = m_bHasClip ? kClipRows + 1 : 1;
    return {x, top, kBarWidth, juce::jmax(0, getHeight() - top - 1)};
}

void MeteringView::mouseDown(const juce::MouseEvent& e)
{
    if (m_bHasClip)
        for (int c = 0; c < m_iChannels; ++c)
            if (GetClipBox(c).contains(e.getPosition()))
            {
                // The count in UpdateMeters starts from 1, so a light at 0 stays out until the
                // next clip.
                m_ClipStates[static_cast<size_t>(c)] = 0;
                break;
            }
    repaint();
}

void MeteringView::paint(juce::Graphics& g)
{
    // Heights count from the bottom edge; the toolkit's y grows downwards.
    const float h = static_cast<float>(getHeight());
    const float k = m_bHasClip ? static_cast<float>(kClipRows) : 0.0f;
    g.fillAll(findColour(juce::ResizableWindow::backgroundColourId));
    for (int c = 0; c < m_iChannels; ++c)
    {
        // The half pixel centres the one-pixel frame lines on whole pixels, which keeps them
        // sharp.
        const float x = m_fFirstTrackOffset + static_cast<float>(kMeterPitch * c) + 0.5f;
        const float level = std::round(GetLevelHeight(c));
        const float peak = std::round(GetPeakHeight(c));

        // A bevelled frame: dark left and top edges, light right and bottom ones.
        g.setColour(kFrameDark);
        g.drawLine(x, h, x, k + 0.5f);
        g.drawLine(x, k + 0.5f, x + 10.0f, k + 0.5f);
        g.setColour(kFrameLight);
        g.drawLine(x + 10.0f, k + 0.5f, x + 10.0f, h - 0.5f);
        g.drawLine(x, h - 0.5f, x + 10.0f, h - 0.5f);

        const float barX = x + 0.5f;
        g.setColour(kUnlit);
        // The unlit part ends where the green one begins. With h 100, k 8 and level 40, it fills 9
        // to 59 and the green fills 59 to 99.
        g.fillRect(barX, k + 1.0f, static_cast<float>(kBarWidth), juce::jmax(0.0f, h - 2.0f - level - k));
        g.setColour(juce::Colours::green);
        g.fillRect(barX, h - 1.0f - level, static_cast<float>(kBarWidth), level);
        if (peak > 0.0f)
        {
            g.setColour(m_JustClipped[static_cast<size_t>(c)] ? juce::Colours::red : kPeak);
            g.fillRect(barX, h - 1.0f - peak, static_cast<float>(kBarWidth), 1.0f);
        }
        if (m_bHasClip)
        {
            g.setColour(kFrameDark);
            g.drawLine(x, 0.5f, x + 10.0f, 0.5f);
            g.setColour(kFrameLight);
            g.drawLine(x, 5.5f + 2.0f, x + 10.0f, 5.5f + 2.0f);
            g.setColour(ClipColour(c));
            g.fillRect(GetClipBox(c).toFloat().withHeight(4.5f));
        }
    }
}
