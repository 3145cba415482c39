// What each preferences page does beyond storing a value, in the real window: the playback
// device and a device that fails, the default length and the frame rate, the library
// locations and their rebuild, the folder reveals, the export sample, the plug-in hosts, the
// disabled devices, and the albums with their properties window.

#include "prefs/PrefsWindowFixture.h"

#include <algorithm>
#include <filesystem>

#include "engine/device/CDeviceManager.h"
#include "engine/device/CVirtualAudioIODeviceType.h"
#include "engine/mixer/CMixer.h"
#include "engine/reading/CSoundEngineUtil.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/dialogs/SLibraryRemoveDlg.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "prefs/SPrefsAlbums.h"
#include "prefs/SPrefsAlbumsProperties.h"
#include "prefs/SPrefsExport.h"
#include "prefs/SPrefsFolders.h"
#include "prefs/SPrefsGeneral.h"
#include "prefs/SPrefsPlugin.h"
#include "project/export/SExportFileSegmentNaming.h"
#include "support/BroadcastFixture.h"
#include "support/ScopedEnvironment.h"
#include "prefs/SGeneralPrefsHost.h"

namespace
{
namespace fs = std::filesystem;

/** The control bar as the General page asks it: its widths, the engine, the layout switch. */
class PrefsTestControlBar : public SGeneralPrefsHost
{
public:
    // The two widths differ so that the note on the General page shows which call gave which
    // number: 1430 must appear as the minimum and 1200 as the current width.
    int GetWideLayoutMinimum() override { return 1430; }
    int GetCurrentWidth() override { return 1200; }
    void AllowWideLayoutPrefChanged(bool allowed) override { wideLayout.push_back(allowed); }
    SJuceSoundEngine* GetCurrentSoundEngine() override { return engine; }

    // Borrowed, not owned. The device test points it at an engine of its own, which is declared
    // before the bar and so outlives it.
    SJuceSoundEngine* engine = nullptr;
    // Keeps the argument of each call in order, so a test can check both how often the page
    // reported a change and what it reported.
    std::vector<bool> wideLayout;
};

// Describes a virtual device with six buffer sizes, more than the General page offers, so that the
// page's filtering can be seen. With fails set, the device is listed like the others but cannot be
// opened.
CVirtualDeviceConfig PrefsDevice(const char* name, bool fails = false)
{
    CVirtualDeviceConfig config;
    config.name = name;
    config.bufferSizes = {64, 128, 256, 512, 1024, 2048};
    config.failOpen = fails;
    return config;
}

/** How many messages of the number reached a listener, the queue delivered. */
int Delivered(RecordingListener& listener, eBroadcastMessage msg)
{
    // Messages wait in a queue, so it is emptied first; without this a message already sent would
    // be missing from the count. Nothing is cleared here, so a second call with the same listener
    // counts the earlier messages again.
    SBroadcast::Get()->BroadcastAllWaiting();
    const std::vector<int> numbers = listener.Numbers();
    return static_cast<int>(std::count(numbers.begin(), numbers.end(), static_cast<int>(msg)));
}

// Gives the text the address opener is expected to receive for a folder: JUCE turns the file into
// a file URL, escaping characters such as spaces, so a plain path would not compare equal.
std::string FolderAddress(const fs::path& folder)
{
    return juce::URL(juce::File(folder.string())).toString(false).toStdString();
}

// Adds a typed page lookup to the window fixture. The pages belong to the dialog, so a reference
// obtained here stays usable across Close and Open but not after the dialog is reset.
class PrefsBehaviourTest : public PrefsWindowTest
{
protected:
    template <typename Page>
    Page& PageNamed(const char* name)
    {
        // Looks the page up by name without showing it. The name must be one the dialog knows and
        // Page the real type of that page, because the result of the cast is dereferenced at once.
        return *dynamic_cast<Page*>(m_Dialog->getComponentForPage(name));
    }
};
} // namespace

