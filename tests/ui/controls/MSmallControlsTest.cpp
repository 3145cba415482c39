/*
 * Tests small controls and the value transformers behind them. Controls that react to the mouse
 * are put in a real window and pressed through it, so these tests are skipped on a machine without
 * a display. Transformers and arrow geometry are plain functions and are checked directly. The
 * link test swaps in an opener that records addresses in memory, so that no browser starts. Where
 * a control or a value answers by message, the test runs the message loop before it looks at the
 * result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "mainwindow/PeerMouse.h"
#include "platform/process/UrlOpener.h"
#include "ui/UiFixture.h"
#include "ui/controls/text/MActiveTextField.h"
#include "ui/controls/bindings/MArrayCountToBoolTransformer.h"
#include "ui/controls/text/MClickPassingTextView.h"
#include "ui/controls/buttons/MDynamicPopUpButton.h"
#include "ui/controls/sliders/MMultiActionSlider.h"
#include "ui/controls/bindings/MNegateArrayCountTransformer.h"
#include "ui/controls/buttons/MPopUpButtonCellDrawCorrection.h"
#include "ui/controls/sliders/MVolumeSlider.h"

namespace
{
/** A bare window on the display holding one control at (20, 20); it records presses that reach it. */
class ControlWindow final : public juce::Component
{
public:
    // The control is added but not owned. The tests declare it before the window, so that the
    // window goes first and the control is still alive while it does.
    explicit ControlWindow(juce::Component& control, juce::Rectangle<int> bounds = {20, 20, 200, 24})
    {
        addAndMakeVisible(control);
        control.setBounds(bounds);
        setSize(300, 120);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
    }
    ~ControlWindow() override { removeFromDesktop(); }
    // A press arrives here when it misses the control or the control lets it through. The position
    // is in this window's coordinates.
    void mouseDown(const juce::MouseEvent& e) override { presses.push_back(e.getPosition()); }

    std::vector<juce::Point<int>> presses;
};

TEST(MMultiActionSlider, TheMouseUpActionRunsOnceOnReleaseWhileEnabled)
{
    // The check is written out because the fixture's skip macro calls HasDisplay, a protected
    // member of UiTest that a plain TEST cannot reach.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    struct Case
    {
        const char* what;
        bool enabled;
        bool drag;
        int actions;
    };
    const Case cases[] = {
        {"a drag", true, true, 1},
        {"a click", true, false, 1},
        {"disabled", false, true, 0},
    };
    for (const Case& c : cases)
    {
        MVolumeSlider slider;
        ControlWindow window(slider);
        slider.setEnabled(c.enabled);
        int changes = 0;
        int actions = 0;
        // −1 marks that the action has not run, which differs from a run with no change before it.
        int changesAtRelease = -1;
        slider.onValueChange = [&] { ++changes; };
        // Copies the number of changes at the moment of release. A count of 2 or more proves that
        // the value moved during the drag and that the action came afterwards.
        slider.SetMouseUpAction([&](MMultiActionSlider& from) {
            EXPECT_EQ(&from, &slider);
            ++actions;
            changesAtRelease = changes;
        });
        PeerMouse mouse(window);
        if (c.drag)
            mouse.DragSlider(slider, 0.4);
        else
            mouse.Click(slider, {slider.getWidth() / 4, slider.getHeight() / 2});
        EXPECT_EQ(actions, c.actions) << c.what;
        if (c.enabled && c.drag)
        {
            EXPECT_GE(changesAtRelease, 2) << "the value kept changing during the drag, before the release";
            EXPECT_NEAR(slider.getValue(), 0.4, 0.02);
        }
    }
}

