// The timeline item button: a drawable button "Timeline Button" of the four SVG faces (an
// image button of PNG pictures when there is no SVG), shown in its item's host, toggling on a
// click unless told not to, reporting the click to its item with its kind, never taking the
// keyboard focus; every button of a picture draws from one shared set of faces.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "support/TempTree.h"
#include "timeline/TimelineFixture.h"
#include "timeline/headers/SStandardButton.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
// These tests put real buttons into a timeline item's host, paint them into offscreen images and
// compare the pixels exactly. Clicks are posted and pumped through the message loop, and the item
// gathers the kinds that come back. Expected pictures come from a second button, from a face drawn
// by hand over a plain toolkit button, or from a button whose face file is absent. The picture
// folder and the dialog answerer are static settings, so a test that changes one puts it back at
// its end, after the buttons that used it are gone.
class KindItem : public STimelineItem
{
public:
    bool NotifyChange(unsigned long kind) override
    {
        kinds.push_back(kind);
        return true;
    }
    std::vector<unsigned long> kinds;
};

void Click(SStandardButton& button)
{
    // This only posts the click to the message queue; the button has not reacted when the call
    // returns.
    button.GetButton()->triggerClick();
    bool done = false;
    // Queued behind the click, so once this callback has run the click has been handled. The loop
    // below keeps the captured local alive until then.
    juce::MessageManager::callAsync([&done] { done = true; });
    while (!done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

// The image takes its size from the component, so set the button's rectangle before calling this.
// It starts out transparent, which lets callers tell drawn pixels from untouched ones by their
// alpha.
juce::Image StandardButtonFacesPaint(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, true);
    return image;
}

// Exact comparison without a tolerance, ending at the first difference. Both images must have the
// same size, because the bounds are taken from the first one alone.
bool Same(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

struct ItemInHost
{
    // Declared before the host, which is built from it and therefore has to be destroyed first.
    STimelineViewBase view;
    TestHost host{view};
    KindItem* item = nullptr;
    ItemInHost()
    {
        host.setSize(200, 40);
        // The view takes ownership, so the raw pointer holds only while the rig does. The cast
        // relies on AddItem handing back the very item it was given.
        item = static_cast<KindItem*>(view.AddItem(std::make_unique<KindItem>()));
    }
};

TEST(SStandardButton, AClickTogglesUnlessToldNotToAndReportsItsKind)
{
    ItemInHost rig;
    const struct
    {
        bool noToggle;
        SStandardButton::eBtnType kind;
        // Each case starts with a new button that is off: the solo button may toggle and ends on,
        // the lock button is told not to and stays off, yet both report.
        bool stateAfter;
    } cases[] = {{false, SStandardButton::kBtnSolo, true}, {true, SStandardButton::kBtnLock, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Both cases share one item; without this the second comparison would still see the solo
        // kind from the first.
        rig.item->kinds.clear();
        SStandardButton button;
        button.Init(rig.item, SPoint(10, 5), c.noToggle, c.kind, "SoloBtnOff", "SoloBtnOn", "SoloBtnHotOff",
                    "SoloBtnHotOn");
        juce::Button* toolkit = button.GetButton();
        ASSERT_NE(toolkit, nullptr);
        EXPECT_NE(dynamic_cast<juce::DrawableButton*>(toolkit), nullptr) << "SVG faces make a drawable button";
        EXPECT_EQ(toolkit->getName(), "Timeline Button");
        EXPECT_EQ(button.GetRect().Width(), SStandardButton::kWidth);
        EXPECT_EQ(button.GetRect().Height(), SStandardButton::kHeight);
        EXPECT_FALSE(toolkit->getWantsKeyboardFocus());
        EXPECT_FALSE(toolkit->getMouseClickGrabsKeyboardFocus());
        Click(button);
        EXPECT_EQ(button.GetState(), c.stateAfter);
        // Comparing the whole list also catches a click that is reported twice.
        EXPECT_EQ(rig.item->kinds, (std::vector<unsigned long>{static_cast<unsigned long>(c.kind)}));
        // Passing true includes the host's children, so focus taken by the button itself would
        // fail here too.
        EXPECT_FALSE(rig.host.hasKeyboardFocus(true));
    }
}

TEST(SStandardButton, WithoutAnSvgPictureItIsAnImageButton)
{
    // All four faces use one name that is expected to have no SVG. The class of the toolkit button
    // then shows which way Init went.
    ItemInHost rig;
    SStandardButton button;
    button.Init(rig.item, SPoint(0, 0), false, SStandardButton::kBtnNone, "Info_icon", "Info_icon", "Info_icon",
                "Info_icon");
    EXPECT_NE(dynamic_cast<juce::ImageButton*>(button.GetButton()), nullptr);
}

TEST(SStandardButton, TheFacesFollowTheStateAndOutliveAnyOneButton)
{
    ItemInHost rig;
    // Held by pointer so that it can be destroyed halfway through the test while the second button
    // lives on.
    auto first = std::make_unique<SStandardButton>();
    SStandardButton second;
    for (SStandardButton* button : {first.get(), &second})
    {
        button->Init(rig.item, SPoint(0, 0), false, SStandardButton::kBtnEnable, "EnableBtnOff", "EnableBtnOn",
                     "EnableBtnHotOff", "EnableBtnHotOn");
        // Equal rectangles give images of equal size, which the pixel comparison needs.
        button->SetRect(SRect(0, 0, 18, 18));
    }
    const juce::Image off = StandardButtonFacesPaint(*second.GetButton());
    EXPECT_TRUE(Same(off, StandardButtonFacesPaint(*first->GetButton())));
    second.SetState(true);
    const juce::Image on = StandardButtonFacesPaint(*second.GetButton());
    EXPECT_FALSE(Same(off, on)) << "the on face differs from the off face";
    int drawn = 0;
    for (int y = 0; y < on.getHeight(); ++y)
        for (int x = 0; x < on.getWidth(); ++x)
            drawn += on.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    // At least a quarter of the area: more than 81 of the 324 pixels must have some alpha.
    EXPECT_GT(drawn, 18 * 18 / 4) << "the face fills the button";
    // The faces stay while any button uses them.
    first.reset();
    EXPECT_TRUE(Same(on, StandardButtonFacesPaint(*second.GetButton())));
}

TEST(SStandardButton, AFaceIsReadWhenFirstDrawnAndDrawsAsThePicture)
{
    // A pictures folder of its own, so that no face of it was read before.
    const char* names[] = {"LockBtnOff", "LockBtnOn", "LockBtnHotOff", "LockBtnHotOn"};
    // Taken before the folder is switched, since afterwards SImage would name the temporary one.
    const juce::File usual = SImage::GetImageFolder();
    TempTree tree;
    const juce::File folder(tree.Folder("images"));
    for (const char* name : names)
    {
        const juce::String file = juce::String(name) + ".svg";
        ASSERT_TRUE(usual.getChildFile(file).copyFileTo(folder.getChildFile(file)));
    }
    SImage::SetImageFolder(folder);
    {
        // The inner block ends the button and its rig before the folder is set back.
        ItemInHost rig;
        // The counter is a running total, so only the difference from here on says anything about
        // this button.
        const int before = SImage::GetReadCount();
        SStandardButton button;
        button.Init(rig.item, SPoint(0, 0), false, SStandardButton::kBtnLock, names[0], names[1], names[2], names[3]);
        button.SetRect(SRect(0, 0, 18, 18));
        EXPECT_EQ(SImage::GetReadCount() - before, 0) << "nothing is read before the button is drawn";
        const struct
        {
            bool on;
            const char* face;
            // Off reads one file, on reads a second, and going back to off reads nothing because
            // that face is kept. The hot faces are not read at all. The totals also show that the
            // GetDrawable call in each round adds no read for a face already drawn.
            int reads;
        } states[] = {{false, "LockBtnOff", 1}, {true, "LockBtnOn", 2}, {false, "LockBtnOff", 2}};
        for (const auto& state : states)
        {
            SCOPED_TRACE(state.face);
            button.SetState(state.on);
            const juce::Image shown = StandardButtonFacesPaint(*button.GetButton());
            EXPECT_EQ(SImage::GetReadCount() - before, state.reads);
            // As the button drew the parsed picture before: the toolkit's button under it, stretched.
            const std::unique_ptr<juce::Drawable> picture = SImage::GetDrawable(state.face, true);
            ASSERT_NE(picture, nullptr);
            juce::Image expected(juce::Image::ARGB, 18, 18, true);
            {
                // A button without pictures paints only the toolkit's own background for that
                // toggle state; the face then goes on top, stretched to the full 18 by 18.
                juce::DrawableButton bare("Timeline Button", juce::DrawableButton::ImageStretched);
                bare.setBounds(0, 0, 18, 18);
                bare.setToggleState(state.on, juce::dontSendNotification);
                juce::Graphics g(expected);
                bare.paintEntireComponent(g, true);
                picture->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, 18.0f, 18.0f),
                                    juce::RectanglePlacement::stretchToFit, 1.0f);
            }
            EXPECT_TRUE(Same(shown, expected));
        }
    }
    SImage::SetImageFolder(juce::File());
}

// Guards the comparisons below: two blank images would count as the same.
int StandardButtonFacesDrawn(const juce::Image& image)
{
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            drawn += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    return drawn;
}

/**
    A pictures folder of its own holding the lock button's four SVG faces, the one named either
    missing or there but no picture, and PNG bitmaps of the off, on and hot-off names (one
    colour each), which the button shows when it has no off SVG.
*/
struct LockFaces
{
    // In the order in which Init takes its faces: off, on, hot off, hot on.
    static constexpr const char* kNames[] = {"LockBtnOff", "LockBtnOn", "LockBtnHotOff", "LockBtnHotOn"};
    // Must stay above the folder, whose initialiser uses it.
    TempTree tree;
    juce::File folder{tree.Folder("images")};
    LockFaces(const juce::String& face, bool broken)
    {
        // Read before the constructor switches folders, as the good faces are copied from here.
        const juce::File usual = SImage::GetImageFolder();
        for (const char* name : kNames)
        {
            const juce::File file = folder.getChildFile(juce::String(name) + ".svg");
            if (face != name)
            {
                EXPECT_TRUE(usual.getChildFile(file.getFileName()).copyFileTo(file)) << name;
            }
            else if (broken)
            {
                EXPECT_TRUE(file.replaceWithText("this is not a picture"));
            }
        }
        // The hot-on name gets no bitmap.
        const std::pair<const char*, juce::Colour> bitmaps[] = {
            {"LockBtnOff", juce::Colours::red}, {"LockBtnOn", juce::Colours::blue}, {"LockBtnHotOff", juce::Colours::green}};
        for (const auto& [name, colour] : bitmaps)
        {
            juce::Image image(juce::Image::ARGB, 10, 8, true);
            // The temporary context ends with this statement, so the drawing is finished before
            // the image is written out.
            juce::Graphics(image).fillAll(colour);
            juce::FileOutputStream out(folder.getChildFile(juce::String(name) + ".png"));
            EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out)) << name;
        }
        // Comes last, so the folder is complete by the time pictures are looked up in it.
        SImage::SetImageFolder(folder);
    }
    // The body runs before the members are destroyed, so the folder is out of use before the tree
    // goes.
    ~LockFaces() { SImage::SetImageFolder(juce::File()); }
};

