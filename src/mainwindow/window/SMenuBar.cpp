#include "mainwindow/window/SMenuBar.h"

#include <utility>

#include "ui/dialogs/SModalAnswer.h"

namespace
{
/** How long a heading stays lit after a command of its menu ran from a key press. */
constexpr int kCommandFlashMs = 200;

/** A menu, or any other modal window, is shown: a press is its to handle. */
bool ModalWindowShown()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}
} // namespace

/** Hears the model's changes, and puts the lit heading back after a command's flash. */
class SMenuBar::Watcher final : public juce::MenuBarModel::Listener, private juce::Timer
{
public:
    explicit Watcher(SMenuBar& bar) : m_Bar(bar) {}

    void menuBarItemsChanged(juce::MenuBarModel* model) override { m_Bar.menuBarItemsChanged(model); }
    void menuCommandInvoked(juce::MenuBarModel* model,
                            const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        m_Bar.menuCommandInvoked(model, info);
    }

    void Flash() { startTimer(kCommandFlashMs); }

private:
    void timerCallback() override
    {
        stopTimer();
        const juce::Point<int> mouse = m_Bar.getMouseXYRelative();
        m_Bar.SetLit(m_Bar.isMouseOver() || m_Bar.m_iShown >= 0 ? m_Bar.GetHeadingAt(mouse) : -1);
    }

    SMenuBar& m_Bar;
};

/** A heading as a screen reader sees it: a menu item with the heading's name, which opens its menu. */
class SMenuBar::Heading final : public juce::Component
{
public:
    Heading(SMenuBar& bar, int index) : m_Bar(bar), m_iIndex(index)
    {
        setInterceptsMouseClicks(false, false);
        setWantsKeyboardFocus(false);
    }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        const auto open = [this] { m_Bar.ShowMenu(m_iIndex); };
        return std::make_unique<Handler>(*this, juce::AccessibilityActions()
                                                    .addAction(juce::AccessibilityActionType::focus,
                                                               [this] { m_Bar.SetLit(m_iIndex); })
                                                    .addAction(juce::AccessibilityActionType::press, open)
                                                    .addAction(juce::AccessibilityActionType::showMenu, open));
    }

    class Handler final : public juce::AccessibilityHandler
    {
    public:
        Handler(Heading& heading, juce::AccessibilityActions actions)
            : juce::AccessibilityHandler(heading, juce::AccessibilityRole::menuItem, std::move(actions)),
              m_Heading(heading)
        {
        }

        juce::String getTitle() const override { return m_Heading.m_Bar.m_Headings[m_Heading.m_iIndex]; }

    private:
        Heading& m_Heading;
    };

    SMenuBar& m_Bar;
    const int m_iIndex;
};

SMenuBar::SMenuBar(juce::MenuBarModel& model)
    : juce::MenuBarComponent(nullptr), m_Model(model), m_pWatcher(std::make_unique<Watcher>(*this))
{
    // The headings are the bar's children in a screen reader's tree, not its window's.
    setFocusContainerType(FocusContainerType::focusContainer);
    m_Model.addListener(m_pWatcher.get());
    menuBarItemsChanged(&m_Model);
}

