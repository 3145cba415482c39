/*
 * Turns times into time-code text and reads such text back, both in the fixed layout and as typed
 * by a user. GetString writes the leading fields and hands the rest to FillLastPart, and GetTime
 * undoes this. GetProperTimeString checks typed text, counts its fields, adds up what TimeForField
 * gives for each and writes the result through GetString. Resolve looks up the shared s_eFrameRate
 * at each call, so a rate change alters how later calls write and read frames.
 */
#include "foundation/time/STimeParser.h"

#include <cmath>
#include <cstdio>

eTimeParserConv STimeParser::s_eFrameRate = eTimeParserConvFrames30;

namespace
{
const SString ksPrefixCharacters(u"+-");
const SString ksBodyCharacters(u"0123456789,.;:");
const SString ksFieldDelimiters(u",.;:");

constexpr double kTolerance = 1e-5;
constexpr long kSampleRate = 44100;

double SecondsOf(const STime& time)
{
    return time.GetSeconds();
}

// Here unit 6 counts hours, 5 minutes, 4 whole seconds and 0 samples at the given rate; the frame
// units come from FramesUnit and are passed without a rate.
long Value(double seconds, long type, long rate = 0)
{
    return STime::Seconds2Value(seconds, static_cast<STime::eTimeType>(type), rate);
}

double SecondsFrom(double value, long type, long rate = 0)
{
    return STime::Value2Seconds(value, static_cast<STime::eTimeType>(type), rate);
}

bool IsFrameKind(long kind)
{
    return kind >= eTimeParserConvFrames10 && kind <= eTimeParserConvFrames60;
}

/** Kind 8 stands for the actual frame rate; when that holds no frame kind, for no last part. */
long Resolve(eTimeParserConv kind)
{
    if (kind != eTimeParserConvActualFrameRate)
        return kind;
    // The stored rate must be a frame kind; if it holds 8 itself or a decimal kind, the answer is
    // none, so callers never get 8 back.
    const long actual = STimeParser::s_eFrameRate;
    return IsFrameKind(actual) ? actual : static_cast<long>(eTimeParserConvNone);
}

/** The time unit that counts the frames of a frame kind. */
long FramesUnit(long kind)
{
    // A higher rate has a lower unit, but 14, 11 and 8 are skipped, so the unit cannot be computed
    // from the kind.
    switch (kind)
    {
    case eTimeParserConvFrames10: return 18;
    case eTimeParserConvFrames12: return 17;
    case eTimeParserConvFrames15: return 16;
    case eTimeParserConvFrames20: return 15;
    case eTimeParserConvFrames24: return 13;
    case eTimeParserConvFrames25: return 12;
    case eTimeParserConvFrames30: return 10;
    case eTimeParserConvFrames50: return 9;
    case eTimeParserConvFrames60: return 7;
    default: return 10;
    }
}

long FramesPerSecond(long kind)
{
    // Must follow the order of the frame kinds: Frames25 is 14, so index 14 - 9 = 5 finds 25.
    static constexpr long rates[] = {10, 12, 15, 20, 24, 25, 30, 50, 60};
    return IsFrameKind(kind) ? rates[kind - eTimeParserConvFrames10] : 0;
}

SString Printed(const char* format, auto... values)
{
    char buffer[96] = {};
    std::snprintf(buffer, sizeof(buffer), format, values...);
    SString text;
    text.AssignCString(buffer);
    return text;
}

bool IsSign(unichar c)
{
    return ksPrefixCharacters.View().find(c) != std::u16string_view::npos;
}

bool IsDelimiter(unichar c)
{
    return ksFieldDelimiters.View().find(c) != std::u16string_view::npos;
}

/** The text without a leading "+" or "-". */
SString Unsigned(const SString& text)
{
    if (!text.IsEmpty() && IsSign(text.GetCharAtIndex(0)))
        return text.Length() > 1 ? text.Middle(1, 0) : SString();
    return text;
}
} // namespace

STimeParser::STimeParser(const STime& time) : m_Time(time)
{
    ParseTime();
}

void STimeParser::SetTime(const STime& time)
{
    m_Time = time;
    ParseTime();
}

void STimeParser::ParseTime()
{
    // The sign is dropped first, then each larger unit is taken off before the next is counted:
    // 3725.25 s gives 1 h, leaves 125.25, gives 2 min, leaves 5.25, then 5 s and 0.25.
    double rest = std::fabs(SecondsOf(m_Time));
    m_lHours = Value(rest, 6);
    rest -= m_lHours * 3600.0;
    m_lMinutes = Value(rest, 5);
    rest -= m_lMinutes * 60.0;
    m_lSeconds = Value(rest, 4);
    m_dFraction = rest - m_lSeconds;
}

