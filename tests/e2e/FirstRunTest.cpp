// The first start on a fresh account: fresh HOME and XDG folders inside the test's tree, no
// preferences, no library, no secrets file, no network and no Secret Service. The window comes
// up on its default layout, says what is missing in one box each, shows store connect once it
// is up, and writes the demo library on request; a second start tells nothing again.

#include "e2e/WindowRoadFixture.h"
#include "e2e/ToneMarkedDemo.h"

#include <netdb.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "app/shell/firstrun/SDemoLibraryBuild.h"
#include "app/shell/firstrun/SFirstRunHelp.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "foundation/system/SInternet.h"
#include "foundation/system/SLocation.h"
#include "foundation/xml/SPropertyList.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "platform/credentials/CredentialStore.h"
#include "store/account/SAccountMgr.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/login/SStoreConnect.h"
#include "support/ScopedEnvironment.h"
#include "support/SharedDemoLibrary.h"
#include "support/Screenshot.h"
#include "ui/dialogs/SCrossPlatformDlg.h"

namespace fs = std::filesystem;

namespace
{
/** Every path under a folder: what a user had there. */
std::set<std::string> FirstRunListing(const fs::path& folder)
{
    std::set<std::string> listing;
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator(folder, failed); !failed && it != fs::end(it); it.increment(failed))
        listing.insert(fs::relative(it->path(), folder).string());
    return listing;
}

class FirstRunTest : public WindowRoadTest
{
protected:
    /** What the message boxes said, by the key the test knows them by. */
    struct Boxes
    {
        std::vector<std::string> texts;
        size_t Count(const std::string& part) const
        {
            size_t n = 0;
            for (const std::string& text : texts)
                n += text.find(part) != std::string::npos ? 1 : 0;
            return n;
        }
        /** The first run's own boxes: library, store, passwords. */
        size_t FirstRunOnes() const
        {
            return Count("No music library") + Count("cannot be reached") + Count("No store is set up for this installation") +
                   Count("cannot remember your store password");
        }
        /** The start-up's word on a catalogue without a master database (every start without one). */
        size_t DatabaseProblem() const { return Count("detected a database problem"); }
    };

    void SetUp() override
    {
        WindowRoadTest::SetUp();
        // No network: no name resolves. No Secret Service: nothing can be remembered.
        SInternet::SetResolver([](const std::string&, const std::string&, addrinfo**) { return EAI_NONAME; });
        SAccountMgr::Destroy();
        SAccountMgr::SetCredentialStore(std::make_shared<platform::InMemoryCredentialStore>(false));
        SFirstRunHelp::SetEnabled(true);
        SDemoLibraryBuild::SetTool({TW_MAKE_DEMO_LIBRARY, {"--small"}});
        // The store's start-up side and its dialogs, as the program has them.
        SStoreCollaborators::Set(std::make_shared<SStoreUICollaborators>());
        SQVRApplicationController::SetTickObserver([this](const char* step) {
            const std::string name = step;
            if (name == "first run help" || name == "update check" || name == "store connection")
                m_StartupSteps.push_back(name);
        });
    }

