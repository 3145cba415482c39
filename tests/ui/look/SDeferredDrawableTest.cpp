/*
 * These tests compare buttons whose faces come from the image table and are read when shown with
 * buttons given the same pictures already parsed. Pixel tests build both kinds side by side, put
 * them through the same states and compare snapshots, for good files and for files that cannot be
 * parsed. Other tests count file reads, check the message for a missing file, and check how a face
 * copies before and after it is read. Where reads or bad files matter, a temporary pictures folder
 * replaces the usual one through state that SImage shares, so it has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/Screenshot.h"
#include "support/TempTree.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SDeferredDrawable.h"
#include "ui/look/SImage.h"

namespace
{
// Searches the table from id 0 and returns the first id with that file name, or kImageNone when no
// entry matches. Callers must check for kImageNone before adding face offsets to the result.
UI_ImageEnum ImageId(const juce::String& name)
{
    for (int i = 0; i < kImageCount; ++i)
        if (SImage::GetImageName(static_cast<UI_ImageEnum>(i)) == name)
            return static_cast<UI_ImageEnum>(i);
    return kImageNone;
}

/** A copy of the parsed picture of an id, as buttons were given their faces before. */
std::unique_ptr<juce::Drawable> Parsed(UI_ImageEnum id, int offset)
{
    // The faces of a button lie at consecutive ids: offset 0 is normal, 1 hover, 2 pressed and 3
    // disabled. The result is null when the file cannot be parsed.
    return SImage::GetDrawable(static_cast<UI_ImageEnum>(id + offset));
}

enum class Kind
{
    kPlain,
    kToggle,
    kCheckbox
};

/** The same button given its faces through the image table (read when shown) and parsed at once. */
void GiveFaces(Kind kind, UI_ImageEnum id, juce::DrawableButton& deferred, juce::DrawableButton& eager)
{
    // The image order passed to setImages is normal, over, down, disabled, then the same four for
    // the switched-on state. It has to mirror what the matching SImage setup call gives the
    // deferred button, or the pixel comparison fails.
    switch (kind)
    {
        case Kind::kPlain:
        {
            SImage::SetupSVGButton(id, deferred);
            // JUCE's setImages keeps copies of the drawables, so these parsed originals may be
            // destroyed at the end of the block.
            const auto n = Parsed(id, 0), o = Parsed(id, 1), d = Parsed(id, 2), x = Parsed(id, 3);
            eager.setImages(n.get(), o.get(), d.get(), x.get());
            break;
        }
        case Kind::kToggle:
        {
            SImage::SetupSVGToggleButton(id, deferred);
            const auto n = Parsed(id, 0), o = Parsed(id, 1), d = Parsed(id, 2), x = Parsed(id, 3);
            // The pressed face d stands for all four switched-on states, so a toggle that is on
            // looks the same when hovered or disabled.
            eager.setImages(n.get(), o.get(), d.get(), x.get(), d.get(), d.get(), d.get(), d.get());
            eager.setClickingTogglesState(true);
            break;
        }
        case Kind::kCheckbox:
        {
            // The checkbox setup takes no id: its off faces start at kImageUnchecked and its on
            // faces at kImageCheckbox. The id passed to GiveFaces is not used in this case.
            SImage::SetupCheckboxImages(deferred);
            const auto off = [](int i) { return Parsed(kImageUnchecked, i); };
            const auto on = [](int i) { return Parsed(kImageCheckbox, i); };
            const auto n = off(0), o = off(1), d = off(2), x = off(3);
            const auto pn = on(0), po = on(1), pd = on(2), px = on(3);
            eager.setImages(n.get(), o.get(), d.get(), x.get(), pn.get(), po.get(), pd.get(), px.get());
            eager.setClickingTogglesState(true);
            break;
        }
    }
    // The eager face must fill the button without a margin, since an indent on one button alone
    // would scale its picture differently and change the pixels.
    eager.setEdgeIndent(0);
}

// A name for the failure trace and the calls that bring a newly made button into that state. The
// calls assume a button that is enabled, off and not hovered.
struct ShownState
{
    const char* name;
    std::function<void(juce::DrawableButton&)> apply;
};