// Runs the General page against three virtual devices of which the middle one cannot open, then
// picks the broken one and a working one in turn. The device manager is shared by the whole
// program, so the test replaces it at the start and drops it at the end.
TEST_F(PrefsBehaviourTest, ADeviceThatFailsLeavesTheWorkingOneAndAnotherIsChosen)
{
    ScopedEnvironment environment;
    // The variable and the device list are both in place before the old manager is destroyed, so
    // that the manager created with the mixer below finds the three virtual devices.
    environment.Set(CDeviceManager::kDeviceTypeVariable, "Virtual");
    CVirtualAudioIODeviceType::setDevices({PrefsDevice("First"), PrefsDevice("Broken", true), PrefsDevice("Second")});
    CDeviceManager::Destroy();
    {
        // The inner block ends the engine's life before the device manager is destroyed after it.
        auto engine = std::make_unique<SJuceSoundEngine>();
        ASSERT_TRUE(engine->GetMixer().init(true));
        CDeviceManager& manager = engine->GetMixer().deviceManager();
        ASSERT_EQ(3u, manager.devices().size());
        ASSERT_EQ(manager.devices()[0].get(), manager.currentDevice());
        PrefsTestControlBar bar;
        bar.engine = engine.get();
        // The new dialog gets the bar, through which the General page reaches the engine and the
        // widths. The fixture's member takes it over, so Open, Close and PageNamed work on this
        // dialog.
        m_Dialog = std::make_unique<SPrefsDialog>(&bar);
        // Created before the window opens, so the zero expected after the failed choice also
        // covers showing the page.
        RecordingListener listener;

        Open();
        SPrefsGeneral& page = PageNamed<SPrefsGeneral>("General");
        EXPECT_EQ(page.GetDeviceMenu().getNumItems(), 3);
        EXPECT_EQ(page.GetDeviceMenu().getText(), "First");
        EXPECT_EQ(page.GetWideLayoutNote().getText(),
                  "Wide layout displays separate video panel and requires window to be at least 1430 pixels wide. "
                  "Current width is 1200.");
        // Only 256, 512 and 1024 are offered, and no Linux device is ASIO: the chooser stays disabled.
        ASSERT_EQ(page.GetBufferMenu().getNumItems(), 3);
        // Of the six sizes of PrefsDevice, 64, 128 and 2048 drop out, which leaves 256 at index 0,
        // 512 at index 1 and 1024 at index 2.
        EXPECT_EQ(page.GetBufferMenu().getItemText(0), "256");
        EXPECT_EQ(page.GetBufferMenu().getItemText(2), "1024");
        EXPECT_FALSE(page.GetBufferMenu().isEnabled());
        Shoot("prefs_general_devices.png");

        // The failing device: the message, and everything back on the one that works.
        m_Boxes.clear();
        // Menu ids start at 1 and device indices at 0, so id 2 is the device at index 1, "Broken".
        // The synchronous notification runs the page's handler before the call returns.
        page.GetDeviceMenu().setSelectedId(2, juce::sendNotificationSync);
        ASSERT_EQ(m_Boxes.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(m_Boxes[0].rfind("Error 5 setting audio device. ", 0), 0u) << m_Boxes[0];
        // The menu, the stored index, the manager and the device JUCE has open must agree on
        // "First"; a switch undone only halfway would show in one of them.
        EXPECT_EQ(page.GetDeviceMenu().getText(), "First");
        EXPECT_EQ(SUserPrefs::Get()->GetIntegerValue(SString(u"sound_device")), 0);
        EXPECT_EQ(manager.currentDevice(), manager.devices()[0].get());
        ASSERT_NE(CDeviceManager::audioDeviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_EQ(CDeviceManager::audioDeviceManager().getCurrentAudioDevice()->getName(), "First");
        EXPECT_EQ(Delivered(listener, kMsgReinitSoundEngine), 0);

        // A device that opens: stored, current, and the engine told.
        page.GetDeviceMenu().setSelectedId(3, juce::sendNotificationSync);
        // Still the one box from the failure: a device that opens brings no message.
        EXPECT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(SUserPrefs::Get()->GetIntegerValue(SString(u"sound_device")), 2);
        EXPECT_EQ(manager.currentDevice(), manager.devices()[2].get());
        EXPECT_EQ(Delivered(listener, kMsgReinitSoundEngine), 1);

        // The layout switch reaches the bar after it is stored.
        Click(page.GetWideLayoutBox());
        // One entry, false: the box starts switched on, and a single click reports to the bar
        // once.
        EXPECT_EQ(bar.wideLayout, std::vector<bool>{false});
        Close();
        // The dialog was given a pointer to the bar, and the fixture's member would outlive this
        // block, so it is reset while the bar and the engine still exist.
        m_Dialog.reset();
    }
    // Drops the manager built on the virtual devices, and then the device list is reset, so that
    // later tests in the same process do not inherit them.
    CDeviceManager::Destroy();
    CSoundEngineUtil::closeApp();
    CVirtualAudioIODeviceType::resetDevices();
}

// Checks two fields of the General page: the length, which is raised to five seconds when typed or
// shown, and the frame rate, which is announced only on a real change.
TEST_F(PrefsBehaviourTest, TheDefaultLengthIsAtLeastFiveSecondsAndTheFrameRateIsStoredOnlyWhenItChanges)
{
    Open();
    SPrefsGeneral& page = PageNamed<SPrefsGeneral>("General");
    struct LengthCase
    {
        const char* typed;
        double stored;
    };
    // Text that is no time leaves the shown value as it was.
    const LengthCase lengths[] = {{"00:00:04:00", 5.0}, {"00:00:05:00", 5.0}, {"00:00:07:00", 7.0}, {"abc", 7.0}};
    // The order of the rows matters: "abc" expects 7.0 because the row before it stored 7.0.
    for (const LengthCase& c : lengths)
    {
        SCOPED_TRACE(c.typed);
        // With true the value is stored by the time the call returns. The export test passes false
        // and sends Return itself.
        Type(page.GetDefaultLengthField(), c.typed, true);
        EXPECT_DOUBLE_EQ(SUserPrefs::Get()->GetQFDefaultLength(), c.stored);
        EXPECT_DOUBLE_EQ(page.GetDefaultLengthField().GetTime().GetSeconds(), c.stored);
    }
    Close();
    // Written while the window is closed, because the page reads the preference when it is shown.
    // The 2.0 is then raised to 5.0 in the field and in the store.
    SUserPrefs::Get()->SetQFDefaultLength(2.0);
    Open();
    EXPECT_DOUBLE_EQ(page.GetDefaultLengthField().GetTime().GetSeconds(), 5.0);
    EXPECT_DOUBLE_EQ(SUserPrefs::Get()->GetQFDefaultLength(), 5.0) << "written back on display";

    // Frame rates: a new one stored with one message; the stored one again: nothing.
    struct RateCase
    {
        // The id of the menu item, which is not the frame rate: id 6 stores 25 and id 5 stores 30.
        int pick;
        long stored;
        int messages;
    };
    // The second row repeats the first on purpose: 25 is already stored, so no message may follow.
    // The next two rows change the value and bring one message each.
    const RateCase rates[] = {{6, 25, 1}, {6, 25, 0}, {4, 31, 1}, {5, 30, 1}};
    for (const RateCase& c : rates)
    {
        SCOPED_TRACE(c.pick);
        // A new listener for each row, so the count starts from zero and earlier changes do not
        // add to it.
        RecordingListener listener;
        page.GetFrameRateMenu().setSelectedId(c.pick, juce::sendNotificationSync);
        EXPECT_EQ(SUserPrefs::Get()->GetFrameRate(), c.stored);
        EXPECT_EQ(Delivered(listener, kMsgFramerateChanged), c.messages);
    }
    // Codes put into the store from outside the menu while the window is closed. For each of them
    // the page must show "30 fps" when it is next displayed.
    const long outside[] = {29, 31, 99};
    for (const long code : outside)
    {
        Close();
        SUserPrefs::Get()->SetFrameRate(code);
        Open();
        EXPECT_EQ(page.GetFrameRateMenu().getText(), "30 fps") << code;
    }
}

// Follows the Folders page through revealing, choosing a default, adding and removing. The rebuild
// is detected by a file: a library database in an added folder appears in the program's own
// "Libraries" folder once the rebuild has run.
TEST_F(PrefsBehaviourTest, LocationsAreAddedRemovedAndChosenAndTheLibraryRebuiltOnceWhenThePageHides)
{
    Open();
    SPrefsFolders& page = ShowPage<SPrefsFolders>(2);
    ASSERT_EQ(page.GetLocations().size(), 3u);
    EXPECT_EQ(page.GetPathField().getText().toStdString(), m_Environment->Common().string());

    // Browse and a double-click reveal through the address opener.
    Click(page.GetBrowseButton());
    // The opener's list is not cleared during the test, so the counts run on: one here, two after
    // the double-click, and still two at the end.
    ASSERT_EQ(m_Opener->opened.size(), 1u);
    EXPECT_EQ(m_Opener->opened[0], FolderAddress(m_Environment->Common()));
    page.GetTable().selectRow(1);
    // The table's handler is called directly for row 1, column 2, with an event built by hand; the
    // 2 near the end is its click count.
    page.cellDoubleClicked(1, 2, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                  0.0f, 0.0f, 0.0f, 0.0f, &page, &page, juce::Time(), {}, juce::Time(),
                                                  2, false));
    ASSERT_EQ(m_Opener->opened.size(), 2u);
    EXPECT_EQ(m_Opener->opened[1], FolderAddress(m_Tree->shared));

    // The buttons: the built-in location (the default here) cannot be removed or chosen.
    page.GetTable().selectRow(0);
    // The buttons are read only after the selection change has been handled; read sooner, they
    // could still show the state for the previous row.
    Settle();
    EXPECT_FALSE(page.GetRemoveButton().isEnabled());
    EXPECT_FALSE(page.GetCopyDestinationButton().isEnabled());
    // The picture follows the role of the location: the default one has 39 and an ordinary one 47.
    // Row 1 changes from 47 to 39 below, once it has become the default.
    EXPECT_EQ(page.GetRowImageId(0), 39);
    EXPECT_EQ(page.GetRowImageId(1), 47);

    // The copy destination: the message with its path, both buttons off until the selection changes.
    page.GetTable().selectRow(1);
    Settle();
    ASSERT_TRUE(page.GetCopyDestinationButton().isEnabled());
    m_Boxes.clear();
    Click(page.GetCopyDestinationButton());
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_NE(m_Boxes[0].find(m_Tree->shared.string()), std::string::npos) << m_Boxes[0];
    // Location ids are not row numbers: the location in row 1 has the id 2.
    EXPECT_EQ(SLibraryMgr::Get()->GetLocations().GetDefaultLocation().GetLocationID(), 2);
    EXPECT_FALSE(page.GetRemoveButton().isEnabled());
    EXPECT_FALSE(page.GetCopyDestinationButton().isEnabled());
    EXPECT_EQ(page.GetRowImageId(1), 39);

    // Two additions: a library database in each new folder reaches "Libraries" only when the page hides.
    const fs::path first = m_Environment->Root() / "added one";
    const fs::path second = m_Environment->Root() / "added two";
    // The comma expression creates the folder before it yields the target path, and both arguments
    // are evaluated before the copy starts, so the target folder exists in time.
    fs::copy_file(m_Environment->Libraries() / "Catalogue.twdb", (fs::create_directories(first / "Libraries"), first / "Libraries" / "One.twdb"));
    fs::create_directories(second);
    // The folder that the folder panel returns for the next click on Add; it has to be set before
    // the click.
    m_ChosenFolder = juce::File(first.string());
    Click(page.GetAddButton());
    m_ChosenFolder = juce::File(second.string());
    Click(page.GetAddButton());
    ASSERT_EQ(page.GetLocations().size(), 5u);
    // Both additions are in the list, three and two making five, but the rebuild is still to come.
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "One.twdb"));
    Click(*m_Dialog->GetPageButton(0));
    // The result is waited for, not read at once, because the file need not be there when the
    // click returns.
    EXPECT_TRUE(PumpUntil([this] { return fs::exists(m_Environment->Libraries() / "One.twdb"); }))
        << "rebuilt when the page hid";
    // The copy is deleted so that it can serve as a signal again: if hiding the page a second time
    // caused a rebuild, the file would come back from the added folder.
    fs::remove(m_Environment->Libraries() / "One.twdb");
    ShowPage<SPrefsFolders>(2);
    Close();
    Settle();
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "One.twdb")) << "no change, no rebuild";

    // A location whose folder went: the missing picture, and it can still be removed; a
    // cancelled folder panel adds nothing.
    fs::remove_all(m_Tree->oldStyle);
    Open();
    // The row is searched by location id, so the test does not depend on the order after the
    // additions. If the id is not found, the -1 stops the test before it is used as a row.
    int gone = -1;
    for (size_t i = 0; i < page.GetLocations().size(); ++i)
        if (page.GetLocations()[i].GetLocationID() == 3)
            gone = static_cast<int>(i);
    ASSERT_GE(gone, 0);
    EXPECT_EQ(page.GetRowImageId(gone), 129);
    page.GetTable().selectRow(gone);
    Settle();
    ASSERT_TRUE(page.GetRemoveButton().isEnabled());
    Click(page.GetRemoveButton());
    EXPECT_EQ(page.GetLocations().size(), 4u);
    // An empty file stands for a cancelled panel, so the count stays at the four left after the
    // removal.
    m_ChosenFolder = juce::File();
    Click(page.GetAddButton());
    EXPECT_EQ(page.GetLocations().size(), 4u);
    Shoot("prefs_folders_changed.png");
    EXPECT_EQ(m_Opener->opened.size(), 2u) << "nothing else was opened";
}

