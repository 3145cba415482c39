/*
 * Turns seconds since 2001 GMT into local calendar fields and text, and back, through ICU. Field
 * reads, setters from fields and date arithmetic share one calendar per thread, which OpenCalendar
 * moves to the wanted time before use. A calendar pointer therefore holds its time only until the
 * next such call on the same thread. Parsed text and separate fields are range-checked first and
 * then resolved to a moment by LocalTime. The user's locale text takes another path, with a
 * formatter opened for each call.
 */
#include "foundation/time/SDateTime.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <unicode/ucal.h>
#include <unicode/udat.h>

namespace
{
// Lets unique_ptr close the calendar, which for the thread's own calendar happens when the thread
// ends.
struct CalendarCloser
{
    void operator()(UCalendar* c) const { ucal_close(c); }
};
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

/**
 * This thread's Gregorian calendar in the system time zone, opened at its first use (a
 * calendar's open costs several times what its computations do). Every use first sets its
 * time or clears its fields, so nothing of an earlier use reaches the next. Its zone is
 * ICU's default when it opened, which ICU reads from the system once; the program never
 * sets another (ucal_setDefaultTimeZone). Null when it cannot be opened (the next use tries
 * again).
 */
UCalendar* ThreadCalendar()
{
    thread_local Calendar calendar;
    if (!calendar)
    {
        UErrorCode status = U_ZERO_ERROR;
        Calendar opened(ucal_open(nullptr, 0, nullptr, UCAL_GREGORIAN, &status));
        if (U_SUCCESS(status))
            calendar = std::move(opened);
    }
    return calendar.get();
}

/** This thread's calendar set to the given time (seconds since 2001); null on failure. */
UCalendar* OpenCalendar(double time)
{
    UCalendar* cal = ThreadCalendar();
    if (!cal)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds from 1970, so time 0 is set as 978307200000.
    ucal_setMillis(cal, (time + SDateTime::kSecondsFrom1970) * 1000.0, &status);
    return U_FAILURE(status) ? nullptr : cal;
}

// The reverse of OpenCalendar. Reading the milliseconds also makes ICU resolve fields that were
// set or added but not yet computed.
double CalendarTime(UCalendar* cal)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = ucal_getMillis(cal, &status);
    return ms / 1000.0 - SDateTime::kSecondsFrom1970;
}

// Reads one local field of the time; 0 stands for a failure.
long Field(double time, UCalendarDateFields field)
{
    UCalendar* cal = OpenCalendar(time);
    if (!cal)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = ucal_get(cal, field, &status);
    return U_FAILURE(status) ? 0 : value;
}

bool IsLeap(long year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool ValidDate(long year, long month, long day)
{
    // The month is checked before it indexes the table. For 29 February the limit is 28 + 1 in
    // 2024, which passes, and 28 in 2023, which does not. The year itself has no limit here.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const int last = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    return day <= last;
}

bool ValidTime(long hour, long minute, long second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

/** The local moment of the fields, or nullopt when the calendar fails. */
std::optional<double> LocalTime(long year, long month, long day, long hour, long minute, long second)
{
    // The time given here does not matter, since the fields are cleared next; the call only
    // fetches the calendar.
    UCalendar* cal = OpenCalendar(0.0);
    if (!cal)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Drops the fields of the moment just set, so the result rests on the six values below and on
    // defaults for the rest.
    ucal_clear(cal);
    // ICU numbers months from 0, so January goes in as 0.
    ucal_setDateTime(cal, static_cast<int32_t>(year), static_cast<int32_t>(month - 1),
                     static_cast<int32_t>(day), static_cast<int32_t>(hour), static_cast<int32_t>(minute),
                     static_cast<int32_t>(second), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The calendar is lenient by default: a wall time skipped by a daylight saving change still
    // gives a moment, not a failure.
    return CalendarTime(cal);
}

/** Reads exactly `digits` decimal digits at i. */
bool ReadNumber(std::u16string_view s, std::size_t& i, int digits, long& value)
{
    // Checking the length once keeps every index in the loop in bounds. After a failure i and
    // value may be partly advanced, so callers must give up on the text.
    if (i + static_cast<std::size_t>(digits) > s.size())
        return false;
    value = 0;
    for (int k = 0; k < digits; ++k, ++i)
    {
        // Only ASCII digits pass, so signs and spaces are refused.
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        value = value * 10 + (s[i] - u'0');
    }
    return true;
}

bool ReadSeparator(std::u16string_view s, std::size_t& i, unichar c)
{
    if (i >= s.size() || s[i] != c)
        return false;
    ++i;
    return true;
}

/** Reads "YYYY-MM-DD" and nothing more; the fields are not checked. */
bool ReadDBDate(std::u16string_view s, long& year, long& month, long& day)
{
    std::size_t i = 0;
    // The && chain moves i from left to right and stops at the first mismatch. The last test
    // refuses trailing text such as "2024-05-01x".
    return ReadNumber(s, i, 4, year) && ReadSeparator(s, i, u'-') && ReadNumber(s, i, 2, month) &&
           ReadSeparator(s, i, u'-') && ReadNumber(s, i, 2, day) && i == s.size();
}

/** Formats the time with a date style and a time style of the user's locale. */
SString LocaleText(double time, UDateFormatStyle timeStyle, UDateFormatStyle dateStyle)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style; both have the same type, so a swap would
    // still compile. The null locale and zone select the defaults.
    UDateFormat* format = udat_open(timeStyle, dateStyle, nullptr, nullptr, -1, nullptr, 0, &status);
    if (U_FAILURE(status))
        return SString();
    const UDate ms = (time + SDateTime::kSecondsFrom1970) * 1000.0;
    std::array<UChar, 256> buffer{};
    const int32_t n = udat_format(format, ms, buffer.data(), static_cast<int32_t>(buffer.size()), nullptr, &status);
    // Closed before the status is looked at, so a failed format does not leak. Text longer than
    // the buffer counts as a failure and gives an empty string.
    udat_close(format);
    if (U_FAILURE(status) || n <= 0)
        return SString();
    return SString(std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(n)));
}
} // namespace