TEST(ArrayCountTransformers, GiveWhetherAnArrayHoldsAnything)
{
    struct Case
    {
        juce::var value;
        juce::var toBool;
        juce::var negated;
    };
    juce::Array<juce::var> two{1, "x"};
    // A void value stays void instead of becoming false, so "no array" can be told from "an empty
    // array".
    const Case cases[] = {
        {juce::var(), juce::var(), juce::var()},
        {juce::var(juce::Array<juce::var>()), false, true},
        {juce::var(two), true, false},
    };
    for (const Case& c : cases)
    {
        // The type is compared as well as the value, so a false would not pass where void is
        // expected.
        EXPECT_TRUE(MArrayCountToBoolTransformer::Transform(c.value).equalsWithSameType(c.toBool)) << c.value.toString();
        EXPECT_TRUE(MNegateArrayCountTransformer::Transform(c.value).equalsWithSameType(c.negated)) << c.value.toString();
    }

    struct Wrong
    {
        juce::var value;
        const char* kind;
    };
    const Wrong wrongs[] = {{juce::var("list"), "string"}, {juce::var(3), "int"}, {juce::var(2.5), "double"}};
    for (const Wrong& w : wrongs)
    {
        // Both functions have the same signature, so a single list can hold their addresses and
        // each wrong value is tried on both.
        for (auto transform : {&MArrayCountToBoolTransformer::Transform, &MNegateArrayCountTransformer::Transform})
        {
            try
            {
                // Reaching the next line means that nothing was thrown. The message must name the
                // kind of value that came in and the transformer that refused it.
                transform(w.value);
                ADD_FAILURE() << "no error for " << w.kind;
            }
            catch (const std::logic_error& e)
            {
                const std::string message = e.what();
                EXPECT_NE(message.find(w.kind), std::string::npos) << message;
                EXPECT_NE(message.find("ArrayCount"), std::string::npos) << message;
            }
        }
    }
}

TEST(ArrayCountTransformers, ABoundValueFollowsItsSource)
{
    juce::Value list{juce::var(juce::Array<juce::var>())};
    juce::ToggleButton any;
    juce::ToggleButton none;
    // The button's toggle state now refers to the transformed value, so it follows the list
    // without a listener in the test.
    any.getToggleStateValue().referTo(MArrayCountToBoolTransformer::MakeValue(list));
    none.getToggleStateValue().referTo(MNegateArrayCountTransformer::MakeValue(list));
    EXPECT_FALSE(any.getToggleState());
    EXPECT_TRUE(none.getToggleState());

    list = juce::var(juce::Array<juce::var>{"cue"});
    // juce::Value tells its listeners of a change asynchronously, so the loop must run before the
    // buttons are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(any.getToggleState());
    EXPECT_FALSE(none.getToggleState());
    EXPECT_EQ(list.getValue().getArray()->size(), 1) << "nothing is written back";
}

TEST(MDynamicPopUpButton, TheMenuIsMadeWhenTheBoxOpens)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    MDynamicPopUpButton box("sources");
    ControlWindow window(box);
    // Both items are there before the provider is set. "old" must be gone after the first opening,
    // while the selected id 2 is offered again and stays chosen.
    box.addItem("old", 1);
    box.addItem("kept", 2);
    box.setSelectedId(2, juce::dontSendNotification);
    int made = 0;
    // Puts the number of the call into the item's text, so each opening can be matched to the menu
    // made for it.
    box.SetMenuProvider([&](MDynamicPopUpButton& from) {
        EXPECT_EQ(&from, &box);
        ++made;
        juce::PopupMenu menu;
        menu.addItem(2, "kept");
        menu.addItem(3, "made " + juce::String(made));
        return menu;
    });
    EXPECT_EQ(made, 0) << "nothing is made before the box opens";

    PeerMouse mouse(window);
    for (int opening = 1; opening <= 2; ++opening)
    {
        mouse.Click(box, {10, 10});
        // The menu shows as a modal window once the box's own call to open it has come.
        juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
        // Waits at most 100 × 10 ms, so a menu that does not open fails the assertion below
        // instead of hanging the run.
        for (int i = 0; i < 100 && modal.getNumModalComponents() == 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        ASSERT_GT(modal.getNumModalComponents(), 0);
        EXPECT_EQ(made, opening);
        // Two items and not four: the new menu replaces the earlier contents. Index 1 is the
        // second item, the one that carries the number.
        EXPECT_EQ(box.getNumItems(), 2);
        EXPECT_EQ(box.getItemText(1), "made " + juce::String(opening));
        EXPECT_EQ(box.getSelectedId(), 2) << "the chosen item stays chosen";
        // The menu must be gone before the next round. Otherwise the wait above would end at once
        // on the old modal window.
        box.hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
}

TEST(MPopUpButtonCellDrawCorrection, DrawsAFourLineArrowLeftOfTheRightEdge)
{
    struct Case
    {
        float y;
        float centre;
    };
    // The result is the whole number below plus a half. −0.5 shows that the rounding goes down: −1
    // + 0.5 stays −0.5, whereas cutting toward zero would give 0.5.
    const Case centres[] = {{7.0f, 7.5f}, {7.5f, 7.5f}, {7.2f, 7.5f}, {7.9f, 7.5f}, {-0.5f, -0.5f}};
    for (const Case& c : centres)
        EXPECT_FLOAT_EQ(MPopUpButtonCellDrawCorrection::OnPixelCentre(c.y), c.centre) << c.y;

    // The right edge is 10 + 100 = 110, and the first line runs from 13 to 6 pixels left of it.
    // Each further line is one pixel lower and one shorter at both ends, which gives lengths of 7,
    // 5, 3 and 1.
    const auto lines = MPopUpButtonCellDrawCorrection::ArrowLines({10.0f, 4.0f, 100.0f, 22.0f});
    // Half the height (11) plus the top (4) minus 2 is 13, on the pixel centre 13.5.
    const float expected[4][3] = {{97, 104, 13.5f}, {98, 103, 14.5f}, {99, 102, 15.5f}, {100, 101, 16.5f}};
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_FLOAT_EQ(lines[i].getStartX(), expected[i][0]) << i;
        EXPECT_FLOAT_EQ(lines[i].getEndX(), expected[i][1]) << i;
        EXPECT_FLOAT_EQ(lines[i].getStartY(), expected[i][2]) << i;
        EXPECT_FLOAT_EQ(lines[i].getEndY(), expected[i][2]) << i;
    }

    // Drawn: black while enabled, grey when disabled, at the first line's middle.
    for (bool enabled : {true, false})
    {
        MPopUpButtonCellDrawCorrection box;
        box.setSize(100, 22);
        box.setEnabled(enabled);
        const juce::Image image = box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f);
        // For a box of 100 × 22 the first line lies at 11 − 2 = 9, moved to 9.5, which is pixel
        // row 9. It runs from 87 to 94, so column 90 is near its middle.
        const juce::Colour pixel = image.getPixelAt(90, 9);
        EXPECT_EQ(pixel, enabled ? juce::Colours::black : juce::Colours::grey) << enabled;
    }
}

