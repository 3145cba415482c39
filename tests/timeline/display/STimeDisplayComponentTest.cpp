#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "support/Screenshot.h"
#include "timeline/display/STimeDisplayComponent.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
using Field = STimeDisplayComponent::eField;

/** Records what each new time repaints. */
struct SpyDisplay : STimeDisplayComponent
{
    std::vector<juce::Rectangle<int>> repaints;
    void RepaintArea(const juce::Rectangle<int>& area) override
    {
        repaints.push_back(area);
        STimeDisplayComponent::RepaintArea(area);
    }
};

/** The frame rate of the process for one test. */
struct FrameRate
{
    explicit FrameRate(long fps) : saved(STimeParser::s_eFrameRate) { STimeParser::SetActualFrameRate(fps); }
    ~FrameRate() { STimeParser::s_eFrameRate = saved; }
    eTimeParserConv saved;
};

class STimeDisplayTest : public testing::Test
{
protected:
    ~STimeDisplayTest() override
    {
        SMessageDialog::Destroy();
        SImage::Destroy();
    }
    FrameRate m_Rate{25};
};

TEST_F(STimeDisplayTest, LeadingZeroFieldsAreDimmed)
{
    // The pictures: digits 151 to 160, the colon 161, the dimmed digit 162, the background 163.
    const std::pair<int, const char*> pictures[] = {{151, "Timecode0.svg"}, {160, "Timecode9.svg"},
                                                    {161, "TimecodeColon.svg"}, {162, "TimecodeLeading0.svg"},
                                                    {163, "TimecodeBack.svg"}};
    for (const auto& [id, name] : pictures)
        EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(id)), name);
    struct Case
    {
        double seconds;
        long h, m, s, f;
        bool dimH, dimM, dimS, dimF;
    };
    const Case cases[] = {
        {0.0, 0, 0, 0, 0, true, true, true, true},
        {3723.0, 1, 2, 3, 0, false, false, false, false},
        {3600.0, 1, 0, 0, 0, false, false, false, false},   // zeros after a non-zero field stay bright
        {5.0, 0, 0, 5, 0, true, true, false, false},
        {12.0 / 25.0, 0, 0, 0, 12, true, true, true, false},
        {120.0, 0, 2, 0, 0, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        STimeDisplayComponent display;
        EXPECT_EQ(display.getBounds(), juce::Rectangle<int>(0, 0, 127, 31));
        display.SetTime(c.seconds);
        EXPECT_EQ(display.GetFieldValue(STimeDisplayComponent::kHours), c.h) << c.seconds;
        EXPECT_EQ(display.GetFieldValue(STimeDisplayComponent::kMinutes), c.m) << c.seconds;
        EXPECT_EQ(display.GetFieldValue(STimeDisplayComponent::kSeconds), c.s) << c.seconds;
        EXPECT_EQ(display.GetFieldValue(STimeDisplayComponent::kFrames), c.f) << c.seconds;
        const bool dims[] = {c.dimH, c.dimM, c.dimS, c.dimF};
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(display.IsDimmed(static_cast<Field>(f)), dims[f]) << c.seconds << " field " << f;
    }
}

