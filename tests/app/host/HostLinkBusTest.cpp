// The host links end to end on a session bus: the host client, a process of its own, plays
// the host editor's plug-in; the program's channel, dispatch and plug-in manager answer.
// Each test runs inside a private bus (see tests/CMakeLists.txt) and skips without one.
// Hostile messages off the in-memory bus are refused before any link sees them.

#include <unistd.h>

#include "app/CommFixture.h"
#include "app/comm/MApplicationModalMode.h"
#include "app/host/HostLinkFixture.h"
#include "app/host/MFCPXPluginController.h"
#include "app/host/SAdobePluginController.h"
#include "platform/bus/DBusNotificationChannel.h"

namespace
{
// Joins the fixture's manager to a real bus in both directions: the dispatch hands incoming
// messages to the manager as its handler, and the manager answers through the dispatch as its
// channel.
class HostLinkBusTest : public HostLinkTest
{
protected:
    void SetUp() override
    {
        HostLinkTest::SetUp();
        // The process id keeps test processes running at the same time from claiming one another's
        // service name.
        options.serviceName = "com.tunewright.CuesmithPro.LinkTest" + std::to_string(::getpid());
        platform::ApplicationLaunch launch = platform::DBusNotificationChannel::Launch({}, options);
        // Any outcome but being first on the name skips the test. The skip returns from here with
        // comm and dispatch still null; TearDown runs all the same and copes, since resetting an
        // empty pointer does nothing.
        if (launch.outcome != platform::ApplicationLaunch::Outcome::first)
            GTEST_SKIP() << "no session bus: " << launch.error;
        comm = std::make_unique<CommObj>(launch.channel, u"QVRCommApp", u"QVRCommPlugin");
        dispatch = std::make_unique<MHostNotificationDispatch>(comm.get());
        dispatch->CompleteStartup();
        dispatch->SetHandler(&manager);
        manager.SetChannel(dispatch.get());
        spot = Folder("Spot");
    }

    void TearDown() override
    {
        // Taken down from the user to the used: the manager drops its pointer to the dispatch
        // before that is destroyed, and the dispatch, built on a raw pointer to comm, goes before
        // comm.
        manager.SetChannel(nullptr);
        dispatch.reset();
        comm.reset();
        HostLinkTest::TearDown();
    }

    // Puts this run's service name and a timeout in front of the words, so each client talks to
    // this process and does not wait without end.
    juce::StringArray Arguments(std::initializer_list<std::string> words) const
    {
        juce::StringArray arguments{"--name", options.serviceName.c_str(), "--timeout", "30"};
        for (const std::string& word : words)
            arguments.add(juce::String::fromUTF8(word.c_str()));
        return arguments;
    }

    platform::DBusNotificationChannel::Options options;
    std::unique_ptr<CommObj> comm;
    std::unique_ptr<MHostNotificationDispatch> dispatch;
    std::string spot;
};

using HostLinkMemoryTest = HostLinkTest;
} // namespace

// Two rounds with one file: the first delivers new music under a name the program chooses, the
// second hands that file back and expects it to be replaced in place.
TEST_F(HostLinkBusTest, APremiereHostGetsNewMusicAndThenEditsIt)
{
    // New music: the link opens the store panel; the user sends the Curator cue.
    HostClient client(Arguments({"send", "PremiereInitInfo", "Host=PPro", "ProjectType=New", "Path=" + spot + "/Music.aif",
                                 "--wait", "ExportComplete", "--wait", "ExportCancelled"}));
    ASSERT_TRUE(client.Started());
    // The client is another process, so its request arrives only while messages are pumped; the
    // link looked up next does not exist before that.
    ASSERT_TRUE(PumpUntil([this] { return !app.window.calls.empty(); }));
    ASSERT_NE(nullptr, manager.GetAdobeLink());
    EXPECT_EQ(ePlugInPremierePro, manager.GetPluginType());
    ASSERT_TRUE(manager.GetAdobeLink()->SendToAdobe());
    const std::string delivered = spot + "/Cuesmith Pro/Spot Music.aiff";
    Finished finished = client.Wait();
    EXPECT_EQ(0, finished.exitCode);
    // The acknowledgement comes first, then the outcome. Either of the two awaited outcomes ends
    // the client's wait, so one ExportComplete and no ExportCancelled is the full output. The path
    // is the delivered one, not the Music.aif asked for.
    EXPECT_EQ("PremiereElementInitAcknowledged\nExportComplete\tPath=" + delivered + "\n", finished.output);
    EXPECT_EQ(SUserPrefs::Get()->GetPremProSampleRate(), app.curator.preview.exports.at(0).m_eQuality);

    // The host hands the delivered file back: the program opens its project and replaces it.
    manager.CloseConnection(ePluginControllerAny);
    HostClient again(Arguments({"send", "FileInfo", "Host=PPro", "ProjectType=Existing", "Path=" + delivered,
                                "--wait", "ExportComplete", "--wait", "ExportCancelled"}));
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(PumpUntil([this] { return !app.opened.empty(); }));
    EXPECT_EQ(std::vector<std::string>{delivered}, app.opened);
    // The music is open on the timeline, which is sent.
    ASSERT_TRUE(manager.GetAdobeLink()->ExportToPlugin(false));
    finished = again.Wait();
    // The path is unchanged, with no "(2)" added, because the program exported this file itself.
    EXPECT_EQ("PremiereElementInitAcknowledged\nExportComplete\tPath=" + delivered + "\n", finished.output);
    EXPECT_EQ(delivered, app.timeline.exports.at(0).m_TargetFile.GetNativePath());
}

