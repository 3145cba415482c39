// The main window's menu bar over a model of three menus, in a window of its own, given real
// presses and keys through the window's peer. The closed menu's clean-up messages are handled
// only where a test says so: a press that comes before them (a quick user, a loaded machine) is
// what the toolkit's own bar drops.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JuceHeader.h"
#include "mainwindow/window/SMenuBar.h"

namespace
{
/** Three menus of two items each; item ids are 100 + 10 × menu + 1 or 2. */
class ThreeMenus final : public juce::MenuBarModel
{
public:
    juce::StringArray getMenuBarNames() override { return {"File", "Edit", "Help"}; }

    juce::PopupMenu getMenuForIndex(int index, const juce::String&) override
    {
        juce::PopupMenu menu;
        menu.addItem(101 + 10 * index, "One");
        menu.addItem(102 + 10 * index, "Two");
        return menu;
    }

    void menuItemSelected(int itemId, int topLevelIndex) override { chosen.emplace_back(itemId, topLevelIndex); }
    void menuBarActivated(bool active) override { activations.push_back(active); }

    std::vector<std::pair<int, int>> chosen;
    std::vector<bool> activations;
};

class MenuBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pWindow = std::make_unique<juce::DocumentWindow>("Menus", juce::Colours::darkgrey, 0);
        m_pWindow->setUsingNativeTitleBar(true);
        auto bar = std::make_unique<SMenuBar>(m_Model);
        m_pBar = bar.get();
        // The window owns its menu bar.
        m_pWindow->setMenuBarComponent(bar.release());
        m_pWindow->setBounds(100, 100, 600, 400);
        m_pWindow->setVisible(true);
        ASSERT_NE(m_pWindow->getPeer(), nullptr);
        HandlePostedMessages();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        HandlePostedMessages();
        m_pWindow.reset();
    }

    /** A point on a heading, in the window's coordinates. */
    juce::Point<float> Heading(int index) const
    {
        return m_pWindow->getLocalPoint(m_pBar, m_pBar->GetHeadingBounds(index).getCentre()).toFloat();
    }

    void Click(juce::Point<float> at)
    {
        // The pointer itself goes there first: a shown menu asks the desktop where it is.
        juce::Desktop::setMousePosition(m_pWindow->localPointToGlobal(at).roundToInt());
        m_Time += 1000;
        // The pointer arrives before it presses, as the desktop tells it.
        m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                               juce::MouseInputSource::defaultPressure, 0.0f, m_Time - 10);
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        juce::ModifierKeys::currentModifiers = down;
        m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, down,
                                               juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                               juce::MouseInputSource::defaultPressure, 0.0f, m_Time + 30);
    }

    /** A key as the X server gives it to the window: a shown menu takes it from there. */
    void Key(int code) { m_pWindow->getPeer()->handleKeyPress(juce::KeyPress(code)); }

    /** Handles every message posted so far, and those they post in turn, a few rounds deep. */
    static void HandlePostedMessages()
    {
        for (int round = 0; round < 5; ++round)
        {
            bool handled = false;
            juce::MessageManager::callAsync([&handled] { handled = true; });
            while (!handled)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
    }

    static int ShownMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    /** The titles of the handlers in a screen reader's tree below one, depth first, that have a role. */
    static std::vector<std::string> TitlesBelow(const juce::AccessibilityHandler& handler, juce::AccessibilityRole role)
    {
        std::vector<std::string> titles;
        for (juce::AccessibilityHandler* child : handler.getChildren())
        {
            if (child->getRole() == role)
                titles.push_back(child->getTitle().toStdString());
            for (std::string& below : TitlesBelow(*child, role))
                titles.push_back(std::move(below));
        }
        return titles;
    }

    ThreeMenus m_Model;
    std::unique_ptr<juce::DocumentWindow> m_pWindow;
    SMenuBar* m_pBar = nullptr;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

TEST_F(MenuBarTest, AHeadingPressedBeforeTheClosedMenuHasCleanedUpOpensItsMenu)
{
    // Each row closes the File menu its own way; the next press on its heading comes before the
    // closed menu's messages are handled.
    struct Row
    {
        const char* how;
        int nextHeading;
    };
    const Row rows[] = {{"escape", 0}, {"dismissed", 0}, {"item chosen", 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.how);
        m_Model.chosen.clear();
        Click(Heading(0));
        ASSERT_EQ(ShownMenus(), 1) << "the first press opened the menu";
        ASSERT_EQ(m_pBar->GetShownMenu(), 0);
        const std::string how = row.how;
        if (how == "escape")
            Key(juce::KeyPress::escapeKey);
        else if (how == "dismissed")
            juce::PopupMenu::dismissAllActiveMenus();
        else
        {
            Key(juce::KeyPress::downKey);
            Key(juce::KeyPress::returnKey);
        }
        ASSERT_EQ(ShownMenus(), 0) << "the menu closed";

        Click(Heading(row.nextHeading));
        EXPECT_EQ(ShownMenus(), 1) << "the press right after opened a menu";
        EXPECT_EQ(m_pBar->GetShownMenu(), row.nextHeading);
        HandlePostedMessages();
        EXPECT_EQ(ShownMenus(), 1) << "the closed menu's late word left the new one open";
        EXPECT_EQ(m_pBar->GetShownMenu(), row.nextHeading);
        if (how == "item chosen")
            EXPECT_EQ(m_Model.chosen, (std::vector<std::pair<int, int>>{{101, 0}}))
                << "the item of the closed menu was still handed over, once, with its heading";
        else
            EXPECT_TRUE(m_Model.chosen.empty());

        Key(juce::KeyPress::escapeKey);
        HandlePostedMessages();
        EXPECT_EQ(ShownMenus(), 0) << "closed for good";
        EXPECT_EQ(m_pBar->GetShownMenu(), -1);
    }
    // Each time the bar was taken into use it was let go again.
    ASSERT_FALSE(m_Model.activations.empty());
    EXPECT_EQ(std::count(m_Model.activations.begin(), m_Model.activations.end(), true),
              std::count(m_Model.activations.begin(), m_Model.activations.end(), false));
    EXPECT_FALSE(m_Model.activations.back());
}

TEST_F(MenuBarTest, WhileAMenuIsShownTheBarMovesBetweenHeadingsOrClosesIt)
{
    // From the File menu: a press on its own heading closes it; Left and Right open the
    // neighbouring heading's menu, round the ends.
    struct Row
    {
        const char* what;
        int key;
        int shownAfter;
    };
    const Row rows[] = {{"own heading pressed", 0, -1},
                        {"Right", juce::KeyPress::rightKey, 1},
                        {"Left, round the end", juce::KeyPress::leftKey, 2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Click(Heading(0));
        ASSERT_EQ(m_pBar->GetShownMenu(), 0);
        if (row.key == 0)
            Click(Heading(0));
        else
            Key(row.key);
        HandlePostedMessages();
        EXPECT_EQ(m_pBar->GetShownMenu(), row.shownAfter);
        EXPECT_EQ(ShownMenus(), row.shownAfter >= 0 ? 1 : 0);
        juce::PopupMenu::dismissAllActiveMenus();
        HandlePostedMessages();
        EXPECT_EQ(m_pBar->GetShownMenu(), -1);
    }
}

TEST_F(MenuBarTest, AMenuIsDrawnInsideItsWindow)
{
    // No window of its own, which a window manager could put behind the main window.
    const int desktopWindows = juce::Desktop::getInstance().getNumComponents();
    Click(Heading(1));
    ASSERT_EQ(ShownMenus(), 1);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    juce::Component* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParentComponent(), m_pWindow.get());
    EXPECT_TRUE(m_pWindow->getLocalBounds().contains(menu->getBounds()));
}
TEST_F(MenuBarTest, AScreenReaderSeesTheHeadingsAndOpensTheirMenus)
{
    juce::AccessibilityHandler* bar = m_pBar->getAccessibilityHandler();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getRole(), juce::AccessibilityRole::menuBar);
    const std::vector<juce::AccessibilityHandler*> headings = bar->getChildren();
    std::vector<std::string> titles;
    for (juce::AccessibilityHandler* heading : headings)
    {
        EXPECT_EQ(heading->getRole(), juce::AccessibilityRole::menuItem);
        titles.push_back(heading->getTitle().toStdString());
    }
    const std::vector<std::string> names{"File", "Edit", "Help"};
    EXPECT_EQ(titles, names) << "the bar's children are its headings, in order";
    juce::AccessibilityHandler* window = m_pWindow->getAccessibilityHandler();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TitlesBelow(*window, juce::AccessibilityRole::menuItem), names) << "seen from the window too";
    ASSERT_EQ(headings.size(), names.size());

    // Each heading pressed as a screen reader presses it opens its menu, whose items it reads
    // inside the window.
    for (size_t index = 0; index < headings.size(); ++index)
    {
        SCOPED_TRACE(names[index]);
        ASSERT_TRUE(headings[index]->getActions().invoke(juce::AccessibilityActionType::press));
        ASSERT_EQ(ShownMenus(), 1);
        EXPECT_EQ(m_pBar->GetShownMenu(), static_cast<int>(index));
        juce::Component* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(menu, nullptr);
        juce::AccessibilityHandler* shown = menu->getAccessibilityHandler();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getRole(), juce::AccessibilityRole::popupMenu);
        EXPECT_EQ(TitlesBelow(*shown, juce::AccessibilityRole::menuItem), (std::vector<std::string>{"One", "Two"}));
        EXPECT_EQ(TitlesBelow(*window, juce::AccessibilityRole::popupMenu).size(), 1u)
            << "the shown menu is in the window's tree";
        juce::PopupMenu::dismissAllActiveMenus();
        HandlePostedMessages();
        EXPECT_EQ(ShownMenus(), 0);
    }
}
} // namespace

