// The landed ways to the Curator, before and after its controller is attached: the host links'
// Curator (the application controller's GetCurator), the command controller's start and length
// through the Curator dialog, and the markers panel's spotting tools through the owner's search.
#include "curator/CuratorFixture.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SDocumentData.h"
#include "app/controllers/SProjectController.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "app/spotting/SSpottingTools.h"
#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorLink.h"
#include "curator/controller/SCuratorSpottingSearch.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/types/SResult.h"
#include "project/export/SExportSettings.h"
#include "project/exporter/SExportController.h"

namespace
{
using curator::CuratorTest;
using curator::HostDouble;
using curator::RecordingTarget;
using Calls = std::vector<std::string>;

// Holds a demo library, two cues from it and the application controller, which is a process-wide
// singleton rebuilt for each test. A fatal assertion in SetUp skips the test body but still runs
// TearDown.
class CuratorLinkTest : public CuratorTest
{
protected:
    void SetUp() override
    {
        CuratorTest::SetUp();
        ASSERT_TRUE(MakeDemoLibrary());
        m_Layered = Cue(3);
        m_Single = Cue(1);
        ASSERT_GT(m_Layered.GetCueID(), 0);
        ASSERT_GT(m_Single.GetCueID(), 0);
        m_pApplication = SQVRApplicationController::Initialize(nullptr);
    }
    void TearDown() override
    {
        // Teardown runs in reverse of SetUp, so the application controller goes before the base
        // fixture; m_pApplication must not be used after this.
        SApplicationController::Destroy();
        CuratorTest::TearDown();
    }

    // Builds a throwaway document, fills it through its command controller and saves it under the
    // library root, so only the file outlives the call. An empty cue list yields a project holding
    // just a placeholder. A failed save is reported, yet the path is still returned.
    SFileSpec WriteProject(const char* name, const std::vector<std::pair<SCueInfo*, double>>& cues)
    {
        SDocumentData document;
        SQVRProjectController controller(&document);
        controller.Initialize();
        auto* command = dynamic_cast<SQVRCommandController*>(controller.GetCommandController());
        if (cues.empty())
            command->AddPlaceHolder();
        // Every cue gets 30 s from its own start, so starts of 0 and 40 give clips at 0-30 and
        // 40-70 that do not overlap.
        for (const auto& [cue, at] : cues)
            command->InsertCue(*cue, SStretchSettings(), false, nullptr, STime(at), STime(30.0), false, nullptr,
                               SSoundFileFlags());
        Flush();
        const SFileSpec file = SFileSpec::FromNativePath((m_Library->Root() / name).string());
        EXPECT_EQ(document.Save(file, false, nullptr, nullptr), 0);
        return file;
    }

