// The window's own actions in the real window: project settings with the dialog answered,
// the cancel of a host operation heard by the host's end of the bus, the video commands on
// the video panel, and the FCPX XML import from a broken file.

#include <sstream>

#include "mainwindow/CommandFixture.h"

#include "support/DialogAnswers.h"
#include "support/ScopedEnvironment.h"
#include "support/TempTree.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "app/host/SPluginManager.h"
#include "e2e/ToneMarkedDemo.h"
#include "library/records/SCueInfo.h"
#include "foundation/system/SLocation.h"
#include "foundation/time/STimeParser.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/dialogs/SImportVideoInfoDlg.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "mainwindow/window/SMenuBar.h"
#include "platform/bus/NotificationChannel.h"
#include "platform/process/UrlOpener.h"
#include "project/report/SReportControllerBase.h"
#include "timeline/display/STimeDisplayComponent.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SGoToDlg.h"
#include "ui/dialogs/SJuceProjectSettingsDlg.h"
#include "ui/dialogs/SMessageDialog.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
using WindowActionsTest = CommandFixture;

/** Answers the Project Settings dialog: Cancel, or the shown offset plus `add` seconds and OK. */
struct SettingsAnswer
{
    // False presses Cancel, so `add` plays no part; true types the new offset and presses OK.
    bool ok = false;
    // Added to the offset the dialog shows, so 0.0 with OK confirms the offset unchanged.
    double add = 0.0;
    // Counts the settings dialogs met since the last reset, so a turn in which none opened can't
    // pass unnoticed.
    int asked = 0;
};
/**
    The menu bar as a user drives it: the heading clicked, then the item of the text chosen in
    the menu that opens through the item's own press action; true once the menu has gone.
*/
::testing::AssertionResult ChooseFromMenu(SMasterWindow& window, int heading, const juce::String& text)
{
    // Headings are numbered from the left of the bar: the callers use 0 for File and 8 for Help.
    auto* bar = dynamic_cast<SMenuBar*>(window.getMenuBarComponent());
    if (bar == nullptr)
        return ::testing::AssertionFailure() << "no menu bar";
    PeerMouse(window).Click(*bar, bar->GetHeadingBounds(heading).getCentre());
    // The safe pointer turns null when the menu is deleted, which is how the wait below learns
    // that the menu has gone; a plain pointer would dangle there.
    const juce::Component::SafePointer<juce::Component> menu(juce::Component::getCurrentlyModalComponent());
    if (menu == nullptr || menu->getName() != "menu")
        return ::testing::AssertionFailure() << "menu " << heading << " did not open";
    // Items are found by their accessible title, which must equal the text in full, dots included,
    // as in "Report...". The loop doesn't stop at a match, so of two items with one title the
    // later is chosen.
    juce::AccessibilityHandler* chosen = nullptr;
    for (juce::Component* child : menu->getChildren())
        if (juce::AccessibilityHandler* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getTitle() == text)
            chosen = handler;
    // False when no item has the title, and also when the item offers no press action.
    const bool pressed = chosen != nullptr && chosen->getActions().invoke(juce::AccessibilityActionType::press);
    // An open menu is modal and would stand in the way of the next step, so it is dismissed before
    // the failure is reported.
    if (!pressed)
        juce::PopupMenu::dismissAllActiveMenus();
    // Waited for in both cases, after a press and after a dismissal, so the caller goes on with no
    // menu open.
    if (!PumpUntil([&] { return menu == nullptr; }))
        return ::testing::AssertionFailure() << "the menu stayed open";
    if (!pressed)
        return ::testing::AssertionFailure() << text << " cannot be chosen";
    return ::testing::AssertionSuccess();
}

/** Whether the text has a line that is exactly the line given. */
bool HasLine(const std::string& text, const std::string& line)
{
    // A path followed by a quote or a comma on its line is no match, where a plain find would
    // accept it. The last line counts without a line break at its end, and an empty text has no
    // lines at all.
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
        if (l == line)
            return true;
    return false;
}
} // namespace