TEST_F(MenuBarTest, AMenuClosedWithEscapeLeavesNoHeadingLitUntilTheMouseMoves)
{
    // The bar as drawn with no heading lit, the pointer moved away from it (wherever the
    // desktop's pointer was when the window came).
    const juce::Point<int> away(300, 300);
    juce::Desktop::setMousePosition(m_pWindow->localPointToGlobal(away));
    m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, away.toFloat(),
                                           juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, 0.0f,
                                           m_Time += 1000);
    HandlePostedMessages();
    const juce::Image idle = m_pBar->createComponentSnapshot(m_pBar->getLocalBounds());
    ASSERT_EQ(m_pBar->GetLitHeading(), -1);

    // File's menu opened with a press and closed with Escape, the pointer still on its heading.
    Click(Heading(0));
    ASSERT_EQ(m_pBar->GetShownMenu(), 0);
    Key(juce::KeyPress::escapeKey);
    HandlePostedMessages();
    EXPECT_EQ(m_pBar->GetShownMenu(), -1);
    EXPECT_EQ(ShownMenus(), 0);
    EXPECT_EQ(m_pBar->GetLitHeading(), -1);
    const juce::Image after = m_pBar->createComponentSnapshot(m_pBar->getLocalBounds());
    int differing = 0;
    for (int y = 0; y < idle.getHeight(); ++y)
        for (int x = 0; x < idle.getWidth(); ++x)
            differing += idle.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the bar is drawn as before the menu opened";

    // The mouse moving over a heading lights it again. The pointer itself goes there too: the
    // X server's own reports of where the click left it may still be on their way, and its
    // report of the move comes after them.
    const juce::Point<float> over = Heading(1);
    juce::Desktop::setMousePosition(m_pWindow->localPointToGlobal(over).roundToInt());
    m_pWindow->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, over, juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time += 1000);
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 10000;
    while (m_pBar->GetLitHeading() != 1 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    EXPECT_EQ(m_pBar->GetLitHeading(), 1);
}
