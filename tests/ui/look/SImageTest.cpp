/*
 * Tests how pictures are looked up by id or by name, when a missing file opens a message box, and
 * which drawables are shared or copied. A recorder answers each box by program, so no test waits
 * for a user, and the texts it collects show how many boxes opened and in what order. Picture
 * folder, prepared drawables and message dialog are state shared by the whole process. Tests that
 * point the folder elsewhere therefore set it back at their end, and drop the shared objects where
 * these were built from the other folder.
 */
#include <gtest/gtest.h>

#include <utility>

#include "support/TempTree.h"
#include "ui/look/SImage.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** Records every box that opens and answers it with OK. */
struct BoxRecorder
{
    std::vector<juce::String> texts;
    BoxRecorder()
    {
        // The callback keeps this pointer, so a recorder must stay where it was built, neither
        // copied nor moved, for as long as its answerer is set.
        SMessageDialog::SetAnswerer([this](SMessageDialog& box) {
            texts.push_back(box.GetMessageText());
            return 1;
        });
    }
    // The destructor body runs before the members go, so the answerer is taken out while the
    // vector it writes to still exists.
    ~BoxRecorder() { SMessageDialog::SetAnswerer(nullptr); }
};

TEST(SImage, EveryIdHasItsPicture)
{
    // Ids without a named constant in this test are cast from their number. kImageNone and -1 lie
    // outside the range of real pictures and must give an empty name, not a neighbour's.
    EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(22)), "fastforward.svg");
    EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(25)), "fastforwardDisabled.svg");
    EXPECT_EQ(SImage::GetImageName(kImageIcon64), "icon_64x64.png");
    EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(130)), "qvr6-splash.png");
    EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(163)), "TimecodeBack.svg");
    EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(222)), "VideoVolumeDisabled.svg");
    EXPECT_TRUE(SImage::GetImageName(kImageNone).isEmpty());
    EXPECT_TRUE(SImage::GetImageName(static_cast<UI_ImageEnum>(-1)).isEmpty());
    // The named ids the panels show.
    const std::pair<UI_ImageEnum, const char*> named[] = {
        {kImageSingleLayerCart, "SLCart.svg"},
        {kImageSingleLayerOwnedReady, "SLOwnedReady.svg"},
        {kImageSingleLayerOwnedNotReady, "SLOwnedNotReady.svg"},
        {kImageSingleLayerNotOwned, "SLNotOwned.svg"},
        {kImageMultiLayerCart, "MLCart.svg"},
        {kImageMultiLayerOwnedReady, "MLOwnedReady.svg"},
        {kImageMultiLayerOwnedNotReady, "MLOwnedNotReady.svg"},
        {kImageMultiLayerNotOwned, "MLNotOwned.svg"},
        {kImageSettings, "Settings.svg"},
        {kImageSettingsHover, "Settings mouseover.svg"},
        {kImageSettingsPressed, "Settings pressed.svg"},
        {kImageMoodIcon, "MoodIcon.svg"},
        {kImageVideoMenu, "VideoMenu.svg"},
    };
    for (const auto& [id, name] : named)
        EXPECT_EQ(SImage::GetImageName(id), name) << id;

    // Made before the loop, so that a warning about any picture loaded in it is caught.
    BoxRecorder boxes;
    // Relies on the ids running without a gap from 0 to kImageNone - 1. An id with an empty name
    // would fall into the drawable branch and fail there, so a new id needs both a name and a
    // file.
    for (int id = 0; id < kImageNone; ++id)
    {
        const auto image = static_cast<UI_ImageEnum>(id);
        const juce::String name = SImage::GetImageName(image);
        if (name.endsWith(".png"))
            EXPECT_TRUE(SImage::GetImage(image).isValid()) << name;
        else
            EXPECT_NE(SImage::GetDrawable(image), nullptr) << name;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(SImage, MissingFilesWarnOnlyWhenAsked)
{
    BoxRecorder boxes;
    // The second argument chooses whether a missing file opens a box. The path comes back either
    // way, which is why the loud call below equals the quiet one.
    const juce::File quiet = SImage::GetImageFile("nothing-here.svg", false);
    EXPECT_FALSE(quiet.existsAsFile());
    EXPECT_TRUE(boxes.texts.empty());
    const juce::File loud = SImage::GetImageFile("nothing-here.svg", true);
    EXPECT_EQ(loud, quiet);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Error: Image " + loud.getFullPathName() + " missing!");
    // The drawable lookup takes the name without its extension, unlike GetImageFile above. The
    // count stays at 1, the box of the loud call.
    EXPECT_EQ(SImage::GetDrawable("nothing-here", false), nullptr);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST(SImage, MissingPicturesOfTheMessageBoxItselfAreReportedWithoutEndlessBoxes)
{
    // The box's check box needs pictures: a missing one must not make the box make itself again.
    TempTree tree;
    const juce::File empty(tree.Folder("no pictures"));
    // The folder changes first, then both shared objects are dropped. Otherwise pictures prepared
    // by an earlier test would still be there and nothing would be found missing.
    SImage::SetImageFolder(empty);
    SImage::Destroy();
    SMessageDialog::Destroy();
    {
        // The inner scope ends the recording before the folder is set back and the shared objects
        // are dropped again.
        BoxRecorder boxes;
        const bool answered = SMessageDialog::Get()->ShowMessage("Hello", "OK", "");
        EXPECT_EQ(SImage::GetFavoriteIcon(true), nullptr) << "callers draw nothing in its place";
        // The answerer answers with or without a display (without one, the box is in no window).
        EXPECT_TRUE(answered);
        // One box for each of the ten prepared pictures, then the message itself.
        ASSERT_EQ(boxes.texts.size(), 11u);
        // The order is fixed too: entries 0 to 9 are the prepared pictures, from the unchecked box
        // to the lit favourite, and entry 10 is the message that was asked for.
        EXPECT_EQ(boxes.texts[0], "Error: Image " + empty.getChildFile("unchecked.svg").getFullPathName() + " missing!");
        EXPECT_EQ(boxes.texts[9], "Error: Image " + empty.getChildFile("Favorite_on.svg").getFullPathName() + " missing!");
        EXPECT_EQ(boxes.texts[10], "Hello");
    }
    // An empty File ends the override. Dropping both objects once more keeps the null pictures
    // built here from reaching later tests in the same process.
    SImage::SetImageFolder(juce::File());
    SImage::Destroy();
    SMessageDialog::Destroy();
}

TEST(SImage, EachPictureFileIsReadOnceAndEveryCallerGetsItsOwnCopy)
{
    // A square, and the same name in another folder as a wide bar: the kept drawables go by
    // the file, not the name.
    const auto svg = [](int width, int height) {
        // The canvas stays 100 by 100 while the rectangle varies, so the drawable's bounds tell
        // which version of the file was read: svg(80, 5) gives bounds of 80 by 5.
        return juce::String("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                            "<rect x=\"0\" y=\"0\" width=\"") +
               juce::String(width) + "\" height=\"" + juce::String(height) + "\" fill=\"#ff0000\"/></svg>";
    };
    TempTree tree;
    const juce::File first(tree.Folder("first"));
    const juce::File second(tree.Folder("second"));
    ASSERT_TRUE(first.getChildFile("shape.svg").replaceWithText(svg(10, 10)));
    ASSERT_TRUE(second.getChildFile("shape.svg").replaceWithText(svg(80, 5)));
    const auto bounds = [](const std::unique_ptr<juce::Drawable>& drawable) {
        return drawable->getDrawableBounds().getSmallestIntegerContainer();
    };

    SImage::SetImageFolder(first);
    std::unique_ptr<juce::Drawable> a = SImage::GetDrawable("shape", true);
    // Read once: a later change of the file is not seen, and a copy outlives the one before it.
    ASSERT_TRUE(first.getChildFile("shape.svg").replaceWithText(svg(40, 40)));
    std::unique_ptr<juce::Drawable> b = SImage::GetDrawable("shape", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(bounds(a), juce::Rectangle<int>(0, 0, 10, 10));
    // The first copy is freed before the second is measured, which would go wrong if both shared
    // one drawable.
    a.reset();
    EXPECT_EQ(bounds(b), juce::Rectangle<int>(0, 0, 10, 10));

    SImage::SetImageFolder(second);
    // No Destroy comes between the folders: the 10 by 10 square is still kept, yet the same name
    // now gives the 80 by 5 bar.
    EXPECT_EQ(bounds(SImage::GetDrawable("shape", true)), juce::Rectangle<int>(0, 0, 80, 5));
    // A file that is missing is looked for again the next time.
    BoxRecorder boxes;
    // A failed lookup must not be remembered. The file is written between the two calls, and the
    // second one finds it at 20 by 30.
    EXPECT_EQ(SImage::GetDrawable("late", false), nullptr);
    ASSERT_TRUE(second.getChildFile("late.svg").replaceWithText(svg(20, 30)));
    const std::unique_ptr<juce::Drawable> late = SImage::GetDrawable("late", false);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(bounds(late), juce::Rectangle<int>(0, 0, 20, 30));
    EXPECT_TRUE(boxes.texts.empty());
    SImage::SetImageFolder(juce::File());
}

TEST(SImage, PreparedDrawablesAndButtons)
{
    // These are plain pointers to drawables that SImage keeps, the same one on each call, unlike
    // the copies handed out by GetDrawable. Callers must not delete them, nor use them after
    // Destroy.
    juce::Drawable* on = SImage::GetFavoriteIcon(true);
    juce::Drawable* off = SImage::GetFavoriteIcon(false);
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_NE(on, off);
    EXPECT_EQ(SImage::GetFavoriteIcon(true), on);
    EXPECT_EQ(SImage::GetFavoriteIcon(false), off);

    juce::DrawableButton check("check", juce::DrawableButton::ImageFitted);
    // The check box setup also makes the button toggle on a click and takes away its edge indent,
    // so the caller need not do either.
    SImage::SetupCheckboxImages(check);
    EXPECT_TRUE(check.getClickingTogglesState());
    EXPECT_NE(check.getNormalImage(), nullptr);
    EXPECT_EQ(check.getEdgeIndent(), 0);

    juce::DrawableButton plain("ff", juce::DrawableButton::ImageFitted);
    SImage::SetupSVGButton(kImageFastForward, plain);
    EXPECT_FALSE(plain.getClickingTogglesState());
    EXPECT_NE(plain.getDownImage(), nullptr);

    juce::DrawableButton toggle("tg", juce::DrawableButton::ImageFitted);
    // The same picture id as for the plain button, so the toggling state is what sets the two
    // setups apart.
    SImage::SetupSVGToggleButton(kImageFastForward, toggle);
    EXPECT_TRUE(toggle.getClickingTogglesState());

    SImage::Destroy();
    EXPECT_NE(SImage::GetFavoriteIcon(true), nullptr); // made again on demand
}
} // namespace
