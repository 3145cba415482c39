#include <gtest/gtest.h>

#include <cmath>

#include "foundation/time/STimeParser.h"

namespace
{
/** Restores the process-wide frame rate after each test. */
class STimeParserTest : public testing::Test
{
protected:
    void TearDown() override { STimeParser::s_eFrameRate = eTimeParserConvFrames30; }
};

SString TimeParserText(const char* ascii)
{
    SString text;
    text.AssignCString(ascii);
    return text;
}

struct FormatCase
{
    double seconds;
    eTimeParserConv kind;
    bool withHours;
    bool negative;
    const char* expected;
};
} // namespace

TEST_F(STimeParserTest, WritesEveryLayout)
{
    const FormatCase cases[] = {
        {-1.0, eTimeParserConvFrames30, true, false, "--:--:--:--"},
        {-1.0, eTimeParserConvFrames30, false, true, "--:--:--"},
        {3723.5, eTimeParserConvFrames30, false, false, "01:02:03:15"},
        {3723.5, eTimeParserConvHundredths, false, false, "01:02:03.50"},
        {62.04, eTimeParserConvFrames30, false, false, "01:02:01"},
        {62.04, eTimeParserConvNone, false, false, "01"},
        {59.97, eTimeParserConvSeconds, false, false, "00:60"},
        {-3700.0, eTimeParserConvFrames30, false, true, "-61:40:00"},
        {1.5, eTimeParserConvSamples, false, false, "00:01/22050"},
        {1.5, eTimeParserConvTenths, true, false, "00:00:01.5"},
        {1.23456, eTimeParserConvHundredThousandths, false, false, "00:01.23456"},
        {1.2345, eTimeParserConvTenThousandths, false, false, "00:01.2345"},
        {3599.9, eTimeParserConvThousandths, false, false, "59:59.900"},
        {0.5, eTimeParserConvFrames10, false, false, "00:00:05"},
        {0.5, eTimeParserConvFrames12, false, false, "00:00:06"},
        {0.5, eTimeParserConvFrames24, false, false, "00:00:12"},
        {0.5, eTimeParserConvFrames60, false, false, "00:00:30"},
        {0.5, eTimeParserConvActualFrameRate, false, false, "00:00:15"},
        {0.5, static_cast<eTimeParserConv>(18), false, false, "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(STimeParser::GetString(STime(c.seconds), c.kind, c.withHours, c.negative)))
            << c.seconds << " kind " << c.kind;

    STimeParser::s_eFrameRate = eTimeParserConvSamples; // not a frame kind: kind 8 writes nothing more
    EXPECT_EQ("00", Utf8(STimeParser::GetString(STime(0.5), eTimeParserConvActualFrameRate, false, false)));
}

TEST_F(STimeParserTest, RoundTripsAtEveryFrameRate)
{
    for (long kind = eTimeParserConvFrames10; kind <= eTimeParserConvFrames60; ++kind)
    {
        STimeParser::s_eFrameRate = static_cast<eTimeParserConv>(kind);
        const long fps = STimeParser::GetActualFrameRate();
        for (const long hours : {0L, 1L, 23L})
            for (const long frame : {0L, 1L, fps / 2, fps - 1})
            {
                const double seconds = hours * 3600.0 + 59 * 60.0 + 58 + frame / static_cast<double>(fps);
                for (const auto asked : {static_cast<eTimeParserConv>(kind), eTimeParserConvActualFrameRate})
                {
                    const SString text = STimeParser::GetString(STime(seconds), asked, true, false);
                    const STime back = STimeParser::GetTime(text, asked, true);
                    EXPECT_NEAR(seconds, back.GetSeconds(), 1e-6) << Utf8(text) << " at " << fps;
                    STimeParser parser{STime(seconds)};
                    EXPECT_EQ(frame, parser.GetFrames(asked)) << Utf8(text);
                }
            }
    }
}

TEST_F(STimeParserTest, RoundTripsDecimalAndSampleLayouts)
{
    const struct
    {
        eTimeParserConv kind;
        double seconds;
    } cases[] = {
        {eTimeParserConvTenths, 61.7},          {eTimeParserConvHundredths, 3723.45},
        {eTimeParserConvThousandths, 0.125},    {eTimeParserConvTenThousandths, 12.0001},
        {eTimeParserConvHundredThousandths, 9.99999}, {eTimeParserConvSamples, 7.0 + 12345.0 / 44100.0},
    };
    for (const auto& c : cases)
    {
        const SString text = STimeParser::GetString(STime(c.seconds), c.kind, true, false);
        EXPECT_NEAR(c.seconds, STimeParser::GetTime(text, c.kind, true).GetSeconds(), 1e-6) << Utf8(text);
    }
    EXPECT_NEAR(3723.4, STimeParser::GetTime(TimeParserText("01:02:03:12"), eTimeParserConvFrames30, true).GetSeconds(), 1e-9);
    EXPECT_NEAR(62.0, STimeParser::GetTime(TimeParserText("01:02"), eTimeParserConvNone, false).GetSeconds(), 1e-9);
}

TEST_F(STimeParserTest, SplitsATime)
{
    STimeParser parser{STime(-3723.25)};
    EXPECT_EQ(1, parser.GetHours());
    EXPECT_EQ(2, parser.GetMinutes());
    EXPECT_EQ(3, parser.GetSeconds());
    EXPECT_NEAR(0.25, parser.GetFraction(), 1e-9);
    EXPECT_EQ(7, parser.GetFrames(eTimeParserConvFrames30));
    EXPECT_EQ(7, parser.GetFrames(eTimeParserConvSamples)); // not a frame kind: counts at 30 per second
    EXPECT_EQ(6, parser.GetFrames(eTimeParserConvFrames25));
    parser.SetTime(STime(0.5));
    EXPECT_EQ(0, parser.GetMinutes());
    EXPECT_EQ(15, parser.GetFrames(eTimeParserConvActualFrameRate));
}

TEST_F(STimeParserTest, SelectsTheActualFrameRate)
{
    const struct
    {
        long given;
        long actual;
    } cases[] = {{10, 10}, {12, 12}, {15, 15}, {20, 20}, {23, 24}, {24, 24}, {25, 25}, {31, 30},
                 {30, 30}, {50, 50}, {61, 60}, {60, 60}, {29, 60}, {0, 60}, {-24, 60}};
    STimeParser::SetActualFrameRate(60);
    for (const auto& c : cases)
    {
        STimeParser::SetActualFrameRate(c.given);
        EXPECT_EQ(c.actual, STimeParser::GetActualFrameRate()) << c.given;
    }
    STimeParser::s_eFrameRate = eTimeParserConvSamples;
    EXPECT_EQ(0, STimeParser::GetActualFrameRate());
}

TEST_F(STimeParserTest, CountsAndValidatesTypedFields)
{
    const struct
    {
        const char* text;
        long fields;
        bool valid;
    } cases[] = {
        {"", 0, true},          {"-", 0, true},         {"+", 0, true},          {"1", 1, true},
        {"12", 1, true},        {"123", 2, true},       {"12345678", 4, true},   {"123456789", 5, false},
        {"1::5", 3, true},      {"12:", 2, true},       {":", 2, true},          {"+2:00", 2, true},
        {"12:34:56:78", 4, true}, {"12:34:56:78:90", 5, false}, {"1.2,3;4", 4, true}, {"12a", 2, false},
        {"--1", 1, false},      {" 1", 1, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.fields, STimeParser::CountFields(TimeParserText(c.text))) << c.text;
        EXPECT_EQ(c.valid, STimeParser::IsValidTimeString(TimeParserText(c.text))) << c.text;
    }
}

TEST_F(STimeParserTest, ReadsTypedTimes)
{
    STimeParser::SetActualFrameRate(25);
    const struct
    {
        const char* text;
        double current;
        double expected;
    } cases[] = {
        {"1:00:00:00", 0, 3600},
        {"10", 0, 0.4},
        {"130", 0, 1 + 30 / 25.0},
        {"1::5", 0, 60 + 5 / 25.0},
        {"+2:00", 7, 9},
        {"-10", 7, 6.6},
        {"12345678", 0, 12 * 3600 + 34 * 60 + 56 + 78 / 25.0},
        {"-5:00", 3, 0},
        {"", -1, 0},
        {"", 12, 12},
        {"-", 12, 12},
        {"1.2", 0, 1 + 2 / 25.0},
    };
    for (const auto& c : cases)
    {
        STime time(-99.0);
        SString text;
        ASSERT_TRUE(STimeParser::GetProperTimeString(TimeParserText(c.text), STime(c.current), &text, &time,
                                                     eFieldFormatAsNeeded))
            << c.text;
        EXPECT_NEAR(c.expected, time.GetSeconds(), 1e-9) << c.text;
        EXPECT_EQ(Utf8(STimeParser::GetString(time, eTimeParserConvActualFrameRate, false, false)), Utf8(text));
    }
}

TEST_F(STimeParserTest, ProperTextFollowsTheFieldFormatAndBadInputTouchesNothing)
{
    SString text(u"untouched");
    STime time(42.0);
    EXPECT_FALSE(STimeParser::GetProperTimeString(TimeParserText("1:2:3:4:5"), STime(0.0), &text, &time, eFieldFormatWithHours));
    EXPECT_FALSE(STimeParser::GetProperTimeString(TimeParserText("1x"), STime(0.0), &text, &time, eFieldFormatWithHours));
    EXPECT_EQ("untouched", Utf8(text));
    EXPECT_EQ(42.0, time.GetSeconds());

    ASSERT_TRUE(STimeParser::GetProperTimeString(TimeParserText("130"), STime(0.0), &text, nullptr, eFieldFormatWithHours));
    EXPECT_EQ("00:00:02:00", Utf8(text)); // 30 frames at 30 per second carry into the seconds
    ASSERT_TRUE(STimeParser::GetProperTimeString(TimeParserText("130"), STime(0.0), nullptr, &time, eFieldFormatAsNeeded));
    EXPECT_NEAR(2.0, time.GetSeconds(), 1e-9);
}

TEST_F(STimeParserTest, FieldsStandForFramesSecondsMinutesAndHours)
{
    STimeParser::SetActualFrameRate(24);
    EXPECT_NEAR(0.5, STimeParser::TimeForField(TimeParserText("12"), 1), 1e-12);
    EXPECT_NEAR(7.0, STimeParser::TimeForField(TimeParserText("07"), 2), 1e-12);
    EXPECT_NEAR(180.0, STimeParser::TimeForField(TimeParserText("3"), 3), 1e-12);
    EXPECT_NEAR(7200.0, STimeParser::TimeForField(TimeParserText("02"), 4), 1e-12);
    EXPECT_EQ(0.0, STimeParser::TimeForField(TimeParserText("99"), 5));
    STimeParser::s_eFrameRate = eTimeParserConvSamples;
    EXPECT_NEAR(0.4, STimeParser::TimeForField(TimeParserText("12"), 1), 1e-12);
}