    void TearDown() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SQVRApplicationController::SetTickObserver(nullptr);
        WindowRoadTest::TearDown();
        SStoreCollaborators::Set(nullptr);
        SDemoLibraryBuild::SetTool({});
        SFirstRunHelp::SetEnabled(false);
        SAccountMgr::Destroy();
        SAccountMgr::SetCredentialStore(nullptr);
        SInternet::SetResolver({});
    }

    /**
        Starts the shell with the main window on whatever the test's tree holds (no demo is
        written), answering the boxes (the demo offer with `acceptDemo`) and the store-connect
        dialog ("Continue without logging in", with "Don't show again" when `dontShowAgain`),
        then runs the loop until the delayed start-up actions and any demo build have ended.
    */
    ::testing::AssertionResult StartFresh(bool acceptDemo, bool dontShowAgain)
    {
        m_Boxes = {};
        m_StartupSteps.clear();
        m_iStoreConnects = 0;
        m_bWindowUpAtStoreConnect = true;
        m_OtherWindows.clear();
        SMessageDialog::SetAnswerer([this, acceptDemo](SMessageDialog& box) {
            const std::string text = box.GetMessageText().toStdString();
            m_Boxes.texts.push_back(text);
            NoteOtherWindows(&box);
            if (m_pWindow != nullptr && !m_sPictureBox.empty() && m_Boxes.texts.size() == 1)
                PictureOverWindow(box, m_sPictureBox.c_str());
            return text.find("No music library") != std::string::npos ? (acceptDemo ? 1 : 0) : 1;
        });
        SCrossPlatformDlg::SetAnswerer([this, dontShowAgain](juce::Component& content) {
            auto* connect = dynamic_cast<SStoreConnect*>(&content);
            if (connect == nullptr)
            {
                m_OtherWindows.push_back("dialog: " + content.getName().toStdString());
                return 0;
            }
            NoteOtherWindows(&content);
            ++m_iStoreConnects;
            m_bWindowUpAtStoreConnect = m_bWindowUpAtStoreConnect && m_pWindow != nullptr &&
                                        m_pWindow->IsInitialized() && m_pWindow->isShowing();
            if (m_pWindow != nullptr && m_iStoreConnects == 1 && m_bPictureStoreConnect)
                PictureOverWindow(content, "first-run-store-connect.png");
            connect->GetDontShowBox().setToggleState(dontShowAgain, juce::dontSendNotification);
            connect->OnContinueClicked();
            return 0;
        });

        AppShell::Parts parts = WindowParts();
        parts.store = std::make_unique<SStoreUIShellStore>();
        auto started = LaunchShell(std::move(parts), false);
        if (!started)
            return started << ", boxes " << ::testing::PrintToString(m_Boxes.texts);
        SQVRApplicationController* controller = SQVRApplicationController::Get();
        if (!PumpUntil([&] {
                return !controller->IsDelayedStartupPending() &&
                       (controller->GetFirstRunHelp() == nullptr || !controller->GetFirstRunHelp()->IsBuildingDemo());
            }))
            return ::testing::AssertionFailure() << "the delayed start-up actions did not end";
        NoteOtherWindows(nullptr);
        return ::testing::AssertionSuccess();
    }

    /** Ends the shell as a quit does, keeping the test's tree (the account) as it is. */
    void Stop()
    {
        m_pScanWatch.reset();
        m_Shell.reset();
        m_pWindow = nullptr;
        SChanges::s_bDestructionInProgress = false;
        SAccountMgr::Destroy();
    }

    /** The main window's picture with the dialog's content drawn where it shows over it. */
    void PictureOverWindow(juce::Component& content, const char* name)
    {
        juce::Image picture = Snapshot(*m_pWindow);
        juce::Graphics g(picture);
        const juce::Point<int> at = m_pWindow->getLocalPoint(nullptr, content.getScreenPosition());
        g.drawImageAt(Snapshot(content), at.x, at.y);
        ::Save(picture, name);
        m_bPictured = true;
    }

    /**
        Notes every window on the desktop other than the main window, the splash and the box
        being answered (`box`, which may be null): an update window, say.
    */
    void NoteOtherWindows(juce::Component* box)
    {
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            juce::Component* window = desktop.getComponent(i);
            if (window == nullptr || !window->isVisible() || window == m_pWindow ||
                (box != nullptr && window == box->getTopLevelComponent()) || window->getName() == "Splash")
                continue;
            m_OtherWindows.push_back(window->getName().toStdString());
        }
    }

    /** Types a search into the search panel and runs the loop until its table holds `rows`. */
    bool SearchShows(const juce::String& text, size_t rows)
    {
        SStoreComponent& search = *m_pWindow->GetSearchPanel();
        m_pWindow->ShowStore(false);
        for (const juce::juce_wchar c : text)
            search.GetSearchBox().keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        return PumpUntil([&] { return search.GetResults().GetRows().size() == rows; });
    }

    Boxes m_Boxes;
    std::vector<std::string> m_StartupSteps;
    int m_iStoreConnects = 0;
    bool m_bWindowUpAtStoreConnect = true;
    bool m_bPictureStoreConnect = false;
    bool m_bPictured = false;
    /** The file the first box of a start is pictured in over the window (none when empty). */
    std::string m_sPictureBox;
    /** The windows seen besides the main window, the splash and the boxes answered. */
    std::vector<std::string> m_OtherWindows;
};
} // namespace