// The desktop's own opener, as the program uses it, standing in for "xdg-open" on the search
// path: it starts, is handed the page, and then fails (no browser would run), or there is none.
// Help > Cuesmith Pro Help and File > Report... then show the box that names the file, once the
// opener has ended; the program never took the opener's start for the page shown.
TEST_F(WindowActionsTest, TheHelpAndTheReportSayWhereTheirFileIsWhenTheOpenerFails)
{
    SMasterWindow& window = Start();
    window.setTopLeftPosition(0, 0);
    AnswerBoxes();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Enter(window, kDocument);
    SJuceTimelineView& tab = *window.GetCurrentDocument();
    platform::SetUrlOpener(nullptr); // the desktop's
    // A failed ASSERT returns from the test at once, so the shared answerer is taken away in a
    // destructor and not at the end of the body.
    struct Restore
    {
        ~Restore() { SCrossPlatformDlg::SetAnswerer(nullptr); }
    } restore;
    SCrossPlatformDlg::SetAnswerer([](juce::Component&) { return 1; }); // the report's options: OK
    ASSERT_TRUE(PlaceDemoCue(tab, 0.0, 12.0));
    ASSERT_TRUE(PumpUntil([&] { return GroupTrackElements(tab.GetDocument()).size() == 1; }));

    TempTree bin;
    // The script notes here each address it is handed, one to a line.
    const std::string asked = bin.Path("failing/asked");
    // The address is appended before the script fails with exit code 1, so the help and then the
    // report leave two lines in that order, and the program sees an opener that started but did
    // not succeed.
    bin.Write("failing/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + asked + "'\nexit 1\n");
    // Without the execute permission the script could not be started as a program from the search
    // path.
    std::filesystem::permissions(bin.Path("failing/xdg-open"), std::filesystem::perms::owner_all);
    // The file only gives the directory something to hold; what matters is that the directory has
    // no xdg-open in it.
    bin.Write("none/.keep", "");
    const char* path = std::getenv("PATH");
    const struct
    {
        const char* what;
        // The first case puts the failing directory in front of the real path, so its xdg-open is
        // found before an installed one. The second replaces the path altogether, so an installed
        // one can't be found. The text is copied here, before the loop changes PATH and the
        // pointer from getenv may go stale.
        std::string searchPath;
        // Whether the script runs, and so whether the file of addresses can be expected.
        bool opens;
    } cases[] = {
        {"an opener that fails", bin.Path("failing") + ":" + (path != nullptr ? path : ""), true},
        {"no opener at all", bin.Path("none"), false},
    };
    const juce::File help = SMainMenuModel::GetHelpBookFile();
    const std::string report = SReportControllerBase::ResultFileFor(SReportControllerBase::kReportHTML).GetNativePath();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made anew in each turn, so the changed PATH belongs to that turn alone.
        ScopedEnvironment environment;
        environment.Set("PATH", c.searchPath);
        // Clears the addresses of an earlier turn; a file that isn't there is no error.
        std::filesystem::remove(asked);

        // The checks below go by position: box 0 is the help's and box 1 the report's.
        m_Shown.clear();
        ASSERT_TRUE(ChooseFromMenu(window, 8, "Cuesmith Pro Help"));
        // The failure is known only once the opener has ended, so the box comes some time after
        // the menu choice.
        ASSERT_TRUE(PumpUntil([&] { return !m_Shown.empty(); })) << "no box said the help was not shown";
        EXPECT_NE(m_Shown[0].find(help.getFullPathName().toStdString()), std::string::npos) << m_Shown[0];
        EXPECT_NE(m_Shown[0].find("web browser"), std::string::npos) << m_Shown[0];

        ASSERT_TRUE(ChooseFromMenu(window, 0, "Report..."));
        // Waiting for at least two lets a surplus box end the wait too; the exact count below then
        // fails and prints the texts of all of them.
        ASSERT_TRUE(PumpUntil([&] { return m_Shown.size() >= 2; })) << "no box said where the report is";
        ASSERT_EQ(m_Shown.size(), 2u) << ::testing::PrintToString(m_Shown);
        EXPECT_NE(m_Shown[1].find(report), std::string::npos) << m_Shown[1];
        EXPECT_NE(m_Shown[1].find("web browser"), std::string::npos) << m_Shown[1];
        // The report is written even though nothing could show it, so the path in the box leads to
        // a real file.
        EXPECT_TRUE(std::filesystem::exists(report));
        // Each path stands on a line of its own, so the box breaks no quote or comma off it.
        EXPECT_TRUE(HasLine(m_Shown[0], help.getFullPathName().toStdString())) << m_Shown[0];
        EXPECT_TRUE(HasLine(m_Shown[1], report)) << m_Shown[1];

        if (c.opens)
        {
            std::ifstream lines(asked);
            std::vector<std::string> addresses;
            for (std::string line; std::getline(lines, line);)
                addresses.push_back(line);
            // Two lines mean one call for each page: the program did not try the failing opener
            // again.
            ASSERT_EQ(addresses.size(), 2u) << "the opener was handed the help and the report";
            EXPECT_EQ(addresses[0], juce::URL(help).toString(false).toStdString());
            EXPECT_NE(addresses[1].find("report.htm"), std::string::npos) << addresses[1];
        }
    }
}

