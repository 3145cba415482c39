/*
 * Checks formatters, type-ahead search, the volume slider, meters, overlays and a web page
 * address, without opening a window. Most tests are tables of inputs and expected results fed to
 * one function. Painting is checked by drawing into an image and reading single pixels. Time and
 * mouse events are passed in as arguments, and the slider's drag is begun and ended by direct
 * calls, so results do not depend on the clock or on a real mouse. The last test also saves a
 * picture of the meters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "JuceHeader.h"
#include "ui/controls/formatters/MDecibelFormatter.h"
#include "ui/controls/formatters/MFileNameFormatter.h"
#include "ui/controls/tables/MKeySearch.h"
#include "ui/controls/overlays/MOverlayComponent.h"
#include "ui/controls/overlays/MStatusOverlayWindow.h"
#include "ui/controls/web/MWebKitWrapper.h"
#include "ui/controls/sliders/MVolumeSlider.h"
#include "ui/controls/sliders/MeteringView.h"
#include "support/Screenshot.h"

namespace
{
TEST(MDecibelFormatter, ShowsTheGainOfTheSquaredPosition)
{
    MDecibelFormatter formatter;
    const juce::String unity = juce::String::fromUTF8("0.0 dB");
    struct Case
    {
        juce::var value;
        juce::String text;
    };
    // The text is 20 × log10 of the position squared: 0.5 gives 0.25, about −12.04 dB. Inside 0.98
    // to 1.02 the result is forced to unity, as 0.981 would otherwise read −0.3 dB. Numbers held
    // as text are read as numbers, while other text and void give an empty string.
    const Case cases[] = {
        {1.0, unity},
        {0.981, unity},
        {1.019, unity},
        {0.98, "-0.4 dB"},          // the band is open at both ends
        {1.02, "0.3 dB"},
        {0.5, "-12.0 dB"},          // the gain 0.25
        {0.0, juce::String::fromUTF8("-\xe2\x88\x9e dB")},
        {juce::var("1.01"), unity},
        {juce::var("0.5"), "-12.0 dB"},
        {juce::var("loud"), {}},
        {juce::var(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatter.StringForObjectValue(c.value), c.text) << c.value.toString();

    // Preset to 3, so that the void afterwards proves that the call cleared it. The formatter
    // works one way only: text is refused, even with no place for an error.
    juce::var out = 3;
    EXPECT_FALSE(formatter.GetObjectValue(out, "0 dB", nullptr));
    EXPECT_TRUE(out.isVoid());
}

TEST(MFileNameFormatter, BadCharactersAreReplacedAsTheyAreTyped)
{
    struct Case
    {
        const char* text;
        bool bad;
        const char* corrected;
    };
    // Slash, backslash and colon are each replaced by one hyphen, so the length stays the same. In
    // the last row all three are corrected in one pass.
    const Case cases[] = {{"", false, ""},       {"take 3.wav", false, "take 3.wav"}, {"a/b", true, "a-b"},
                          {"a\\b", true, "a-b"}, {"10:30", true, "10-30"},            {"a/b:c\\d", true, "a-b-c-d"}};
    MFileNameFormatter formatter;
    for (const Case& c : cases)
    {
        EXPECT_EQ(MFileNameFormatter::HasBadFileNameChar(c.text), c.bad) << c.text;
        EXPECT_EQ(formatter.StringForObjectValue(juce::var(c.text)), c.corrected) << c.text;
        juce::String error;
        juce::var value;
        // The two directions differ: StringForObjectValue repairs a bad name, while GetObjectValue
        // refuses it and gives the reason. A good name comes back unchanged with an empty error.
        EXPECT_EQ(formatter.GetObjectValue(value, c.text, &error), !c.bad) << c.text;
        EXPECT_EQ(error, c.bad ? MFileNameFormatter::kBadNameText : "") << c.text;
        if (!c.bad)
        {
            EXPECT_EQ(value.toString(), c.text);
        }
    }
    // A value that is not a string gives empty text, not "12".
    EXPECT_EQ(formatter.StringForObjectValue(juce::var(12)), "");

    // In a field: the typed "/" arrives as "-" and the reason is kept for the field to show.
    juce::TextEditor field;
    // The false leaves the filter with the test. It lives on the stack, so the field must not
    // delete it.
    field.setInputFilter(&formatter, false);
    field.insertTextAtCaret("a");
    field.insertTextAtCaret("/b");
    EXPECT_EQ(field.getText(), "a-b");
    EXPECT_EQ(formatter.GetLastError(), MFileNameFormatter::kBadNameText);
    field.insertTextAtCaret("c");
    EXPECT_EQ(field.getText(), "a-bc");
    // Clean input clears the reason, so an error lasts no longer than the input that follows it.
    EXPECT_TRUE(formatter.GetLastError().isEmpty());
}

TEST(MKeySearch, TypeAhead)
{
    // Deliberately unsorted. The search picks the first key, in alphabetical order without regard
    // to case, that does not come before the typed text, and returns its row in this list. The
    // order is apple, mode, Mood, Music, Zebra, so "m" gives mode in row 2 and "mu" gives Music in
    // row 0.
    const juce::StringArray keys{"Music", "Mood", "mode", "Zebra", "apple"};
    // One key press, its time in seconds, and what must hold after it. No row together with
    // consumed false means that the key is left for the list to handle.
    struct Step
    {
        juce::KeyPress key;
        double time;
        bool consumed;
        std::optional<int> row;
        const char* search;
    };
    const auto letter = [](char c) { return juce::KeyPress(c, juce::ModifierKeys(), c); };
    const juce::KeyPress m = letter('m'), o = letter('o'), u = letter('u'), z = letter('z'), space = letter(' ');
    const juce::KeyPress capitalM('M', juce::ModifierKeys::shiftModifier, 'M');
    const juce::KeyPress digit = letter('4');
    const juce::KeyPress ctrlM('m', juce::ModifierKeys::ctrlModifier, 'm');
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // The text grows while the gap is at most one second: 10.0 to 11.0 extends it, 11.01 starts
    // again. "u" alone matches no key and lands on the next in order, Zebra. "zz" is past every
    // key and falls back to the last one. An ignored key leaves the text as it was, so the "o" at
    // 1.4 still joins the "m" from 1.0.
    const Case cases[] = {
        {"m then o within a second: mode", {{m, 10.0, true, 2, "m"}, {o, 10.9, true, 2, "mo"}}},
        {"exactly one second still extends", {{m, 10.0, true, 2, "m"}, {u, 11.0, true, 0, "mu"}}},
        {"after more than a second u alone", {{m, 10.0, true, 2, "m"}, {u, 11.01, true, 3, "u"}}},
        {"past every key: the last", {{z, 1.0, true, 3, "z"}, {z, 1.5, true, 3, "zz"}}},
        {"capitals, digits and shortcuts go to the list",
         {{m, 1.0, true, 2, "m"}, {capitalM, 1.1, false, std::nullopt, "m"}, {digit, 1.2, false, std::nullopt, "m"},
          {ctrlM, 1.3, false, std::nullopt, "m"}, {o, 1.4, true, 2, "mo"}}},
        {"space clears the text", {{m, 1.0, true, 2, "m"}, {space, 1.1, false, std::nullopt, ""}, {u, 1.2, true, 3, "u"}}},
    };
    for (const Case& c : cases)
    {
        // One search object for all the steps of a case, since the text and the time of the last
        // key carry over between them.
        MKeySearch search;
        for (const Step& s : c.steps)
        {
            // Starts as the opposite of what is expected, so the check fails if KeyPressed leaves
            // it unset.
            bool consumed = !s.consumed;
            EXPECT_EQ(search.KeyPressed(s.key, s.time, keys, consumed), s.row) << c.name;
            EXPECT_EQ(consumed, s.consumed) << c.name;
            EXPECT_EQ(search.GetSearchString(), juce::String(s.search)) << c.name;
        }
    }
    bool consumed = false;
    MKeySearch empty;
    // With no keys there is no row to give, yet the letter still counts as used.
    EXPECT_EQ(empty.KeyPressed(m, 0.0, {}, consumed), std::nullopt);
    EXPECT_TRUE(consumed);
}

TEST(MVolumeSlider, SnapsToUnityAndShowsDecibelsWhileDragged)
{
    MVolumeSlider slider;
    slider.setBounds(0, 0, 200, 20);
    EXPECT_EQ(slider.getTextFromValue(0.5), "-12.0 dB");
    // Called directly in place of a mouse drag. It opens the little window that shows the value,
    // and snapping holds until stoppedDragging.
    slider.startedDragging();
    ASSERT_NE(slider.GetKeyNoteWindow(), nullptr);
    for (double v : {0.99, 1.015, 0.981})
    {
        // Moves away from unity first. Otherwise the 1.0 left by the round before could pass for a
        // new snap.
        slider.setValue(0.5, juce::sendNotificationSync);
        slider.setValue(v, juce::sendNotificationSync);
        // Compared exactly: a snapped value is 1.0 itself, not merely close to it.
        EXPECT_EQ(slider.getValue(), 1.0) << v;
    }
    EXPECT_EQ(slider.GetKeyNoteWindow()->GetTextField().getText(), "0.0 dB");
    slider.setValue(0.5, juce::sendNotificationSync);
    EXPECT_EQ(slider.getValue(), 0.5);
    EXPECT_EQ(slider.GetKeyNoteWindow()->GetTextField().getText(), "-12.0 dB");
    slider.stoppedDragging();
    EXPECT_EQ(slider.GetKeyNoteWindow(), nullptr);
    slider.setValue(0.99, juce::sendNotificationSync);   // set, not dragged: no snap
    EXPECT_EQ(slider.getValue(), 0.99);
}

TEST(MeteringView, PlacesAndScalesTheMeters)
{
    MeteringView meter;
    meter.setSize(100, 110);
    meter.SetNumChannels(2);
    EXPECT_EQ(meter.GetFirstTrackOffset(), 37.0f);
    // The first bar starts one pixel right of the offset, and the bars follow each other at steps
    // of 14.
    EXPECT_EQ(meter.GetBarArea(0).getX(), 38);
    EXPECT_EQ(meter.GetBarArea(1).getX(), 52);

    struct Case
    {
        bool clip;
        float db;
        float expected;
    };
    // The height is the gain times the view's 110 pixels, up to a limit. −6 dB is a gain of
    // 0.501187, about 55 pixels. 0 dB would fill the view but stops at 108, or at 100 when the
    // clip light takes its place at the top, and there +6 dB stops at the same 100. A very low
    // level comes out as zero.
    for (const Case& c : {Case{false, 0.0f, 108.0f}, Case{true, 0.0f, 100.0f}, Case{false, -6.0f, 110.0f * 0.501187f},
                          Case{false, -200.0f, 0.0f}, Case{true, 6.0f, 100.0f}})
    {
        meter.SetHasClipIndicator(c.clip);
        // Two values for each channel, the level and then the peak, so the array must hold twice
        // the number of channels.
        const float values[] = {c.db, c.db, -100.0f, -100.0f};
        meter.UpdateMeters(values);
        EXPECT_NEAR(meter.GetLevelHeight(0), c.expected, 0.01f) << c.db;
        EXPECT_NEAR(meter.GetPeakHeight(0), c.expected, 0.01f) << c.db;
    }
    meter.SetMaxDB(6.0);
    // Decibels and gain are two views of one limit: 10^(6 / 20) is 1.9953, and 20 × log10(0.001)
    // is −60.
    EXPECT_NEAR(meter.GetMaxValue(), 1.9953, 1e-4);
    meter.SetMinValue(0.001);
    EXPECT_NEAR(meter.GetMinDB(), -60.0, 1e-9);
}

TEST(MeteringView, AClipStaysBrightForNineUpdatesThenDarkUntilClicked)
{
    MeteringView meter;
    meter.setSize(100, 110);
    meter.SetNumChannels(2);
    meter.SetHasClipIndicator(true);
    // Only the peak of channel 0 is above 0 dB. Its level is not, so the light follows the peak,
    // and channel 1 must stay off.
    const float clip[] = {-3.0f, 1.0f, -3.0f, -3.0f};
    const float quiet[] = {-3.0f, -3.0f, -3.0f, -3.0f};
    meter.UpdateMeters(clip);
    EXPECT_EQ(meter.GetClipLight(0), MeteringView::eClipLight::kBright);
    EXPECT_EQ(meter.GetClipLight(1), MeteringView::eClipLight::kOff);
    // The clipping update counts as the first of the nine, so eight quiet ones keep the light
    // bright and the ninth quiet one turns it dark.
    for (int i = 1; i <= 8; ++i)
    {
        meter.UpdateMeters(quiet);
        EXPECT_EQ(meter.GetClipLight(0), MeteringView::eClipLight::kBright) << i;
    }
    // Runs well past the change to show that the dark state does not time out.
    for (int i = 9; i <= 20; ++i)
    {
        meter.UpdateMeters(quiet);
        EXPECT_EQ(meter.GetClipLight(0), MeteringView::eClipLight::kDark) << i;
    }
    // A click beside the light does nothing; one on it puts it out.
    const auto click = [&meter](juce::Point<int> at) {
        const juce::Time now = juce::Time::getCurrentTime();
        meter.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {}, 1.0f, 0, 0,
                                         0, 0, &meter, &meter, now, at.toFloat(), now, 1, false));
    };
    // The centre of the other channel's light: a click there must leave channel 0 alone.
    click(meter.GetClipBox(1).getCentre());
    EXPECT_EQ(meter.GetClipLight(0), MeteringView::eClipLight::kDark);
    click(meter.GetClipBox(0).getCentre());
    EXPECT_EQ(meter.GetClipLight(0), MeteringView::eClipLight::kOff);
    // A new clip lights it again.
    meter.UpdateMeters(clip);
    EXPECT_EQ(meter.GetClipLight(0), MeteringView::eClipLight::kBright);
}

TEST(MeteringView, PaintsLevelsAndLights)
{
    MeteringView meter;
    meter.setSize(100, 110);
    meter.SetNumChannels(2);
    meter.SetHasClipIndicator(true);
    // Channel 0 has a moderate level and a peak that clips. Channel 1 is so low that both its bar
    // and its light must show the unlit grey.
    const float values[] = {-6.0f, 1.0f, -100.0f, -100.0f};
    meter.UpdateMeters(values);
    juce::Image image(juce::Image::RGB, 100, 110, true);
    {
        // The graphics context ends with this block, before the pixels are read.
        juce::Graphics g(image);
        meter.paint(g);
    }
    const int x0 = meter.GetBarArea(0).getCentreX();
    const int x1 = meter.GetBarArea(1).getCentreX();
    EXPECT_EQ(image.getPixelAt(x0, 105), juce::Colours::green);           // lit near the bottom
    EXPECT_EQ(image.getPixelAt(x1, 105).getGreen(), juce::Colour::greyLevel(0.4f).getGreen());   // unlit
    // One pixel below the top edge of the box, which is inside the light. A single update has been
    // made, so the light is still in its bright state.
    EXPECT_EQ(image.getPixelAt(x0, meter.GetClipBox(0).getY() + 1), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(x1, meter.GetClipBox(1).getY() + 1), juce::Colour::greyLevel(0.4f));
}

// The status pop-up draws its overlay: the rectangle it is handed has its origin rounded
// toward zero and its far edges rounded; the overlay it owns clears its reference when it goes.
TEST(MStatusOverlayWindow, TheOwnerDrawsItAndForgetsItWhenItGoes)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float x, y, width, height;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 40.0f, 20.0f}, 0.0f, 0.0f, 40.0f, 20.0f},
        {{2.7f, 3.2f, 10.6f, 5.5f}, 2.0f, 3.0f, 11.0f, 6.0f},   // right 13.3, bottom 8.7
        {{-1.5f, -2.6f, 4.0f, 4.0f}, -1.0f, -2.0f, 4.0f, 3.0f}, // toward zero; right 2.5 rounds to 3, bottom 1.4 to 1
        {{5.4f, 0.5f, 0.2f, 0.4f}, 5.0f, 0.0f, 1.0f, 1.0f},     // right 5.6 and bottom 0.9 round up
    };
    for (const Case& c : cases)
    {
        // The size is the rounded far edge less the cut origin, not the rounded size. In the third
        // case the top −2.6 becomes −2 and the bottom 1.4 becomes 1, so a height of 4 comes out as
        // 3.
        const SRect r = MStatusOverlayWindow::StatusRect(c.area);
        EXPECT_EQ(r.GetX(), c.x) << c.area.toString();
        EXPECT_EQ(r.GetY(), c.y) << c.area.toString();
        EXPECT_EQ(r.GetWidthF(), c.width) << c.area.toString();
        EXPECT_EQ(r.GetHeightF(), c.height) << c.area.toString();
    }

    struct StatusPopUp final : MStatusOverlayWindow::Owner
    {
        void DrawStatus(juce::Graphics& g, const SRect& area) override
        {
            drawn.push_back(area.GetJuceRect());
            g.setColour(juce::Colours::red);
            g.fillRect(area.GetJuceRect());
        }
        void StatusOverlayGone(MStatusOverlayWindow& overlay) override
        {
            // Compares addresses, so the end of some other overlay would not clear the reference
            // to the current one.
            if (window == &overlay)
                window = nullptr;
        }
        std::vector<juce::Rectangle<float>> drawn;
        MStatusOverlayWindow* window = nullptr;
    } popUp;
    juce::Component parent;
    parent.setSize(200, 100);
    {
        // Lives in its own block, so that it goes before the check below. The parent and the owner
        // are declared outside and outlast it, as it refers to both.
        MStatusOverlayWindow overlay(parent, {20, 10, 60, 30}, 1.0f, &popUp);
        popUp.window = &overlay;
        EXPECT_EQ(overlay.GetOwner(), &popUp);
        overlay.ShowOverlay(true);
        const juce::Image shown = Snapshot(parent);
        // Asserted before the first element is read, and one snapshot must ask the owner to draw
        // just once.
        ASSERT_EQ(popUp.drawn.size(), 1u);
        EXPECT_EQ(popUp.drawn[0], juce::Rectangle<float>(0.0f, 0.0f, 60.0f, 30.0f)) << "in the overlay's own place";
        // The overlay covers x from 20 to 80 and y from 10 to 40, so (50, 25) lies inside it and
        // (10, 5) outside.
        EXPECT_EQ(shown.getPixelAt(50, 25), juce::Colours::red) << "drawn over the parent";
        EXPECT_NE(shown.getPixelAt(10, 5), juce::Colours::red) << "only over its area";
    }
    EXPECT_EQ(popUp.window, nullptr) << "the owner's reference is cleared";
}

// An HTML string goes into a web view as a data address without a base; every character of the
// page comes back from it unchanged, those that would end or change a plain address too.
TEST(MWebKitWrapper, TheAddressCarriesThePageWhole)
{
    // Chosen for trouble: nothing at all, quotes with # and %, letters of two and three bytes in
    // UTF-8, and a line break with a question mark.
    const juce::String pages[] = {
        "",
        "<p>Hello</p>",
        "<a href=\"#top\">50% off & more</a>",
        juce::String::fromUTF8("<p>Caf\xc3\xa9 \xe2\x99\xab</p>"),
        "<p>line one\nline two?x=1</p>",
    };
    const juce::String prefix = "data:text/html;charset=utf-8;base64,";
    for (const juce::String& page : pages)
    {
        const juce::String address = MWebKitWrapper::HTMLAddress(page);
        // Asserted, because the payload below is whatever follows this prefix and would mean
        // nothing without it.
        ASSERT_TRUE(address.startsWith(prefix)) << address;
        const juce::String payload = address.fromFirstOccurrenceOf(prefix, false, false);
        EXPECT_FALSE(payload.containsAnyOf("#%?& \n")) << "nothing in it ends or escapes the address: " << payload;
        juce::MemoryOutputStream decoded;
        ASSERT_TRUE(juce::Base64::convertFromBase64(decoded, payload)) << payload;
        // Decodes the bytes as UTF-8 and compares them with the page, so a loss in either encoding
        // step would show here.
        EXPECT_EQ(decoded.toUTF8(), page);
    }
}

TEST(MOverlayComponent, FollowsItsParentAndStaysOnTop)
{
    juce::Component window;
    window.setBounds(100, 100, 400, 300);
    // An empty rectangle means the whole parent, so this overlay changes size with it. The second
    // one has an area of its own and keeps it.
    MOverlayComponent all(window, {}, 0.5f);
    MOverlayComponent part(window, {10, 20, 50, 40}, 1.0f);
    EXPECT_FALSE(all.isVisible());
    // Both start as true, so the two false results show that clicks pass through the overlay and
    // its children.
    bool self = true, children = true;
    all.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_EQ(all.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));

    window.setBounds(130, 80, 600, 500);   // moved by (30, −20) and resized
    EXPECT_EQ(all.getScreenPosition(), window.getScreenPosition());
    EXPECT_EQ(all.getBounds(), juce::Rectangle<int>(0, 0, 600, 500));
    EXPECT_EQ(part.getBounds(), juce::Rectangle<int>(10, 20, 50, 40));
    // A tolerance is needed because JUCE stores a component's alpha in eight bits, which cannot
    // hold 0.5 exactly.
    EXPECT_NEAR(all.getAlpha(), 0.5f, 0.01f);

    all.ShowOverlay(true);
    juce::Component later;
    window.addAndMakeVisible(later);
    // A child added last would normally be in front. Index 0 is the back, so both overlays moved
    // above it, including the one that is still hidden.
    EXPECT_EQ(window.getIndexOfChildComponent(&later), 0);   // both overlays above it
    EXPECT_TRUE(all.isVisible());
    all.ShowOverlay(false);
    EXPECT_FALSE(all.isVisible());
}
} // namespace

namespace
{
TEST(MeteringViewScreenshot, EightMetersInTheProgramsLook)
{
    // Declared before the meter, so it is in place when the meter is made and goes after it.
    ProgramLook look;
    MeteringView meter;
    meter.setSize(140, 120);
    meter.SetNumChannels(8);
    meter.SetHasClipIndicator(true);
    std::vector<float> values;
    // Fills 16 values, a level and a peak for each channel. Levels fall with the square of the
    // channel, from 0 dB at channel 0 to −36.75 dB at channel 7, so the bars form a visible curve.
    for (int c = 0; c < 8; ++c)
    {
        values.push_back(-3.0f * static_cast<float>(c * c) / 4.0f);   // the level
        values.push_back(c == 2 ? 1.0f : -1.5f * static_cast<float>(c));   // the peak; channel 2 clips
    }
    meter.UpdateMeters(values.data());
    const juce::Image shot = Snapshot(meter);
    Save(shot, "meter.png");
    // Besides the saved picture, two pixels are checked: the light of the one clipping channel,
    // and the bar of channel 0 ten pixels above the bottom, where a level of 0 dB must be lit.
    EXPECT_EQ(shot.getPixelAt(meter.GetClipBox(2).getCentreX(), meter.GetClipBox(2).getY() + 1), juce::Colours::red);
    EXPECT_EQ(shot.getPixelAt(meter.GetBarArea(0).getCentreX(), 110), juce::Colours::green);
}
} // namespace