SMenuBar::~SMenuBar()
{
    m_Model.removeListener(m_pWatcher.get());
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

int SMenuBar::GetHeadingAt(juce::Point<int> at)
{
    if (!reallyContains(at, true))
        return -1;
    for (int i = 0; i < m_Headings.size(); ++i)
        if (GetHeadingBounds(i).contains(at))
            return i;
    return -1;
}

juce::Rectangle<int> SMenuBar::GetHeadingBounds(int index) const
{
    int x = 0;
    for (int i = 0; i < index && i < m_Widths.size(); ++i)
        x += m_Widths[i];
    return juce::isPositiveAndBelow(index, m_Widths.size()) ? juce::Rectangle<int>(x, 0, m_Widths[index], getHeight())
                                                            : juce::Rectangle<int>();
}

void SMenuBar::ShowMenu(int index)
{
    if (!juce::isPositiveAndBelow(index, m_Headings.size()))
    {
        juce::PopupMenu::dismissAllActiveMenus();
        return;
    }
    // Asked again for the menu that is shown: it stays.
    if (index == m_iShown && ModalWindowShown())
        return;

    // A menu shown before goes first; its word of closing comes later and is its own.
    juce::PopupMenu::dismissAllActiveMenus();
    const bool wasShown = m_iShown >= 0;
    RepaintHeading(m_iShown);
    m_iShown = index;
    m_DimmedAt.reset();
    const unsigned serial = ++m_uSerial;
    RepaintHeading(m_iShown);
    SetLit(index);
    if (!wasShown)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        m_Model.handleMenuBarActivate(true);
    }

    juce::PopupMenu menu = m_Model.getMenuForIndex(index, m_Headings[index]);
    // The model's menus carry no look of their own: they get the bar's.
    menu.setLookAndFeel(&getLookAndFeel());
    const juce::Rectangle<int> heading = GetHeadingBounds(index);
    // The menu is drawn inside the window, as one of its components, not in a window of its own:
    // then no window manager can raise the main window over it (as one does when it activates
    // the window that the press went to), and the desktop's keyboard focus stays with the window.
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withParentComponent(getTopLevelComponent())
                           .withTargetComponent(this)
                           .withTargetScreenArea(localAreaToGlobal(heading))
                           .withMinimumWidth(heading.getWidth()),
                       [bar = juce::Component::SafePointer<SMenuBar>(this), serial, index](int result) {
                           if (bar != nullptr)
                               bar->MenuClosed(serial, index, result);
                       });
}

void SMenuBar::MenuClosed(unsigned serial, int index, int result)
{
    // Only the latest menu's closing closes the bar's state: an earlier one's comes late.
    if (serial == m_uSerial && m_iShown >= 0)
    {
        RepaintHeading(m_iShown);
        m_iShown = -1;
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
        m_Model.handleMenuBarActivate(false);
        const juce::Point<int> mouse = getMouseXYRelative();
        if (result == 0)
        {
            m_DimmedAt = mouse;
            SetLit(-1);
        }
        else
            SetLit(GetHeadingAt(mouse));
    }
    // The item goes to the model once the modal manager's round is over: what it opens (a modal
    // dialog, say) then finds the toolkit's list of modal windows settled.
    if (result != 0)
        SModalAnswer::AfterRound([bar = juce::Component::SafePointer<SMenuBar>(this), result, index] {
            if (bar != nullptr)
                bar->m_Model.menuItemSelected(result, index);
        });
}

void SMenuBar::SetLit(int index)
{
    if (index == m_iLit)
        return;
    RepaintHeading(m_iLit);
    m_iLit = index;
    RepaintHeading(m_iLit);
}

void SMenuBar::RepaintHeading(int index)
{
    if (juce::isPositiveAndBelow(index, m_Headings.size()))
        repaint(GetHeadingBounds(index).expanded(2, 0).withY(0));
}

void SMenuBar::paint(juce::Graphics& g)
{
    juce::LookAndFeel& look = getLookAndFeel();
    const bool mouseOverBar = m_iShown >= 0 || m_iLit >= 0 || isMouseOver();
    look.drawMenuBarBackground(g, getWidth(), getHeight(), mouseOverBar, *this);
    for (int i = 0; i < m_Headings.size(); ++i)
    {
        const juce::Rectangle<int> heading = GetHeadingBounds(i);
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(heading.getX(), 0);
        g.reduceClipRegion(0, 0, heading.getWidth(), heading.getHeight());
        look.drawMenuBarItem(g, heading.getWidth(), heading.getHeight(), i, m_Headings[i], i == m_iLit, i == m_iShown,
                             mouseOverBar, *this);
    }
}

void SMenuBar::resized()
{
    m_Widths.clearQuick();
    for (int i = 0; i < m_Headings.size(); ++i)
        m_Widths.add(getLookAndFeel().getMenuBarItemWidth(*this, i, m_Headings[i]));
    for (size_t i = 0; i < m_Accessible.size(); ++i)
        m_Accessible[i]->setBounds(GetHeadingBounds(static_cast<int>(i)));
}