// Separates three things that could be confused: the text in the field, the sample made from it at
// once, and the stored template, which changes on Return or when focus is lost.
TEST_F(PrefsBehaviourTest, TheExportSampleFollowsTheTemplateWhichIsStoredOnReturnOnly)
{
    Open();
    SPrefsExport& page = ShowPage<SPrefsExport>(4);
    EXPECT_EQ(page.GetTemplateField().getText(), "#SN - #BN [#SM;#SS;#SF]") << "missing: the default";
    // The expected sample comes from the naming class itself, so the page is held to that class's
    // result and a change to the sample data does not break the test.
    const auto sampleOf = [](const juce::String& format) {
        SExportFileSegmentNaming naming{SString(format)};
        return naming.GetFormattedFilename(SString(), true).GetJuceString();
    };
    EXPECT_EQ(page.GetSampleLabel().getText(), sampleOf("#SN - #BN [#SM;#SS;#SF]"));
    struct Case
    {
        const char* typed;
        const char* stored; // after Return
    };
    const Case cases[] = {
        {"#SN_#DM#DS#DF", "#SN_#DM#DS#DF"},
        {"#XX #SN #QQ", "#XX #SN #QQ"}, // unknown tags are kept as typed
        {"", "#SN - #BN [#SM;#SS;#SF]"},  // empty: the default is stored, the field stays empty
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Read anew for each row, because the row before has stored its own template.
        const juce::String before = SUserPrefs::Get()->GetExportTemplateString().GetJuceString();
        Type(page.GetTemplateField(), c.typed, false);
        EXPECT_EQ(page.GetSampleLabel().getText(), sampleOf(c.typed));
        EXPECT_EQ(SUserPrefs::Get()->GetExportTemplateString().GetJuceString(), before) << "nothing before Return";
        // Return is sent to the field separately, so the checks above see the state between typing
        // and storing.
        page.GetTemplateField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        Settle();
        // Stored and typed text differ only in the last row, where the empty field leads to the
        // stored default.
        EXPECT_EQ(SUserPrefs::Get()->GetExportTemplateString().GetJuceString(), c.stored);
        EXPECT_EQ(page.GetTemplateField().getText(), c.typed);
    }
    // Loss of focus stores as Return does.
    Type(page.GetTemplateField(), "#BN", false);
    // The page's handler is called directly, so the test does not depend on the test window
    // holding the real keyboard focus.
    page.textEditorFocusLost(page.GetTemplateField());
    EXPECT_EQ(SUserPrefs::Get()->GetExportTemplateString().GetJuceString(), "#BN");
    // Default, then the window closed without Return: the stored template stays.
    Click(page.GetDefaultButton());
    EXPECT_EQ(page.GetTemplateField().getText(), "#SN - #BN [#SM;#SS;#SF]");
    EXPECT_EQ(page.GetSampleLabel().getText(), sampleOf("#SN - #BN [#SM;#SS;#SF]"));
    Close();
    EXPECT_EQ(SUserPrefs::Get()->GetExportTemplateString().GetJuceString(), "#BN");
    Open();
    EXPECT_EQ(page.GetTemplateField().getText(), "#BN");
}

