// The main window's menu bar, given real clicks and keys through the window's peer: a heading
// clicked right after Escape closed its menu (before the closed menu's own clean-up messages
// have been handled, as under load) opens the menu again.

#include "mainwindow/MasterWindowFixture.h"

namespace
{
using MenuBarTest = MasterWindowTest;

/** The number of menus (modal windows) shown. */
int ShownMenus()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** Handles every message posted so far, and those they post in turn, a few rounds deep. */
void HandlePostedMessages()
{
    for (int round = 0; round < 5; ++round)
    {
        bool handled = false;
        juce::MessageManager::callAsync([&handled] { handled = true; });
        ASSERT_TRUE(PumpUntil([&handled] { return handled; }));
    }
}
} // namespace

TEST_F(MenuBarTest, AHeadingClickedRightAfterEscapeOpensItsMenuAgain)
{
    SMasterWindow& window = Start();
    juce::Component* bar = window.getMenuBarComponent();
    ASSERT_NE(bar, nullptr);
    // The first heading ("File") begins at the bar's left end.
    const juce::Point<int> heading = window.getLocalPoint(bar, juce::Point<int>(12, bar->getHeight() / 2));
    ASSERT_EQ(ShownMenus(), 0);

    Click(window, heading);
    ASSERT_EQ(ShownMenus(), 1) << "the click opened the menu";
    // Escape goes to the menu through the window, as an X server without a window manager
    // delivers it; the menu's clean-up is still waiting when the next click comes.
    ASSERT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(ShownMenus(), 0) << "Escape closed it";
    m_Time += 1000;
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
    juce::ModifierKeys::currentModifiers = down;
    window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, heading.toFloat(), down,
                                       juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, heading.toFloat(),
                                       juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f, m_Time + 30);
    HandlePostedMessages();
    EXPECT_EQ(ShownMenus(), 1) << "the heading clicked again opened its menu";

    // Closed again, it stays closed: nothing of the earlier press opens it late.
    ASSERT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    HandlePostedMessages();
    EXPECT_EQ(ShownMenus(), 0) << "closed for good";
    // And an unhurried click opens it as ever.
    Click(window, heading);
    EXPECT_EQ(ShownMenus(), 1);
    juce::PopupMenu::dismissAllActiveMenus();
    HandlePostedMessages();
    EXPECT_EQ(ShownMenus(), 0);
}
