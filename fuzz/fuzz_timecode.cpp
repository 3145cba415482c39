// Time-code text typed by the user: the field's formatter (partial and whole entries, relative
// to a base time) and the parser under it, at every conversion kind and frame rate.

#include <cstddef>
#include <cstdint>

#include "FuzzText.h"
#include "foundation/time/STimeParser.h"
#include "ui/controls/formatters/MTimeCodeFormatter.h"

namespace
{
/** A formatter that stays silent where the field would beep. */
class QuietFormatter : public MTimeCodeFormatter
{
protected:
    void Beep() override {}
};

const long kFrameRates[] = {10, 12, 15, 20, 24, 25, 30, 50, 60, 0, -1, 1000000};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the frame rate, the conversion kind and the format; the rest is text.
    const uint8_t pick = data[0];
    const long rate = kFrameRates[(pick & 0x0F) % (sizeof kFrameRates / sizeof kFrameRates[0])];
    const auto kind = static_cast<eTimeParserConv>((pick >> 4) % 18);
    const auto format = (pick & 0x80) != 0 ? eFieldFormatAsNeeded : eFieldFormatWithHours;
    const SString text = (data[1] & 1) != 0 ? fuzz::Utf16(data + 2, size - 2)
                                            : fuzz::Utf8(std::string(reinterpret_cast<const char*>(data + 2), size - 2));

    STimeParser::SetActualFrameRate(rate);
    STimeParser::IsValidTimeString(text);
    STimeParser::CountFields(text);
    SString proper;
    STime time;
    if (STimeParser::GetProperTimeString(text, STime(3723.5), &proper, &time, format))
        STimeParser::GetTime(proper, kind, format == eFieldFormatWithHours);
    STimeParser::GetTime(text, kind, true);
    STimeParser::GetTime(text, kind, false);
    for (unsigned long field = 0; field < 5; ++field)
        STimeParser::TimeForField(text, field);

    QuietFormatter formatter;
    formatter.SetFormatType(format == eFieldFormatAsNeeded ? 1 : 0);
    formatter.SetBaseTime(61.25);
    const juce::String typed = text.GetJuceString();
    formatter.IsPartialStringValid(typed, nullptr);
    juce::var value;
    juce::String error;
    if (formatter.GetObjectValue(value, typed, &error))
        formatter.StringForObjectValue(value);
    formatter.StringForObjectValue(juce::var(typed));
    return 0;
}