long STimeParser::GetFrames(eTimeParserConv kind) const
{
    long resolved = Resolve(kind);
    if (!IsFrameKind(resolved))
        resolved = eTimeParserConvFrames30;
    return Value(m_dFraction, FramesUnit(resolved));
}

void STimeParser::SetActualFrameRate(long framesPerSecond)
{
    // Rates 23, 31 and 61 share a neighbour's kind, so GetActualFrameRate reads them back as 24,
    // 30 and 60.
    switch (framesPerSecond)
    {
    case 10: s_eFrameRate = eTimeParserConvFrames10; break;
    case 12: s_eFrameRate = eTimeParserConvFrames12; break;
    case 15: s_eFrameRate = eTimeParserConvFrames15; break;
    case 20: s_eFrameRate = eTimeParserConvFrames20; break;
    case 23:
    case 24: s_eFrameRate = eTimeParserConvFrames24; break;
    case 25: s_eFrameRate = eTimeParserConvFrames25; break;
    case 30:
    case 31: s_eFrameRate = eTimeParserConvFrames30; break;
    case 50: s_eFrameRate = eTimeParserConvFrames50; break;
    case 60:
    case 61: s_eFrameRate = eTimeParserConvFrames60; break;
    default: break;
    }
}

long STimeParser::GetActualFrameRate()
{
    return FramesPerSecond(s_eFrameRate);
}

SString STimeParser::GetString(const STime& time, eTimeParserConv kind, bool withHours, bool negative)
{
    const double seconds = SecondsOf(time);
    // Must come before fabs, which would turn the no-time value into an ordinary second.
    if (std::fabs(seconds + 1.0) < kTolerance)
        return SString(withHours ? u"--:--:--:--" : u"--:--:--");

    double rest = std::fabs(seconds);
    SString text;
    // A time of 3600 s gets hours even unasked, and the text does not show that: GetTime must then
    // be told withHours, or it takes the leading "01" for one minute.
    if (STime(seconds) >= STime(3600.0) || withHours)
    {
        const long hours = Value(rest, 6);
        rest -= hours * 3600.0;
        const long minutes = Value(rest, 5);
        rest -= minutes * 60.0;
        text = Printed("%02ld:%02ld", hours, minutes);
    }
    else
    {
        // Below an hour (and every negative time) the minutes carry the hours: -3700 s is -61:40.
        const long minutes = Value(rest, 5);
        rest -= minutes * 60.0;
        text = Printed("%02ld", minutes);
    }
    // Subtraction can leave a value just below zero, which the decimal formats would print with a
    // minus sign.
    STime rem(rest < 0 ? 0.0 : rest);
    text += FillLastPart(rem, kind);
    if (negative)
        text = SString(u"-") + text;
    return text;
}

SString STimeParser::FillLastPart(STime& rem, eTimeParserConv kind)
{
    const long resolved = Resolve(kind);
    const double seconds = SecondsOf(rem);
    // The width counts the point and the decimals, keeping two digits for the seconds: 5.25 under
    // hundredths gives ":05.25".
    static const char* const decimalFormats[] = {":%02.0f", ":%04.1f", ":%05.2f", ":%06.3f", ":%07.4f", ":%08.5f"};
    if (resolved >= eTimeParserConvSeconds && resolved <= eTimeParserConvHundredThousandths)
    {
        rem = STime(seconds - std::floor(seconds));
        return Printed(decimalFormats[resolved - eTimeParserConvSeconds], seconds);
    }
    if (resolved == eTimeParserConvSamples || IsFrameKind(resolved))
    {
        const long whole = Value(seconds, 4);
        const double below = seconds - whole;
        rem = STime(below);
        if (resolved == eTimeParserConvSamples)
            return Printed(":%02ld/%05ld", whole, Value(below, 0, kSampleRate));
        return Printed(":%02ld:%02ld", whole, Value(below, FramesUnit(resolved)));
    }
    return SString();
}