// Covers values that no menu item matches, then the controls that store, then the panels that
// change with the host. What the page shows and what is stored are checked separately, because
// some corrections stay in the page.
TEST_F(PrefsBehaviourTest, ThePlugInHostsPageCorrectsInThePageOnlyAndFollowsTheSelectedHost)
{
    // A host id of no host shows Premiere Pro; a missing one stores 3 after the first display.
    SUserPrefs::Get()->SetAppLinkSelectedOption(7);
    SUserPrefs::Get()->SetPremProSampleRate(9);
    Open();
    SPrefsPlugin& page = ShowPage<SPrefsPlugin>(5);
    EXPECT_EQ(page.GetHostMenu().getText(), "Adobe Premiere Pro");
    EXPECT_EQ(page.GetSoundFormatMenu().getText(), "Digital Video (48k)") << "9 corrected in the page";
    EXPECT_EQ(SUserPrefs::Get()->GetPremProSampleRate(), 9) << "and not written back";
    EXPECT_EQ(page.GetFileTypeMenu().getText(), "AIFF") << "no stored file type";
    // The preference reads -1 while nothing is stored, so showing "AIFF" has not written a file
    // type.
    EXPECT_EQ(SUserPrefs::Get()->GetPremProFileType(), -1);
    // The host id is written some time after the first display, so it is polled. The result is
    // ignored because the next line checks the value and prints it on failure.
    PumpUntil([] { return SUserPrefs::Get()->GetAppLinkSelectedOption() == 3; });
    EXPECT_EQ(SUserPrefs::Get()->GetAppLinkSelectedOption(), 3);

    struct MenuCase
    {
        juce::ComboBox* menu;
        int id;
        // A function and not a value, so the preference is read after the selection and not when
        // the table is built.
        std::function<long()> stored;
        long expected;
    };
    // The stored number is one less than the menu id in both menus: file type id 2 stores 1, and
    // sound format id 4 stores 3.
    const MenuCase menus[] = {
        {&page.GetFileTypeMenu(), 1, [] { return SUserPrefs::Get()->GetPremProFileType(); }, 0},
        {&page.GetFileTypeMenu(), 2, [] { return SUserPrefs::Get()->GetPremProFileType(); }, 1},
        {&page.GetSoundFormatMenu(), 3, [] { return SUserPrefs::Get()->GetPremProSampleRate(); }, 2},
        {&page.GetSoundFormatMenu(), 4, [] { return SUserPrefs::Get()->GetPremProSampleRate(); }, 3},
    };
    for (const MenuCase& c : menus)
    {
        c.menu->setSelectedId(c.id, juce::sendNotificationSync);
        EXPECT_EQ(c.stored(), c.expected) << c.id;
    }

    // Choice 3 enables the field and Choose; the chosen folder is stored; choices 1 and 2 disable them.
    Click(page.GetFolderChoice(2));
    EXPECT_TRUE(page.GetFolderField().isEnabled());
    EXPECT_TRUE(page.GetChooseButton().isEnabled());
    m_ChosenFolder = juce::File(m_Tree->shared.string());
    Click(page.GetChooseButton());
    // Slashes at the end are trimmed before comparing, so the folder may be stored and shown with
    // or without one.
    EXPECT_EQ(SUserPrefs::Get()->GetPremProExportFolder().GetJuceString().trimCharactersAtEnd("/"),
              juce::String(m_Tree->shared.string()));
    EXPECT_EQ(page.GetFolderField().getText().trimCharactersAtEnd("/"), juce::String(m_Tree->shared.string()));
    for (const int option : {0, 1})
    {
        Click(page.GetFolderChoice(option));
        EXPECT_EQ(SUserPrefs::Get()->GetPremProFolderOption(), option);
        EXPECT_FALSE(page.GetFolderField().isEnabled());
        EXPECT_FALSE(page.GetChooseButton().isEnabled());
    }

    // Final Cut Pro X: the keyword box instead of the folder panel; its flag shown on each return.
    page.GetHostMenu().setSelectedId(SPrefsPlugin::kFinalCutProX, juce::sendNotificationSync);
    EXPECT_FALSE(page.GetFolderPanel().isVisible());
    EXPECT_TRUE(page.GetKeywordPanel().isVisible());
    // On without having been set in this test, so the click below switches it off.
    EXPECT_TRUE(page.GetKeywordBox().getToggleState());
    Click(page.GetKeywordBox());
    EXPECT_FALSE(SUserPrefs::Get()->GetFCPXTunewrightKeyword());
    Shoot("prefs_plugin_fcpx.png");
    page.GetHostMenu().setSelectedId(SPrefsPlugin::kPremierePro, juce::sendNotificationSync);
    EXPECT_TRUE(page.GetFolderPanel().isVisible());
    // The flag is changed while the other host is shown and the box was left off. On return the
    // box must be on, which works only if it is read from the store again.
    SUserPrefs::Get()->SetFCPXTunewrightKeyword(true);
    page.GetHostMenu().setSelectedId(SPrefsPlugin::kFinalCutProX, juce::sendNotificationSync);
    EXPECT_TRUE(page.GetKeywordBox().getToggleState()) << "the flag as stored, not the box as it was";
    // The same in the other direction, so a box that is merely switched on at each return would
    // fail.
    SUserPrefs::Get()->SetFCPXTunewrightKeyword(false);
    page.GetHostMenu().setSelectedId(SPrefsPlugin::kPremierePro, juce::sendNotificationSync);
    page.GetHostMenu().setSelectedId(SPrefsPlugin::kFinalCutProX, juce::sendNotificationSync);
    EXPECT_FALSE(page.GetKeywordBox().getToggleState());

    // Learn More: the host's information page over https, for this platform, through the opener.
    const std::string address = page.GetLearnMore().GetAddress().toStdString();
    EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
    // The address names Final Cut Pro X because that host was selected last.
    EXPECT_NE(address.find("id,fcpxinfo&platform,LINUX&"), std::string::npos) << address;
    Click(page.GetLearnMore());
    ASSERT_EQ(m_Opener->opened.size(), 1u);
    EXPECT_EQ(m_Opener->opened[0], address);
}

