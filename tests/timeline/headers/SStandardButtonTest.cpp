#include <gtest/gtest.h>

#include <vector>

#include "JuceHeader.h"
#include "timeline/TimelineFixture.h"
#include "timeline/headers/SStandardButton.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
/** An item that writes down the kinds its buttons report. */
struct ButtonItem : STimelineItem
{
    std::vector<unsigned long> changes;
    bool NotifyChange(unsigned long kind) override
    {
        changes.push_back(kind);
        return true;
    }
};

class SStandardButtonTest : public testing::Test
{
protected:
    SStandardButtonTest()
    {
        m_Host.setSize(300, 40);
        m_Item = static_cast<ButtonItem*>(m_View.AddItem(std::make_unique<ButtonItem>()));
    }
    ~SStandardButtonTest() override
    {
        SMessageDialog::Destroy();
        SImage::Destroy();
    }

    /** A click as the toolkit delivers it: posted, then handled by the message loop. */
    void Click(SStandardButton& button, size_t expectedChanges)
    {
        button.GetButton()->triggerClick();
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (m_Item->changes.size() < expectedChanges && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    STimelineViewBase m_View;
    TestHost m_Host{m_View};
    ButtonItem* m_Item = nullptr;
};

/** The host as it shows on screen, its buttons with it. */
juce::Image StandardButtonHostPicture(juce::Component& host)
{
    juce::Image image(juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
    juce::Graphics g(image);
    host.paintEntireComponent(g, true);
    return image;
}

/** How many pixels of an area of the picture differ from the other picture. */
int StandardButtonDrawn(const juce::Image& picture, const juce::Image& before, const juce::Rectangle<int>& area)
{
    int drawn = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            drawn += picture.getPixelAt(x, y) != before.getPixelAt(x, y) ? 1 : 0;
    return drawn;
}

// The button shows in its host where it was placed and moves and grows with its position and
// rectangle; set from the model it shows its other face and reports nothing; disabled, a click
// reports nothing; hidden, nothing of it shows. (A click's toggle and report, and the shared faces: SStandardButtonFacesTest.)
TEST_F(SStandardButtonTest, TheHostShowsTheButtonWhereItIsPlacedAndAsTheModelSetsIt)
{
    const juce::Image bare = StandardButtonHostPicture(m_Host);
    SStandardButton solo;
    solo.Init(m_Item, SPoint(97, 5), false, SStandardButtonBase::kBtnSolo, "SoloBtnOff", "SoloBtnOn", "SoloBtnHotOff",
              "SoloBtnHotOn");
    const juce::Rectangle<int> placed(97, 5, 18, 14), elsewhere(10, 20, 18, 14);
    const juce::Image off = StandardButtonHostPicture(m_Host);
    EXPECT_GT(StandardButtonDrawn(off, bare, placed), 18 * 14 / 4) << "its face at the place it was given";
    EXPECT_EQ(StandardButtonDrawn(off, bare, m_Host.getLocalBounds()), StandardButtonDrawn(off, bare, placed))
        << "and nowhere else";

    // Set from the model: the other face, no report.
    solo.SetState(true);
    const juce::Image on = StandardButtonHostPicture(m_Host);
    EXPECT_GT(StandardButtonDrawn(on, off, placed), 0) << "the on face";
    EXPECT_TRUE(m_Item->changes.empty());

    solo.SetPos(SPoint(10, 20));
    const juce::Image moved = StandardButtonHostPicture(m_Host);
    EXPECT_EQ(StandardButtonDrawn(moved, bare, placed), 0);
    EXPECT_GT(StandardButtonDrawn(moved, bare, elsewhere), 18 * 14 / 4);

    // Given a larger rectangle, the face grows into it.
    solo.SetRect(SRect(40, 10, 70, 30));
    const juce::Image larger = StandardButtonHostPicture(m_Host);
    EXPECT_EQ(StandardButtonDrawn(larger, bare, elsewhere), 0);
    EXPECT_GT(StandardButtonDrawn(larger, bare, {58, 10, 12, 20}), 0) << "past the usual width of 18";

    solo.SetEnabled(false);
    solo.GetButton()->triggerClick();
    bool delivered = false;
    juce::MessageManager::callAsync([&delivered] { delivered = true; });
    while (!delivered)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_TRUE(m_Item->changes.empty()) << "a disabled button reports no click";

    solo.SetVisible(false);
    EXPECT_EQ(StandardButtonDrawn(StandardButtonHostPicture(m_Host), bare, m_Host.getLocalBounds()), 0);
    solo.SetTooltip(SString(u"Solo"));
    EXPECT_EQ(solo.GetButton()->getTooltip(), "Solo") << "the text the toolkit's tip window shows";
}

TEST_F(SStandardButtonTest, WithoutAnSvgItIsABitmapButtonAndInitReplacesIt)
{
    // The missing bitmaps are reported; the boxes are answered here.
    int missing = 0;
    SMessageDialog::SetAnswerer([&missing](SMessageDialog&) {
        ++missing;
        return 1;
    });
    SStandardButton lock;
    lock.Init(m_Item, SPoint(120, 5), false, SStandardButtonBase::kBtnLock, "NoSuchBtnOff", "NoSuchBtnOn",
              "NoSuchBtnHotOff", "NoSuchBtnHotOn");
    SMessageDialog::SetAnswerer(nullptr);
    EXPECT_GE(missing, 1);
    EXPECT_NE(dynamic_cast<juce::ImageButton*>(lock.GetButton()), nullptr);
    EXPECT_EQ(lock.GetRect().Width(), 18);
    EXPECT_EQ(m_Host.getNumChildComponents(), 1);

    lock.Init(m_Item, SPoint(120, 5), false, SStandardButtonBase::kBtnLock, "LockBtnOff", "LockBtnOn", "LockBtnHotOff",
              "LockBtnHotOn");
    EXPECT_NE(dynamic_cast<juce::DrawableButton*>(lock.GetButton()), nullptr);
    EXPECT_EQ(m_Host.getNumChildComponents(), 1);   // the first button went with its replacement
    Click(lock, 1);
    EXPECT_EQ(m_Item->changes, std::vector<unsigned long>{SStandardButtonBase::kBtnLock});

    // An item without a host still gets a working button, shown nowhere.
    ButtonItem loose;
    SStandardButton orphan;
    orphan.Init(&loose, SPoint(0, 0), false, SStandardButtonBase::kBtnEnable, "EnableBtnOff", "EnableBtnOn",
                "EnableBtnHotOff", "EnableBtnHotOn");
    EXPECT_EQ(orphan.GetButton()->getParentComponent(), nullptr);
}
} // namespace
