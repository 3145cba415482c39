#include <gtest/gtest.h>

#include <unicode/ucal.h>

#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/time/SDateTime.h"

namespace
{
/** The local calendar fields of a time (seconds since 2001 GMT), by the C library. */
std::tm LocalFields(double t)
{
    const std::time_t unix = static_cast<std::time_t>(t + SDateTime::kSecondsFrom1970);
    std::tm fields{};
    localtime_r(&unix, &fields);
    return fields;
}

/** The local midnight of a day as a calendar opened for it alone gives it (seconds since 2001); -1 on failure. */
double FreshCalendarMidnight(int year, int month, int day)
{
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* cal = ucal_open(nullptr, 0, nullptr, UCAL_GREGORIAN, &status);
    if (U_FAILURE(status))
        return -1.0;
    ucal_clear(cal);
    ucal_setDateTime(cal, year, month - 1, day, 0, 0, 0, &status);
    const double ms = ucal_getMillis(cal, &status);
    ucal_close(cal);
    return U_FAILURE(status) ? -1.0 : ms / 1000.0 - SDateTime::kSecondsFrom1970;
}

/** What a database date text gives: validity, the time, and the text written back. */
struct DBDateReading
{
    bool valid = false;
    double time = 0.0;
    std::u16string written;
};

/** SetDBDate of each text, with other calendar work between the readings. */
std::vector<DBDateReading> ReadDBDates(const std::vector<std::u16string>& texts)
{
    std::vector<DBDateReading> readings;
    for (const std::u16string& text : texts)
    {
        SDateTime date;
        date.SetDBDate(SString(text));
        readings.push_back({date.IsValid(), date.GetDateTimeNative(), std::u16string(date.GetDBDate().View())});
        // Work that leaves the calendar elsewhere must not reach the next reading.
        SDateTime other;
        other.SetDBDateTime(SString(u"1999-12-31 23:59:59"));
        other.AddMonth();
        other.AddDays(-40);
        (void)other.GetDBDateTime();
    }
    return readings;
}

TEST(SDateTime, DatabaseDatesReadAsAFreshCalendarReadsThem)
{
    struct Case
    {
        const char16_t* text;
        int y, mo, d; // 0: not a date
    };
    const Case cases[] = {
        {u"2016-03-27", 2016, 3, 27}, {u"2016-10-30", 2016, 10, 30}, {u"2024-02-29", 2024, 2, 29},
        {u"2000-02-29", 2000, 2, 29}, {u"2001-01-01", 2001, 1, 1},   {u"1970-01-01", 1970, 1, 1},
        {u"1969-12-31", 1969, 12, 31}, {u"1900-03-01", 1900, 3, 1},  {u"2038-01-19", 2038, 1, 19},
        {u"2099-12-31", 2099, 12, 31}, {u"0001-01-01", 1, 1, 1},     {u"9999-12-31", 9999, 12, 31},
        {u"2023-03-12", 2023, 3, 12}, {u"2023-11-05", 2023, 11, 5},  {u"2015-06-30", 2015, 6, 30},
        {u"2023-02-29", 0, 0, 0},     {u"1900-02-29", 0, 0, 0},      {u"2023-13-01", 0, 0, 0},
        {u"2023-00-10", 0, 0, 0},     {u"2023-04-31", 0, 0, 0},      {u"2023-04-00", 0, 0, 0},
        {u"", 0, 0, 0},               {u"2023-7-04", 0, 0, 0},       {u"2023-07-04 ", 0, 0, 0},
        {u" 2023-07-04", 0, 0, 0},    {u"2023/07/04", 0, 0, 0},      {u"20230704", 0, 0, 0},
        {u"2023-07-04 00:00:00", 0, 0, 0}, {u"+023-07-04", 0, 0, 0}, {u"2023-07-0a", 0, 0, 0},
    };
    std::vector<std::u16string> texts;
    for (const Case& c : cases)
        texts.emplace_back(c.text);

    const std::vector<DBDateReading> readings = ReadDBDates(texts);
    ASSERT_EQ(readings.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const Case& c = cases[i];
        const SString text{std::u16string(c.text)};
        EXPECT_EQ(SDateTime::IsDBDate(text), c.y != 0) << text;
        EXPECT_EQ(readings[i].valid, c.y != 0) << text;
        if (c.y == 0)
        {
            EXPECT_EQ(readings[i].time, 0.0) << text;
            continue;
        }
        EXPECT_EQ(readings[i].time, FreshCalendarMidnight(c.y, c.mo, c.d)) << text;
        EXPECT_EQ(readings[i].written, std::u16string(c.text)) << "read back";
    }

    // Other threads read the same, each at once.
    std::vector<std::vector<DBDateReading>> others(3);
    std::vector<std::thread> threads;
    for (auto& other : others)
        threads.emplace_back([&other, &texts] { other = ReadDBDates(texts); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& other : others)
    {
        ASSERT_EQ(other.size(), readings.size());
        for (std::size_t i = 0; i < other.size(); ++i)
        {
            EXPECT_EQ(other[i].valid, readings[i].valid) << SString(texts[i]);
            EXPECT_EQ(other[i].time, readings[i].time) << SString(texts[i]);
            EXPECT_EQ(other[i].written, readings[i].written) << SString(texts[i]);
        }
    }
}

TEST(SDateTime, ValidityOfUnits)
{
    struct Case
    {
        short y, mo, d, h, mi, s;
        bool valid;
    };
    const Case cases[] = {
        {2023, 2, 28, 23, 59, 59, true}, {2024, 2, 29, 0, 0, 0, true},  {2023, 2, 29, 0, 0, 0, false},
        {2023, 2, 30, 0, 0, 0, false},   {1900, 2, 29, 0, 0, 0, false}, {2000, 2, 29, 0, 0, 0, true},
        {2023, 13, 1, 0, 0, 0, false},   {2023, 0, 1, 0, 0, 0, false},  {2023, 4, 31, 0, 0, 0, false},
        {2023, 1, 0, 0, 0, 0, false},    {2023, 1, 1, 24, 0, 0, false}, {2023, 1, 1, 0, 60, 0, false},
        {2023, 1, 1, 0, 0, 60, false},   {2023, 1, 1, -1, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SDateTime d(1000.0);
        d.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(d.IsValid(), c.valid) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
        if (!c.valid)
            EXPECT_EQ(d.GetDateTimeNative(), 1000.0); // an invalid date keeps the time
        else
        {
            EXPECT_EQ(d.GetYear(), c.y);
            EXPECT_EQ(d.GetMonth(), c.mo);
            EXPECT_EQ(d.GetDay(), c.d);
            EXPECT_EQ(d.GetHour(), c.h);
            EXPECT_EQ(d.GetMinute(), c.mi);
            EXPECT_EQ(d.GetSecond(), c.s);
        }
    }
}

TEST(SDateTime, DatabaseTexts)
{
    SDateTime d;
    d.SetDBDateTime(SString(u"2023-07-04 09:05:03"));
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetDBDateTime(), u"2023-07-04 09:05:03");
    EXPECT_EQ(d.GetDBDate(), u"2023-07-04");
    EXPECT_EQ(d.GetDayOfWeek(), 2); // a Tuesday

    d.SetDBDate(SString(u"2024-12-29"));
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(d.GetDBDateTime(), u"2024-12-29 00:00:00");
    EXPECT_EQ(d.GetDayOfWeek(), 7); // a Sunday

    for (const unichar* bad : {u"", u"2023-7-04", u"2023-07-04 09:05", u"2023-02-30", u"abcd-ef-gh", u"2023-07-04x"})
    {
        SDateTime b(500.0);
        b.SetDBDate(SString(bad));
        EXPECT_FALSE(b.IsValid()) << SString(bad);
        EXPECT_EQ(b.GetDateTimeNative(), 0.0) << SString(bad);
    }
    SDateTime b(500.0);
    b.SetDBDateTime(SString(u"2023-07-04"));
    EXPECT_FALSE(b.IsValid());

    // A default date formats its reference moment, 1 January 2001 GMT, in local time.
    const std::tm ref = LocalFields(0.0);
    SString expected;
    expected.Format(SString(u"%04d-%02d-%02d"), static_cast<long>(ref.tm_year + 1900), static_cast<long>(ref.tm_mon + 1),
                    static_cast<long>(ref.tm_mday), 0L, 0L);
    EXPECT_EQ(SDateTime().GetDBDate(), expected);
}

TEST(SDateTime, CalendarArithmetic)
{
    struct Case
    {
        const unichar* start;
        int op; // 0 AddDays(n), 1 AddWeek, 2 AddMonth
        long n;
        const unichar* expected;
    };
    const Case cases[] = {
        {u"2023-12-30 10:00:00", 0, 3, u"2024-01-02 10:00:00"},
        {u"2024-03-01 08:30:00", 0, -1, u"2024-02-29 08:30:00"},
        {u"2023-02-25 12:00:00", 1, 0, u"2023-03-04 12:00:00"},
        {u"2023-01-31 12:00:00", 2, 0, u"2023-02-28 12:00:00"},
        {u"2023-12-15 00:00:00", 2, 0, u"2024-01-15 00:00:00"},
    };
    for (const Case& c : cases)
    {
        SDateTime d;
        d.SetDBDateTime(SString(c.start));
        if (c.op == 0)
            d.AddDays(c.n);
        else if (c.op == 1)
            d.AddWeek();
        else
            d.AddMonth();
        EXPECT_EQ(d.GetDBDateTime(), c.expected) << SString(c.start);
    }
    SDateTime invalid;
    invalid.AddDays(5);
    EXPECT_EQ(invalid.GetDateTimeNative(), 0.0);
}

TEST(SDateTime, SettersAndLocaleTexts)
{
    SDateTime d;
    d.SetDate(2023, 2, 30);
    EXPECT_FALSE(d.IsValid());
    EXPECT_TRUE(d.GetDateTimeString().IsEmpty());
    EXPECT_TRUE(d.GetDateString().IsEmpty());

    d.SetDate(2022, 11, 5);
    d.SetTime(17, 45, 10);
    EXPECT_EQ(d.GetDBDateTime(), u"2022-11-05 17:45:10");
    d.SetTime(25, 0, 0);
    EXPECT_FALSE(d.IsValid());
    EXPECT_EQ(d.GetDBDateTime(), u"2022-11-05 17:45:10");

    d.SetDBDateTime(SString(u"2022-11-05 17:45:10"));
    EXPECT_TRUE(d.GetDateTimeString().IsFound(u"2022"));
    EXPECT_TRUE(d.GetDateString().IsFound(u"2022"));
    EXPECT_FALSE(d.GetDateString().IsFound(u"45"));
    EXPECT_DOUBLE_EQ(d.GetDateTimeInDays(), d.GetDateTimeInSeconds() / 86400.0);

    SDateTime now;
    now.SetCurrentDateTime();
    EXPECT_TRUE(now.IsValid());
    SDateTime today;
    today.SetCurrentDate();
    EXPECT_EQ(today.GetDBDate(), now.GetDBDate()); // may fail only across midnight
    EXPECT_EQ(today.GetHour() + today.GetMinute() + today.GetSecond(), 0);
    EXPECT_LE(today.GetDateTimeNative(), now.GetDateTimeNative());

    EXPECT_FALSE(SDateTime(0.0).IsValid());
    EXPECT_TRUE(SDateTime(-5.0).IsValid());
}
} // namespace