TEST_F(STimeDisplayTest, RepaintsOnlyTheFieldsThatChanged)
{
    const auto rect = [](Field f) { return STimeDisplayComponent::GetFieldRect(f); };
    struct Case
    {
        double from, to;
        std::vector<juce::Rectangle<int>> repainted;
    };
    const Case cases[] = {
        {10.0, 10.04, {rect(STimeDisplayComponent::kFrames)}},
        {10.0, 10.0, {}},
        {10.0, 10.01, {}},   // less than a frame
        {9.96, 10.0, {rect(STimeDisplayComponent::kSeconds), rect(STimeDisplayComponent::kFrames)}},
        // 0 s to 0.04 s: the frames change value and dimming, repainted once.
        {0.0, 0.04, {rect(STimeDisplayComponent::kFrames)}},
        // 0.04 s to 1 s: seconds light up; the frames change value and stay bright.
        {0.04, 1.0, {rect(STimeDisplayComponent::kSeconds), rect(STimeDisplayComponent::kFrames)}},
        {59.0, 3600.0,
         {rect(STimeDisplayComponent::kHours), rect(STimeDisplayComponent::kMinutes), rect(STimeDisplayComponent::kSeconds)}},
    };
    for (const Case& c : cases)
    {
        SpyDisplay display;
        display.SetTime(c.from);
        display.repaints.clear();
        display.SetTime(c.to);
        EXPECT_EQ(display.repaints, c.repainted) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(rect(STimeDisplayComponent::kFrames), juce::Rectangle<int>(95, 7, 22, 16));
}

// A new frame rate: the fields that read otherwise at the new rate are drawn again, at once and
// only these; a time set afterwards compares with what is shown.
TEST_F(STimeDisplayTest, ANewFrameRateRedrawsTheFieldsThatReadOtherwise)
{
    const auto rect = [](Field f) { return STimeDisplayComponent::GetFieldRect(f); };
    struct Case
    {
        double time;
        long from, to;
        std::vector<juce::Rectangle<int>> repainted;
        long frames;
    };
    const Case cases[] = {
        {1.48, 30, 25, {rect(STimeDisplayComponent::kFrames)}, 12},
        {1.5, 30, 24, {rect(STimeDisplayComponent::kFrames)}, 12},
        {2.0, 30, 25, {}, 0},
        {0.02, 60, 25, {rect(STimeDisplayComponent::kFrames)}, 0}, // 1 frame lit, then 0 and dimmed
        {10.0, 25, 25, {}, 0},
    };
    for (const Case& c : cases)
    {
        FrameRate before(c.from);
        SpyDisplay display;
        display.SetTime(c.time);
        display.repaints.clear();
        STimeParser::SetActualFrameRate(c.to);
        display.FrameRateChanged();
        EXPECT_EQ(display.repaints, c.repainted) << c.time << " at " << c.from << " -> " << c.to;
        EXPECT_EQ(display.GetFieldValue(STimeDisplayComponent::kFrames), c.frames) << c.time;
        display.repaints.clear();
        display.SetTime(c.time);
        EXPECT_TRUE(display.repaints.empty()) << c.time << ": the same time again draws nothing";
    }
}

juce::Image Paint(STimeDisplayComponent& display, juce::Rectangle<int> clip = {0, 0, 127, 31})
{
    juce::Image image(juce::Image::ARGB, 127, 31, true);
    juce::Graphics g(image);
    g.reduceClipRegion(clip);
    display.paint(g);
    return image;
}

bool SameArea(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST_F(STimeDisplayTest, DrawsTheLastTwoDigitsAndOnlyTheClippedFields)
{
    STimeDisplayComponent hours123, hours23, zero;
    hours123.SetTime(123.0 * 3600.0);
    hours23.SetTime(23.0 * 3600.0);
    const juce::Rectangle<int> hoursRect = STimeDisplayComponent::GetFieldRect(STimeDisplayComponent::kHours);
    const juce::Image a = Paint(hours123), b = Paint(hours23), z = Paint(zero);
    EXPECT_TRUE(SameArea(a, b, hoursRect));
    EXPECT_FALSE(SameArea(a, z, hoursRect));

    // Dimmed zeros and bright zeros are different pictures.
    STimeDisplayComponent bright;
    bright.SetTime(3600.0);   // minutes 00 bright
    const juce::Rectangle<int> minutes = STimeDisplayComponent::GetFieldRect(STimeDisplayComponent::kMinutes);
    EXPECT_FALSE(SameArea(Paint(bright), z, minutes));

    // A clip over the frames leaves the other fields as the background draws them.
    STimeDisplayComponent busy;
    busy.SetTime(3723.5);
    const juce::Image clipped = Paint(busy, STimeDisplayComponent::GetFieldRect(STimeDisplayComponent::kFrames));
    const juce::Image full = Paint(busy);
    EXPECT_TRUE(SameArea(clipped, full, STimeDisplayComponent::GetFieldRect(STimeDisplayComponent::kFrames).reduced(1)));
    EXPECT_FALSE(SameArea(clipped, full, hoursRect));

    ProgramLook look;
    // At four times the size, so the digits can be read.
    juce::Image sheet(juce::Image::ARGB, 127 * 4, 31 * 3 * 4, true);
    {
        juce::Graphics g(sheet);
        g.addTransform(juce::AffineTransform::scale(4.0f));
        int row = 0;
        for (STimeDisplayComponent* d : {&zero, &bright, &busy})
        {
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(0, 31 * row++);
            d->paint(g);
        }
    }
    Save(sheet, "time_display.png");
}

/**
    A clock on a screen of its own: the areas a new time asks to repaint are painted once the
    time is set (Update), each clipped to its area over the control bar's colour, as the window
    paints a partial update.
*/
struct ScreenDisplay : STimeDisplayComponent
{
    juce::Image screen{juce::Image::ARGB, kWidth, kHeight, true};
    std::vector<juce::Rectangle<int>> pending;
    ScreenDisplay() { PaintArea(getLocalBounds()); }
    void RepaintArea(const juce::Rectangle<int>& area) override { pending.push_back(area); }
    void Update(double seconds)
    {
        SetTime(seconds);
        for (const juce::Rectangle<int>& area : pending)
            PaintArea(area);
        pending.clear();
    }
    void PaintArea(juce::Rectangle<int> area)
    {
        juce::Graphics g(screen);
        g.reduceClipRegion(area);
        g.fillAll(kControlBarColor);
        paint(g);
    }
};

/** The largest difference of a colour channel between two pictures of the clock: 0 when they show the same. */
int LargestDifference(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            for (const auto& [u, v] : {std::pair{p.getRed(), q.getRed()}, std::pair{p.getGreen(), q.getGreen()},
                                       std::pair{p.getBlue(), q.getBlue()}, std::pair{p.getAlpha(), q.getAlpha()}})
                largest = std::max(largest, std::abs(int(u) - int(v)));
        }
    return largest;
}

/** A fresh paint of the whole clock over the control bar's colour. */
juce::Image FreshPaint(double seconds)
{
    ScreenDisplay display;
    display.Update(seconds);
    display.PaintArea(display.getLocalBounds());
    return display.screen;
}

// The digit pictures are larger than their slots; each digit is drawn whole inside its field, so
// a run of updates, each repainting only the fields that changed, shows what a fresh paint of the
// same time shows (no half digit of an earlier time, bright or dim, left below a field).
TEST_F(STimeDisplayTest, PartialUpdatesShowWhatAFreshPaintShows)
{
    ProgramLook look;
    struct Run
    {
        const char* name;
        std::vector<double> times;
    };
    const Run runs[] = {
        {"playback", {0.0, 0.04, 0.08, 0.96, 1.0, 9.96, 10.0, 30.0, 59.96, 60.0}},
        {"go_to", {0.0, 1800.0, 3723.48, 5.0, 0.0}},
        {"hours", {3599.96, 3600.0, 36000.0, 0.48}},
    };
    juce::Image sheet(juce::Image::ARGB, 127 * 4, 31 * 4 * 3, true);
    int row = 0;
    for (const Run& run : runs)
    {
        ScreenDisplay display;
        for (double t : run.times)
        {
            display.Update(t);
            const juce::Image fresh = FreshPaint(t);
            EXPECT_EQ(LargestDifference(display.screen, fresh), 0) << run.name << " at " << t << " s";

        }
        juce::Graphics g(sheet);
        g.drawImageTransformed(display.screen, juce::AffineTransform::scale(4.0f).translated(0.0f, 31.0f * 4.0f * row++));
    }
    // The clock after each run, as the screen shows it: a run ending at 60 s, one at 0 after Go
    // To, one at 0.48 s after hours.
    Save(sheet, "time_display_updates.png");

    // Every digit and colon lies inside the fields and colons: a painted clock differs from its
    // background nowhere else.
    const std::unique_ptr<juce::Drawable> back = SImage::GetDrawable(static_cast<UI_ImageEnum>(163));
    ASSERT_NE(back, nullptr);
    // The background alone, drawn as the clock draws it: as an image of the clock's size.
    juce::Image backImage(juce::Image::ARGB, 127, 31, true);
    {
        juce::Graphics g(backImage);
        back->draw(g, 1.0f);
    }
    juce::Image empty(juce::Image::ARGB, 127, 31, true);
    {
        juce::Graphics g(empty);
        g.fillAll(kControlBarColor);
        g.drawImageAt(backImage, 0, 0);
    }
    for (double t : {0.0, 3723.48, 88.0 * 3600.0 + 58.0 * 60.0 + 58.96})
    {
        const juce::Image clock = FreshPaint(t);
        juce::RectangleList<int> inside;
        for (int f = 0; f < 4; ++f)
            inside.add(STimeDisplayComponent::GetFieldRect(static_cast<Field>(f)));
        for (int c = 0; c < 3; ++c)
            inside.add(STimeDisplayComponent::GetColonRect(c).withHeight(16));
        int outside = 0;
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 127; ++x)
                if (!inside.containsPoint({x, y}) && clock.getPixelAt(x, y) != empty.getPixelAt(x, y))
                    ++outside;
        EXPECT_EQ(outside, 0) << t << " s: pixels drawn outside the fields";
    }
}

TEST_F(STimeDisplayTest, ADoubleClickRunsGoTo)
{
    STimeDisplayComponent display;
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 1.0f, 0, 0, 0, 0,
                                 &display, &display, now, {5.0f, 5.0f}, now, 2, false);
    display.mouseDoubleClick(click);   // nothing to run yet
    int runs = 0;
    display.SetGoToAction([&runs] { ++runs; });
    display.mouseDoubleClick(click);
    EXPECT_EQ(runs, 1);
}
} // namespace