SDateTime::SDateTime(double t)
{
    SetDateTimeNative(t);
}

SString SDateTime::GetDateTimeString() const
{
    return m_bValid ? LocaleText(m_dTime, UDAT_MEDIUM, UDAT_LONG) : SString();
}

SString SDateTime::GetDateString() const
{
    return m_bValid ? LocaleText(m_dTime, UDAT_NONE, UDAT_FULL) : SString();
}

void SDateTime::SetDateTimeNative(double t)
{
    m_dTime = t;
    // Time 0 doubles as "not set" here, while SetDateTime can reach the same moment and mark it
    // valid.
    m_bValid = t != 0.0;
}

void SDateTime::SetCurrentDateTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The system clock counts from 1970; the fraction of a second is kept.
    m_dTime = std::chrono::duration<double>(now).count() - kSecondsFrom1970;
    m_bValid = true;
}

void SDateTime::SetCurrentDate()
{
    // All three fields come from one captured moment, so midnight passing between the reads cannot
    // mix two days.
    SDateTime now;
    now.SetCurrentDateTime();
    SetDate(static_cast<short>(now.GetYear()), static_cast<short>(now.GetMonth()), static_cast<short>(now.GetDay()));
}

void SDateTime::SetTime(short hour, short minute, short second)
{
    // The day is read from the stored time even when the flag is clear, so valid units make an
    // invalid object valid again.
    SetDateTime(static_cast<short>(GetYear()), static_cast<short>(GetMonth()), static_cast<short>(GetDay()), hour,
                minute, second);
}

void SDateTime::SetDate(short year, short month, short day)
{
    SetDateTime(year, month, day, 0, 0, 0);
}

void SDateTime::SetDateTime(short year, short month, short day, short hour, short minute, short second)
{
    // Checked before the calendar is used, because a lenient calendar would roll 30 February into
    // March instead of refusing it.
    if (!ValidDate(year, month, day) || !ValidTime(hour, minute, second))
    {
        m_bValid = false;
        return;
    }
    const auto t = LocalTime(year, month, day, hour, minute, second);
    if (!t)
    {
        m_bValid = false;
        return;
    }
    m_dTime = *t;
    m_bValid = true;
}

void SDateTime::SetDBDate(const SString& text)
{
    long y = 0, mo = 0, d = 0;
    const bool parsed = ReadDBDate(text.View(), y, mo, d);
    // Reset before SetDateTime, which keeps the old time when it refuses. "2024-02-30" parses but
    // is no date, and so ends as time 0 and invalid.
    m_dTime = 0.0;
    m_bValid = false;
    if (parsed)
        SetDateTime(static_cast<short>(y), static_cast<short>(mo), static_cast<short>(d), 0, 0, 0);
}

bool SDateTime::IsDBDate(const SString& text)
{
    long y = 0, mo = 0, d = 0;
    return ReadDBDate(text.View(), y, mo, d) && ValidDate(y, mo, d);
}