// The list is built on the first call and then shared by reference, so the entries must hold no
// state of their own.
const std::vector<ShownState>& States()
{
    static const std::vector<ShownState> states = {
        {"normal", [](juce::DrawableButton&) {}},
        {"hover", [](juce::DrawableButton& b) { b.setState(juce::Button::buttonOver); }},
        {"pressed", [](juce::DrawableButton& b) { b.setState(juce::Button::buttonDown); }},
        {"disabled", [](juce::DrawableButton& b) { b.setEnabled(false); }},
        {"on", [](juce::DrawableButton& b) { b.setToggleState(true, juce::dontSendNotification); }},
        {"on hover",
         [](juce::DrawableButton& b) {
             b.setToggleState(true, juce::dontSendNotification);
             b.setState(juce::Button::buttonOver);
         }},
        {"on disabled",
         [](juce::DrawableButton& b) {
             b.setToggleState(true, juce::dontSendNotification);
             b.setEnabled(false);
         }},
        // Back to a face shown before, after the others were shown.
        {"hover, pressed, normal",
         [](juce::DrawableButton& b) {
             b.setState(juce::Button::buttonOver);
             b.setState(juce::Button::buttonDown);
             b.setState(juce::Button::buttonNormal);
         }},
    };
    return states;
}

TEST(SDeferredDrawable, ButtonFacesReadWhenShownDrawTheSamePixelsAsFacesParsedAtOnce)
{
    ProgramLook look;
    struct Case
    {
        Kind kind;
        const char* image;
        juce::Rectangle<int> bounds;
        bool laidOutFirst; // bounds given before the faces
    };
    // With the eight entries of States(), these six cases give 48 pairs of buttons. The odd sizes
    // differ in proportion, so the fitting of the picture is compared as well as its content.
    const Case cases[] = {
        {Kind::kPlain, "fastforward.svg", {0, 0, 30, 22}, false},
        {Kind::kPlain, "search.svg", {0, 0, 37, 19}, true},
        {Kind::kPlain, "AddFile.svg", {0, 0, 23, 23}, false},
        {Kind::kToggle, "blocks.svg", {0, 0, 41, 26}, false},
        {Kind::kToggle, "inspector.svg", {0, 0, 33, 21}, true},
        {Kind::kCheckbox, "checkbox.svg", {0, 0, 17, 17}, false},
    };
    for (const Case& c : cases)
    {
        const UI_ImageEnum id = ImageId(c.image);
        // Stops here on an unknown name, because kImageNone plus a face offset would pick
        // unrelated entries.
        ASSERT_NE(id, kImageNone) << c.image;
        for (const ShownState& state : States())
        {
            SCOPED_TRACE(juce::String(c.image) + ", " + state.name);
            juce::DrawableButton deferred("deferred", juce::DrawableButton::ImageFitted);
            juce::DrawableButton eager("eager", juce::DrawableButton::ImageFitted);
            // Both buttons get the same order of calls, so a difference in pixels can come only
            // from how the faces were given.
            for (juce::DrawableButton* b : {&deferred, &eager})
                if (c.laidOutFirst)
                    b->setBounds(c.bounds);
            GiveFaces(c.kind, id, deferred, eager);
            for (juce::DrawableButton* b : {&deferred, &eager})
            {
                // When the bounds were given earlier this call changes nothing, so no new layout
                // follows. In the "normal" state the picture must then have been fitted when the
                // faces were set.
                b->setBounds(c.bounds);
                state.apply(*b);
            }
            ASSERT_NE(deferred.getCurrentImage(), nullptr);
            const juce::Image shown = Snapshot(deferred);
            const juce::Image expected = Snapshot(eager);
            // Two blank images would also compare as equal, so the expected one must contain
            // something.
            EXPECT_GT(Drawn(expected, expected.getBounds()), 0) << "the face draws something";
            EXPECT_EQ(DifferingPixels(shown, expected), 0);
            // A second paint, after everything read, is the same.
            EXPECT_EQ(DifferingPixels(Snapshot(deferred), expected), 0);
        }
    }
}

/**
    A pictures folder of its own holding the fast-forward faces, so that nothing of it was read
    before; the skipped ones are missing, the broken ones there but no picture.
*/
struct FreshFaces
{
    // Has to be declared before folder, whose initialiser uses it. Members are destroyed in
    // reverse order, so the tree also goes last.
    TempTree tree;
    juce::File folder{tree.Folder("images")};
    explicit FreshFaces(const juce::StringArray& skip = juce::StringArray(),
                        const juce::StringArray& broken = juce::StringArray())
    {
        // Must be read before SetImageFolder below, or the faces would be copied from the new
        // folder onto itself.
        const juce::File usual = SImage::GetImageFolder();
        for (int i = 0; i < 4; ++i)
        {
            const juce::String name = SImage::GetImageName(static_cast<UI_ImageEnum>(kImageFastForward + i));
            // Broken is tested first, so a name in both lists is written as a broken file rather
            // than left out.
            if (broken.contains(name))
            {
                // The text ends inside an attribute, so the file exists but is not well-formed XML
                // and gives no drawable.
                EXPECT_TRUE(folder.getChildFile(name).replaceWithText("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=")) << name;
            }
            else if (!skip.contains(name))
            {
                EXPECT_TRUE(usual.getChildFile(name).copyFileTo(folder.getChildFile(name))) << name;
            }
        }
        // Switched over only after the files are in place, so no lookup can meet a half-filled
        // folder.
        SImage::SetImageFolder(folder);
    }
    // The empty file stands for the usual folder. The next FreshFaces depends on this, because it
    // copies its pictures from whatever GetImageFolder returns.
    ~FreshFaces() { SImage::SetImageFolder(juce::File()); }
};