// Replaces the program's way of opening addresses for the length of one test. The recording opener
// is handed over to the platform code, and m_pOpener is a plain pointer for looking at it, valid
// only while that opener is installed.
class MActiveTextFieldTest : public UiTest
{
protected:
    void SetUp() override
    {
        auto opener = std::make_unique<platform::MemoryUrlOpener>();
        // The pointer must be taken before the move, which leaves the unique_ptr empty.
        m_pOpener = opener.get();
        platform::SetUrlOpener(std::move(opener));
    }
    // Takes the recorder out again, so that it does not reach into the next test.
    void TearDown() override { platform::SetUrlOpener(nullptr); }

    platform::MemoryUrlOpener* m_pOpener = nullptr;
};

TEST_F(MActiveTextFieldTest, AReleaseInsideOpensTheAddressAndOneOutsideDoesNothing)
{
    SKIP_WITHOUT_DISPLAY();
    MActiveTextField link("link", "Visit the website");
    link.SetAddress("https://example.invalid/support");
    ControlWindow window(link);
    EXPECT_EQ(link.findColour(juce::Label::textColourId), MActiveTextField::LinkColour());
    EXPECT_TRUE(link.getFont().isUnderlined());
    EXPECT_EQ(link.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(link.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    PeerMouse mouse(window);
    mouse.Down(link, {10, 10});
    // The press began on the link but ends 30 pixels beyond its right edge, which cancels it.
    mouse.Up(link, {link.getWidth() + 30, 10});
    EXPECT_TRUE(m_pOpener->opened.empty()) << "released outside";

    mouse.Click(link, {10, 10});
    // Asserted, because the next line reads the first element. A size of exactly 1 also shows that
    // the cancelled press added nothing later.
    ASSERT_EQ(m_pOpener->opened.size(), 1u);
    EXPECT_EQ(m_pOpener->opened[0], "https://example.invalid/support");
}

TEST(MClickPassingTextView, APressGoesToTheParentAndTheViewStaysUnfocused)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    MClickPassingTextView view("notes");
    view.setText("A text the user reads");
    ControlWindow window(view, {20, 30, 200, 40});
    PeerMouse mouse(window);
    // The view stands at (20, 30) in the window, so its point (15, 12) must arrive there as (35,
    // 42).
    mouse.Click(view, {15, 12});
    ASSERT_EQ(window.presses.size(), 1u);
    EXPECT_EQ(window.presses[0], juce::Point<int>(35, 42)) << "in the parent's coordinates";
    EXPECT_FALSE(view.hasKeyboardFocus(false));
}
} // namespace
