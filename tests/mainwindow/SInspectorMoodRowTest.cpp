// The mood row of both inspector pages that show one (the timeline cue's page and the mix
// point's page), as drawn: the mood picture and the "Mood" label each take pixels of their
// own, the picture left of the whole word and the word left of the mood list, at the
// narrowest and a wide page.

#include <gtest/gtest.h>

#include <string>

#include "JuceHeader.h"
#include "mainwindow/inspector/SSelectionInfoSmartBlockDlg.h"
#include "mainwindow/mixes/SSelectionInfoMixElementDlg.h"
#include "support/Screenshot.h"

namespace
{
/** The pixels where two pictures of the page differ: what one child alone draws. */
juce::Rectangle<int> DrawnBetween(const juce::Image& with, const juce::Image& without)
{
    juce::Rectangle<int> drawn;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (with.getPixelAt(x, y) != without.getPixelAt(x, y))
                drawn = drawn.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : drawn.getUnion({x, y, 1, 1});
    return drawn;
}

/** The page's mood picture and its "Mood" label. */
struct MoodRow
{
    juce::Component* icon = nullptr;
    juce::Label* label = nullptr;
};

MoodRow FindMoodRow(juce::Component& page)
{
    MoodRow row;
    for (juce::Component* child : page.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->getText() == "Mood")
            row.label = label;
        else if (dynamic_cast<juce::Drawable*>(child) != nullptr)
            row.icon = child;
    }
    return row;
}
} // namespace

TEST(InspectorMoodRow, ThePictureAndTheWordMoodAreDrawnApart)
{
    SSelectionInfoSmartBlockDlg cuePage;
    SSelectionInfoMixElementDlg mixPage;
    struct Page
    {
        const char* what;
        juce::Component& page;
        juce::ComboBox& moods;
    } pages[] = {{"the cue page", cuePage, cuePage.GetMoods()}, {"the mix page", mixPage, mixPage.GetMoodCombo()}};
    for (const Page& p : pages)
        for (const int width : {250, 400})
        {
            SCOPED_TRACE(std::string(p.what) + " " + std::to_string(width));
            p.page.setSize(width, 260);
            const MoodRow row = FindMoodRow(p.page);
            ASSERT_NE(row.icon, nullptr);
            ASSERT_NE(row.label, nullptr);
            row.icon->setVisible(false);
            row.label->setVisible(false);
            const juce::Image neither = Snapshot(p.page);
            row.icon->setVisible(true);
            const juce::Rectangle<int> picture = DrawnBetween(Snapshot(p.page), neither);
            row.icon->setVisible(false);
            row.label->setVisible(true);
            const juce::Rectangle<int> word = DrawnBetween(Snapshot(p.page), neither);
            row.icon->setVisible(true);
            ASSERT_FALSE(picture.isEmpty()) << "the picture draws";
            ASSERT_FALSE(word.isEmpty()) << "the word draws";
            EXPECT_LT(picture.getRight(), word.getX()) << "picture " << picture.toString() << ", word " << word.toString();
            EXPECT_LE(picture.getHeight(), 24) << "the picture keeps to the row";
            EXPECT_LE(word.getRight(), p.moods.getX()) << "the whole word shows before the mood list";
            EXPECT_LE(word.getRight(), row.label->getRight()) << "the whole word shows in its label";
            if (width == 400)
                ::Save(Snapshot(p.page), (std::string("inspector-mood-row-") + (&p.page == &cuePage ? "cue" : "mix") + ".png").c_str());
        }
}
