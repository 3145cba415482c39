#pragma once
// The control bar's large playhead clock: hours, minutes, seconds and frames as two-digit
// fields of digit pictures, leading zero fields dimmed. A new time repaints only the fields
// whose digits or dimming changed, so it can follow the playhead on every tick.

#include <array>
#include <functional>
#include <memory>

#include "JuceHeader.h"
#include "foundation/time/STimeParser.h"

class STimeDisplayComponent : public juce::Component
{
public:
    static constexpr int kWidth = 127;
    static constexpr int kHeight = 31;

    enum eField
    {
        kHours = 0,
        kMinutes,
        kSeconds,
        kFrames,
        kFieldCount
    };

    /** Time 0, every field dimmed, 127 × 31. */
    STimeDisplayComponent();
    ~STimeDisplayComponent() override;

    void SetTime(const STime& time);
    /** The frames now count at the application's new frame rate: the fields that read otherwise are drawn again. */
    void FrameRateChanged();

    /** The field's shown value: hours, minutes, seconds or frames at the actual frame rate. */
    long GetFieldValue(eField field) const;
    bool IsDimmed(eField field) const { return m_Dim[static_cast<size_t>(field)]; }
    static juce::Rectangle<int> GetFieldRect(eField field);
    static juce::Rectangle<int> GetColonRect(int colon);

    /** What a double click does: the current document's Go To; nothing until it is set. */
    void SetGoToAction(std::function<void()> action) { m_GoTo = std::move(action); }

    void paint(juce::Graphics& g) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

protected:
    /** Repaints one field's rectangle; the single way a new time reaches the screen. */
    virtual void RepaintArea(const juce::Rectangle<int>& area) { repaint(area); }

private:
    /** The two digits of value at x, y; a negative digit is not drawn. */
    void DrawDigits(juce::Graphics& g, long value, int x, int y, int digitWidth, int gap, bool dim) const;
    static std::array<long, kFieldCount> Split(const STimeParser& parser);
    // Repaints the fields whose value or dimming differ from what is shown, and shows these.
    void Show(const std::array<long, kFieldCount>& values);
    static std::array<bool, kFieldCount> DimFlags(const std::array<long, kFieldCount>& values);

    STimeParser m_Parser;
    std::array<long, kFieldCount> m_Shown = {0, 0, 0, 0};
    std::array<bool, kFieldCount> m_Dim = {true, true, true, true};
    std::array<std::unique_ptr<juce::Drawable>, 10> m_Digits;
    std::unique_ptr<juce::Drawable> m_DimDigit;
    std::unique_ptr<juce::Drawable> m_Colon;
    std::unique_ptr<juce::Drawable> m_Background;
    // The pictures drawn once as images, the digits, the dimmed digit and the colon at the size
    // of their slots (the pictures are larger than the slots): an image is drawn the same
    // whether a repaint covers one field or the whole clock.
    juce::Image m_BackgroundImage;
    std::array<juce::Image, 10> m_DigitImages;
    juce::Image m_DimDigitImage;
    juce::Image m_ColonImage;
    std::function<void()> m_GoTo;
};
