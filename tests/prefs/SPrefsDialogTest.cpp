// The preferences window as the user meets it: shown in its own dialog window under the X
// server, its page buttons clicked through the window's peer, closed and shown again.

#include <gtest/gtest.h>

#include <functional>

#include "JuceHeader.h"
#include "prefs/SPrefsDialog.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "prefs/SPrefsExport.h"
#include "prefs/SPrefsGeneral.h"
#include "prefs/SPrefsNetwork.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/look/SImage.h"

namespace
{
// Tests the condition before dispatching, so one that already holds returns without running any
// message. Otherwise the loop runs in slices of 5 ms, and false comes back after about 30 seconds.
bool PumpPrefsUntil(const std::function<bool()>& condition)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 30000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// In button order: entry i names button i, and the same text is the key for getComponentForPage.
const char* const kPageNames[] = {"General", "Albums", "Folders", "Internet", "Export", "Plug-in Hosts", "Store",
                                  "Network"};

// Drives one dialog object whose window comes and goes through the message loop, which is why
// opening and closing both pump messages until the change is seen.
class PrefsDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A test may end with its window still open. It is taken down here, while the dialog and
        // the preferences still exist, since members are destroyed only after TearDown.
        if (juce::DialogWindow* window = m_Dialog.GetDialogWindow())
        {
            window->exitModalState(0);
            PumpPrefsUntil([this] { return m_Dialog.GetDialogWindow() == nullptr; });
        }
    }

    // Reports a timeout with EXPECT because ASSERT cannot be used in a function that returns a
    // value. The reference is good only until the window closes; a reopened window needs the new
    // one.
    juce::DialogWindow& Open()
    {
        m_Dialog.Show();
        EXPECT_TRUE(PumpPrefsUntil([this] {
            return m_Dialog.GetDialogWindow() != nullptr && m_Dialog.GetDialogWindow()->isShowing();
        }));
        return *m_Dialog.GetDialogWindow();
    }

    void Close()
    {
        m_Dialog.GetDialogWindow()->closeButtonPressed();
        ASSERT_TRUE(PumpPrefsUntil([this] { return m_Dialog.GetDialogWindow() == nullptr; }));
    }

    /** A real click of the left button on a component of the dialog window. */
    void Click(juce::DialogWindow& window, juce::Component& target)
    {
        // The peer takes positions in the window's coordinates. Button 7 has its centre at (525,
        // 35) in the dialog, and the conversion adds the dialog's offset within the window.
        const juce::Point<float> at = window.getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        // A full second between clicks keeps two of them from counting as a double click.
        m_Time += 1000;
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, down,
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        // The release is the same event with no button held, 30 ms after the press.
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure, 0.0f, m_Time + 30);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }

    template <typename Page>
    Page& PageOf(const char* name)
    {
        // The name must belong to a page of type Page; for another pairing the cast gives null,
        // which is dereferenced here.
        return *dynamic_cast<Page*>(m_Dialog.getComponentForPage(name));
    }

    /** Preferences of the test's own, made before the window: a page's showing is seen in what it reads. */
    struct OwnPreferences
    {
        OwnPreferences()
        {
            // Both variables are set before the deletes, so preferences created afterwards find
            // the test's folders and not the user's.
            environment.Set("XDG_CONFIG_HOME", tree.Folder("config"));
            environment.Set("TW_COMMON_FOLDER", tree.Folder("common"));
            SUserPrefs::Delete();
            SAppPrefs::Delete();
        }
        // The body runs before the members are destroyed, so these shared objects go while the
        // folders and the variables are still in place.
        ~OwnPreferences()
        {
            SImage::Destroy();
            SMessageDialog::Destroy();
            SUserPrefs::Delete();
            SAppPrefs::Delete();
        }
        TempTree tree;
        ScopedEnvironment environment;
    };

    // Must stay declared before m_Dialog: it is then built first and destroyed last, and the
    // dialog lives wholly within the test's own preferences.
    OwnPreferences m_Preferences;
    SPrefsDialog m_Dialog;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F(PrefsDialogTest, EightButtonsInARowAboveTheLineAndThePage)
{
    // Checked before any window is opened: the pages and buttons exist from the dialog's
    // construction.
    EXPECT_EQ(m_Dialog.GetCurrentPageName(), "General") << "the first page added is current";
    // Displayed while built: the stored length is shown; shown again on the window's showing.
    SUserPrefs::Get()->SetQFDefaultLength(7.0);
    ASSERT_EQ(m_Dialog.GetNumPageButtons(), 8);
    for (int i = 0; i < 8; ++i)
    {
        // The images 45 to 52, one for each of the eight buttons, need both a name and a file on
        // disk.
        EXPECT_EQ(SImage::GetImageName(static_cast<UI_ImageEnum>(45 + i)).isNotEmpty(), true);
        EXPECT_TRUE(SImage::GetImageFile(static_cast<UI_ImageEnum>(45 + i), false).existsAsFile()) << i;
    }
    juce::DialogWindow& window = Open();
    EXPECT_EQ(m_Dialog.getWidth(), 575);
    EXPECT_EQ(m_Dialog.getHeight(), 540);
    EXPECT_EQ(window.getName(), "Preferences");
    for (int i = 0; i < 8; ++i)
    {
        juce::DrawableButton& button = *m_Dialog.GetPageButton(i);
        EXPECT_EQ(button.getName(), kPageNames[i]);
        // The last button starts at 490 and ends at 560, inside the width of 575.
        EXPECT_EQ(button.getBounds(), juce::Rectangle<int>(70 * i, 0, 70, 70)) << i;
        EXPECT_EQ(button.getRadioGroupId(), 1);
        EXPECT_FALSE(button.getWantsKeyboardFocus());
        EXPECT_EQ(button.getToggleState(), i == 0) << i;
    }
    // The page fills the rest of the height, 75 + 465 = 540, and leaves y 70 to 74 free for the
    // line.
    EXPECT_EQ(m_Dialog.GetCurrentPage()->getBounds(), juce::Rectangle<int>(0, 75, 575, 465));
    // The 7.0 was stored after the dialog was built, so only a display on showing can have brought
    // it here.
    EXPECT_EQ(PageOf<SPrefsGeneral>("General").GetDefaultLengthField().GetTime().GetSeconds(), 7.0)
        << "displayed again on each showing";

    // The grey line at y 72, as the window paints itself.
    const juce::Image picture = m_Dialog.createComponentSnapshot(m_Dialog.getLocalBounds());
    EXPECT_EQ(picture.getPixelAt(300, 72), juce::Colour(0xFF808080u));
    Save(Snapshot(window), "preferences_window.png");
}

