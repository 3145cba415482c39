#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "JuceHeader.h"

/**
    The main window's menu bar: the headings of a menu-bar model, each opening its menu on one
    press, drawn by the look and feel as the toolkit's own bar is (it is one, for the look and
    feel's sake, but keeps no state in it).

    Whether a press opens a menu depends only on what is on the screen when it comes: while a
    menu (or any modal window) is shown the press is the menu's, which closes or keeps itself;
    otherwise the pressed heading's menu opens at once. The menu that was shown before may still
    have its closing to finish (the toolkit tells of a closed menu a message or two later); that
    late word is taken for the menu it belongs to and changes nothing about a newer one. An item
    chosen is handed to the model after the menu's own clean-up, as the toolkit's bar does.

    The menus are drawn inside the window, not in windows of their own, so that no window
    manager can put the main window over a shown menu and the desktop's keyboard focus stays
    with the window. While a menu is shown the bar hears the mouse over the whole desktop, so
    that moving onto another heading (or the Left and Right keys) opens that heading's menu
    instead; a mouse resting where it was leaves the menu alone. A menu closed without a choice
    (Escape, a press elsewhere) leaves no heading lit until the mouse moves.

    A screen reader sees the bar as the toolkit's own bar shows it: a menu bar whose children
    are its headings (menu items titled with their names, which open their menus when pressed),
    and a shown menu, inside the window, with its items. Main thread.
*/
class SMenuBar final : public juce::MenuBarComponent
{
public:
    explicit SMenuBar(juce::MenuBarModel& model);
    ~SMenuBar() override;

    /** The heading whose menu is shown (-1: none). */
    int GetShownMenu() const { return m_iShown; }
    /** The heading under the mouse or lit after a command of its menu (-1: none). */
    int GetLitHeading() const { return m_iLit; }
    /** The heading at a point of the bar (-1: none). */
    int GetHeadingAt(juce::Point<int> at);
    /** A heading's place in the bar. */
    juce::Rectangle<int> GetHeadingBounds(int index) const;

    /** Opens the menu of a heading in place of any shown; an index of no heading closes it. */
    void ShowMenu(int index);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void menuBarItemsChanged(juce::MenuBarModel* model) override;
    void menuCommandInvoked(juce::MenuBarModel* model,
                            const juce::ApplicationCommandTarget::InvocationInfo& info) override;

private:
    class Watcher;
    class Heading;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The shown menu's word that it closed; the item chosen, or 0. */
    void MenuClosed(unsigned serial, int index, int result);
    void SetLit(int index);
    /** Whether the pointer is still where a menu closed without a choice; forgets that once it moved. */
    bool StillWhereDimmed(juce::Point<int> at);
    void RepaintHeading(int index);
    /** While a menu is shown, the mouse moved onto another heading opens that heading's menu. */
    void FollowMouse(const juce::MouseEvent& e);

    juce::MenuBarModel& m_Model;
    std::unique_ptr<Watcher> m_pWatcher;
    juce::StringArray m_Headings;
    /** One child per heading, over its place, only for a screen reader (the bar takes the mouse). */
    std::vector<std::unique_ptr<Heading>> m_Accessible;
    juce::Array<int> m_Widths;
    int m_iShown = -1;
    int m_iLit = -1;
    /** Counts the menus shown; a menu's closing names the one it belongs to. */
    unsigned m_uSerial = 0;
    /** Where the bar last heard the mouse, in its own coordinates. */
    juce::Point<int> m_LastMouse;
    /** Where the pointer was when a menu closed without a choice: no heading lights until it moves. */
    std::optional<juce::Point<int>> m_DimmedAt;
};
