// The store road: the shell with the main window on the small demo and a store-only library (its
// catalogue and blocking installed, its cue's sound file not), against the stand-in store over
// verified TLS. The user logs in from the status bar, typing into the login dialog; adds the
// store-only cue to the cart and checks out in the store window; the purchase is built by the
// store, downloaded and installed, and the cue shows as installed in the search table; then it
// is placed and exported, and the export is judged by ffprobe and sox.

#include "e2e/WindowRoadFixture.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/shell/store/SAppUpdateHost.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "demo_library/SDemoCatalogue.h"
#include "engine/device/CVirtualAudioIODevice.h"
#include "foundation/jobs/SCryptoBase.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"
#include "sequence/tracks/SSeqTrack.h"
#include "store/account/SAccountMgr.h"
#include "store/requests/SPurchaseBrowser.h"
#include "store/services/SStoreInstaller.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/login/SLoginDialog.h"
#include "storeui/web/SStorePageRelay.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "storeui/web/SStoreWebWindow.h"
#include "support/ExternalTool.h"
#include "support/Screenshot.h"
#include "support/TestCertificates.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SModalBox.h"

namespace
{
// The desktop libraries the web view opens stay loaded to the end, as the X libraries do for
// every test program: what their loaders set up stays reachable, so the leak checker does not
// report it when the toolkit lets them go.
[[maybe_unused]] void* const s_StoreRoadGtk = dlopen("libgtk-3.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
[[maybe_unused]] void* const s_StoreRoadWebKit = dlopen("libwebkit2gtk-4.0.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

/** The id of the store-only cue and of its library. */
constexpr long kStoreRoadCueId = 900401;
constexpr long kStoreRoadLibraryId = 9004;

/** The small demo and one more library that the user does not own: one cue, sold by the store. */
std::vector<SDemoLibraryInfo> StoreRoadLibraries()
{
    std::vector<SDemoLibraryInfo> libraries = GetDemoLibraries(eDemoSet::kSmall);
    SDemoLibraryInfo store;
    store.id = kStoreRoadLibraryId;
    store.name = "Demo Store";
    store.description = "A cue the store sells.";
    store.blockingName = "DemoStore";
    store.volumeName = "TW DEMO STORE";
    store.signature = "TW-DEMO-STORE";
    for (const SDemoLibraryInfo& library : libraries)
        for (const SDemoCue& cue : library.cues)
            if (!cue.IsMultiLayer() && cue.type == "Music" && store.cues.empty())
                store.cues.push_back(cue);
    if (!store.cues.empty())
    {
        store.cues.front().id = kStoreRoadCueId;
        store.cues.front().name = "Harbour Lights";
        store.cues.front().description = "harbour lights calm evening store";
    }
    libraries.push_back(store);
    return libraries;
}

/** A zip archive of named texts or files. */
bool StoreRoadZip(const juce::File& archive, const std::vector<std::pair<juce::String, juce::File>>& files)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, file] : files)
        builder.addFile(file, 0, name);
    archive.deleteFile();
    juce::FileOutputStream out(archive);
    return out.openedOk() && builder.writeToStream(out, nullptr);
}

/** Acts as the user once a store window's modal run is under way. */
void StoreRoadWhenOpen(std::function<void(SStoreWebBrowser&)> user)
{
    SStoreWebBrowser::SetWindowObserver([user](SStoreWebBrowser& browser) {
        juce::MessageManager::callAsync([&browser, user] { user(browser); });
    });
}

/** Checks the condition every 20 ms with the window's run going on, then acts (also after 60 s). */
void StoreRoadPollThen(std::function<bool()> condition, std::function<void(bool)> action,
                       double deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0)
{
    const bool met = condition();
    if (met || juce::Time::getMillisecondCounterHiRes() > deadline)
    {
        action(met);
        return;
    }
    juce::Timer::callAfterDelay(20, [=] { StoreRoadPollThen(condition, action, deadline); });
}

/** Whether a client holds an established TCP connection to the port of the local host (the machine's table). */
bool StoreRoadConnectedTo(int port)
{
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", static_cast<unsigned>(port));
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (remote == wanted && state == "01")
            return true;
    }
    return false;
}