    SCueInfo m_Layered;
    SCueInfo m_Single;
    SQVRApplicationController* m_pApplication = nullptr;
};

TEST_F(CuratorLinkTest, EveryWayToTheCuratorDoesNothingBeforeAttachAndForwardsOnceAfter)
{
    EXPECT_EQ(m_pApplication->GetHostLinkApplication().GetCurator(), nullptr) << "no link registered yet";
    // The owner of the controller makes the link and registers it.
    SCuratorLink link(m_pApplication->GetCurator());
    // The application is given the address of a local, so the link has to be unregistered before
    // this test returns.
    m_pApplication->SetCuratorLink(&link);
    SHostLinkCurator* curatorLink = m_pApplication->GetHostLinkApplication().GetCurator();
    // Being the same object, curatorLink sees a controller attached to link later without being
    // fetched again.
    ASSERT_EQ(curatorLink, &link);

    const SFileSpec one = WriteOneCueProject("one.seq");
    const SFileSpec several = WriteProject("several.seq", {{&m_Layered, 0.0}, {&m_Single, 40.0}});
    const SFileSpec placeholder = WriteProject("placeholder.seq", {});

    // A timeline document for the command controller and the spotting tools.
    SDocumentData document;
    SQVRProjectController documentController(&document);
    documentController.Initialize();
    auto* command = dynamic_cast<SQVRCommandController*>(documentController.GetCommandController());
    ASSERT_NE(command, nullptr);
    HostDouble host;
    SCuratorController* owned = nullptr;
    // The lambda captures owned by reference, so assigning that pointer later changes what the
    // search finds without rebuilding it.
    SCuratorSpottingSearch search(&host, [&owned] { return owned; });
    SSpottingTools tools;
    tools.SetSearch(&search);
    tools.SetProjectController(&documentController);
    tools.SetScoringRange(STime(8.0), STime(28.0));

    // ----- before attach -----
    SResult result;
    for (const SFileSpec* file : {&one, &several, &placeholder})
        EXPECT_FALSE(curatorLink->OpenDocument(*file, SBitFlags(), nullptr, &result));
    // Opening without a controller is a silent refusal: the answer is false, but no error code is
    // set.
    EXPECT_EQ(result.m_lErrorCode, 0);
    EXPECT_EQ(curatorLink->GetProjectController(), nullptr);
    SExportSettings settings;
    curatorLink->Export(settings);
    curatorLink->ResetExportSettings();
    curatorLink->NotifyPluginAvailability();
    command->SetCuratorStartAndLength(STime(3.0), STime(21.0));
    tools.OnLaunchCurator(120.0f, true);
    EXPECT_EQ(host.calls, Calls{});
    EXPECT_TRUE(m_Shown.empty());

    // ----- after attach -----
    SCuratorController curator;
    RecordingTarget target;
    curator.SetNotificationTarget(&target);
    // The link and the search learn of the controller separately: the link is handed it here,
    // while the search reads owned, so both have to be set.
    link.SetCuratorController(&curator);
    owned = &curator;
    ASSERT_NE(curatorLink->GetProjectController(), nullptr);
    EXPECT_EQ(curatorLink->GetProjectController()->GetProjectData(), curator.GetProjectData());

    // One file with the expected return value, error code and number of message boxes.
    struct OpenRow
    {
        const SFileSpec* file;
        bool answer;
        long code;
        size_t boxes;
    };
    // Two cues are refused by code alone, leaving the caller to react, while a placeholder without
    // a source file also shows the user a box.
    const OpenRow rows[] = {{&one, true, 0, 0},
                            {&several, false, SCuratorController::kResultComplexProject, 0},
                            {&placeholder, false, SCuratorController::kResultNoSourceFile, 1}};
    for (const OpenRow& row : rows)
    {
        SCOPED_TRACE(row.file->GetFileName().GetJuceString().toStdString());
        // Emptied per row so that the box count belongs to this file only.
        m_Shown.clear();
        SResult answer;
        EXPECT_EQ(curatorLink->OpenDocument(*row.file, SBitFlags(), nullptr, &answer), row.answer);
        EXPECT_EQ(answer.m_lErrorCode, row.code);
        EXPECT_EQ(m_Shown.size(), row.boxes);
    }
    // The last row was refused, so the single-cue project is opened again to have something to
    // export.
    ASSERT_TRUE(curatorLink->OpenDocument(one, SBitFlags(), nullptr, &result));
    ASSERT_TRUE(curator.IsExportEnabled());
    // Drops the notifications from opening, so the next Take covers only what follows.
    target.Take();

    // Export: once, to the host's target.
    SExportSettings hostSettings;
    hostSettings.m_eOperation = eExportToTarget;
    hostSettings.m_eFileType = SExportSettings::eFileWAV;
    hostSettings.m_TargetFile = SFileSpec::FromNativePath((m_Library->Root() / "host" / "cue.wav").string());
    SResult exportResult;
    hostSettings.m_pResult = &exportResult;
    curatorLink->Export(hostSettings);
    EXPECT_EQ(exportResult.m_lErrorCode, 0);
    EXPECT_TRUE(hostSettings.m_TargetFile.Exists()) << "the cue was rendered for the host";
    EXPECT_EQ(curator.GetExportSettings()->m_eOperation, eExportToTarget);
    // The record is a local of the caller; a pointer kept in the controller's settings would
    // dangle once the caller returns.
    EXPECT_EQ(curator.GetExportSettings()->m_pResult, nullptr) << "the host's record is not kept";
    curatorLink->ResetExportSettings();
    EXPECT_EQ(curator.GetExportSettings()->m_eOperation, eExportInteractive);

    // The user's next export of the cue asks again (the host's export left its settings without a
    // dialog), and the start given places the embedded project only for that export.
    std::vector<double> asked;
    // Notes the offset each request carries, then answers false, which cancels the export before
    // anything is rendered.
    SExportController::SetExportDialog([&](const SExportDialogRequest& request) {
        asked.push_back(request.settings->m_tEmbedOffset.GetSeconds());
        return false;
    });
    EXPECT_FALSE(curator.Export(eExportInteractive, STime(4.5))) << "cancelled in the dialog";
    // No start is passed this time, so the dialog must see 0.0 and not the 4.5 of the previous
    // call.
    EXPECT_FALSE(curator.Export(eExportInteractive));
    // The dialog hook is static and captures the local asked, so it must be removed before that
    // goes out of scope.
    SExportController::SetExportDialog(nullptr);
    EXPECT_EQ(asked, (std::vector<double>{4.5, 0.0}));
    EXPECT_EQ(curator.GetExportSettings()->m_tEmbedOffset.GetSeconds(), 0.0);
    curatorLink->NotifyPluginAvailability();
    // The exact list also shows that the exports and the reset above sent no notification to the
    // target.
    EXPECT_EQ(target.Take(), (Calls{"TrackChanged"}));

    // The command controller's start and length reach the controller through the dialog.
    command->SetCuratorStartAndLength(STime(3.0), STime(21.0));
    Calls calls = target.Take();
    ASSERT_FALSE(calls.empty());
    // Only the last call is pinned, since re-arranging the cue may notify the target of other
    // changes first.
    EXPECT_EQ(calls.back(), "StartAndLengthChanged");
    EXPECT_NEAR(target.shownStart.GetSeconds(), 3.0, 1e-9);
    EXPECT_NEAR(target.shownLength.GetSeconds(), 21.0, 1e-9);
    // The tolerance is wider than for the shown values because this is the length of the arranged
    // cue, not the number passed in.
    EXPECT_NEAR(curator.GetLength().GetSeconds(), 21.0, 1e-3) << "the cue re-arranged to the length";

    // The markers panel's tools with the owner's search.
    tools.OnLaunchCurator(120.0f, true);
    EXPECT_EQ(host.calls, (Calls{"ShowStore(1)"}));
    // The tapped tempo of 120 becomes a search range of 5 either side, 115 to 125.
    EXPECT_EQ(target.Take(), (Calls{"QueryTempoUsingString(120,T 115-125, Tap = 120)"}));
    // The preview offset comes from the start of the scoring range set earlier, 8 to 28 s.
    EXPECT_NEAR(curator.GetPreviewOffset().GetSeconds(), 8.0, 1e-5);

    // Detached again: nothing more.
    link.SetCuratorController(nullptr);
    owned = nullptr;
    // Unlike the target, whose calls were emptied by Take, the host still holds its ShowStore
    // entry.
    host.calls.clear();
    EXPECT_FALSE(curatorLink->OpenDocument(one, SBitFlags(), nullptr, &result));
    curatorLink->NotifyPluginAvailability();
    command->SetCuratorStartAndLength(STime(3.0), STime(21.0));
    tools.OnLaunchCurator(120.0f, true);
    EXPECT_EQ(target.Take(), Calls{});
    EXPECT_EQ(host.calls, Calls{});
    // Unregistered while link is still alive, so the application never holds a pointer to a
    // destroyed local.
    m_pApplication->SetCuratorLink(nullptr);
}
} // namespace
