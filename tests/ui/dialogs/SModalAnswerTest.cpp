// A menu's answer that opens boxes, run through the toolkit's own modal manager in the shape
// that once ended the main window: a first menu dismissed by a click elsewhere and a second
// one answered before the manager's round that ends them both, the second's choice opening a
// box whose answer opens another box.

#include "ui/UiFixture.h"

#include <memory>
#include <vector>

#include "ui/dialogs/SModalAnswer.h"

namespace
{
using SModalAnswerTest = UiTest;

bool PumpUntil(const std::function<bool()>& condition)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 20000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** A menu's place on the screen, apart from the other menus and from the pointer. */
juce::PopupMenu::Options At(int x)
{
    return juce::PopupMenu::Options().withTargetScreenArea({x, 100, 1, 1});
}

juce::PopupMenu TwoItems()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Adjust...");
    menu.addItem(2, "Other");
    return menu;
}

TEST_F(SModalAnswerTest, AMenuWhoseChoiceOpensBoxesClosedInOneRoundWithAnotherMenu)
{
    SKIP_WITHOUT_DISPLAY();
    std::vector<juce::String> shown;
    SMessageDialog::SetAnswerer([&shown](SMessageDialog& box) {
        shown.push_back(box.GetMessageText());
        return 1;
    });
    int chosen = -1;
    std::vector<bool> answers;

    // The pointer over none of the menus: a click elsewhere is one.
    juce::Desktop::setMousePosition({1500, 950});
    // The first menu, as a click on a button shows it; nothing waits for its answer.
    TwoItems().showMenuAsync(At(100));
    const juce::Component::SafePointer<juce::Component> first(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(first, nullptr);
    // The second, whose choice opens a box, and that box's answer another.
    SModalAnswer::ShowMenu(TwoItems(), At(400), [&](int result) {
        chosen = result;
        if (result != 1)
            return;
        answers.push_back(SMessageDialog::Get()->ShowMessage("Keep the mix?", "OK", "Cancel"));
        if (answers.back())
            answers.push_back(SMessageDialog::Get()->ShowMessage("The mix is kept.", "OK", ""));
    });
    juce::Component* second = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first.getComponent());

    // The click elsewhere ends the first; the second is answered before the manager's round.
    first->inputAttemptWhenModal();
    second->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    second->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; })) << "the boxes did not both come";
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(shown, (std::vector<juce::String>{"Keep the mix?", "The mix is kept."}));
    // Nothing is left modal, and a menu shown now is answered as before.
    ASSERT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    EXPECT_EQ(first, nullptr) << "the first menu has gone";
    int again = -1;
    SModalAnswer::ShowMenu(TwoItems(), At(700), [&again](int result) { again = result; });
    juce::Component* third = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(third, nullptr);
    third->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(PumpUntil([&again] { return again >= 0; }));
    EXPECT_EQ(again, 0) << "a dismissed menu answers 0";
}
} // namespace
