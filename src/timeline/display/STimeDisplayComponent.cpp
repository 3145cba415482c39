/*
 * Turns a time into four two-digit fields and draws them from pictures prepared once in the
 * constructor. A new time or frame rate goes through the parser, is split into four numbers, and
 * is compared with the numbers and dim flags last shown; only fields that differ ask for a
 * repaint. Painting splits the parser's time again but takes the dim flags stored by that
 * comparison, so a change to the parser has to be followed by Show.
 */
#include "timeline/display/STimeDisplayComponent.h"

#include "ui/look/SImage.h"

namespace
{
constexpr int kFirstDigitImage = 151;
constexpr int kColonImage = 161;
constexpr int kDimDigitImage = 162;
constexpr int kBackgroundImage = 163;
constexpr int kDigitWidth = 10;
constexpr int kDigitGap = 2;

// Fields start 28 pixels apart: 22 for two digits and their gap, then 6. The 8 pixel colon starts
// 2 pixels inside the field before it (11 + 22 = 33, colon at 31) and ends where the next field
// begins (31 + 8 = 39).
constexpr int kFieldX[] = {11, 39, 67, 95};
constexpr int kColonX[] = {31, 59, 87};
constexpr int kTop = 7;
constexpr int kDigitHeight = 16;
constexpr int kColonWidth = 8;

/**
    The picture drawn into an image of its slot's size, scaled to fit, centred and in its own
    proportions; a null image for a missing picture. Drawn at their own size the pictures would
    reach below the fields, where a repaint of a field alone never reaches, and past the frame.
*/
juce::Image RenderInSlot(const juce::Drawable* picture, int width, int height)
{
    if (picture == nullptr)
        return {};
    // The image starts cleared to transparent, so the background shows wherever the scaled picture
    // leaves its slot uncovered.
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    picture->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                        juce::RectanglePlacement::centred, 1.0f);
    return image;
}
} // namespace

STimeDisplayComponent::STimeDisplayComponent() : m_Parser(STime(0.0))
{
    // The digit pictures have consecutive numbers, 151 for 0 up to 160 for 9, so a digit's value
    // is also its index in the array.
    for (int i = 0; i < 10; ++i)
        m_Digits[static_cast<size_t>(i)] = SImage::GetDrawable(static_cast<UI_ImageEnum>(kFirstDigitImage + i));
    m_Colon = SImage::GetDrawable(static_cast<UI_ImageEnum>(kColonImage));
    m_DimDigit = SImage::GetDrawable(static_cast<UI_ImageEnum>(kDimDigitImage));
    m_Background = SImage::GetDrawable(static_cast<UI_ImageEnum>(kBackgroundImage));
    if (m_Background)
    {
        m_BackgroundImage = juce::Image(juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g(m_BackgroundImage);
        m_Background->draw(g, 1.0f);
    }
    for (size_t i = 0; i < m_Digits.size(); ++i)
        m_DigitImages[i] = RenderInSlot(m_Digits[i].get(), kDigitWidth, kDigitHeight);
    m_DimDigitImage = RenderInSlot(m_DimDigit.get(), kDigitWidth, kDigitHeight);
    // The colon's dots stand level with the digits' halves, so it takes the digits' height.
    m_ColonImage = RenderInSlot(m_Colon.get(), kColonWidth, kDigitHeight);
    setSize(kWidth, kHeight);
}

STimeDisplayComponent::~STimeDisplayComponent() = default;

juce::Rectangle<int> STimeDisplayComponent::GetFieldRect(eField field)
{
    return {kFieldX[field], kTop, 22, 16};
}

juce::Rectangle<int> STimeDisplayComponent::GetColonRect(int colon)
{
    // The index runs from 0 to 2; colon n stands between fields n and n + 1.
    return {kColonX[colon], kTop, 8, 10};
}

std::array<long, STimeDisplayComponent::kFieldCount> STimeDisplayComponent::Split(const STimeParser& parser)
{
    return {parser.GetHours(), parser.GetMinutes(), parser.GetSeconds(), parser.GetFrames(eTimeParserConvActualFrameRate)};
}

std::array<bool, STimeDisplayComponent::kFieldCount>
STimeDisplayComponent::DimFlags(const std::array<long, kFieldCount>& v)
{
    // A field is dimmed while it and every field before it are zero.
    std::array<bool, kFieldCount> dim{};
    bool leading = true;
    for (size_t i = 0; i < kFieldCount; ++i)
    {
        // Once a field is not zero the flag stays false for the rest: 0, 0, 5, 0 gives dim, dim,
        // lit, lit, and time 0 dims all four.
        leading = leading && v[i] == 0;
        dim[i] = leading;
    }
    return dim;
}

long STimeDisplayComponent::GetFieldValue(eField field) const
{
    return Split(m_Parser)[static_cast<size_t>(field)];
}

void STimeDisplayComponent::SetTime(const STime& time)
{
    m_Parser.SetTime(time);
    Show(Split(m_Parser));
}

void STimeDisplayComponent::FrameRateChanged()
{
    // The time is unchanged, but splitting it again counts its frames at the new rate.
    Show(Split(m_Parser));
}

void STimeDisplayComponent::Show(const std::array<long, kFieldCount>& values)
{
    const auto dim = DimFlags(values);
    for (size_t i = 0; i < kFieldCount; ++i)
        if (values[i] != m_Shown[i] || dim[i] != m_Dim[i])
            RepaintArea(GetFieldRect(static_cast<eField>(i)));
    m_Shown = values;
    m_Dim = dim;
}

void STimeDisplayComponent::paint(juce::Graphics& g)
{
    // Without a background picture this image was never made, and the clock draws nothing at all.
    if (!m_BackgroundImage.isValid())
        return;
    g.drawImageAt(m_BackgroundImage, 0, 0);
    const juce::Rectangle<int> clip = g.getClipBounds();
    const auto values = Split(m_Parser);
    for (int field = 0; field < kFieldCount; ++field)
    {
        // A field's repaint also wipes the 2 pixels it shares with the colon after it; that colon
        // meets the clip too, so it is drawn again.
        if (field > 0 && m_ColonImage.isValid() && GetColonRect(field - 1).intersects(clip))
            g.drawImageAt(m_ColonImage, kColonX[field - 1], kTop);
        const juce::Rectangle<int> rect = GetFieldRect(static_cast<eField>(field));
        if (rect.intersects(clip))
            DrawDigits(g, values[static_cast<size_t>(field)], rect.getX(), rect.getY(), kDigitWidth, kDigitGap,
                       m_Dim[static_cast<size_t>(field)]);
    }
}

void STimeDisplayComponent::DrawDigits(juce::Graphics& g, long value, int x, int y, int digitWidth, int gap,
                                       bool dim) const
{
    // Only the last two digits count: 7 gives 0 and 7, 123 gives 2 and 3.
    const long digits[] = {(value / 10) % 10, value % 10};
    for (int i = 0; i < 2; ++i)
    {
        if (digits[i] < 0 || digits[i] > 9)
            continue;
        // One dimmed picture is enough, because a dimmed field is always zero.
        const juce::Image& picture = dim ? m_DimDigitImage : m_DigitImages[static_cast<size_t>(digits[i])];
        if (picture.isValid())
            g.drawImageAt(picture, x + i * (digitWidth + gap), y);
    }
}

void STimeDisplayComponent::mouseDoubleClick(const juce::MouseEvent&)
{
    // Calling an empty std::function would throw, so a double click before an action is set is
    // ignored.
    if (m_GoTo)
        m_GoTo();
}