/** The search panel's row of the cue, or null. */
const SUICueInfo* StoreRoadRow(SStoreComponent& search, long id)
{
    for (const SUICueInfoPtr& row : search.GetResults().GetRows())
        if (row != nullptr && row->GetCueID() == id)
            return row.get();
    return nullptr;
}

class StoreRoad : public WindowRoadTest
{
protected:
    void SetUp() override
    {
        WindowRoadTest::SetUp();
        if (!HaveTool("openssl"))
            GTEST_SKIP() << "openssl is not installed";
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
        m_Tls = m_Environment->Root() / "tls";
        m_Served = m_Environment->Root() / "served";
        std::filesystem::create_directories(m_Tls);
        std::filesystem::create_directories(m_Served / "pkg");
        ASSERT_EQ("", MakeTestCertificates(m_Tls.string()));
        const juce::String d(m_Tls.string());
        juce::StringArray command{TW_STORE_SERVER, "--cert", d + "/server.pem", "--key", d + "/server.key", "--port-file",
                                  d + "/store.port", "--max-requests", "400", "--max-seconds", "280", "--files",
                                  juce::String(m_Served.string())};
        ASSERT_TRUE(m_Server.start(command, juce::ChildProcess::wantStdOut));
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos && m_Server.readProcessOutput(&c, 1) == 1)
            line += c;
        ASSERT_EQ(line.rfind("port ", 0), 0u) << line;
        m_Host = "127.0.0.1:" + std::to_string(std::stoi(line.substr(5)));
        m_StoreEnvironment.Set("TW_CA_FILE", m_Tls.string() + "/ca.pem");
        m_StoreEnvironment.Set("TW_SHIPPING_HOST", m_Host);
    }

    void TearDown() override
    {
        SStoreWebBrowser::SetWindowObserver(nullptr);
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SExportController::SetExportDialog(nullptr);
        SCryptoBase::ForgetContentPassPhrase();
        if (m_Server.isRunning())
            m_Server.kill();
        WindowRoadTest::TearDown();
        SStoreWebBrowser::ReleaseKeptWindow();
    }

    /**
        Writes the demo with the store-only library, takes the store cue's sound file out of the
        library into the package the store serves for its purchase, and starts the shell with the
        store's windows as the program does.
    */
    ::testing::AssertionResult StartOnStoreDemo()
    {
        const std::vector<SDemoLibraryInfo> libraries = StoreRoadLibraries();
        const SDemoCue& sold = libraries.back().cues.front();
        const SFileSpec common = SFileSpec::FromNativePath(m_Environment->Common().string(), true);
        SString error;
        if (!SDemoLibrary::Make(common, libraries, {}, error))
            return ::testing::AssertionFailure() << "the demo was not written: " << Utf8(error);
        // The purchase: the built download names one update package, which adds the sound file.
        const juce::File sound = SDemoLibrary::SoundFile(common, SDemoCatalogue::MainFileName(sold)).GetJuceFile();
        const juce::File package(juce::String((m_Served / "pkg" / "HarbourLights.TWUP").string()));
        const juce::File list(juce::String((m_Environment->Root() / "updatesystem.xml").string()));
        const juce::File info(juce::String((m_Environment->Root() / "userinformation.xml").string()));
        list.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Updates>\n  <Update>\n"
                             "    <Message lang=\"en\" title=\"Harbour Lights\">Harbour Lights</Message>\n"
                             "    <File location=\"SoundFiles\" mode=\"Add\">" + sound.getFileName() + "</File>\n"
                             "    <Source local=\"True\">" + sound.getFileName() + "</Source>\n  </Update>\n</Updates>\n");
        info.replaceWithText("<?xml version=\"1.0\"?>\n<UserInformation version=\"1\">\n"
                             "  <Download path=\"/files/pkg/HarbourLights.TWUP\"/>\n</UserInformation>\n");
        const juce::File download(juce::String((m_Served / ("c" + std::to_string(kStoreRoadCueId) + ".twdl")).string()));
        if (!sound.existsAsFile() || !StoreRoadZip(package, {{"updatesystem.xml", list}, {sound.getFileName(), sound}}) ||
            !StoreRoadZip(download, {{"userinformation.xml", info}}) || !sound.deleteFile())
            return ::testing::AssertionFailure() << "the purchase's packages were not made";

        juce::File(juce::String((m_Environment->Common() / "debugoptions.txt").string())).replaceWithText("logging=on\n");
        InstallStoreServices();
        InstallUpdateHost();
        InstallStoreWindows();
        AppShell::Parts parts;
        parts.channel = m_Bus->Launch({}).channel;
        parts.quit = [this](int value) { m_Quits.push_back(value); };
        parts.makeMainWindow = [this]() -> std::unique_ptr<SMainWindowBase> {
            SUserPrefs::Get()->SetShowTimelineWithNewDoc(false);
            // The store-connect welcome of the delayed start-up was seen before.
            SUserPrefs::Get()->SetDontShowStoreConnect(true);
            auto made = std::make_unique<SMasterWindow>(SMasterWindow::Options{[this] { m_Quits.push_back(0); }, {}, {}});
            m_pWindow = made.get();
            return made;
        };
        parts.store = std::make_unique<SStoreUIShellStore>();
        SRunModeInfo runMode;
        runMode.m_bSilent = true;
        SAppInfo::Get()->SetRunModeInfo(runMode);
        m_pScanWatch = std::make_unique<ScanWatch>();
        m_Shell = std::make_unique<AppShell>(std::move(parts));
        m_Shell->Initialise({});
        if (!m_Shell->IsStartupCompleted() || m_pWindow == nullptr)
            return ::testing::AssertionFailure() << "the shell did not start; quits: " << m_Quits.size();
        // The updater's queue is kept enciphered under the content pass phrase, which a real
        // installation reads from its secrets file at start-up.
        std::string phrase;
        for (int i = 0; i < 157; ++i)
            phrase += static_cast<char>('!' + (i * 37) % 90);
        if (!SCryptoBase::ConfigureContentPassPhrase(phrase))
            return ::testing::AssertionFailure() << "the content pass phrase was refused";
        SWebHosts hosts;
        hosts.shipping = SString(juce::String(m_Host));
        SLocation::Get()->SetWebHosts(hosts);
        return ::testing::AssertionSuccess();
    }

    /** A page of the stand-in store, fetched with curl. */
    std::string StoreAsk(const std::string& path)
    {
        return RunTool({"curl", "-s", "--cacert", juce::String(m_Tls.string()) + "/ca.pem",
                        juce::String("https://" + m_Host + path)})
            .toStdString();
    }
    /** What the stand-in store served. */
    std::string StoreLog() { return StoreAsk("/__log"); }

    std::filesystem::path m_Tls, m_Served;
    juce::ChildProcess m_Server;
    std::string m_Host;
    ScopedEnvironment m_StoreEnvironment;
};
} // namespace