TEST_F(PrefsBehaviourTest, TheDisabledDevicesAreListedAndClearedOnlyOnOK)
{
    Open();
    SPrefsGeneral& page = PageNamed<SPrefsGeneral>("General");
    // No driver is disabled yet, so this click brings the plain message. It is also the first box
    // since the window opened.
    Click(page.GetShowDisabledButton());
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], "No playback devices have been disabled.");
    SLibraryMgr::Get()->AddBlacklistDriver(SString(u"USB Audio"));
    SLibraryMgr::Get()->AddBlacklistDriver(SString(u"HDMI Out"));
    struct Case
    {
        int answer;
        size_t left;
    };
    // Cancelling comes first: it leaves both drivers in place, so the second round still has a
    // list to show and to clear.
    for (const Case c : {Case{0, 2}, Case{1, 0}})
    {
        m_Boxes.clear();
        // Set before the click, because the box is answered while the click is being handled.
        m_BoxAnswer = c.answer;
        Click(page.GetShowDisabledButton());
        ASSERT_EQ(m_Boxes.size(), 1u);
        EXPECT_EQ(m_Boxes[0], "Cuesmith Pro will attempt to load the following playback devices during startup:\n\n"
                              "USB Audio\nHDMI Out\n");
        std::vector<SString> names;
        SLibraryMgr::Get()->QueryBlacklistDrivers(names);
        EXPECT_EQ(names.size(), c.left) << c.answer;
    }
}