// Runs the dialog three times: Cancel with 5 seconds typed nowhere, OK with the offset unchanged,
// and OK with 2 seconds more. Only the last may reach the video panel. A marker offset put in the
// panel before each turn shows whether anything was handed over.
TEST_F(WindowActionsTest, ProjectSettingsHandTheVideoPanelOnlyAConfirmedChangedOffset)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Flush();
    SettingsAnswer answer;
    SCrossPlatformDlg::SetAnswerer([&answer](juce::Component& content) {
        auto* settings = dynamic_cast<SJuceProjectSettingsDlg*>(&content);
        if (settings == nullptr)
            return 0;
        // Counted after the cast, so another dialog that comes up is answered with 0 and not taken
        // for the settings.
        ++answer.asked;
        if (!answer.ok)
        {
            settings->buttonClicked(&settings->GetCancelButton());
            return 0;
        }
        // The new offset is built on the one shown and goes in as text, so it passes through the
        // dialog's own reading of a time, as a typed one does.
        const STime shown = settings->GetTimeEdit().GetTime();
        const SString typed = STimeParser::GetString(STime(shown.GetSeconds() + answer.add),
                                                     eTimeParserConvActualFrameRate, true, false);
        settings->GetTimeEdit().setText(typed.GetJuceString(), false);
        settings->buttonClicked(&settings->GetOkButton());
        // The click on OK has set the end result by now. A negative one is answered with 0, as
        // Cancel is, and any other with -1. The cast to a reference throws if the dialog lacks
        // that base.
        return dynamic_cast<SQueryDlgBase&>(content).GetEndResult() < 0 ? 0 : -1;
    });
    // Declared after `answer`, so it is destroyed first, and the answerer is gone before the
    // variable it refers to.
    struct AnswererGoes
    {
        ~AnswererGoes() { SCrossPlatformDlg::SetAnswerer(nullptr); }
    } answererGoes;
    SVideoComponent& video = *window.GetVideo();
    // Read once before the loop; it stays the right base for the third turn because the first two
    // must leave the document alone.
    const double before = window.GetCurrentDocument()->GetDocument().GetLeftEdgeOffset().GetSeconds();
    // A marker that none of the turns should produce: if the panel still holds it afterwards, no
    // offset was handed over.
    const STime untouched(-99.0);
    const struct
    {
        bool ok;
        double add;
        // 1 where the panel is to receive the new offset, 0 where the marker must survive.
        int calls;
    } cases[] = {{false, 5.0, 0}, {true, 0.0, 0}, {true, 2.0, 1}};
    for (const auto& c : cases)
    {
        video.SetVideoOffset(untouched);
        answer = {c.ok, c.add, 0};
        // The false asks for the command to run before the call returns, so the dialog has been
        // answered by then.
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kProjectSettings, false));
        Flush();
        EXPECT_EQ(answer.asked, 1);
        // The offset has been through text and back, so it is compared to within a millisecond.
        EXPECT_NEAR(video.GetVideoOffset().GetSeconds(), c.calls == 1 ? before + c.add : untouched.GetSeconds(), 1e-3)
            << c.ok << " +" << c.add;
    }
    // The document moved by 2 seconds in all: the 5 seconds of the cancelled turn were not added,
    // which would have made 7.
    EXPECT_NEAR(window.GetCurrentDocument()->GetDocument().GetLeftEdgeOffset().GetSeconds(), before + 2.0, 1e-3);
}