void SMenuBar::mouseEnter(const juce::MouseEvent& e)
{
    if (e.eventComponent == this && !StillWhereDimmed(e.getPosition()))
        SetLit(GetHeadingAt(e.getPosition()));
}

bool SMenuBar::StillWhereDimmed(juce::Point<int> at)
{
    // The toolkit tells of the pointer again once a menu has gone, where it rested.
    if (m_DimmedAt.has_value() && *m_DimmedAt == at)
        return true;
    m_DimmedAt.reset();
    return false;
}

void SMenuBar::mouseExit(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        SetLit(m_iShown >= 0 ? m_iShown : GetHeadingAt(e.getPosition()));
}

void SMenuBar::mouseDown(const juce::MouseEvent& e)
{
    // A press while a menu is shown reaches the bar only as one of the desktop's (the bar is
    // blocked): the menu closes itself, also when its own heading was pressed.
    if (ModalWindowShown())
        return;
    // Nothing is shown, whatever a closed menu has still to say: the heading's menu opens.
    m_LastMouse = e.getEventRelativeTo(this).getPosition();
    ShowMenu(GetHeadingAt(m_LastMouse));
}

void SMenuBar::mouseDrag(const juce::MouseEvent& e)
{
    FollowMouse(e);
}

void SMenuBar::mouseUp(const juce::MouseEvent& e)
{
    // Released over the bar beside the headings: the menu goes.
    const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
    if (m_iShown >= 0 && getLocalBounds().contains(at) && GetHeadingAt(at) < 0)
        ShowMenu(-1);
}

void SMenuBar::mouseMove(const juce::MouseEvent& e)
{
    if (m_iShown >= 0)
        FollowMouse(e);
    else if (e.eventComponent == this)
    {
        m_LastMouse = e.getPosition();
        if (!StillWhereDimmed(m_LastMouse))
            SetLit(GetHeadingAt(m_LastMouse));
    }
}

void SMenuBar::FollowMouse(const juce::MouseEvent& e)
{
    // Only a mouse that moved changes the menu: one resting where it pressed leaves a menu
    // opened by a key (or by the desktop's own repeated reports of where it is) alone.
    const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
    if (at == m_LastMouse)
        return;
    m_LastMouse = at;
    const int index = GetHeadingAt(at);
    if (m_iShown >= 0 && index >= 0 && index != m_iShown)
        ShowMenu(index);
}

bool SMenuBar::keyPressed(const juce::KeyPress& key)
{
    const int count = m_Headings.size();
    if (count == 0)
        return false;
    const int current = juce::jlimit(0, count - 1, m_iShown);
    if (key.isKeyCode(juce::KeyPress::leftKey))
    {
        ShowMenu((current + count - 1) % count);
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::rightKey))
    {
        ShowMenu((current + 1) % count);
        return true;
    }
    return false;
}

void SMenuBar::menuBarItemsChanged(juce::MenuBarModel*)
{
    const juce::StringArray headings = m_Model.getMenuBarNames();
    if (headings == m_Headings)
        return;
    m_Headings = headings;
    m_Accessible.clear();
    for (int i = 0; i < m_Headings.size(); ++i)
        addAndMakeVisible(*m_Accessible.emplace_back(std::make_unique<Heading>(*this, i)));
    resized();
    repaint();
}

void SMenuBar::menuCommandInvoked(juce::MenuBarModel*, const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // A command run from a key lights the heading of its menu for a moment.
    if ((info.commandFlags & juce::ApplicationCommandInfo::dontTriggerVisualFeedback) != 0)
        return;
    for (int i = 0; i < m_Headings.size(); ++i)
        if (m_Model.getMenuForIndex(i, m_Headings[i]).containsCommandItem(info.commandID))
        {
            SetLit(i);
            m_pWatcher->Flash();
            return;
        }
}

std::unique_ptr<juce::AccessibilityHandler> SMenuBar::createAccessibilityHandler()
{
    // Unlike the toolkit's bar, not left out of the tree: its headings are its own children.
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::menuBar);
}