STime STimeParser::GetTime(const SString& text, eTimeParserConv kind, bool withHours)
{
    SString rest = text;
    double total = 0;
    // Fields are two digits and one separator, so three characters go at a time: "01:30:12" at 24
    // per second gives 60 + 30 + 12 / 24 = 90.5 s.
    const auto dropField = [&rest]() { rest = rest.Length() > 3 ? rest.Middle(3, 0) : SString(); };
    if (withHours)
    {
        total += rest.GetLongValue() * 3600.0;
        dropField();
    }
    total += rest.GetLongValue() * 60.0;
    dropField();
    total += rest.GetLongValue();
    dropField();

    const long resolved = Resolve(kind);
    static constexpr double divisors[] = {10, 100, 1000, 10000, 100000};
    // The decimals are read as a whole number and scaled: "05.25" under hundredths gives 5 s, then
    // 25 / 100.
    if (resolved >= eTimeParserConvTenths && resolved <= eTimeParserConvHundredThousandths)
        total += rest.GetLongValue() / divisors[resolved - eTimeParserConvTenths];
    else if (resolved == eTimeParserConvSamples)
        total += SecondsFrom(rest.GetLongValue(), 0, kSampleRate);
    else if (IsFrameKind(resolved))
        total += SecondsFrom(rest.GetLongValue(), FramesUnit(resolved));
    return STime(total);
}

long STimeParser::CountFields(const SString& text)
{
    const SString body = Unsigned(text);
    if (body.IsEmpty())
        return 0;
    long fields = 0;
    long pieceLength = 0;
    // An empty piece still takes a field, and an odd run rounds up: "12345" is 1, 23, 45, thus 3
    // fields, and "5:" is 2.
    const auto countPiece = [&]() { fields += pieceLength == 0 ? 1 : (pieceLength + 1) / 2; };
    for (const unichar c : body.View())
    {
        if (IsDelimiter(c))
        {
            countPiece();
            pieceLength = 0;
        }
        else
            ++pieceLength;
    }
    countPiece();
    return fields;
}

bool STimeParser::IsValidTimeString(const SString& text)
{
    const SString body = Unsigned(text);
    for (const unichar c : body.View())
        if (ksBodyCharacters.View().find(c) == std::u16string_view::npos)
            return false;
    // An empty text or a lone sign has 0 fields and passes; nine digits make 5 fields and fail.
    return CountFields(text) <= 4;
}

double STimeParser::TimeForField(const SString& fieldText, unsigned long field)
{
    // No field is held to its usual range: 90 in the seconds field is 90 s, which GetString later
    // writes as 1 minute 30.
    switch (field)
    {
    case 1:
    {
        // The rate always holds a frame kind once set; should it not, frames count at 30 per
        // second rather than dividing by zero.
        const long rate = GetActualFrameRate();
        return fieldText.GetLongValue() / static_cast<double>(rate != 0 ? rate : 30);
    }
    case 2: return fieldText.GetDoubleValue();
    case 3: return fieldText.GetLongValue() * 60.0;
    case 4: return fieldText.GetLongValue() * 3600.0;
    default: return 0;
    }
}

bool STimeParser::GetProperTimeString(const SString& text, const STime& current, SString* outText, STime* outTime,
                                      eFieldFormatType format)
{
    if (!IsValidTimeString(text))
        return false;

    double result = 0;
    long fields = CountFields(text);
    // Nothing typed keeps the current time, with a negative one such as the no-time value becoming
    // 0.
    if (fields == 0)
        result = SecondsOf(current) < -kTolerance ? 0.0 : SecondsOf(current);
    else
    {
        const unichar sign = text.GetCharAtIndex(0);
        const std::u16string_view body = text.View().substr(IsSign(sign) ? 1 : 0);
        double total = 0;
        size_t position = 0;
        // The leftmost piece is the highest field, and the count runs down to frames. With 30 per
        // second, "12345" gives 60 + 23 + 45 / 30 = 84.5 s. The grouping must agree with
        // CountFields, or values land in the wrong unit.
        while (fields > 0)
        {
            size_t end = position;
            while (end < body.size() && !IsDelimiter(body[end]))
                ++end;
            const std::u16string_view piece = body.substr(position, end - position);
            // After the last piece the position stays at the end, where substr still yields an
            // empty piece for a trailing delimiter.
            position = end < body.size() ? end + 1 : body.size();
            if (piece.empty())
            {
                --fields;
                continue;
            }
            // A run of digits is read in two-digit groups from the right: an odd run starts
            // with a one-digit group.
            size_t group = piece.size() % 2 == 1 ? 1 : 2;
            for (size_t start = 0; start < piece.size() && fields > 0; start += group, group = 2)
            {
                total += TimeForField(SString(std::u16string(piece.substr(start, group))),
                                      static_cast<unsigned long>(fields));
                --fields;
            }
        }
        if (sign == u'+')
            result = SecondsOf(current) + total;
        else if (sign == u'-')
            result = SecondsOf(current) - total;
        else
            result = total;
        if (result < -kTolerance)
            result = 0;
    }

    if (outText != nullptr)
        *outText = GetString(STime(result), eTimeParserConvActualFrameRate, format == eFieldFormatWithHours, false);
    if (outTime != nullptr)
        *outTime = STime(result);
    return true;
}
