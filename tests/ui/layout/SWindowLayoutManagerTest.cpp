/*
 * Exercises the window layout as a line of numbers: read from the user preferences by Initialize,
 * rebuilt by BuildLine and written back by Shutdown. A line that cannot be taken whole is replaced
 * by a default record, centred in the given screen area. Further tests change a restored record
 * through its Save methods, read the fixed size limits, and fit stored bounds to a list of screens
 * with OnScreen. The tests that go through the preferences store a line of their own before
 * Initialize, since it reads what was stored last.
 */
#include <gtest/gtest.h>

#include "ui/UiFixture.h"
#include "ui/layout/SWindowLayoutManager.h"

namespace
{
using Manager = SWindowLayoutManager;

class SWindowLayoutManagerTest : public UiTest
{
protected:
    static void Store(const char* line) { SUserPrefs::Get()->SetJuceWindowPositions(SString(juce::String(line))); }
    static juce::String Stored() { return SUserPrefs::Get()->GetJuceWindowPositions().GetJuceString(); }
};

TEST_F(SWindowLayoutManagerTest, StoredLinesAreTakenOrRefusedWhole)
{
    // A refused line gives the default record, centred in the 1600 × 1000 area at (0, 30):
    // x = (1600 − 1100) / 2, y = 30 + (1000 − 700) / 2.
    const juce::String centredDefault = "250 180 1100 700 2 1 0 0 2 325 0 910";
    struct Case
    {
        const char* stored;
        const char* expected;   // null: the centred default
    };
    // A line holds x, y, width, height and the number of strips, then for each strip its panel
    // count, its own position and one position per panel. So "2 1 0 0 2 400 0 950" means two
    // strips: one panel at 0 in a strip at 0, then two panels at 0 and 950 in a strip at 400. The
    // length must match exactly: two strips with three panels in all take 5 + 2 × 2 + 3 = 12
    // numbers. Eight panels fit in a single strip, but a lower strip takes no more than two.
    const Case cases[] = {
        {"10 20 1200 800 2 1 0 0 2 400 0 950", "10 20 1200 800 2 1 0 0 2 400 0 950"},
        {"  10  20 1200\t800 2 1 0 0 2 400 0 950 ", "10 20 1200 800 2 1 0 0 2 400 0 950"},
        {"5 5 1100 700 0", "5 5 1100 700 0"},
        {"-300 -20 1100 700 1 3 0 0 720 1100", "-300 -20 1100 700 1 3 0 0 720 1100"},
        {"10 20 1200 800 1 8 0 0 1 2 3 4 5 6 7", "10 20 1200 800 1 8 0 0 1 2 3 4 5 6 7"},
        {"10 20 x 800 0", "10 20 0 800 0"},          // a word that is no number reads as 0
        {"", nullptr},
        {"10 20 1200 800", nullptr},                  // too short
        {"10 20 1200 800 2 1 0 0", nullptr},          // too few for two strips
        {"150 100 1100 700 2 1 0 0 2 325 0 910 7", nullptr},  // one number too many
        {"10 20 1200 800 3 1 0 0 1 0 0 1 0 0", nullptr},      // three strips
        {"10 20 1200 800 1 9 0 0 1 2 3 4 5 6 7 8", nullptr},  // nine panels
        {"10 20 1200 800 2 1 0 0 3 400 0 100 200", nullptr},  // three panels in the lower strip
        {"10 20 1200 800 2 -1 0 2 400 0 950", nullptr},       // negative panel count
        {"10 20 1200 800 -1", nullptr},                       // negative strip count
        {"10 20 -1200 800 0", nullptr},                       // negative width
        {"10 20 1200 800 2 1 0 -5 2 400 0 950", nullptr},     // negative panel position
        {"10 20 1200 800 1 2147483648 0", nullptr},           // beyond 32 bits
        {"99999999999999999999 20 1200 800 0", nullptr},
    };
    const juce::Rectangle<int> area(0, 30, 1600, 1000);
    for (const Case& c : cases)
    {
        Store(c.stored);
        Manager layout;
        layout.Initialize(false, &area);
        EXPECT_EQ(layout.BuildLine(), c.expected ? juce::String(c.expected) : centredDefault) << c.stored;
        layout.Shutdown();
        // Shutdown stores the record in use, so a refused line is overwritten by the centred
        // default, and an accepted one comes back with its spacing normalised.
        EXPECT_EQ(Stored(), layout.BuildLine()) << c.stored;
    }
}

TEST_F(SWindowLayoutManagerTest, DefaultsAreCentredOrLeftWhereTheyAre)
{
    struct Case
    {
        std::optional<juce::Rectangle<int>> area;
        int x, y;
    };
    // The default window is 1100 × 700. Each offset is half the space left over, added to the
    // area's origin: (1920 − 1100) / 2 = 410 and (1080 − 700) / 2 = 190, and for the area starting
    // at 1920, 1920 + (1200 − 1100) / 2 = 1970. A negative offset is held at 0, as with (1000 −
    // 1100) / 2 = −50.
    const Case cases[] = {
        {juce::Rectangle<int>(0, 0, 1920, 1080), 410, 190},
        {juce::Rectangle<int>(0, 0, 1000, 800), 0, 50},      // narrower than the window: at the edge
        {juce::Rectangle<int>(0, 0, 1099, 699), 0, 0},       // a difference of −1 truncates to 0
        {juce::Rectangle<int>(1920, 0, 1200, 900), 1970, 100},
        {std::nullopt, 150, 100},                            // no display: the line's own place
    };
    // A valid line of another size is stored on purpose: with true as first argument Initialize
    // must pass over it, so the window is 1100 × 700 and not 1200 × 800.
    Store("10 20 1200 800 2 1 0 0 2 400 0 950");
    for (const Case& c : cases)
    {
        Manager layout;
        layout.Initialize(true, c.area ? &*c.area : nullptr);
        EXPECT_EQ(layout.GetMasterWindowBounds(), juce::Rectangle<int>(c.x, c.y, 1100, 700));
    }
}

TEST_F(SWindowLayoutManagerTest, SavesAndGetsStayWithinTheDeclaredStripsAndPanels)
{
    Manager layout;
    // Before a line is restored the counts answer −1, while the two upper widths already have
    // their starting value.
    EXPECT_EQ(layout.GetNumberHorizontalStrips(), -1);
    EXPECT_EQ(layout.GetNumberWindowsInStrip(0), -1);
    EXPECT_EQ(layout.GetUpperMiddleWidth(), 350);
    EXPECT_EQ(layout.GetUpperRightWidth(), 350);
    ASSERT_TRUE(layout.RestoreFromLine(Manager::kDefaultLine));

    // The arguments are panel, strip, position, both indices from 0. A save outside the declared
    // counts is dropped and a get there answers 0.
    layout.SaveWindowPosition(2, 1, 500);    // the lower strip has two panels
    EXPECT_EQ(layout.GetWindowPosition(2, 1), 0);
    layout.SaveWindowPosition(1, 1, 920);
    EXPECT_EQ(layout.GetWindowPosition(1, 1), 920);
    layout.SaveHorizontalStripPosition(2, 40);
    EXPECT_EQ(layout.GetHorizontalStripPosition(2), 0);
    // Raising the count first is what makes panel 2 of the upper strip valid for the save that
    // follows.
    layout.SaveNumberWindowsInStrip(0, 3);
    layout.SaveWindowPosition(2, 0, 1200);
    EXPECT_EQ(layout.GetWindowPosition(2, 0), 1200);
    layout.SaveNumberWindowsInStrip(0, 20);  // no more than the record holds
    EXPECT_EQ(layout.GetNumberWindowsInStrip(0), 8);
    layout.SaveWindowPosition(9, 0, 5);
    EXPECT_EQ(layout.GetWindowPosition(9, 0), 0);
    layout.SaveNumberHorizontalStrips(5);
    EXPECT_EQ(layout.GetNumberHorizontalStrips(), 2);
    // Dropping to one strip hides the lower one: its position, 325 in the default line, now reads
    // as 0.
    layout.SaveNumberHorizontalStrips(1);
    EXPECT_EQ(layout.GetHorizontalStripPosition(1), 0);
    EXPECT_EQ(layout.GetWindowPosition(0, 1), 0);
    layout.SaveMasterWindowBounds(1, 2, 3000, 2000);
    // One strip, eight panels, strip position 0, then the eight positions. Only panel 2 was moved,
    // to 1200; the panels added by raising the count stand at 0. The refused save for panel 9 left
    // no trace.
    EXPECT_EQ(layout.BuildLine(), "1 2 3000 2000 1 8 0 0 0 1200 0 0 0 0 0");
    EXPECT_TRUE(layout.RestoreFromLine(layout.BuildLine()));

    layout.SaveUpperMiddleWidth(400);
    layout.SaveUpperRightWidth(420);
    // The two widths are not part of the line, so restoring one must leave them alone.
    ASSERT_TRUE(layout.RestoreFromLine(Manager::kDefaultLine));
    EXPECT_EQ(layout.GetUpperMiddleWidth(), 400);    // kept while the program runs
    EXPECT_EQ(layout.GetUpperRightWidth(), 420);
}

TEST(SWindowLayoutManagerLimits, AnswerTheFixedTable)
{
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    Manager::GetMasterWindowMinMax(minW, minH, maxW, maxH);
    EXPECT_EQ(std::make_tuple(minW, minH, maxW, maxH), std::make_tuple(1100, 700, 5000, 3000));
    struct Case
    {
        unsigned panel, strip;
        int minimum, maximum;
    };
    // The cases give panel before strip. Panels after the first in strip 0 share the minimum of
    // 350, and strip 7 is answered like strip 1. Panel 1 of strip 1 stands apart with a range of
    // 85 to 100.
    for (const Case& c : {Case{0, 0, 720, 5000}, Case{1, 0, 350, 5000}, Case{2, 0, 350, 5000}, Case{5, 0, 350, 5000},
                          Case{0, 1, 700, 5000}, Case{1, 1, 85, 100}, Case{0, 7, 700, 5000}})
    {
        int minimum = 0, maximum = 0;
        Manager::GetPanelMinMaxWidth(c.panel, c.strip, minimum, maximum);
        EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(c.minimum, c.maximum)) << c.panel << "," << c.strip;
    }
    for (const auto& [strip, minimum] : {std::pair{0u, 330}, std::pair{1u, 200}, std::pair{4u, 200}})
    {
        int lo = 0, hi = 0;
        Manager::GetPanelMinMaxHeight(strip, lo, hi);
        EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(minimum, 3000));
    }
}
} // namespace