// The test holds a second connection to the bus, in the host's place, and counts the messages that
// arrive there. It cancels once with a link through the command, then once without a link through
// the curator host.
TEST_F(WindowActionsTest, CancellingAHostOperationClosesTheLinkAndTellsTheHostOnce)
{
    // Connected and observing before the window starts, or the "QVR::Started" message would be
    // missed.
    std::shared_ptr<platform::MemoryNotificationChannel> host = m_Bus->Connect();
    // The list is written by the observer and read by the test, so both take the lock.
    std::mutex mutex;
    std::vector<std::string> heard;
    host->Observe(platform::kPluginObject, [&](const platform::Notification& n) {
        const std::lock_guard lock(mutex);
        heard.push_back(n.name);
    });
    const auto count = [&](const std::string& name) {
        const std::lock_guard lock(mutex);
        return std::count(heard.begin(), heard.end(), name);
    };
    SMasterWindow& window = Start();
    ASSERT_TRUE(PumpUntil([&] { return count("QVR::Started") == 1; }));

    juce::ApplicationCommandInfo info(SMasterCommandTable::kCancelPlugin);
    window.getCommandInfo(SMasterCommandTable::kCancelPlugin, info);
    EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "no host link";

    SPluginManager& plugins = SPluginManager::Get();
    // Cancelling is possible only with an active link, so one is made and given its host type
    // before the command is asked for its state again.
    plugins.CreateCommunication(ePluginControllerAdobe);
    plugins.SetPluginType(ePlugInPremierePro);
    ASSERT_TRUE(plugins.IsPluginActive());
    // The same info object still carries the disabled flag from the first query, so this also
    // shows that the command clears it.
    window.getCommandInfo(SMasterCommandTable::kCancelPlugin, info);
    EXPECT_EQ(info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kCancelPlugin, false));
    ASSERT_TRUE(PumpUntil([&] { return count("ExportCancelled") >= 1; }));
    // The message has come once; pumping a little longer gives a second one the chance to arrive
    // before the exact count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(count("ExportCancelled"), 1);
    EXPECT_FALSE(plugins.IsPluginActive());

    // Without a link, as the search panel's menu calls it: the host is still told.
    window.GetCuratorHost().CancelPluginOperation();
    // The count runs on from the first cancel, so 2 means exactly one more message.
    ASSERT_TRUE(PumpUntil([&] { return count("ExportCancelled") == 2; }));
}

TEST_F(WindowActionsTest, TheVideoCommandsReachTheVideoPanel)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    DialogAnswers dialogs;
    // Choosing a video can bring up the information dialog before the file chooser; answering it
    // lets the command go on.
    dialogs.On<SImportVideoInfoDlg>([](SImportVideoInfoDlg&) { return 1; });
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Flush();
    SVideoComponent& video = *window.GetVideo();
    // The panel receives the document's project through the message loop, so the commands wait
    // until it has one.
    ASSERT_TRUE(PumpUntil([&] { return video.GetProject() != nullptr; })) << "the panel follows the document";
    int asked = 0;
    // An empty list stands for a chooser closed without a choice: the request is counted and no
    // video is set.
    SFileChooser::SetAnswerer([&asked](const SFilePanelRequest&) {
        ++asked;
        return juce::Array<juce::File>();
    });
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kChooseVideo, false));
    EXPECT_EQ(asked, 1) << "the panel asked for a movie file";
    EXPECT_TRUE(video.isShowing()) << "shown in its frame first";
    // The chooser gave no file, so there is still no video to take the audio from, and the command
    // manager reports that the command did not run.
    EXPECT_FALSE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kImportVideoAudio, false))
        << "no reference video";
    // The answerer refers to the local counter and must not outlive it.
    SFileChooser::SetAnswerer(nullptr);
}

