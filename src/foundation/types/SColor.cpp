/*
 * Averages colours and shifts their lightness. SetBrightness takes the colour through RGBtoHSL,
 * changes the lightness and writes it back with HLStoRGB, which asks HuetoRGB for each channel
 * unless the colour is grey.
 */
#include "foundation/types/SColor.h"

#include <algorithm>

void SColorBase::Blend(const SColorBase& other)
{
    red = (red + other.red) * 0.5f;
    green = (green + other.green) * 0.5f;
    blue = (blue + other.blue) * 0.5f;
}

void SColorBase::SetBrightness(float delta)
{
    float h = 0.0f, s = 0.0f, l = 0.0f;
    RGBtoHSL(&h, &s, &l);
    HLStoRGB(h, std::clamp(l + delta, 0.0f, 1.0f), s);
}

void SColorBase::RGBtoHSL(float* h, float* s, float* l) const
{
    const float max = std::max({red, green, blue});
    const float min = std::min({red, green, blue});
    *l = (max + min) * 0.5f;
    // A grey has no hue, and leaving here avoids dividing by a zero d.
    if (max == min)
    {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    const float d = max - min;
    *s = *l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float hue = 0.0f;
    if (red == max)
        hue = (green - blue) / d;
    else if (green == max)
        hue = (blue - red) / d + 2.0f;
    else
        hue = (red - green) / d + 4.0f;
    hue /= 6.0f;
    // Red highest with more blue than green gives a negative hue: (1, 0, 0.5) gives -0.5 / 6,
    // about -0.083, which wraps to 0.917.
    if (hue < 0.0f)
        hue += 1.0f;
    *h = hue;
}

void SColorBase::HLStoRGB(float h, float l, float s)
{
    if (s == 0.0f)
    {
        red = green = blue = l;
        return;
    }
    const float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    constexpr float kThird = 0.33333334f;
    red = HuetoRGB(p, q, h + kThird);
    green = HuetoRGB(p, q, h);
    blue = HuetoRGB(p, q, h - kThird);
}

float SColorBase::HuetoRGB(float p, float q, float t)
{
    // HLStoRGB shifts a hue of 0..1 by a third either way, so one wrap is enough.
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    constexpr float kTwoThirds = 0.6666667f;
    if (6.0f * t < 1.0f)
        return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f)
        return q;
    if (3.0f * t < 2.0f)
        return p + (q - p) * (kTwoThirds - t) * 6.0f;
    return p;
}