// The counterpart to replacing in place: the name Dialogue.wav is taken by a file of the host's,
// so the export goes to Dialogue(2).wav beside it.
TEST_F(HostLinkBusTest, AHostPathToAFileWeDidNotExportIsLeftUntouched)
{
    ASSERT_TRUE(WriteSoundFile(spot + "/Dialogue.wav", false));
    // The content is kept, not just the fact that the file exists, so an overwrite under the same
    // name would show.
    const std::string before = TempTree::Read(spot + "/Dialogue.wav");
    HostClient client(Arguments({"send", "PremiereInitInfo", "Host=AfterEffects", "ProjectType=Existing",
                                 "Path=" + spot + "/Dialogue.wav", "--wait", "ExportComplete", "--wait",
                                 "ExportCancelled"}));
    ASSERT_TRUE(client.Started());
    ASSERT_TRUE(PumpUntil([this] { return !app.opened.empty(); }));
    ASSERT_TRUE(manager.GetAdobeLink()->ExportToPlugin(false));
    const Finished finished = client.Wait();
    EXPECT_EQ("PremiereElementInitAcknowledged\nExportComplete\tPath=" + spot + "/Dialogue(2).wav\n", finished.output);
    EXPECT_EQ(before, TempTree::Read(spot + "/Dialogue.wav"));
}

TEST_F(HostLinkBusTest, AFailedExportIsAnsweredWithExportCancelled)
{
    // Makes the Curator's export fail, so that the error travels back through the link to the
    // host.
    app.curator.exportError = -128;
    HostClient client(Arguments({"send", "PremiereInitInfo", "Host=PPro", "Path=" + spot + "/Music.aif", "--wait",
                                 "ExportComplete", "--wait", "ExportCancelled"}));
    ASSERT_TRUE(client.Started());
    // Waits for the link as well as the window call, because the next step dereferences the link.
    ASSERT_TRUE(PumpUntil([this] { return manager.GetAdobeLink() != nullptr && !app.window.calls.empty(); }));
    EXPECT_FALSE(manager.GetAdobeLink()->SendToAdobeCurator());
    EXPECT_EQ("PremiereElementInitAcknowledged\nExportCancelled\n", client.Wait().output);
    // A failed export ends the link too; the host has to start again with a new request.
    EXPECT_EQ(nullptr, manager.GetAdobeLink());
}

TEST_F(HostLinkBusTest, HostCancelDuringTheExportsModalRunEndsTheLinkWithoutAFile)
{
    HostClient client(Arguments({"send", "PremiereInitInfo", "Host=PPro", "Path=" + spot + "/Music.aif", "--wait",
                                 "PremiereElementInitAcknowledged"}));
    ASSERT_TRUE(client.Started());
    EXPECT_EQ(0, client.Wait().exitCode);
    ASSERT_TRUE(PumpUntil([this] { return manager.GetAdobeLink() != nullptr && !app.window.calls.empty(); }));

    // Differs from both ways the run can end, 0 for the host's cancel and 99 for the fallback, so
    // a callback that never ran would also fail the check.
    int modalResult = -1;
    // Called from within SendToAdobeCurator below, so the whole modal run nests inside the export
    // and the locals captured by reference are still alive.
    app.curator.preview.onExport = [&](SExportSettings&) {
        EXPECT_EQ(MApplicationModalMode::kHostRun, MApplicationModalMode::Get());
        juce::Component progress;
        progress.enterModalState(false);
        // Sent once the component is modal; the message is handled while the loop below runs.
        HostClient cancel(Arguments({"send", "HostCancel"}));
        // Only the host's cancel can end this run early; the timer keeps a broken build from hanging.
        struct Fallback : juce::Timer
        {
            explicit Fallback(juce::Component& modal) : m_Modal(modal) { startTimer(60000); }
            void timerCallback() override
            {
                // A JUCE timer repeats until stopped, and one firing is enough.
                stopTimer();
                m_Modal.exitModalState(99);
            }
            juce::Component& m_Modal;
        } fallback(progress);
        // Returns the value given to exitModalState, which tells who ended the run.
        modalResult = progress.runModalLoop();
        cancel.Wait();
        return false;
    };
    EXPECT_FALSE(manager.GetAdobeLink()->SendToAdobeCurator());
    EXPECT_EQ(0, modalResult);
    EXPECT_EQ(nullptr, manager.GetAdobeLink());
    EXPECT_FALSE(manager.IsPluginActive());
    EXPECT_EQ("AppModeChange", app.window.calls.back());
    EXPECT_EQ(MApplicationModalMode::kNone, MApplicationModalMode::Get());
}

