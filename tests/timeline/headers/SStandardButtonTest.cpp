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

TEST_F(SStandardButtonTest, AnSvgButtonSitsInTheHostAndReportsItsKind)
{
    SStandardButton solo;
    solo.Init(m_Item, SPoint(97, 5), false, SStandardButtonBase::kBtnSolo, "SoloBtnOff", "SoloBtnOn", "SoloBtnHotOff",
              "SoloBtnHotOn");
    auto* drawable = dynamic_cast<juce::DrawableButton*>(solo.GetButton());
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->getName(), "Timeline Button");
    EXPECT_EQ(drawable->getParentComponent(), &m_Host);
    EXPECT_TRUE(solo.IsVisible());
    EXPECT_EQ(solo.GetRect().Left(), 97);
    EXPECT_EQ(solo.GetRect().Top(), 5);
    EXPECT_EQ(solo.GetRect().Width(), 18);
    EXPECT_EQ(solo.GetRect().Height(), 14);
    EXPECT_FALSE(drawable->getWantsKeyboardFocus());
    EXPECT_FALSE(drawable->getMouseClickGrabsKeyboardFocus());
    // The face is drawn (from the set all buttons share): the button's picture is not empty.
    const juce::Image face = drawable->createComponentSnapshot(drawable->getLocalBounds(), false);
    bool painted = false;
    for (int y = 0; y < face.getHeight() && !painted; ++y)
        for (int x = 0; x < face.getWidth() && !painted; ++x)
            painted = face.getPixelAt(x, y).getAlpha() > 0;
    EXPECT_TRUE(painted);

    Click(solo, 1);
    EXPECT_EQ(m_Item->changes, std::vector<unsigned long>{SStandardButtonBase::kBtnSolo});
    EXPECT_TRUE(solo.GetState());   // a click toggles it
    Click(solo, 2);
    EXPECT_FALSE(solo.GetState());

    // Set from the model: no report.
    solo.SetState(true);
    EXPECT_TRUE(solo.GetState());
    EXPECT_EQ(m_Item->changes.size(), 2u);

    solo.SetPos(SPoint(10, 20));
    EXPECT_EQ(solo.GetRect().Left(), 10);
    EXPECT_EQ(solo.GetRect().Width(), 18);
    solo.SetRect(SRect(0, 0, 30, 20));
    EXPECT_EQ(solo.GetRect().Width(), 30);
    solo.SetEnabled(false);
    EXPECT_FALSE(solo.IsEnabled());
    solo.SetVisible(false);
    EXPECT_FALSE(solo.IsVisible());
    solo.SetTooltip(SString(u"Solo"));
    EXPECT_EQ(drawable->getTooltip(), "Solo");
}

TEST_F(SStandardButtonTest, ANoToggleButtonReportsButKeepsItsState)
{
    SStandardButton expand;
    expand.Init(m_Item, SPoint(0, 0), true, SStandardButtonBase::kBtnExpand, "ExpandBtnOff", "ExpandBtnOn",
                "ExpandBtnHotOff", "ExpandBtnHotOn");
    Click(expand, 1);
    EXPECT_EQ(m_Item->changes, std::vector<unsigned long>{SStandardButtonBase::kBtnExpand});
    EXPECT_FALSE(expand.GetState());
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