// First counts how often the Albums page loads its list, then opens the properties of one album
// and removes its cues from the drive.
TEST_F(PrefsBehaviourTest, TheAlbumsReloadOnlyWhileShownAndTheirPropertiesRemoveTheSelectedCues)
{
    Open();
    SPrefsAlbums& page = ShowPage<SPrefsAlbums>(1);
    ASSERT_EQ(page.GetLibraries().size(), 2u);
    EXPECT_EQ(page.GetLibraries()[0].GetLibraryName().GetJuceString(), "Alpha Strings");
    EXPECT_EQ(page.GetLibraries()[1].GetLibraryName().GetJuceString(), "Gamma Effects");
    EXPECT_FALSE(page.GetRemoveButton().isEnabled());
    EXPECT_FALSE(page.GetMoreInfoButton().isEnabled());

    // Message 12 while Folders is shown: no reload; back on Albums: a reload.
    // The library manager announces its change as message 12, delivered with the queue.
    const auto librariesChanged = [] {
        SLibraryMgr::Get()->Changed(SLibraryMgr::kLibChangeCuePaths, true);
        SBroadcast::Get()->BroadcastAllWaiting();
    };
    // The count is compared with this starting value, since showing the page has already loaded
    // the list.
    const int loads = page.GetLoadCount();
    librariesChanged();
    EXPECT_EQ(page.GetLoadCount(), loads + 1) << "shown: reloaded";
    ShowPage<SPrefsFolders>(2);
    librariesChanged();
    SBroadcast::Get()->BroadcastGlobal(kMsgCDMounted, false, nullptr, nullptr);
    EXPECT_EQ(page.GetLoadCount(), loads + 1) << "another page shown: ignored";
    ShowPage<SPrefsAlbums>(1);
    // Two messages went by while Folders was shown, yet returning to Albums costs a single load.
    EXPECT_EQ(page.GetLoadCount(), loads + 2);

    // The properties of "Alpha Strings": three cues on the drive, all three removed from it.
    page.GetTable().selectRow(0);
    Settle();
    EXPECT_TRUE(page.GetMoreInfoButton().isEnabled());
    EXPECT_TRUE(page.GetRemoveButton().isEnabled());
    // Puts cues 101 and 104 at location 1 and cue 102 at location 2, so the removal has to work
    // across two locations. Rows that already exist are kept by the insert and then updated. The
    // result 0 is SQLite's code for success.
    ASSERT_EQ(0, SLibraryMgr::Get()->GetDatabase().ExecuteCallback(
                     "INSERT OR IGNORE INTO UserCueInfo(CueID) VALUES(101), (102), (104);"
                     "UPDATE UserCueInfo SET LocationID = 1 WHERE CueID IN (101, 104);"
                     "UPDATE UserCueInfo SET LocationID = 2 WHERE CueID = 102;"));
    // Turns each cue into text such as "Morning Light on", so that one comparison checks names,
    // order and online state together.
    const auto rowsOf = [](const SPrefsAlbumsProperties& properties) {
        std::vector<std::string> rows;
        for (const SCueInfo& cue : properties.GetSelections())
            rows.push_back(cue.GetCueName().GetJuceString().toStdString() + (cue.IsOnline() ? " on" : " off"));
        return rows;
    };
    // Filled in while the dialog is up and checked after it has closed, since its labels and table
    // cannot be relied on then.
    std::vector<std::string> before, after;
    std::string heading, statusBefore, statusAfter;
    bool buttonsBefore = false;
    // The answerer plays the user: it is called with the dialog's content during the click on More
    // Info below, so the locals it captures by reference are still alive.
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        auto& properties = dynamic_cast<SPrefsAlbumsProperties&>(content);
        heading = properties.GetHeading().getText().toStdString();
        statusBefore = properties.GetStatusLabel().getText().toStdString();
        before = rowsOf(properties);
        properties.GetTable().selectRangeOfRows(0, properties.GetTable().getNumRows() - 1);
        Settle();
        buttonsBefore = properties.GetRemoveButton().isEnabled() && !properties.GetCopyButton().isEnabled();
        Save(Snapshot(properties), "prefs_album_properties.png");
        // A triggered click is handled later through the message queue, so the queue is worked off
        // before the status and the rows are read again.
        properties.GetRemoveButton().triggerClick();
        Settle();
        statusAfter = properties.GetStatusLabel().getText().toStdString();
        after = rowsOf(properties);
        properties.GetDoneButton().triggerClick();
        return -1;
    });
    Click(page.GetMoreInfoButton());
    EXPECT_EQ(heading, "Alpha Strings");
    EXPECT_EQ(statusBefore, "3 selections, 3 of them on this computer.");
    EXPECT_EQ(before, (std::vector<std::string>{"Morning Light on", "Night Drive on", "Take Two on"}));
    EXPECT_TRUE(buttonsBefore) << "cues on the drive: Remove on, Copy off";
    EXPECT_EQ(statusAfter, "3 selections, 0 of them on this computer.");
    EXPECT_EQ(after, (std::vector<std::string>{"Morning Light off", "Night Drive off", "Take Two off"}));
    // Looks at the drive itself, so the cue is not just marked as offline in the database.
    EXPECT_FALSE(fs::exists(m_Environment->Common() / "Sound Files" / "Morning Light.sds"));
    EXPECT_TRUE(m_Boxes.empty());
}