TEST_F(HostLinkBusTest, TheFCPXExtensionGetsItsClipThroughAnImportDocumentBesideTheAudio)
{
    // Pins the preference the audio format depends on; with it the export below is a .wav.
    SUserPrefs::Get()->SetFCPXFileType(0);
    HostClient client(Arguments({"send", "QVR::FCPX_plugin", "length=12.345", "libraryName=Show",
                                 "importName=Spot \"A\" <1>", "addTimestamp=false", "soundName=Cue & Co",
                                 "keyword=Drums"}));
    ASSERT_TRUE(client.Started());
    EXPECT_EQ(0, client.Wait().exitCode);
    // The client exits once it has sent its request, which may still be waiting to be handled
    // here.
    ASSERT_TRUE(PumpUntil([this] { return !app.window.calls.empty(); }));
    EXPECT_DOUBLE_EQ(12.345, app.window.length.GetSeconds());
    ASSERT_NE(nullptr, manager.GetFCPXLink());
    EXPECT_EQ(6, manager.ActivePlugin());

    ASSERT_TRUE(manager.ExportPluginToCurator());
    EXPECT_EQ(nullptr, manager.GetFCPXLink());
    const std::string tmp = TemporaryFolder();
    // "&" cannot stand in the names the extension gives.
    EXPECT_TRUE(std::filesystem::exists(tmp + "/Cue   Co.wav"));
    // One launch only: the import document is opened, not the audio file lying beside it.
    ASSERT_EQ(1u, launched->opened.size());
    EXPECT_EQ(tmp + "/importXML.fcpxml", launched->opened[0].second);
    const std::string document = TempTree::Read(tmp + "/importXML.fcpxml");
    SXMLDatabase xml;
    ASSERT_TRUE(xml.ImportXMLString(SDataBlock(document.data(), static_cast<unsigned long>(document.size()))));
    // The quotes and angle brackets of importName must come through the XML intact as the event's
    // name. In the clip's name "&" becomes a space, so "Cue & Co" turns into "Cue", three spaces
    // and "Co".
    EXPECT_EQ(1u, xml.Query(SString(u"/fcpxml/library/event[@name='Spot \"A\" <1>']/clip[@name='Cue   Co']")));
}

TEST_F(HostLinkMemoryTest, HostilePartsOfAMessageAreRefusedBeforeALinkSeesThem)
{
    MemoryHostChannel memory(manager);
    // One byte over the limit by itself; the slash put in front below makes it two.
    const std::string tooLong(platform::NotificationLimits::kMaxValueBytes + 1, 'p');
    // Known message names with a wrong kind of value: a boxed variant, a number and a list where
    // plain text belongs.
    const char* const refused[] = {
        "('QVRCommApp', 'FileInfo', {'Path': <'/a'>})",
        "('QVRCommApp', 'FileInfo', {'Path': 42})",
        "('QVRCommApp', 'PremiereInitInfo', {'Host': 'PPro', 'ProjectType': ['New']})",
    };
    // DeliverRaw answers with the reason for a refusal, and with an empty string when the message
    // is let through.
    for (const char* body : refused)
        EXPECT_NE("", memory.bus->DeliverRaw(body)) << body;
    EXPECT_NE("", memory.bus->DeliverRaw("('QVRCommApp', 'FileInfo', {'Path': '/" + tooLong + "'})"));
    // The body is well formed, so the sender's user id, one off from this process's own, is the
    // only ground for refusal.
    EXPECT_NE("", memory.bus->DeliverRaw("('QVRCommApp', 'FileInfo', {'Path': '/a'})", ::getuid() + 1));
    // A field of the right type whose text is no number is refused by the FCPX link.
    EXPECT_EQ("", memory.bus->DeliverRaw("('QVRCommApp', 'QVR::FCPX_plugin', {'length': 'twelve'})"));
    ASSERT_TRUE(PumpUntil([this] { return manager.GetFCPXLink() != nullptr; }));
    // Gives a late window call or reply time to turn up, since the checks that follow are all for
    // things that must not happen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    EXPECT_EQ(nullptr, manager.GetAdobeLink());
    EXPECT_TRUE(app.window.calls.empty());
    EXPECT_TRUE(memory.Replies().empty());
}