TEST_F(PrefsDialogTest, EachButtonShowsItsPageAndTheWindowReopensOnTheLastOne)
{
    juce::DialogWindow& window = Open();
    // Starts at 1 because page 0 is already on show, and a click on its button would change
    // nothing.
    for (int i = 1; i < 8; ++i)
    {
        Click(window, *m_Dialog.GetPageButton(i));
        EXPECT_EQ(m_Dialog.GetCurrentPageName(), kPageNames[i]);
        EXPECT_EQ(m_Dialog.GetCurrentPage(), m_Dialog.getComponentForPage(kPageNames[i]));
        EXPECT_TRUE(m_Dialog.GetCurrentPage()->isVisible());
        // Index 0 is the back of the child order.
        EXPECT_EQ(m_Dialog.getIndexOfChildComponent(m_Dialog.GetCurrentPage()), 0) << "behind the buttons";
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(m_Dialog.GetPageButton(j)->getToggleState(), j == i) << i << " " << j;
    }
    // The button of the page on show: no second display (the page does not read its switch again).
    SAppPrefs::Get()->SetStrictExportNaming(false);
    // The loop left page 7 on show. The stored switch is now false, so a box that is still ticked
    // proves the page was not displayed again.
    Click(window, *m_Dialog.GetPageButton(7));
    EXPECT_TRUE(PageOf<SPrefsNetwork>("Network").GetStrictBox().getToggleState());

    // Export, closed, opened again: Export, displayed again.
    Click(window, *m_Dialog.GetPageButton(4));
    Close();
    // Changed while no window is open, so the field can show this text only if reopening displays
    // the page again.
    SUserPrefs::Get()->SetExportTemplateString(SString(u"#SN again"));
    juce::DialogWindow& again = Open();
    EXPECT_EQ(m_Dialog.GetCurrentPageName(), "Export");
    EXPECT_EQ(PageOf<SPrefsExport>("Export").GetTemplateField().getText(), "#SN again");
    EXPECT_TRUE(m_Dialog.GetPageButton(4)->getToggleState());
    EXPECT_TRUE(again.isShowing());

    // A name of no page: no page shown, the buttons as they were.
    m_Dialog.setCurrentPage("Nothing");
    EXPECT_EQ(m_Dialog.GetCurrentPage(), nullptr);
    EXPECT_TRUE(m_Dialog.GetPageButton(4)->getToggleState());
}

TEST_F(PrefsDialogTest, EscapeDoesNotCloseTheWindow)
{
    juce::DialogWindow& window = Open();
    window.toFront(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Goes in through the peer, as a key from the window system would, so the window's own key
    // handling is exercised.
    window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
    // Closing takes effect through the message loop; without this wait the checks below could pass
    // before a close had happened.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // Stops the test on null, since the next line dereferences the window.
    ASSERT_NE(m_Dialog.GetDialogWindow(), nullptr);
    EXPECT_TRUE(m_Dialog.GetDialogWindow()->isShowing());
}