// Answers the question once with Cancel and once with Remove, and compares the page's list after
// each.
TEST_F(PrefsBehaviourTest, RemoveAsksThroughTheRemoveAlbumDialogAndOnlyARemovalChangesTheList)
{
    Open();
    SPrefsAlbums& page = ShowPage<SPrefsAlbums>(1);
    ASSERT_EQ(page.GetLibraries().size(), 2u);
    struct Case
    {
        const char* what;
        int answer; // the dialog's result: 1 Remove, 0 Cancel
        std::vector<std::string> left;
    };
    // The cancelled case has to come first, because it leaves "Gamma Effects" in row 1 for the
    // second case to remove.
    const Case cases[] = {
        {"cancelled", 0, {"Alpha Strings", "Gamma Effects"}},
        {"removed, files kept", 1, {"Alpha Strings"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string asked;
        SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
            auto& question = dynamic_cast<SQueryRemoveLibrary&>(content);
            // Copied while the dialog exists, then used after the click to check that the question
            // named the selected album.
            asked = question.GetMainLabel().getText().toStdString();
            if (question.GetCheckbox().isVisible() && question.GetCheckbox().getToggleState())
                question.GetCheckbox().triggerClick();
            return c.answer;
        });
        // Selected again in each round, because the Remove button depends on the selection.
        page.GetTable().selectRow(1);
        Settle();
        ASSERT_TRUE(page.GetRemoveButton().isEnabled());
        Click(page.GetRemoveButton());
        EXPECT_NE(asked.find("Gamma Effects"), std::string::npos) << asked;
        std::vector<std::string> names;
        for (const SLibraryInfo& library : page.GetLibraries())
            names.push_back(library.GetLibraryName().GetJuceString().toStdString());
        EXPECT_EQ(names, c.left);
    }
    EXPECT_FALSE(page.GetRemoveButton().isEnabled()) << "the rows are deselected after a removal";
}