TEST_F(StoreRoad, TheUserLogsInBuysTheStoreCueWatchesItInstallAndPlacesAndExportsIt)
{
    // Exports render through the sound engine on a device of their own that never waits.
    ScopedEnvironment devices;
    devices.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
    CVirtualDeviceConfig device;
    device.name = "Store Road Device";
    device.outputChannelNames = CVirtualDeviceConfig::channelNames(2);
    device.realTime = false;
    CVirtualAudioIODeviceType::setDevices({device});
    struct DeviceGoes
    {
        ~DeviceGoes()
        {
            CDeviceManager::Destroy();
            CSoundEngineUtil::closeApp();
            CVirtualAudioIODeviceType::resetDevices();
        }
    } deviceGoes;

    // Only the login dialog is answered here.
    std::function<int(juce::Component&)> loginAnswer;
    SCrossPlatformDlg::SetAnswerer([&loginAnswer](juce::Component& shown) {
        return dynamic_cast<SLoginDialog*>(&shown) != nullptr && loginAnswer ? loginAnswer(shown) : 0;
    });
    ASSERT_TRUE(StartOnStoreDemo());
    SMasterWindow& window = *m_pWindow;
    window.setTopLeftPosition(0, 0);
    window.setSize(1400, 800);
    AnswerBoxes();
    SCueInfo sold;
    ASSERT_TRUE(ReadyCue(kStoreRoadCueId, sold));
    EXPECT_FALSE(sold.IsOnline()) << "the store cue's sound file is not installed";
    Flush();

    // The cue found by name in the search panel: a store row, not installed.
    SStoreComponent& search = *window.GetSearchPanel();
    window.ShowStore(false);
    for (const juce::juce_wchar c : juce::String("Harbour Lights"))
        search.GetSearchBox().keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
    ASSERT_TRUE(PumpUntil([&] { return StoreRoadRow(search, kStoreRoadCueId) != nullptr; }));
    int row = -1;
    for (size_t i = 0; i < search.GetResults().GetRows().size(); ++i)
        if (search.GetResults().GetRows()[i] != nullptr &&
            search.GetResults().GetRows()[i]->GetCueID() == kStoreRoadCueId)
            row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(StoreRoadRow(search, kStoreRoadCueId)->IsOnline());
    search.GetResults().GetTable().selectRow(row);
    Flush();
    ASSERT_EQ(search.GetCurator().GetCueInfo().GetCueID(), kStoreRoadCueId);

    // Log In from the status bar's link: the login dialog, typed into and confirmed. The account
    // has no downloads pending from earlier purchases.
    ASSERT_FALSE(StoreAsk("/__inject?pending=empty").empty());
    SStatusBarComponent& status = *window.GetStatusBar();
    ASSERT_EQ(SStatusBarComponent::GetLoginMenuItem(), SStatusBarComponent::kItemLogIn);
    bool typed = false;
    std::string greeting;
    loginAnswer = [&](juce::Component& shown) {
        auto* login = dynamic_cast<SLoginDialog*>(&shown);
        for (auto [editor, text] : {std::pair<juce::TextEditor*, juce::String>{&login->GetEmailEditor(), "bob@example.test"},
                                    {&login->GetPasswordEditor(), "bob"}})
        {
            editor->selectAll();
            for (const juce::juce_wchar c : text)
                editor->keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        }
        typed = true;
        login->GetOkButton().triggerClick();
        PumpUntil([&] { return SAccountMgr::Get()->GetLoginPhase() == SAccountMgr::kLoggedIn && !login->GetBusyIcon().isVisible(); });
        greeting = login->GetStatusLabel().getText().toStdString();
        return 0;
    };
    status.OnLoginMenuResult(SStatusBarComponent::kItemLogIn);
    ASSERT_TRUE(typed) << "the login dialog showed";
    ASSERT_EQ(SAccountMgr::Get()->GetLoginPhase(), SAccountMgr::kLoggedIn) << greeting << "\n" << StoreLog();
    EXPECT_EQ(greeting, "Login successful. Hi Bob!");
    ASSERT_TRUE(PumpUntil([] { return SStatusBarComponent::GetLoginMenuItem() == SStatusBarComponent::kItemLogOut; }));

    // Add To Cart for the selected cue: the store window shows the add's page and is closed.
    // The panel may search again when the login has changed, so the cue is chosen once more
    // (every half second) until the bar offers it.
    juce::uint32 chosen = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (search.GetCurator().GetCueInfo().GetCueID() == kStoreRoadCueId && status.GetAddButton().isEnabled())
            return true;
        if (juce::Time::getMillisecondCounter() - chosen > 500)
        {
            chosen = juce::Time::getMillisecondCounter();
            for (size_t i = 0; i < search.GetResults().GetRows().size(); ++i)
                if (search.GetResults().GetRows()[i] != nullptr &&
                    search.GetResults().GetRows()[i]->GetCueID() == kStoreRoadCueId)
                {
                    search.GetResults().GetTable().deselectAllRows();
                    search.GetResults().GetTable().selectRow(static_cast<int>(i));
                }
        }
        return false;
    })) << status.GetAddButton().getButtonText();
    bool added = false;
    StoreRoadWhenOpen([&](SStoreWebBrowser& browser) {
        StoreRoadPollThen([&] { return browser.GetWindow()->GetReported().size() >= 1; },
                          [&](bool met) {
                              added = met;
                              browser.GetWindow()->closeButtonPressed();
                          });
    });
    status.GetAddButton().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return added && !SPurchaseBrowserBase::IsVisibleWindowOpen(); }));
    EXPECT_EQ(SAccountMgr::Get()->GetNumItemsInCart(), 1u);
    EXPECT_NE(StoreLog().find("GET /store/qvr/add/ cookie=ok"), std::string::npos);

    // The cart button: the cart in the store window; the checkout there posts its form, the
    // purchase is built, downloaded and installed while the window is open.
    bool cartShown = false, installed = false, closed = false;
    StoreRoadWhenOpen([&](SStoreWebBrowser& browser) {
        cartShown = true;
        StoreRoadPollThen([&] { return browser.GetWindow()->GetReported().size() >= 1; },
                          [&](bool) {
                              const std::string prefix = browser.GetRelay()->GetPrefix();
                              browser.GetWindow()->GetView().goToURL(juce::String(prefix + "store/qvr/checkout?submit=1"));
                              StoreRoadPollThen(
                                  [&] {
                                      SCueInfo now;
                                      return SLibraryMgr::Get()->GetCueFromID(kStoreRoadCueId, now) && now.IsOnline();
                                  },
                                  [&](bool met) {
                                      installed = met;
                                      Save(Snapshot(window), "store_road_bought.png");
                                      browser.GetWindow()->closeButtonPressed();
                                      closed = true;
                                  });
                          });
    });
    // The bar enables its cart button when the cart's change is delivered from the queue; a
    // click before that would fall on a disabled button, as it would for the user.
    ASSERT_TRUE(PumpUntil([&] { return status.GetCartButton().isEnabled(); }));
    status.GetCartButton().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return closed && !SPurchaseBrowserBase::IsVisibleWindowOpen(); })) << cartShown;
    const std::string log = StoreLog();
    ASSERT_TRUE(installed) << log << "\nboxes: " << ::testing::PrintToString(m_Shown) << "\n"
                           << juce::File(juce::String((m_Environment->Common() / "logfile.txt").string())).loadFileAsString();
    EXPECT_NE(log.find("POST /store/qvr/checkout/process cookie=ok"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /files/c" + std::to_string(kStoreRoadCueId) + ".twdl"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /files/pkg/HarbourLights.TWUP"), std::string::npos) << log;
    EXPECT_EQ(SAccountMgr::Get()->GetNumItemsInCart(), 0u);

    // The search table shows the cue installed.
    search.GetSearchBox().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(PumpUntil([&] {
        const SUICueInfo* shown = StoreRoadRow(search, kStoreRoadCueId);
        return shown != nullptr && shown->IsOnline();
    }));
    for (size_t i = 0; i < search.GetResults().GetRows().size(); ++i)
        if (search.GetResults().GetRows()[i] != nullptr &&
            search.GetResults().GetRows()[i]->GetCueID() == kStoreRoadCueId)
        {
            EXPECT_EQ(search.GetResults().GetTable().getModel()->getCellTooltip(static_cast<int>(i),
                                                                                SStoreTableModel::kColumnIcon),
                      "Installed");
        }

    Save(Snapshot(window), "store_road_installed.png");

    // Placed like the road's cue and exported as WAV: ffprobe and sox hear it.
    window.GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView& tab = *window.GetDocument(0);
    ASSERT_TRUE(PumpUntil([&] { return window.GetCommandManager().getFirstCommandTarget(0) == &tab; }));
    ASSERT_TRUE(SLibraryMgr::Get()->GetCueFromID(kStoreRoadCueId, sold));
    EXPECT_TRUE(sold.IsOwned()) << "the bought cue is the user's";
    const SRangeTime range(0.0, 12.0);
    SBroadcast::Get()->Broadcast(kMsgInsertCue, nullptr, &sold, const_cast<SRangeTime*>(&range));
    Flush();
    ASSERT_TRUE(PumpUntil([&] {
        SSeqTrack::TrackList tracks;
        tab.GetDocument().GetTracks(tracks,
                                    static_cast<SSeqTrackBase::eTrackUsage>(SSeqTrackBase::eUsageGroup | SSeqTrackBase::eUsageAudio),
                                    SSeqTrackBase::eTrackSearchAny);
        for (const auto& track : tracks)
            if (const auto* placed = dynamic_cast<const SSeqTrack*>(track.get()); placed != nullptr && placed->GetNumElements() > 0)
                return true;
        return false;
    })) << ::testing::PrintToString(m_Shown);
    const juce::File wav(juce::String((m_Environment->Root() / "store-road.wav").string()));
    SExportController::SetExportDialog([](const SExportDialogRequest& request) {
        request.settings->m_eFileType = SExportSettings::eFileWAV;
        return true;
    });
    SFileChooser::SetAnswerer([wav](const SFilePanelRequest&) { return juce::Array<juce::File>{wav}; });
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kExport, false));
    juce::File exported;
    ASSERT_TRUE(PumpUntil([&] {
        for (const juce::File& f : wav.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.wav"))
            if (f.getFileName().endsWith(wav.getFileName()) && f.getSize() > 44)
                exported = f;
        return exported != juce::File();
    }));
    if (HaveTool("ffprobe"))
    {
        const double seconds = RunTool({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                        "default=noprint_wrappers=1:nokey=1", exported.getFullPathName()})
                                   .getDoubleValue();
        EXPECT_NEAR(seconds, 12.0, 0.1) << "the placed 12 s";
    }
    if (HaveTool("sox"))
    {
        const juce::String said = RunTool({"sh", "-c", "sox \"$0\" -n stat 2>&1", exported.getFullPathName()});
        double peak = -1.0;
        for (const juce::String& line : juce::StringArray::fromLines(said))
            if (line.startsWith("Maximum amplitude:"))
                peak = line.fromFirstOccurrenceOf(":", false, false).trim().getDoubleValue();
        EXPECT_GT(peak, 0.01) << "the bought cue sounds: " << said;
    }
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

// A store request whose page never ends when the user quits: the quit cancels it and the
// program is gone within 2 s, nothing of the request left; the store, which serves one
// connection at a time, answers the next client at once, so the program's connection was
// closed rather than left behind.
TEST_F(StoreRoad, AStoreRequestStillRunningAtQuitIsCancelledAndTheQuitDoesNotWait)
{
    ASSERT_TRUE(StartOnStoreDemo());
    SQVRApplicationController* application = SQVRApplicationController::Get();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(PumpUntil([application] {
        return !application->IsDelayedStartupPending() && !SPurchaseBrowserBase::IsAsyncRequestHeld();
    })) << "the start-up's own store requests ended";
    ASSERT_NE(StoreAsk("/__inject?next=hang"), "");
    ASSERT_TRUE(SPurchaseBrowserBase::AsyncCartCheck(false));
    // The transfer is stepped by the message loop: its connection to the store is made and the
    // page it asked for stalls.
    const int port = std::stoi(m_Host.substr(m_Host.rfind(':') + 1));
    ASSERT_TRUE(PumpUntil([port] { return StoreRoadConnectedTo(port); })) << "the request reached the store";
    ASSERT_TRUE(SPurchaseBrowserBase::IsAsyncRequestHeld()) << "the page never ends";

    const auto start = std::chrono::steady_clock::now();
    m_Shell->SystemRequestedQuit();
    m_Shell.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "the quit waited for the stalled page";
    EXPECT_FALSE(SPurchaseBrowserBase::IsAsyncRequestHeld()) << "nothing of the request outlives the quit";
    EXPECT_FALSE(StoreRoadConnectedTo(port)) << "the connection was closed";
    // Bounded: a connection left open would hold the store until the page's own end.
    const std::string log =
        RunTool({"curl", "-s", "--max-time", "5", "--cacert", juce::String(m_Tls.string()) + "/ca.pem",
                 juce::String("https://" + m_Host + "/__log")})
            .toStdString();
    EXPECT_NE(log.find("GET "), std::string::npos) << "the store answers the next client";
}