// A restored window lies wholly on a screen that exists now: left as it is where it does,
// otherwise brought into the screen it overlaps most (the first one when none), made smaller
// only where that screen is smaller.
TEST(SWindowLayoutManagerScreens, RestoredBoundsLieWhollyOnAScreen)
{
    using R = juce::Rectangle<int>;
    // The single screen starts at y 30 and ends at 30 + 970 = 1000, so a window 800 high can start
    // no lower than 200.
    const juce::Array<R> one{R(0, 30, 1600, 970)};
    const juce::Array<R> two{R(0, 0, 1600, 1000), R(1600, 0, 1280, 800)};
    struct Case
    {
        const char* what;
        juce::Array<R> screens;
        R stored, expected;
    };
    // A window is moved just far enough to fit. The one at x 1400 covers 200 px of the first
    // screen's width and 900 px of the second's, so it goes to the second screen's left edge at
    // 1600. The one at x 2000 overlaps nothing and goes to the first screen, where 1600 − 1100 =
    // 500 is the furthest right it can start. Without screens there is nothing to fit to, and the
    // bounds come back unchanged.
    const Case cases[] = {
        {"on the screen", one, R(120, 90, 1300, 850), R(120, 90, 1300, 850)},
        {"crept below the bottom", one, R(250, 230, 1100, 800), R(250, 200, 1100, 800)},
        {"above the top, left of the left", one, R(-40, 0, 1100, 700), R(0, 30, 1100, 700)},
        {"on a screen gone since", one, R(2000, 100, 1100, 700), R(500, 100, 1100, 700)},
        {"larger than the screen", one, R(0, 30, 2000, 1200), R(0, 30, 1600, 970)},
        {"on the second screen", two, R(1700, 50, 1100, 700), R(1700, 50, 1100, 700)},
        {"across both, mostly on the second", two, R(1400, 50, 1100, 700), R(1600, 50, 1100, 700)},
        {"past the second's bottom", two, R(1700, 500, 1100, 700), R(1700, 100, 1100, 700)},
        {"no screen known", {}, R(5000, 5000, 1100, 700), R(5000, 5000, 1100, 700)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SWindowLayoutManager::OnScreen(c.stored, c.screens), c.expected) << c.what;
}