TEST_F(WindowActionsTest, ABrokenFCPXFileShowsTheImportersErrorAndLosesNothing)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    const juce::File broken(juce::String((m_Environment->Root() / "broken.fcpxml").string()));
    // The text breaks off inside the format tag, so it cannot be read as XML, although its header
    // is in order.
    ASSERT_TRUE(broken.replaceWithText("<?xml version=\"1.0\"?>\n<fcpxml version=\"1.8\"><resources><format"));
    SFileChooser::SetAnswerer([broken](const SFilePanelRequest&) { return juce::Array<juce::File>{broken}; });
    std::vector<juce::String> messages;
    SMessageDialog::SetAnswerer([&messages](SMessageDialog& box) {
        messages.push_back(box.GetMessageText());
        return 1;
    });
    // Goes before `messages` does, so no later dialog writes to a list that has ended.
    struct AnswererGoes
    {
        ~AnswererGoes() { SMessageDialog::SetAnswerer(nullptr); }
    } answererGoes;
    // Not the search panel's: the file lands in a new document.
    window.ShowBin();
    window.PanelBecameActive(kPanelBin);
    ASSERT_FALSE(window.IsStoreFocused());
    // The result is false for the failed import, and the error must have been shown once, no more.
    EXPECT_FALSE(window.GetWindowCommands().OpenFCPXXMLFile(SFileSpec::FromNativePath(broken.getFullPathName().toStdString())));
    Flush();
    ASSERT_EQ(messages.size(), 1u) << "the importer's error";
    // The test opens no document itself; this one was made for the import and stays, empty and
    // unmodified, after the failure.
    ASSERT_EQ(window.GetNumDocuments(), 1);
    EXPECT_FALSE(window.GetDocument(0)->IsModified()) << "the new document unchanged";
}