/** The pixels of a lock button made in a folder with that face missing or broken, in a state. */
juce::Image LockButtonShown(const juce::String& face, bool broken, const std::function<void(juce::Button&)>& state)
{
    // Declared first and so destroyed last: the button is gone before the folder is set back.
    const LockFaces faces(face, broken);
    ItemInHost rig;
    SStandardButton button;
    button.Init(rig.item, SPoint(0, 0), false, SStandardButton::kBtnLock, LockFaces::kNames[0], LockFaces::kNames[1],
                LockFaces::kNames[2], LockFaces::kNames[3]);
    button.SetRect(SRect(0, 0, 18, 18));
    // No message loop runs between this and the painting, so the toolkit has no chance to replace
    // a forced hover or press with the real mouse state.
    state(*button.GetButton());
    return StandardButtonFacesPaint(*button.GetButton());
}

TEST(SStandardButton, AFaceThatCannotBeParsedShowsWhatAMissingOneShows)
{
    // A missing picture is reported in a box; a broken one is not.
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return 1; });
    const struct
    {
        const char* name;
        std::function<void(juce::Button&)> apply;
    } states[] = {
        {"normal", [](juce::Button&) {}},
        {"hover", [](juce::Button& b) { b.setState(juce::Button::buttonOver); }},
        {"pressed", [](juce::Button& b) { b.setState(juce::Button::buttonDown); }},
        {"disabled", [](juce::Button& b) { b.setEnabled(false); }},
        {"on", [](juce::Button& b) { b.setToggleState(true, juce::dontSendNotification); }},
        {"on hover",
         [](juce::Button& b) {
             b.setToggleState(true, juce::dontSendNotification);
             b.setState(juce::Button::buttonOver);
         }},
        {"on pressed",
         [](juce::Button& b) {
             b.setToggleState(true, juce::dontSendNotification);
             b.setState(juce::Button::buttonDown);
         }},
    };
    for (const char* face : LockFaces::kNames)
        for (const auto& state : states)
        {
            SCOPED_TRACE(juce::String(face) + ", " + state.name);
            const juce::Image missing = LockButtonShown(face, false, state.apply);
            const juce::Image broken = LockButtonShown(face, true, state.apply);
            // Without this, a missing and a broken face that both drew nothing would pass the
            // comparison below.
            EXPECT_GT(StandardButtonFacesDrawn(missing), 0) << "a face stands in for the missing one";
            EXPECT_TRUE(Same(broken, missing)) << StandardButtonFacesDrawn(broken) << " px drawn, against "
                                               << StandardButtonFacesDrawn(missing);
        }
    // The answerer is static and would otherwise go on answering boxes in later tests.
    SMessageDialog::SetAnswerer(nullptr);
}
} // namespace
