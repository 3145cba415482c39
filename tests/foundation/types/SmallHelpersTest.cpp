/*
 * Exercises a set of small independent helpers: checksums, identifiers, colours, decibel texts,
 * short-lived text copies, a clock and thread numbers. The tests share no data of their own, but
 * the text buffer and the replaceable clock keep state outside their objects. Those tests
 * therefore pair Begin with End and confine the clock to a block, which leaves the state as it was
 * for tests that run later.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>

#include "JuceHeader.h"
#include "foundation/types/SCRC.h"
#include "foundation/text/SCharBuf.h"
#include "foundation/types/SColor.h"
#include "foundation/types/SGuid.h"
#include "foundation/types/SThreadID.h"
#include "foundation/time/STimer.h"
#include "foundation/types/SVolumeConv.h"

namespace
{
// The full text is padded to eight digits. The short one is the first three digits of the unpadded
// number, so 06B9DF6F shortens to 6B9 and not to 06B. The value for 123456789 is the usual check
// value of CRC-32.
TEST(SCRC, StandardCrcAndTexts)
{
    struct Case
    {
        const unichar* text;
        unsigned long crc;
        const unichar *full, *truncated;
    };
    const Case cases[] = {
        {u"abc", 0x352441C2UL, u"352441C2", u"352"},
        {u"123456789", 0xCBF43926UL, u"CBF43926", u"CBF"},
        {u"café", 0x786544E0UL, u"786544E0", u"786"}, // over the Mac Roman byte 0x8E for é
        {u"c", 0x06B9DF6FUL, u"06B9DF6F", u"6B9"},    // "%03x" does not pad a long value
    };
    for (const Case& c : cases)
    {
        SCRC crc;
        EXPECT_TRUE(crc.Calculate(SString(c.text)));
        EXPECT_EQ(crc.GetRegister(), c.crc) << SString(c.text);
        EXPECT_EQ(crc.GetString(false), SString(c.full));
        EXPECT_EQ(crc.GetString(true), SString(c.truncated));
    }
    // An empty text is refused and the register stays at all ones; a finished CRC-32 over no bytes
    // would be 0 instead. Callers have to look at the result of Calculate to tell this from a real
    // checksum.
    SCRC empty;
    EXPECT_FALSE(empty.Calculate(SString()));
    EXPECT_EQ(empty.GetString(false), u"FFFFFFFF");
    EXPECT_TRUE(SCRC::IsTruncated(SString(u"352")));
    EXPECT_FALSE(SCRC::IsTruncated(SString(u"352441C2")));
    EXPECT_EQ(SCRC::s_arrdwCrc32Table[1], 0x77073096U);
}

TEST(SGuid, NewIdentifiersInBothTextForms)
{
    // The canonical UUID text of blocking files and the four-group marker id of XMP packets.
    struct Case
    {
        const char* form;
        // The first lambda below names its return type, so the text becomes a std::string of its
        // own while the temporary identifier still exists.
        std::function<std::string()> generate;
        // Hyphens are counted: 32 digits and 4 hyphens make 36, and groups of 8, 4, 4 and 12
        // digits with 3 hyphens make 31.
        size_t length;
        std::set<size_t> hyphens;
        // Sets the case of the hexadecimal letters; the check accepts this letter and the five
        // after it, so A to F or a to f.
        char firstLetter;
    };
    const Case cases[] = {
        {"canonical", []() -> std::string { return SGuid::GetNewGuid().GetMultiByteString(); }, 36,
         {8, 13, 18, 23}, 'A'},
        {"marker", [] { return SGuid::GenerateGUID(); }, 31, {8, 13, 18}, 'a'},
    };
    for (const Case& c : cases)
    {
        std::set<std::string> seen;
        for (int i = 0; i < 50; ++i)
        {
            const std::string g = c.generate();
            // Stops the test at a wrong length, since the positions checked below only make sense
            // for the right one.
            ASSERT_EQ(g.size(), c.length) << c.form << " " << g;
            for (size_t k = 0; k < g.size(); ++k)
            {
                const char ch = g[k];
                if (c.hyphens.count(k) != 0)
                    EXPECT_EQ(ch, '-') << c.form << " " << g;
                else
                    EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= c.firstLetter && ch <= c.firstLetter + 5))
                        << c.form << " " << g;
            }
            seen.insert(g);
        }
        // The set drops repeats, so 50 entries mean that all 50 identifiers differ.
        EXPECT_EQ(seen.size(), 50u) << c.form;
    }
}

TEST(SColor, BlendAndBrightness)
{
    SColor grey(0.5f, 0.5f, 0.5f, 0.3f);
    // Brightness is added to the lightness, not multiplied: 0.5 + 0.2 = 0.7. Alpha is left alone.
    grey.SetBrightness(0.2f);
    EXPECT_NEAR(grey.red, 0.7f, 1e-6);
    EXPECT_NEAR(grey.green, 0.7f, 1e-6);
    EXPECT_NEAR(grey.blue, 0.7f, 1e-6);
    EXPECT_EQ(grey.alpha, 0.3f);
    grey.SetBrightness(5.0f);
    EXPECT_EQ(grey.red, 1.0f); // lightness clamps at 1

    struct Case
    {
        SColor colour;
        float h, s, l;
    };
    // Hue is a fraction of the full circle, so green is 1/3, and magenta is 5/6 rather than -1/6.
    // For 0.2, 0.4, 0.3 the lightness is (0.4 + 0.2) / 2 = 0.3, the saturation 0.2 / 0.6 = 1/3 and
    // the hue (2 + 0.1 / 0.2) / 6 = 0.41667.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 0.5f},
        {{0.0f, 1.0f, 0.0f}, 1.0f / 3.0f, 1.0f, 0.5f},
        {{0.0f, 0.0f, 1.0f}, 2.0f / 3.0f, 1.0f, 0.5f},
        {{1.0f, 0.0f, 1.0f}, 5.0f / 6.0f, 1.0f, 0.5f},
        {{0.2f, 0.4f, 0.3f}, 0.41666666f, 1.0f / 3.0f, 0.3f},
        {{0.9f, 0.8f, 0.6f}, 0.11111111f, 0.6f, 0.75f},
    };
    for (const Case& c : cases)
    {
        float h, s, l;
        c.colour.RGBtoHSL(&h, &s, &l);
        EXPECT_NEAR(h, c.h, 1e-5);
        EXPECT_NEAR(s, c.s, 1e-5);
        EXPECT_NEAR(l, c.l, 1e-5);
        SColor back;
        // The argument order differs between the two calls: lightness comes before saturation
        // here, and after it in RGBtoHSL.
        back.HLStoRGB(h, l, s); // the round trip gives the colour back
        EXPECT_NEAR(back.red, c.colour.red, 1e-5);
        EXPECT_NEAR(back.green, c.colour.green, 1e-5);
        EXPECT_NEAR(back.blue, c.colour.blue, 1e-5);
    }

    SColor a(0.0f, 0.2f, 1.0f, 0.5f);
    // The colours meet halfway, but alpha stays at the 0.5 of the changed colour instead of
    // becoming the mean, 0.75.
    a.Blend(SColor(1.0f, 0.4f, 0.0f, 1.0f));
    EXPECT_EQ(a, SColor(0.5f, 0.3f, 0.5f, 0.5f));
    EXPECT_EQ(SColor(), SColor(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(SVolumeConv, DecibelTexts)
{
    struct Case
    {
        float gain;
        const unichar *text, *juceWithUnit, *juceBare;
    };
    // The level is 20 * log10(gain), shown with one decimal: 0.5 gives -6.02 and reads -6.0. Zero
    // and negative gains have no logarithm and show as silence. Just above the limit, 0.000011 is
    // -99.17 dB and is still written as a number.
    const Case cases[] = {
        {1.0f, u"0.0 dB", u"0.0 dB", u"0.0"},
        {0.5f, u"-6.0 dB", u"-6.0 dB", u"-6.0"},
        {2.0f, u"6.0 dB", u"6.0 dB", u"6.0"},
        {0.0f, u"-∞ dB", u"-∞ dB", u"-∞"},
        {0.000009f, u"-∞ dB", u"-∞ dB", u"-∞"},
        {0.00001f, u"-∞ dB", u"-∞ dB", u"-∞"},  // exactly -100 dB is silence
        {0.000011f, u"-99.2 dB", u"-99.2 dB", u"-99.2"},
        {-1.0f, u"-∞ dB", u"-∞ dB", u"-∞"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SVolumeConv::GetDBStringFromActualScale(c.gain), c.text) << c.gain;
        EXPECT_EQ(SString(SVolumeConv::GetDBJuceStringFromActualScale(c.gain, true)), c.juceWithUnit) << c.gain;
        EXPECT_EQ(SString(SVolumeConv::GetDBJuceStringFromActualScale(c.gain, false)), c.juceBare) << c.gain;
    }
}

TEST(SCharBuf, CopiesLiveUntilEnd)
{
    // Outside Begin and End no copy is made and the result is null, so callers must expect null.
    EXPECT_EQ(SCharBuf::Buffer("inactive"), nullptr);
    SCharBuf::Begin();
    EXPECT_EQ(SCharBuf::Buffer(nullptr), nullptr);
    std::string text = "first";
    const char* first = SCharBuf::Buffer(text.c_str());
    text = "changed";
    EXPECT_STREQ(first, "first");
    // Starts at 1 because the first copy already holds a slot. That the remaining slots all
    // succeed also shows that the null text above used none up.
    for (int i = 1; i < SCharBuf::kSlots; ++i)
        ASSERT_NE(SCharBuf::Buffer("more"), nullptr) << i;
    EXPECT_EQ(SCharBuf::Buffer("the 251st"), nullptr);
    SCharBuf::End();
    // After End the slot holds a marker text, so a pointer kept too long does not show the old
    // copy.
    EXPECT_STREQ(SCharBuf::Slot(0), SCharBuf::kBadString);
    EXPECT_EQ(SCharBuf::Buffer("after end"), nullptr);
    SCharBuf::Begin();
    EXPECT_NE(SCharBuf::Buffer("again"), nullptr); // End frees every slot
    SCharBuf::End();
}

TEST(STimer, ClockAndReplacement)
{
    const STimer timer;
    const double a = timer.GetTime();
    const double b = timer.GetTime();
    EXPECT_GT(a, 0.0);
    EXPECT_GE(b, a);
    {
        double fake = 100.0;
        // The replacement serves all timers, including one made afterwards, and is asked once per
        // GetTime: 100.5, then 101.0. The variable is declared before the clock and so outlives
        // it, which the captured reference needs.
        STimer::ScopedClock clock([&fake] { return fake += 0.5; });
        EXPECT_DOUBLE_EQ(timer.GetTime(), 100.5);
        EXPECT_DOUBLE_EQ(STimer().GetTime(), 101.0);
    }
    EXPECT_LT(timer.GetTime(), 100.0 + a + 3600.0);
    EXPECT_GE(timer.GetTime(), b);
}

TEST(SThreadID, ThreadNumbers)
{
    const long main = SThreadID::GetThreadNum();
    EXPECT_GT(main, 0);
    EXPECT_EQ(SThreadID::GetThreadNum(), main);
    long other = 0;
    // The join comes before the comparison, so the number is written before it is read.
    std::thread([&other] { other = SThreadID::GetThreadNum(); }).join();
    EXPECT_NE(other, main);
    // These calls only have to run through, as there is no result to compare.
    SThreadID::SetDisplayThread();
    const SStAutoreleasePool pool;
    (void)pool;
}
} // namespace