TEST_F(WindowActionsTest, TheClockTheHelpAndTheReportOpenWhatTheyNameOrSayWhyNot)
{
    SMasterWindow& window = Start();
    window.setTopLeftPosition(0, 0);
    AnswerBoxes();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Enter(window, kDocument);
    SJuceTimelineView& tab = *window.GetCurrentDocument();
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    // The reference is taken before ownership moves to the platform, since the test still reads
    // the opened addresses and switches `accept`. It holds only until another opener is set, which
    // the destructor below does.
    platform::MemoryUrlOpener& opened = *opener;
    platform::SetUrlOpener(std::move(opener));
    struct Restore
    {
        ~Restore()
        {
            SCrossPlatformDlg::SetAnswerer(nullptr);
            platform::SetUrlOpener(nullptr);
        }
    } restore;

    // A double click on the control bar's clock asks for a time, in a titled dialog, and goes there.
    std::vector<juce::String> titles;
    SCrossPlatformDlg::SetAnswerer([&titles](juce::Component& content) {
        auto* goTo = dynamic_cast<SGoToDlg*>(&content);
        if (goTo == nullptr)
            return 0;
        titles.push_back(goTo->GetTitle().GetJuceString());
        // Seven seconds are typed in the project's frame rate, so the playhead may land on a
        // nearby frame. The tolerance of 0.05 below allows for that: at 24 frames a second one
        // frame is about 0.042 seconds.
        goTo->GetTimeEdit().setText(STimeParser::GetString(STime(7.0), eTimeParserConvActualFrameRate, true, false)
                                        .GetJuceString(),
                                    false);
        goTo->buttonClicked(&goTo->GetOkButton());
        return -1;
    });
    STimeDisplayComponent& clock = window.GetControlBar()->GetTimeDisplay();
    PeerMouse mouse(window);
    const juce::Point<int> middle = clock.getLocalBounds().getCentre();
    // Two clicks on one spot, with no wait between them, make the double click. The single title
    // below shows that neither click asked for a time on its own.
    mouse.Click(clock, middle);
    mouse.Click(clock, middle);
    Flush();
    ASSERT_EQ(titles.size(), 1u) << "one Go To for one double click";
    EXPECT_EQ(titles[0], "Go To Time");
    EXPECT_NEAR(tab.GetCommandController()->GetPlayheadTime().GetSeconds(), 7.0, 0.05);

    // Help: the help page goes to the desktop's opener; when nothing can open it, a box says where it is.
    const juce::File help = SMainMenuModel::GetHelpBookFile();
    ASSERT_TRUE(help.existsAsFile()) << help.getFullPathName();
    window.GetMenuModel()->menuItemSelected(SMainMenuModel::kHelpBook, 0);
    ASSERT_EQ(opened.opened.size(), 1u);
    EXPECT_EQ(opened.opened[0], juce::URL(help).toString(false).toStdString());
    EXPECT_TRUE(m_Shown.empty());
    // From here the opener refuses at once, so the box is there without a wait, unlike with the
    // desktop's opener, which fails later.
    opened.accept = false;
    window.GetMenuModel()->menuItemSelected(SMainMenuModel::kHelpBook, 0);
    ASSERT_EQ(m_Shown.size(), 1u);
    EXPECT_NE(m_Shown[0].find(help.getFullPathName().toStdString()), std::string::npos) << m_Shown[0];
    EXPECT_NE(m_Shown[0].find("web browser"), std::string::npos) << m_Shown[0];
    // The boxes and addresses of the help are dropped so that the report's counts start from
    // nothing.
    m_Shown.clear();
    opened.accept = true;
    opened.opened.clear();

    // File > Report of a changed document: the cue sheet names the project without the tab's mark and is opened.
    SCrossPlatformDlg::SetAnswerer([](juce::Component&) { return 1; });
    ASSERT_TRUE(PlaceDemoCue(tab, 0.0, 12.0));
    ASSERT_TRUE(PumpUntil([&] { return GroupTrackElements(tab.GetDocument()).size() == 1; }));
    ASSERT_TRUE(tab.IsModified());
    // The tab's text carries the mark of a changed document, so a sheet that took its name from
    // the tab would fail the comparison below.
    ASSERT_TRUE(window.GetTabText(&tab).endsWith("*"));
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kReport, false));
    Flush();
    ASSERT_EQ(opened.opened.size(), 1u) << ::testing::PrintToString(m_Shown);
    EXPECT_NE(opened.opened[0].find("report.htm"), std::string::npos) << opened.opened[0];
    // The opened address is turned back into a file, and the XML sheet is looked for beside it in
    // the same directory.
    const juce::File sheet = juce::File(juce::URL(juce::String(opened.opened[0])).getLocalFile())
                                 .getSiblingFile("report.xml");
    // The result is null both when the file is missing and when it is not well formed.
    const std::unique_ptr<juce::XmlElement> xml = juce::XmlDocument::parse(sheet);
    ASSERT_NE(xml, nullptr) << sheet.getFullPathName();
    const juce::XmlElement* properties = xml->getChildByName("ProjectProperties");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->getChildElementAllSubText("Project", {}), tab.GetTitle());
    EXPECT_FALSE(tab.GetTitle().endsWith("*"));
}