TEST(SDeferredDrawable, SettingUpAButtonReadsOnlyTheFacesItShows)
{
    using Step = std::function<void(juce::DrawableButton&)>;
    const Step layOut = [](juce::DrawableButton& b) { b.setBounds(0, 0, 30, 22); };
    const Step paint = [](juce::DrawableButton& b) { Snapshot(b); };
    const Step hover = [](juce::DrawableButton& b) { b.setState(juce::Button::buttonOver); };
    const Step press = [](juce::DrawableButton& b) { b.setState(juce::Button::buttonDown); };
    const Step disable = [](juce::DrawableButton& b) { b.setEnabled(false); };
    const Step switchOn = [](juce::DrawableButton& b) { b.setToggleState(true, juce::dontSendNotification); };
    struct Case
    {
        const char* name;
        bool toggle;
        std::vector<Step> before; // before the faces are set up
        std::vector<Step> after;
        // The number of files read from set-up to the last step. A face counts once it is current
        // in a button that has a size, even unpainted: in "hovered and pressed", laying out reads
        // normal, hover and press read one each, which makes 3. In "disabled before laid out" the
        // normal face is replaced before the button has a size, so 1 is left.
        int reads;
    };
    const Case cases[] = {
        {"set up only", false, {}, {}, 0},
        {"set up, laid out and painted", false, {}, {layOut, paint}, 1},
        {"laid out, then set up", false, {layOut}, {paint}, 1},
        {"hovered", false, {}, {layOut, paint, hover, paint}, 2},
        {"hovered and pressed", false, {}, {layOut, hover, press, paint}, 3},
        {"disabled before laid out", false, {}, {disable, layOut, paint}, 1},
        {"toggle, set up and painted", true, {}, {layOut, paint}, 1},
        {"toggle switched on before laid out", true, {}, {switchOn, layOut, paint}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that faces read in an earlier case do not lower the
        // count.
        FreshFaces faces;
        // The counter runs on across cases and tests, so only the difference from this value means
        // anything.
        const int before = SImage::GetReadCount();
        juce::DrawableButton button("button", juce::DrawableButton::ImageFitted);
        for (const Step& step : c.before)
            step(button);
        if (c.toggle)
            SImage::SetupSVGToggleButton(kImageFastForward, button);
        else
            SImage::SetupSVGButton(kImageFastForward, button);
        for (const Step& step : c.after)
            step(button);
        EXPECT_EQ(SImage::GetReadCount() - before, c.reads);

        // Each file is parsed once a run: another button showing the same faces reads nothing more.
        juce::DrawableButton other("other", juce::DrawableButton::ImageFitted);
        for (const Step& step : c.before)
            step(other);
        if (c.toggle)
            SImage::SetupSVGToggleButton(kImageFastForward, other);
        else
            SImage::SetupSVGButton(kImageFastForward, other);
        for (const Step& step : c.after)
            step(other);
        // Still measured from before the first button, so the unchanged total shows that the
        // second one added no reads.
        EXPECT_EQ(SImage::GetReadCount() - before, c.reads);
    }
}

TEST(SDeferredDrawable, AMissingFaceIsReportedWhenTheButtonIsSetUp)
{
    const juce::String hover = SImage::GetImageName(static_cast<UI_ImageEnum>(kImageFastForward + 1));
    FreshFaces faces{juce::StringArray(hover)};
    std::vector<juce::String> boxes;
    // Answers the box in code and keeps its text. The lambda holds a reference to boxes, so it
    // must be removed before boxes goes out of scope.
    SMessageDialog::SetAnswerer([&boxes](SMessageDialog& box) {
        boxes.push_back(box.GetMessageText());
        return 1;
    });
    juce::DrawableButton button("button", juce::DrawableButton::ImageFitted);
    SImage::SetupSVGButton(kImageFastForward, button);
    // Removed before the assertions, because a failing ASSERT leaves the test at once and would
    // leave the answerer in place for later tests.
    SMessageDialog::SetAnswerer(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error: Image " + faces.folder.getChildFile(hover).getFullPathName() + " missing!");
    EXPECT_EQ(button.getOverImage(), button.getNormalImage()) << "no hover face: the normal one stands in";
    // A missing hover face must not affect the others: the pressed face is still its own picture.
    EXPECT_NE(button.getDownImage(), button.getNormalImage());
}

TEST(SDeferredDrawable, AFaceThatCannotBeParsedShowsWhatTheButtonShowsWithoutIt)
{
    ProgramLook look;
    // The eager button is given no face where the file cannot be parsed, as a parse that
    // fails gives none; the button then shows another state's face in its place.
    for (const bool toggle : {false, true})
        for (int brokenFace = 1; brokenFace < 4; ++brokenFace)
        {
            const juce::String broken = SImage::GetImageName(static_cast<UI_ImageEnum>(kImageFastForward + brokenFace));
            FreshFaces faces{juce::StringArray(), juce::StringArray(broken)};
            // Checks the premise: if the broken file did parse, the eager button would get a face
            // and the comparison would prove nothing.
            ASSERT_EQ(SImage::GetDrawable(static_cast<UI_ImageEnum>(kImageFastForward + brokenFace)), nullptr) << broken;
            for (const ShownState& state : States())
            {
                SCOPED_TRACE(juce::String(toggle ? "toggle, " : "") + broken + ", " + state.name);
                juce::DrawableButton deferred("deferred", juce::DrawableButton::ImageFitted);
                juce::DrawableButton eager("eager", juce::DrawableButton::ImageFitted);
                // The broken face comes back null and is passed on as null. For a toggle with
                // brokenFace 2, d is null, so all four switched-on faces are missing and the
                // button falls back on its off faces.
                const auto n = Parsed(kImageFastForward, 0), o = Parsed(kImageFastForward, 1),
                           d = Parsed(kImageFastForward, 2), x = Parsed(kImageFastForward, 3);
                if (toggle)
                {
                    SImage::SetupSVGToggleButton(kImageFastForward, deferred);
                    eager.setImages(n.get(), o.get(), d.get(), x.get(), d.get(), d.get(), d.get(), d.get());
                    eager.setClickingTogglesState(true);
                }
                else
                {
                    SImage::SetupSVGButton(kImageFastForward, deferred);
                    eager.setImages(n.get(), o.get(), d.get(), x.get());
                }
                eager.setEdgeIndent(0);
                for (juce::DrawableButton* b : {&deferred, &eager})
                {
                    b->setBounds(0, 0, 30, 22);
                    state.apply(*b);
                }
                const juce::Image expected = Snapshot(eager);
                EXPECT_GT(Drawn(expected, expected.getBounds()), 0) << "the button shows a face";
                EXPECT_EQ(DifferingPixels(Snapshot(deferred), expected), 0);
                EXPECT_EQ(DifferingPixels(Snapshot(deferred), expected), 0) << "painted again";
            }
        }
}

TEST(SDeferredDrawable, CopiesShareTheFileAndAReadOneCopiesItsContent)
{
    FreshFaces faces;
    const std::unique_ptr<juce::Drawable> face = SImage::GetButtonFace(kImageFastForward, true);
    // A borrowed pointer: face keeps ownership, as unreadCopy does for copy below.
    auto* deferred = dynamic_cast<SDeferredDrawable*>(face.get());
    ASSERT_NE(deferred, nullptr);
    const std::unique_ptr<juce::Drawable> unreadCopy = deferred->createCopy();
    auto* copy = dynamic_cast<SDeferredDrawable*>(unreadCopy.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFile(), deferred->GetFile());
    // Both checks must come before the bounds are asked for, since that call is what makes a
    // deferred face read its file.
    EXPECT_FALSE(copy->IsRead());
    EXPECT_FALSE(deferred->IsRead());

    const std::unique_ptr<juce::Drawable> parsed = SImage::GetDrawable(kImageFastForward);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(deferred->getDrawableBounds(), parsed->getDrawableBounds());
    EXPECT_TRUE(deferred->IsRead());
    // The copy was made before the read, so it has to get the content itself when asked for its
    // outline.
    EXPECT_EQ(copy->getOutlineAsPath().getBounds(), parsed->getOutlineAsPath().getBounds());

    // Once read, the face hands out its parsed content instead of another deferred drawable, so
    // code that copies faces cannot count on the copy's type.
    const std::unique_ptr<juce::Drawable> readCopy = deferred->createCopy();
    EXPECT_EQ(dynamic_cast<SDeferredDrawable*>(readCopy.get()), nullptr) << "a plain composite";
    EXPECT_EQ(readCopy->getDrawableBounds(), parsed->getDrawableBounds());
}
} // namespace
