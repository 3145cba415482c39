#pragma once
// An RGBA colour of four floats from 0 to 1, with averaging and a lightness change.

class SColorBase
{
public:
    constexpr SColorBase() noexcept = default;
    constexpr SColorBase(float r, float g, float b, float a = 1.0f) noexcept : red(r), green(g), blue(b), alpha(a) {}

    /** Red, green and blue become the averages of both colours; alpha is kept. */
    void Blend(const SColorBase& other);
    /** Adds delta to the lightness (clamped to 0..1) in hue-saturation-lightness; alpha is kept. */
    void SetBrightness(float delta);
    /** The colour's hue, saturation and lightness (each 0..1). */
    void RGBtoHSL(float* h, float* s, float* l) const;
    /** Sets red, green and blue from hue, lightness and saturation. */
    void HLStoRGB(float h, float l, float s);
    /** One channel of the conversion from hue. */
    static float HuetoRGB(float p, float q, float t);

    bool operator==(const SColorBase& other) const noexcept = default;

    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
};

/** The concrete colour; opaque white by default. */
class SColor : public SColorBase
{
public:
    using SColorBase::SColorBase;
};