// The items that open a web page outside the program, with an opener that shows nothing: Help >
// Cuesmith Pro Web and My Tunewright Account, the status bar's logo and the Video Tips' website
// button each give the box that names the page, as Help and Report do; without a store set up
// their page has no address, and the box says so.
TEST_F(WindowActionsTest, TheWebItemsSayWhichPageTheyCouldNotShowOrThatItHasNoAddress)
{
    SMasterWindow& window = Start();
    window.setTopLeftPosition(0, 0);
    AnswerBoxes();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Enter(window, kDocument);
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    platform::MemoryUrlOpener& opened = *opener;
    // Refuses for the whole test, so each item must end in a box. Addresses handed over are still
    // noted.
    opened.accept = false;
    platform::SetUrlOpener(std::move(opener));
    // The hosts are shared by the whole program, so a copy is kept and put back however the test
    // ends.
    const SWebHosts before = SLocation::Get()->GetWebHosts();
    struct Restore
    {
        SWebHosts hosts;
        ~Restore()
        {
            platform::SetUrlOpener(nullptr);
            SLocation::Get()->SetWebHosts(hosts);
        }
    } restore{before};
    DialogAnswers dialogs;
    // Presses the website button while the dialog is up, then closes it with 1.
    dialogs.On<SImportVideoInfoDlg>([](SImportVideoInfoDlg& tips) {
        tips.buttonClicked(&tips.GetLinkButton());
        return 1;
    });
    // The video command goes on to ask for a file after the tips; an empty answer ends it there.
    SFileChooser::SetAnswerer([](const SFilePanelRequest&) { return juce::Array<juce::File>(); });

    const juce::String noAddress = "No store is set up for this installation, so this web page has no address to open.";
    const struct
    {
        const char* what;
        const char* host;
    } cases[] = {{"with a store", "store.test"}, {"without a store", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWebHosts hosts;
        hosts.shipping = SString(juce::String(c.host));
        SLocation::Get()->SetWebHosts(hosts);
        // "store.test" gives true and the empty host gives false, which picks the checks below.
        const bool store = *c.host != '\0';
        const struct
        {
            const char* item;
            // A failed ASSERT in one of these functions leaves only that function, not the test;
            // the wait for a box after the call then stops the test.
            std::function<void()> choose;
            std::string address;
        } items[] = {
            {"Help > Cuesmith Pro Web", [&] { ASSERT_TRUE(ChooseFromMenu(window, 8, "Cuesmith Pro Web")); },
             "https://store.test/backend/proc.php?app,qvr&location,apphelp"},
            {"Help > My Tunewright Account", [&] { ASSERT_TRUE(ChooseFromMenu(window, 8, "My Tunewright Account")); },
             "https://store.test/backend/proc.php?app,qvr&location,backstage"},
            {"the logo", [&] { PeerMouse(window).Click(window.GetStatusBar()->GetLogoButton(),
                                                       window.GetStatusBar()->GetLogoButton().getLocalBounds().getCentre()); },
             "https://store.test"},
            {"the Video Tips' website button",
             [&] {
                 // Makes sure the tips come up in each turn, as the button can be pressed only
                 // while they are shown.
                 SMessageDialogBase::SetDontShow(SMessageDialogBase::kTellImportVideoInfo, false);
                 ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kChooseVideo, false));
             },
             "https://store.test/support/codecs"},
        };
        for (const auto& item : items)
        {
            SCOPED_TRACE(item.item);
            // Both lists are emptied for each item, so one box and at most one address can be put
            // down to it alone.
            m_Shown.clear();
            opened.opened.clear();
            item.choose();
            ASSERT_TRUE(PumpUntil([&] { return !m_Shown.empty(); })) << "nothing said the page was not shown";
            ASSERT_EQ(m_Shown.size(), 1u) << ::testing::PrintToString(m_Shown);
            if (store)
            {
                ASSERT_EQ(opened.opened.size(), 1u) << "the page went to the opener";
                EXPECT_EQ(opened.opened[0], item.address);
                // Searching backwards from position 0 matches only at the very start, so this
                // checks that the box opens with the sentence.
                EXPECT_EQ(m_Shown[0].rfind("The web page could not be shown: no web browser could be started.", 0), 0u)
                    << m_Shown[0];
                EXPECT_NE(m_Shown[0].find("“" + item.address + "”"), std::string::npos) << m_Shown[0];
            }
            else
            {
                EXPECT_TRUE(opened.opened.empty()) << "no address to hand over";
                // The whole text is compared, so the box can't name a half-built address beside
                // the sentence.
                EXPECT_EQ(juce::String(m_Shown[0]), noAddress);
            }
        }
    }
    SFileChooser::SetAnswerer(nullptr);
}
