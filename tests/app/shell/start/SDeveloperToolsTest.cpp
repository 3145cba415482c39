// The developer option: which command lines it takes, the reset of both preference stores, and
// the command tests run on the active document only.
#include "app/shell/ShellFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "app/controllers/SDocumentData.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/shell/start/SDeveloperTools.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "engine/DeviceFixture.h"
#include "foundation/log/SLog.h"
#include "library/manager/SLibraryMgr.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "platform/credentials/CredentialStore.h"
#include "support/TempTree.h"

namespace
{
using Arguments = std::vector<std::string>;

// TakeOptions edits the argument vector in place: it removes each recognised option with its
// action and keeps the other arguments in their order. Each row gives the line, the request
// expected from it and what must be left. A refused row expects no purge and no tests even where a
// valid option stood before the bad one, so a refusal drops the whole request.
TEST(SDeveloperTools, TakesItsOptionsAndLeavesTheFiles)
{
    struct Case
    {
        Arguments given;
        bool purge;
        // The command line counts the tests from one and the request counts them from zero: test1
        // and test5 give 0 and 4. That puts test0 and test6 just outside the range, and both are
        // refused.
        std::vector<long> tests;
        bool serverTest;
        bool refused;
        Arguments left;
    };
    const Case cases[] = {
        {{"a.twp", "b.twp"}, false, {}, false, false, {"a.twp", "b.twp"}},
        {{"--dev", "purge-prefs"}, true, {}, false, false, {}},
        {{"a.twp", "--dev", "test1", "--dev", "test5", "b.twp"}, false, {0, 4}, false, false, {"a.twp", "b.twp"}},
        {{"--dev", "test3", "--dev", "purge-prefs"}, true, {2}, false, false, {}},
        {{"--dev", "server-test", "a.twp"}, false, {}, true, false, {"a.twp"}},
        {{"--dev", "server-test", "--dev", "test2"}, false, {1}, true, false, {}},
        // An action that is not one of them refuses the whole line, files left as they were.
        {{"a.twp", "--dev"}, false, {}, false, true, {"a.twp", "--dev"}},
        {{"--dev", "test0", "a.twp"}, false, {}, false, true, {"--dev", "test0", "a.twp"}},
        {{"--dev", "test6"}, false, {}, false, true, {"--dev", "test6"}},
        {{"--dev", "purge-prefs", "--dev", "a.twp"}, false, {}, false, true, {"--dev", "purge-prefs", "--dev", "a.twp"}},
        {{"--dev", "test1x"}, false, {}, false, true, {"--dev", "test1x"}},
        {{"--dev", "server-test", "--dev", "servertest"}, false, {}, false, true, {"--dev", "server-test", "--dev", "servertest"}},
    };
    for (const Case& c : cases)
    {
        // The call changes its argument, so each row works on a copy and the given line stays
        // whole for the trace.
        Arguments arguments = c.given;
        SCOPED_TRACE(testing::PrintToString(c.given));
        const SDeveloperTools::Request request = SDeveloperTools::TakeOptions(arguments);
        EXPECT_EQ(request.purgePreferences, c.purge);
        EXPECT_EQ(request.commandTests, c.tests);
        EXPECT_EQ(request.serverTest, c.serverTest);
        EXPECT_EQ(!request.error.empty(), c.refused) << request.error;
        // IsEmpty says nothing of a refusal: a refused line leaves no purge, no server test and no
        // tests, so it counts as empty too. A caller has to look at the error text to tell it from
        // a line without options.
        EXPECT_EQ(request.IsEmpty(), !c.purge && !c.serverTest && c.tests.empty());
        EXPECT_EQ(arguments, c.left);
    }
}

// Each value set here differs from the one expected after the purge, so a purge that skipped a
// store or a key would fail the test.
TEST(SDeveloperTools, PurgeResetsBothPreferenceStores)
{
    TempTree tree;
    // The password goes to a credential store held in memory, so the test leaves the credentials
    // of the machine it runs on alone.
    auto credentials = std::make_shared<platform::InMemoryCredentialStore>();
    SUserPrefs user(tree.Root() / "user.plist", credentials);
    // The shared store keeps to the user store given by address, so the user store is declared
    // first and outlives it.
    SAppPrefs shared(tree.Root() / "shared.plist", &user);
    ASSERT_TRUE(shared.SetStrictExportNaming(false));
    ASSERT_TRUE(shared.SetAffiliate(SString(u"partner")));
    ASSERT_TRUE(user.SetAutoUpdate(false));
    ASSERT_TRUE(user.SetOnlineLoginName(SString(u"someone")));
    ASSERT_TRUE(user.SetOnlineLoginPassword(SString(u"protected")));

    EXPECT_TRUE(SDeveloperTools::PurgePreferences(shared, user));
    EXPECT_TRUE(shared.GetStrictExportNaming());
    EXPECT_TRUE(shared.GetAffiliate().IsEmpty());
    EXPECT_TRUE(user.GetAutoUpdate());
    EXPECT_TRUE(user.GetOnlineLoginName().IsEmpty());
    EXPECT_TRUE(user.GetOnlineLoginPassword().IsEmpty()) << "the remembered password is forgotten";
}

/** A document of the shell under a real project controller. */
struct DeveloperToolsDocument : SShellProjectCalls
{
    // The controller is given the address of data, which is declared before it and is therefore
    // already constructed here. The reverse order of destruction keeps data alive until the
    // controller is gone.
    DeveloperToolsDocument() : controller(&data) { controller.Initialize(); }
    SMessageId* GetMessageId() override { return &id; }
    void SetPlaybackMode(int) override {}
    STime GetTime() override { return 0.0; }
    STime GetRecommendedElementLength(const STime&) override { return 30.0; }
    SJuceSoundEngine* GetSoundEngine() override { return nullptr; }
    SQVRProjectController* GetProjectController() override { return &controller; }