void SDateTime::SetDBDateTime(const SString& text)
{
    const std::u16string_view s = text.View();
    std::size_t i = 0;
    long y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The separator must be a single space, and every field needs its full width: "2024-05-01
    // 9:30:00" fails at the hour.
    const bool parsed = ReadNumber(s, i, 4, y) && ReadSeparator(s, i, u'-') && ReadNumber(s, i, 2, mo) &&
                        ReadSeparator(s, i, u'-') && ReadNumber(s, i, 2, d) && ReadSeparator(s, i, u' ') &&
                        ReadNumber(s, i, 2, h) && ReadSeparator(s, i, u':') && ReadNumber(s, i, 2, mi) &&
                        ReadSeparator(s, i, u':') && ReadNumber(s, i, 2, se) && i == s.size();
    m_dTime = 0.0;
    m_bValid = false;
    // Four digits reach at most 9999, so the casts to short lose nothing.
    if (parsed)
        SetDateTime(static_cast<short>(y), static_cast<short>(mo), static_cast<short>(d), static_cast<short>(h),
                    static_cast<short>(mi), static_cast<short>(se));
}

long SDateTime::GetYear() const
{
    // The extended year runs on through year 0 and below, where the plain year field would count
    // within an era.
    return Field(m_dTime, UCAL_EXTENDED_YEAR);
}

long SDateTime::GetMonth() const
{
    // ICU's months start at 0.
    return Field(m_dTime, UCAL_MONTH) + 1;
}

long SDateTime::GetDay() const
{
    return Field(m_dTime, UCAL_DATE);
}

long SDateTime::GetHour() const
{
    return Field(m_dTime, UCAL_HOUR_OF_DAY);
}

long SDateTime::GetMinute() const
{
    return Field(m_dTime, UCAL_MINUTE);
}

long SDateTime::GetSecond() const
{
    return Field(m_dTime, UCAL_SECOND);
}

long SDateTime::GetDayOfWeek() const
{
    const long sundayFirst = Field(m_dTime, UCAL_DAY_OF_WEEK); // 1 Sunday .. 7 Saturday
    // Shifts the week to start on Monday: Sunday 1 gives 6 % 7 + 1 = 7 and Monday 2 gives 7 % 7 +
    // 1 = 1. A failed read stays 0; the formula would turn it into 6.
    return sundayFirst == 0 ? 0 : (sundayFirst + 5) % 7 + 1;
}

SString SDateTime::GetDBDate() const
{
    UCalendar* cal = OpenCalendar(m_dTime);
    if (!cal)
        return SString();
    UErrorCode status = U_ZERO_ERROR;
    SString text;
    text.Format(SString(u"%04d-%02d-%02d"), static_cast<long>(ucal_get(cal, UCAL_EXTENDED_YEAR, &status)),
                static_cast<long>(ucal_get(cal, UCAL_MONTH, &status) + 1),
                static_cast<long>(ucal_get(cal, UCAL_DATE, &status)), 0L, 0L);
    // The three reads share one status, and ICU does nothing once it has failed, so a single check
    // afterwards covers them.
    return U_FAILURE(status) ? SString() : text;
}

SString SDateTime::GetDBDateTime() const
{
    UCalendar* cal = OpenCalendar(m_dTime);
    if (!cal)
        return SString();
    UErrorCode status = U_ZERO_ERROR;
    SString time;
    time.Format(SString(u"%02d:%02d:%02d"), static_cast<long>(ucal_get(cal, UCAL_HOUR_OF_DAY, &status)),
                static_cast<long>(ucal_get(cal, UCAL_MINUTE, &status)),
                static_cast<long>(ucal_get(cal, UCAL_SECOND, &status)), 0L, 0L);
    if (U_FAILURE(status))
        return SString();
    // GetDBDate sets the shared calendar again, so the time text has to be finished by now.
    return GetDBDate() + u" " + time;
}

void SDateTime::AddDays(long n)
{
    if (!m_bValid)
        return;
    UCalendar* cal = OpenCalendar(m_dTime);
    if (!cal)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // Adds calendar days rather than 86400 s each, so the local hour survives days of 23 or 25
    // hours. A negative n goes back.
    ucal_add(cal, UCAL_DATE, static_cast<int32_t>(n), &status);
    if (U_SUCCESS(status))
        m_dTime = CalendarTime(cal);
}

void SDateTime::AddWeek()
{
    AddDays(7);
}

void SDateTime::AddMonth()
{
    if (!m_bValid)
        return;
    UCalendar* cal = OpenCalendar(m_dTime);
    if (!cal)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // 31 January 2023 becomes 28 February, and a further call gives 28 March, because the original
    // day is not remembered.
    ucal_add(cal, UCAL_MONTH, 1, &status);
    if (U_SUCCESS(status))
        m_dTime = CalendarTime(cal);
}