TEST_F(FirstRunTest, AFreshAccountIsToldWhatIsMissingAndGetsTheDemoOnRequest)
{
    m_bPictureStoreConnect = true;
    // The log file takes lines with the developer's logging switch.
    std::ofstream(m_Environment->Common() / "debugoptions.txt") << "logging=on\n";
    ASSERT_TRUE(StartFresh(true, true));
    SMasterWindow& window = *m_pWindow;
    EXPECT_TRUE(window.IsFirstRun());
    EXPECT_TRUE(window.IsUsingDefaultLayout());

    // One box each: the library (naming the folder looked in) and the store. A store that
    // cannot be reached makes the passwords moot, and with no update list to read no update
    // is attempted (nor announced) for the missing master database.
    EXPECT_EQ(m_Boxes.Count("No music library"), 1u);
    EXPECT_EQ(m_Boxes.Count(m_Environment->Libraries().string()), 1u);
    EXPECT_EQ(m_Boxes.Count("cannot be reached"), 1u);
    EXPECT_EQ(m_Boxes.Count("cannot remember your store password"), 0u);
    EXPECT_EQ(m_Boxes.DatabaseProblem(), 0u);
    EXPECT_EQ(m_Boxes.texts.size(), 2u) << ::testing::PrintToString(m_Boxes.texts);
    EXPECT_EQ(m_iStoreConnects, 1);
    EXPECT_TRUE(m_bWindowUpAtStoreConnect);
    EXPECT_TRUE(m_bPictured);
    EXPECT_EQ(m_StartupSteps, (std::vector<std::string>{"first run help", "update check", "store connection"}));
    // Each box also has its line in the log.
    std::ifstream logFile(m_Environment->Common() / "logfile.txt");
    const std::string log(std::istreambuf_iterator<char>(logFile), {});
    for (const char* line : {"First run: no music library in", "First run: the store at store.test cannot be reached"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // The demo is in the common folder, catalogued, and its cues come up in the search panel.
    EXPECT_TRUE(fs::exists(m_Environment->Libraries()));
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    ASSERT_TRUE(SearchShows("Night Drive", 1));
    EXPECT_EQ(window.GetSearchPanel()->GetResults().GetRows()[0]->GetCueID(), road::kNightDriveId);
    for (const auto& entry : fs::directory_iterator(m_Environment->Common()))
        EXPECT_NE(entry.path().filename().string().rfind(".demo-library-", 0), 0u) << entry.path();
    ::Save(Snapshot(window), "first-run-demo-added.png");

    // A second start: no box, and no store connect now that "don't show again" was ticked.
    Stop();
    ASSERT_TRUE(StartFresh(true, false));
    EXPECT_FALSE(m_pWindow->IsFirstRun());
    EXPECT_TRUE(m_Boxes.texts.empty()) << ::testing::PrintToString(m_Boxes.texts);
    EXPECT_EQ(m_iStoreConnects, 0);
    EXPECT_EQ(m_StartupSteps, (std::vector<std::string>{"update check", "store connection"}));
}

TEST_F(FirstRunTest, DecliningTheDemoLeavesAWorkingEmptyWindow)
{
    // An installation with no store address set: the store's box says so and names no empty host.
    ScopedEnvironment noStore;
    noStore.Set("TW_SHIPPING_HOST", "");
    SLocation::Get()->LoadWebHosts();
    ASSERT_TRUE(StartFresh(false, false));
    EXPECT_EQ(m_Boxes.Count("No music library"), 1u);
    EXPECT_EQ(m_Boxes.Count("No store is set up for this installation"), 1u) << ::testing::PrintToString(m_Boxes.texts);
    EXPECT_EQ(m_Boxes.Count("endpoints.txt") + m_Boxes.Count("TW_SHIPPING_HOST"), 0u) << "the setting is named in the log";
    EXPECT_EQ(m_Boxes.Count("cannot be reached"), 0u) << ::testing::PrintToString(m_Boxes.texts);
    // With no store, nothing about its passwords and no login box.
    EXPECT_EQ(m_Boxes.Count("cannot remember your store password"), 0u);
    EXPECT_EQ(m_Boxes.texts.size(), 2u) << ::testing::PrintToString(m_Boxes.texts);
    EXPECT_EQ(m_iStoreConnects, 0);

    // The search finds nothing and says so; a new document opens and closes.
    ASSERT_TRUE(SearchShows("Night Drive", 0));
    EXPECT_EQ(m_pWindow->GetSearchPanel()->GetResults().GetStatusLabel().getText(), "0 items.");
    const int documents = m_pWindow->GetNumDocuments();
    m_pWindow->GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    EXPECT_EQ(m_pWindow->GetNumDocuments(), documents + 1);
    EXPECT_FALSE(fs::exists(m_Environment->Libraries() / "Master.twdb"));

    // A second start, now with a store set up: none of the first run's boxes; store connect
    // again, as "don't show again" was left clear.
    Stop();
    noStore.Set("TW_SHIPPING_HOST", "store.test");
    SLocation::Get()->LoadWebHosts();
    ASSERT_TRUE(StartFresh(true, false));
    EXPECT_EQ(m_Boxes.FirstRunOnes(), 0u) << ::testing::PrintToString(m_Boxes.texts);
    EXPECT_EQ(m_Boxes.texts.size(), m_Boxes.DatabaseProblem()) << ::testing::PrintToString(m_Boxes.texts);
    EXPECT_EQ(m_iStoreConnects, 1);
}

TEST_F(FirstRunTest, AFirstStartOnTheDemoLibraryShowsOnlyWhatIsOff)
{
    // The demo library written before the first start, as tools/run.sh does: a whole library
    // (the master database with it), so the start has no database problem to tell and no
    // update to fetch. What the first start shows then is the one box about the store, and
    // the login box only where there is a store.
    SString error;
    ASSERT_TRUE(test_support::MakeSharedDemoLibrary(SFileSpec::FromNativePath(m_Environment->Common().string(), true),
                                                    eDemoSet::kSmall, error))
        << Utf8(error);
    struct Case
    {
        const char* what;
        const char* host;
        const char* box;
        int storeConnects;
    };
    const Case cases[] = {
        {"no store set up", "", "No store is set up for this installation", 0},
        {"a store that cannot be reached", "store.test", "cannot be reached", 1},
    };
    ScopedEnvironment hosts;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hosts.Set("TW_SHIPPING_HOST", c.host);
        SLocation::Get()->LoadWebHosts();
        SUserPrefs::Get()->SetFirstRunUI(0);
        m_sPictureBox = std::string("first-run-demo-") + (c.storeConnects == 0 ? "no-store" : "store-unreachable") + ".png";
        ASSERT_TRUE(StartFresh(false, false));
        EXPECT_TRUE(m_pWindow->IsFirstRun());
        ASSERT_EQ(m_Boxes.texts.size(), 1u) << ::testing::PrintToString(m_Boxes.texts);
        EXPECT_EQ(m_Boxes.Count(c.box), 1u) << m_Boxes.texts[0];
        EXPECT_EQ(m_iStoreConnects, c.storeConnects);
        EXPECT_TRUE(m_OtherWindows.empty()) << ::testing::PrintToString(m_OtherWindows);
        EXPECT_TRUE(m_bPictured);
        // The window is usable: the demo's cues come up in the search panel.
        SCueInfo cue;
        ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
        ASSERT_TRUE(SearchShows("Night Drive", 1));
        Stop();
        m_bPictured = false;
    }
}

TEST_F(FirstRunTest, AFailedDemoBuildSaysWhyAndLeavesTheCommonFolderAsItWas)
{
    const fs::path failing = m_Environment->Root() / "bin" / "failing_demo";
    fs::create_directories(failing.parent_path());
    // It writes part of a library, then fails as a full disk would.
    std::ofstream(failing) << "#!/bin/sh\n"
                              "for last; do :; done\n"
                              "mkdir -p \"$last/Libraries\" && printf half > \"$last/Libraries/Half.twdb\"\n"
                              "echo 'make_demo_library: No space left on device' >&2\n"
                              "exit 1\n";
    ::chmod(failing.c_str(), 0755);
    const struct
    {
        fs::path tool;
        const char* said;
    } cases[] = {
        {failing, "No space left on device"},
        {m_Environment->Root() / "bin" / "missing_demo", "cannot be started"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool.string());
        SDemoLibraryBuild::SetTool({c.tool.string(), {}});
        // Each case is a first start of the user interface again.
        SUserPrefs::Get()->SetFirstRunUI(0);
        const std::set<std::string> before = FirstRunListing(m_Environment->Common());
        ASSERT_TRUE(StartFresh(true, false));
        EXPECT_EQ(m_Boxes.Count("The demo library could not be made"), 1u)
            << ::testing::PrintToString(m_Boxes.texts);
        EXPECT_EQ(m_Boxes.Count(c.said), 1u);
        Stop();
        // Only what start-up itself writes (preferences, the log) may have come.
        std::set<std::string> after = FirstRunListing(m_Environment->Common());
        for (const std::string& line : after)
            EXPECT_EQ(line.find("Half.twdb"), std::string::npos) << line;
        for (const std::string& line : after)
            EXPECT_EQ(line.rfind(".demo-library-", 0), std::string::npos) << line;
        for (const std::string& line : before)
            EXPECT_TRUE(after.count(line) != 0) << line << " went";
        for (const std::string& line : after)
            EXPECT_TRUE(before.count(line) != 0 || line.find("Preferences") != std::string::npos ||
                        line.find("logfile") != std::string::npos)
                << line << " came";
    }
}

TEST_F(FirstRunTest, ATruncatedPreferencesFileIsKeptAsBadAndTheProgramStartsOnDefaults)
{
    const fs::path file = UserPreferencesFolder() / (Utf8(SPrefs::kApplicationID) + ".plist");
    fs::create_directories(file.parent_path());
    const std::string truncated = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>first_run_ui</key>"
                                  "<integer>1</integer><key>juce_window_positions</key><string>0 0 30";
    std::ofstream(file, std::ios::binary) << truncated;
    SUserPrefs::Delete();

    ASSERT_TRUE(StartFresh(false, false));
    EXPECT_TRUE(m_pWindow->IsFirstRun());
    EXPECT_TRUE(m_pWindow->IsUsingDefaultLayout());
    std::ifstream kept(file.string() + ".bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), truncated);
    const auto now = SPropertyList::ReadFile(file);
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(now->count("first_run_ui") == 1);
}