    SMessageId id;
    SDocumentData data;
    SQVRProjectController controller;
};

// Collects log messages as UTF-8 text, so that a test can compare the exact lines one command
// wrote.
class LogLines : public SLogListener
{
public:
    void OnLogMessage(const SLogMessage& message) override { lines.push_back(Utf8(message.GetMessage())); }
    std::vector<std::string> Drain()
    {
        // Messages wait in the log until its periodic action delivers them. Without this loop a
        // line would be missed now and turn up in a later call.
        while (SLog::Get()->GetPendingCount() > 0)
            SLog::Get()->DoPeriodicAction();
        std::vector<std::string> taken;
        // The swap empties the member as it hands the lines over, so each call returns only what
        // came since the one before.
        taken.swap(lines);
        return taken;
    }
    std::vector<std::string> lines;
};

/** The shell's environment with a document's engine on a virtual device, all put back after. */
class DeveloperToolsShellTest : public shell::ShellTest
{
protected:
    DeveloperToolsShellTest() : store(calls)
    {
        // A device manager or engine left by an earlier test goes first, so that the next one is
        // made under the variable and the virtual device set below.
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        m_Environment.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        CVirtualDeviceConfig device = VirtualDevice("Developer Device");
        device.realTime = false;
        CVirtualAudioIODeviceType::setDevices({device});
        // Deferred calls are only collected and never run here, so nothing of a controller happens
        // later behind the test's back.
        SQVRProjectController::SetDeferredCall([this](int, std::function<void()> call) { deferred.push_back(std::move(call)); });
    }
    ~DeveloperToolsShellTest() override
    {
        // The hook captures this fixture, so it is cleared before the teardown below, which could
        // otherwise add a call to a dying object.
        SQVRProjectController::SetDeferredCall(nullptr);
        SApplicationController::Destroy();
        SLibraryMgr::Destroy();
        SSoundFileMgr::Destroy();
        CDeviceManager::Destroy();
        CSoundEngineUtil::closeApp();
        CVirtualAudioIODeviceType::resetDevices();
    }
    shell::RecordingStore store;
    std::vector<std::function<void()>> deferred;
};

// RunCommandTest takes the zero-based number and answers false in three situations: no application
// controller, no active document, or a number outside 0 to 4.
TEST_F(DeveloperToolsShellTest, CommandTestsRunOnTheActiveDocumentOnly)
{
    // Before the application controller exists there is nothing to run a test on.
    EXPECT_FALSE(SDeveloperTools::RunCommandTest(1));
    SQVRApplicationController* application = SQVRApplicationController::Initialize(&store);
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(SDeveloperTools::RunCommandTest(1)) << "no active document";

    SLog::Get();
    LogLines log;
    // Whatever the start has logged is thrown away, so that the exact comparison below sees only
    // the lines of the command.
    log.Drain();
    {
        DeveloperToolsDocument document;
        application->SetActiveProject(&document);
        EXPECT_TRUE(SDeveloperTools::RunCommandTest(1));
        // The document's mix has no name and no layers, which gives the empty quotes and the count
        // of 0.
        EXPECT_EQ(log.Drain(), std::vector<std::string>{"Layer mix \"\", 0 layers:"});
        EXPECT_TRUE(SDeveloperTools::RunCommandTest(0));
        EXPECT_TRUE(SDeveloperTools::RunCommandTest(4));
        EXPECT_TRUE(log.Drain().empty());
        for (long number : {-1L, 5L})
            EXPECT_FALSE(SDeveloperTools::RunCommandTest(number)) << number;
        // The application was given the address of a local document. It is cleared, and the
        // waiting broadcasts are delivered, while the document still exists; otherwise a late
        // message could reach a destroyed object.
        application->SetActiveProject(nullptr);
        Broadcaster().BroadcastAllWaiting();
    }
    EXPECT_FALSE(SDeveloperTools::RunCommandTest(1));
}
} // namespace
