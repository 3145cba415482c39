/*
 * Checks the message box and the progress box: how error codes become text keys, how answers
 * become results, how steps and bytes become percentages, how a cancel reaches the job, and how
 * both boxes and the program's pictures look when drawn. No user is present, so an answerer
 * callback replies to message boxes, and button handlers are called directly. Run mode, answerer
 * and message box are shared by the whole process, so a test that changes one must put it back.
 * Tests that need a real window skip themselves where there is no display.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"
#include "ui/dialogs/SProgressBox.h"

#include "support/Screenshot.h"

namespace
{
// Without a display there is no primary one to find. Callers then skip the test or leave out the
// part that needs a window.
bool HasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

TEST(SMessageDialog, ErrorKeys)
{
    struct Case
    {
        long code;
        const unichar* key;
    };
    // Several codes may share a key, as -34 and -1429 do. 300 and 302 give an empty key, which is
    // distinct from the generic error that 0, 208 and 250 give.
    const Case cases[] = {
        {-43, u"ERR_FILE_NOT_FOUND"}, {-34, u"ERR_DISK_FULL"}, {-1429, u"ERR_DISK_FULL"}, {213, u"ERR_CANT_OPEN_FILE"},
        {208, u"ERR_GENERIC"},        {250, u"ERR_GENERIC"},   {0, u"ERR_GENERIC"},     {300, u""},
        {302, u""},                   {-2048, u"ERR_NO_MOVIE_DATA_FOUND"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SMessageDialogBase::GetErrorKey(c.code), c.key) << c.code;
}

TEST(SMessageDialog, SilentRunsNeverBlock)
{
    SRunModeInfo silent;
    silent.m_bSilent = true;
    SMessageDialog::SetRunMode(silent);
    // No answerer is set here, so a box that did open would wait for a click. A silent run must
    // return at once, and with the answer false.
    EXPECT_FALSE(SMessageDialog::Get()->ShowMessage("Quiet", "OK", "Cancel"));
    // The run mode is static; left silent, it would keep the later tests from getting their boxes.
    SMessageDialog::SetRunMode(SRunModeInfo());
}

TEST(SMessageDialog, AnswersAndButtons)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    struct Case
    {
        const char* cancelText;
        int answer;
        bool result, cancelShown;
    };
    // Answer 1 makes ShowMessage() return true and 0 makes it return false. An empty cancel text
    // hides the Cancel button.
    for (const Case c : {Case{"Cancel", 1, true, true}, Case{"Cancel", 0, false, true}, Case{"", 1, true, false}})
    {
        bool cancelShown = false;
        juce::String text;
        // Called while ShowMessage() is running. It copies what the box shows into locals, to be
        // compared once the call has returned.
        SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
            cancelShown = box.IsCancelShown();
            text = box.GetMessageText();
            return c.answer;
        });
        EXPECT_EQ(SMessageDialog::Get()->ShowMessage("Replace the file?", "OK", c.cancelText), c.result);
        EXPECT_EQ(cancelShown, c.cancelShown);
        EXPECT_EQ(text, "Replace the file?");
        EXPECT_FALSE(SMessageDialog::Get()->IsCheckboxShown());
    }
    // The answerer refers to locals of the loop above that no longer exist, so it must be removed
    // before another box is shown.
    SMessageDialog::SetAnswerer(nullptr);
    SMessageDialog::Destroy();
}

TEST(SProgressBox, PercentagesFromStepsAndBytes)
{
    SProgressBox box(nullptr, true);
    box.SetTitle(SString(u"Copying"));
    box.Begin();
    // With a maximum of 4, each step adds 100 / 4 = 25 per cent.
    box.SetMaximumValue(4);
    std::vector<long> seen;
    for (int i = 0; i < 4; ++i)
    {
        box.StepCurrentValue();
        seen.push_back(box.GetCurrentValue());
    }
    EXPECT_EQ(seen, (std::vector<long>{25, 50, 75, 100}));
    // A new maximum starts the count again from 0; of two steps, each is now worth 50.
    box.SetMaximumValue(2);
    EXPECT_EQ(box.GetCurrentValue(), 0);
    box.StepCurrentValue();
    EXPECT_EQ(box.GetCurrentValue(), 50);
    box.StepCurrentValue();
    EXPECT_EQ(box.GetCurrentValue(), 100);

    // The value is a percentage already: 40 stays 40 although the maximum is 2.
    box.SetCurrentValue(40);
    EXPECT_EQ(box.GetCurrentValue(), 40);
    box.SetBytesTransferred(500); // no total yet: nothing changes, nothing divides by zero
    EXPECT_EQ(box.GetCurrentValue(), 40);
    box.SetBytesToTransfer(1000);
    // 333 of 1000 bytes is 33.3 per cent, cut to 33.
    box.SetBytesTransferred(333);
    EXPECT_EQ(box.GetCurrentValue(), 33);
    box.SetTaskMessage(SString(u"Task"));
    // A job that gives no progress line shows none, not the line's placeholder.
    EXPECT_FALSE(box.GetBox().IsProgressLineShown());
    box.SetProgressMessage(SString(u"Step"));
    EXPECT_EQ(box.GetBox().GetTaskText(), "Task");
    EXPECT_EQ(box.GetBox().GetProgressText(), "Step");
    EXPECT_TRUE(box.GetBox().IsProgressLineShown());
    // Finishing sets 100 whatever was reached before, here 33, closes the box and does not count
    // as a cancel.
    box.Finish();
    EXPECT_EQ(box.GetCurrentValue(), 100);
    EXPECT_FALSE(box.GetBox().IsOpen());
    EXPECT_FALSE(box.IsCancelled());
}

TEST(SProgressBox, CancelReachesTheJob)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    // The callback captures nothing, so its counter has to be static. It is zeroed because a
    // static keeps its value if the test runs again in the same process.
    static int callbacks = 0;
    callbacks = 0;
    SProgressBox box(nullptr, true);
    box.SetCancelCallback([](SProgressBoxBase*) { ++callbacks; });
    box.Begin();
    ASSERT_TRUE(box.GetBox().IsOpen());
    EXPECT_TRUE(box.GetBox().IsCancelShown());
    // Cancel is found by type among the box's children. The loop does not stop at the first match,
    // so a further text button added after Cancel would be picked instead.
    juce::Button* cancel = nullptr;
    for (auto* child : box.GetBox().getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(child))
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    // Calls the click handler directly, so the cancel is complete when it returns and no message
    // loop has to run first.
    box.GetBox().buttonClicked(cancel);
    EXPECT_TRUE(box.IsCancelled());
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(box.GetBox().IsOpen());
    box.Finish(); // the window is already gone: nothing happens
    EXPECT_TRUE(box.IsCancelled());
    box.Begin(); // a new run clears the flag
    EXPECT_FALSE(box.IsCancelled());
    box.Finish();

    SProgressBox plain(nullptr, false);
    plain.Begin();
    EXPECT_FALSE(plain.GetBox().IsCancelShown());
    plain.Finish();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200); // let closed windows and pending icon calls go
}

TEST(SProgressBox, TheWindowsCloseButtonIsCancel)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    int callbacks = 0;
    // The callback cannot capture the local counter, so it reaches it through this static pointer,
    // which is set anew on each run because the previous counter is gone.
    static int* counter = nullptr;
    counter = &callbacks;
    SProgressBox box(nullptr, true);
    box.SetCancelCallback([](SProgressBoxBase*) { ++*counter; });
    box.Begin();
    ASSERT_NE(box.GetBox().GetWindow(), nullptr);
    EXPECT_EQ(box.GetBox().GetWindow()->getWidth(), 500) << "the window is the box's size";
    EXPECT_EQ(box.GetBox().GetWindow()->getHeight(), 125);
    EXPECT_EQ(box.GetBox().getHeight(), 125);

    // The close button asks; the job's next update cancels, as Cancel does.
    box.GetBox().GetWindow()->closeButtonPressed();
    box.SetCurrentValue(40);
    EXPECT_TRUE(box.IsCancelled()) << "closing the window cancels the job";
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(box.GetBox().IsOpen());
    box.Finish();

    // A job without Cancel keeps its box: closing it would leave the job running unseen.
    SProgressBox plain(nullptr, false);
    plain.Begin();
    ASSERT_NE(plain.GetBox().GetWindow(), nullptr);
    plain.GetBox().GetWindow()->closeButtonPressed();
    // The update is what acts on a close request. Without it the checks below would pass merely
    // because the request was still pending.
    plain.SetCurrentValue(40);
    EXPECT_TRUE(plain.GetBox().IsOpen());
    EXPECT_TRUE(plain.GetBox().GetWindow()->isVisible());
    EXPECT_FALSE(plain.IsCancelled());
    plain.Finish();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200); // let closed windows and pending icon calls go
}

TEST(SProgressBox, ThePercentageReadsOverEitherPartOfTheBar)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no display";
    const ProgramLook look;
    // At 30 % the percentage, in the bar's middle, lies over its empty dark part; at 75 % over
    // its grey filled part. Its strokes must stand out from what lies under them.
    const struct
    {
        // The bar is 340 wide from x = 20, and the text checked lies between x = 170 and 209. At
        // 30 % the filled part ends at 122, left of it; at 75 % it ends at 275, right of it.
        long percent;
        bool overFilled;
    } cases[] = {{30, false}, {75, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.percent);
        SProgressBox progress(nullptr, true);
        progress.SetTitle(SString(u"Cuesmith Pro"));
        progress.Begin();
        progress.SetTaskMessage(SString(u"Exporting \"Spot.wav\"..."));
        progress.SetMaximumValue(100);
        progress.SetCurrentValue(c.percent);
        // The toolkit's bar moves towards a new value over a few hundred milliseconds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
        // Must come before Finish(), which moves the value to 100 and closes the box.
        const juce::Image box = Snapshot(progress.GetBox());
        Save(box, (juce::String("progress-box-") + juce::String(c.percent) + ".png").toRawUTF8());
        progress.Finish();
        // The text's rows and columns in the bar's middle: (20, 89, 340, 16), text centred.
        const juce::Colour under = box.getPixelAt(20 + 340 / 2, 89 + 1);
        // The largest difference in brightness between the bar and a pixel of the text area. One
        // clear stroke is enough to raise it; the area's mostly bare pixels do not pull it down as
        // an average would.
        float farthest = 0.0f;
        for (int y = 89 + 3; y < 89 + 13; ++y)
            for (int x = 20 + 150; x < 20 + 190; ++x)
                farthest = std::max(farthest, std::abs(box.getPixelAt(x, y).getPerceivedBrightness() -
                                                       under.getPerceivedBrightness()));
        EXPECT_GT(farthest, 0.4f) << "the percentage stands out from the bar under it";
        // Confirms that the case tests what it claims: the sampled bar is clearly lighter than the
        // dark background exactly when the filled part lies under the text.
        EXPECT_EQ(under.getPerceivedBrightness() > kDarkBackgroundColor.getPerceivedBrightness() + 0.2f, c.overFilled);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
}

TEST(Screenshots, BoxesAndIcons)
{
    const ProgramLook look;
    juce::Image message;
    if (HasDisplay())
    {
        juce::Rectangle<int> window;
        // The box is on screen only while ShowMessage() runs, so the picture and the window's size
        // are taken from inside the answerer.
        SMessageDialog::SetAnswerer([&message, &window](SMessageDialog& box) {
            message = Snapshot(box);
            if (auto* dialog = SModalBox::WindowOf(box))
                window = dialog->getLocalBounds();
            return 1;
        });
        SMessageDialog::Get()->ShowMessage("The cue could not be copied.", "OK", "Cancel");
        SMessageDialog::SetAnswerer(nullptr);
        // The image stays invalid if the answerer was never called; the size and pixel checks
        // below would then mean nothing.
        ASSERT_TRUE(message.isValid());
        Save(message, "message-box.png");
        // The box is shown at exactly its layout's size, and so is its window's inside.
        EXPECT_EQ(message.getWidth(), 500);
        EXPECT_EQ(message.getHeight(), 145);
        EXPECT_EQ(window, juce::Rectangle<int>(0, 0, 500, 145));
        EXPECT_GT(Drawn(message, {20, 20, 64, 64}), 1000);   // the icon
        EXPECT_GT(Drawn(message, {105, 20, 375, 64}), 50);   // the message
        EXPECT_GT(Drawn(message, {380, 100, 100, 25}), 1000); // OK
        EXPECT_GT(Drawn(message, {260, 100, 100, 25}), 1000); // Cancel
        // The buttons end at y = 125, so the strip from 130 down to the lower edge must stay
        // empty.
        EXPECT_EQ(Drawn(message, {0, 130, 500, 15}), 0);
        SMessageDialog::Destroy();
    }

    SProgressBox progress(nullptr, true);
    progress.SetTaskMessage(SString(u"Copying cues"));
    progress.SetProgressMessage(SString(u"Cue 3 of 4"));
    // Opens the inner box directly instead of through progress.Begin(), and so it is also closed
    // directly below. The two messages were set beforehand, and the check on the text row relies
    // on their still being there.
    progress.GetBox().Begin(nullptr, true);
    progress.SetCurrentValue(75);
    // The toolkit's bar moves towards a new value over a few hundred milliseconds.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
    const juce::Image box = Snapshot(progress.GetBox());
    progress.GetBox().Finish();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    Save(box, "progress-box.png");
    EXPECT_EQ(box.getWidth(), 500);
    EXPECT_EQ(box.getHeight(), 125);
    EXPECT_GT(Drawn(box, {20, 15, 460, 20}), 50);
    EXPECT_GT(Drawn(box, {20, 89, 340, 16}), 3000);
    if (HasDisplay())
    {
        // Three quarters of the bar in the light bar colour, the last quarter in its dark background.
        const juce::Colour filled = box.getPixelAt(20 + 340 * 70 / 100, 97);
        // The samples are taken at 70 % and 80 %, x = 258 and 292, on either side of the edge at x
        // = 275, so a small shift of the edge does no harm.
        const juce::Colour empty = box.getPixelAt(20 + 340 * 80 / 100, 97);
        EXPECT_GT(filled.getBrightness(), empty.getBrightness() + 0.25f);
        EXPECT_LT(empty.getBrightness(), kBackgroundColor.getBrightness());
    }
    EXPECT_GT(Drawn(box, {380, 85, 100, 25}), 1000);

    // Every picture of the table in a grid of 40-pixel cells: each cell must show something.
    constexpr int cell = 40, columns = 16;
    // kImageNone comes after the last picture and serves as their number. The rows are rounded up:
    // 17 pictures would need (17 + 15) / 16 = 2.
    juce::Image grid(juce::Image::ARGB, cell * columns, cell * ((kImageNone + columns - 1) / columns), true);
    {
        juce::Graphics g(grid);
        g.fillAll(kBackgroundColor);
        for (int id = 0; id < kImageNone; ++id)
        {
            // Picture 17 goes to column 1, row 1, at (44, 44) and 32 pixels wide. The margin of 4
            // keeps it out of its neighbours' cells, where it could hide an empty one.
            const juce::Rectangle<float> r(static_cast<float>(id % columns * cell + 4),
                                           static_cast<float>(id / columns * cell + 4), cell - 8.0f, cell - 8.0f);
            const auto image = static_cast<UI_ImageEnum>(id);
            // PNG pictures are drawn as images, the others as drawables. A drawable that is not
            // found leaves its cell blank, which the last loop then reports by name.
            if (SImage::GetImageName(image).endsWith(".png"))
                g.drawImage(SImage::GetImage(image), r, juce::RectanglePlacement::centred);
            else if (auto d = SImage::GetDrawable(image))
                d->drawWithin(g, r, juce::RectanglePlacement::centred, 1.0f);
        }
    }
    Save(grid, "icon-grid.png");
    // Runs after the grid is saved, so a failure can be looked up in the picture, and with EXPECT,
    // so that one run names every blank cell.
    for (int id = 0; id < kImageNone; ++id)
        EXPECT_GT(Drawn(grid, {id % columns * cell, id / columns * cell, cell, cell}), 10)
            << SImage::GetImageName(static_cast<UI_ImageEnum>(id));
}
} // namespace
