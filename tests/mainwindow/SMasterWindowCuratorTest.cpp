// The main window as the Curator's host: each host call reaches the panel that stands in its
// place, the window holds the Curator controller and registers its link for the host
// links while the window lives, and the controller's periodic work runs on the panel's clock.

#include "mainwindow/MasterWindowFixture.h"
#include "mainwindow/TempoSearchTarget.h"

#include "app/commands/SCommandController.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "app/shell/start/SShellStep.h"
#include "curator/controller/SCuratorController.h"
#include "curator/controller/SCuratorHost.h"
#include "curator/controller/SCuratorLink.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "store/account/SAccountMgr.h"

namespace
{
TEST_F(MasterWindowTest, TheCuratorsHostCallsReachThePanelsInTheirPlace)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    SCuratorHost& host = window.GetCuratorHost();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));

    // The store panel and the control bar.
    auto& storeTabs = window.GetStoreBinTabs()->GetTabs();
    host.ShowBin();
    EXPECT_EQ(storeTabs.getCurrentTabIndex(), 1) << "the Bin tab";
    host.ShowStore(false);
    EXPECT_EQ(storeTabs.getCurrentTabIndex(), 0) << "the Search tab";
    // With the Search tab in front, the keyboard focus stays where it is unless asked for.
    SJuceTimelineView& first = *window.GetDocument(0);
    first.grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return first.hasKeyboardFocus(true); }));
    host.ShowStore(false);
    Flush();
    EXPECT_TRUE(first.hasKeyboardFocus(true)) << "without the keyboard focus";
    host.ShowStore(true);
    EXPECT_TRUE(PumpUntil([&] { return window.GetSearchPanel()->hasKeyboardFocus(true); })) << "with the keyboard focus";

    host.SetStoreLength(STime(45.0));
    EXPECT_DOUBLE_EQ(static_cast<const SCuratorHost&>(host).GetStoreLength().GetSeconds(), 45.0);
    EXPECT_DOUBLE_EQ(window.GetSearchPanel()->GetCurator().GetTargetLength().GetSeconds(), 45.0);

    SControlBar& bar = *window.GetControlBar();
    host.SetVolumeDisplay(0.5f);
    EXPECT_DOUBLE_EQ(window.GetMeters()->GetVolumeSlider().getValue(), 0.5) << "the meters' slider moved";
    // The transport buttons follow the focused player's state.
    STransportInterface* player = bar.GetFocusedPlayer();
    ASSERT_NE(player, nullptr);
    bool playing = true;
    bool canPlay = false;
    STime position;
    player->GetPlaybackState(playing, canPlay, position);
    bar.GetPlayButton().setEnabled(!canPlay);
    host.UpdateTransport();
    EXPECT_EQ(bar.GetPlayButton().isEnabled(), canPlay);
    EXPECT_EQ(bar.GetPlayButton().getToggleState(), playing);
    ASSERT_FALSE(window.IsShowingFCPX());
    // The panel it replaces lets go of its toggle (the window is narrow: one of the three is on).
    juce::DrawableButton& inspector = bar.GetPanelButton(kPanelInspector, false);
    inspector.triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return inspector.getToggleState() && window.GetUpperRightPanel() != nullptr; }));
    host.ShowFCPXPanel();
    EXPECT_TRUE(window.IsShowingFCPX()) << "the FCPX panel in the upper-right frame";
    for (const EPanel_ID button :
         {kPanelInspector, kPanelMarkers, kPanelVideo})
    {
        EXPECT_FALSE(bar.GetPanelButton(button, false).getToggleState()) << button;
    }
    EXPECT_EQ(window.GetPanelLayout().GetRight(), kPanelFCPX);

    // The status bar and the markers panel (auto-show off and no tempo selected: nothing changes).
    window.GetStatusBar()->GetAddButton().setButtonText("-");
    host.UpdateAddUpgradeButton(cue);
    SString addText;
    SString addTip;
    bool addEnabled = true;
    SAccountMgr::Get()->GetAddUpgradeButtonState(cue, addText, addTip, addEnabled);
    EXPECT_EQ(window.GetStatusBar()->GetAddButton().getButtonText(), addText.GetJuceString()) << "the account's text";
    EXPECT_EQ(window.GetStatusBar()->GetAddButton().isEnabled(), addEnabled);
    EXPECT_FALSE(host.MarkersAutoShow());
    float tempo = 77.0f;
    STime start(3.0);
    STime length(4.0);
    EXPECT_FALSE(host.GetMarkersTempoSearchParams(tempo, start, length));
    EXPECT_EQ(tempo, 77.0f);
    EXPECT_EQ(start.GetSeconds(), 3.0);
    EXPECT_EQ(length.GetSeconds(), 4.0);

    // The inspector's store page.
    window.ShowInspectorBin();
    host.ShowInspectorStore();
    EXPECT_EQ(window.GetInspectorPanel()->GetShown(), SInspectorComponent::kInspectorStore);
    SCuratorInspectorStore* page = host.GetInspectorStore();
    ASSERT_EQ(page, static_cast<SCuratorInspectorStore*>(window.GetInspectorPanel()->GetInspectorStore()));
    page->SetCue(cue);
    page->ShowCueInfo(true);
    page->ShowCueInfo(false);
    EXPECT_EQ(window.GetInspectorPanel()->GetInspectorStore()->GetCue().GetCueID(), road::kNightDriveId);

    // The documents: the front one, the first while Clip Preview is in front, none without.
    const SCuratorHost& asked = host;
    ASSERT_EQ(window.GetNumDocuments(), 1);
    window.AddDocumentView(nullptr);
    SJuceTimelineView& second = *window.GetDocument(1);
    EXPECT_EQ(asked.GetCurrentDocument(), static_cast<SProjectController*>(second.GetProjectController()));
    juce::TabbedComponent& previewTabs = window.GetStorePreviewTimelineTabs()->GetTabs();
    previewTabs.setCurrentTabIndex(0);
    EXPECT_EQ(asked.GetCurrentDocument(), static_cast<SProjectController*>(first.GetProjectController()));
    host.ShowCurrentDocument(true);
    EXPECT_EQ(previewTabs.getCurrentTabIndex(), 1) << "the first document comes forward";
    EXPECT_TRUE(PumpUntil([&] { return window.GetFocusedPanel() == static_cast<SFocusable*>(&first); }));
    ASSERT_TRUE(window.CloseDocument(1, true));
    ASSERT_TRUE(window.CloseDocument(0, true));
    EXPECT_EQ(asked.GetCurrentDocument(), nullptr);
    host.ShowCurrentDocument(true);
    EXPECT_EQ(previewTabs.getCurrentTabIndex(), 0) << "nothing to bring forward";
    host.CancelPluginOperation();

    // The markers panel's way to the Curator: the Search tab forward and the tempo search run.
    SStoreComponent& search = *window.GetSearchPanel();
    host.ShowBin();
    window.GetCurator().GetSpottingSearch()->ShowStore(false);
    EXPECT_EQ(storeTabs.getCurrentTabIndex(), 0);
    TempoSearchTarget target;
    search.GetCurator().SetNotificationTarget(&target);
    window.GetCurator().GetSpottingSearch()->SelectSearchUsingTempo(120.0f, STime(12.0), STime(30.0));
    search.GetCurator().SetNotificationTarget(&search);
    EXPECT_EQ(target.searches, std::vector<std::string>{"T 115-125, Tap = 120"}) << "the window's own controller searched";
    EXPECT_DOUBLE_EQ(search.GetCurator().GetPreviewOffset().GetSeconds(), 12.0);

    // Through the search panel itself: the length field shows the marked range's length.
    window.GetCurator().GetSpottingSearch()->SelectSearchUsingTempo(120.0f, STime(2.0), STime(37.0));
    Flush();
    EXPECT_DOUBLE_EQ(search.GetPreview().GetLengthField().GetTime().GetSeconds(), 37.0);
    EXPECT_DOUBLE_EQ(search.GetCurator().GetTargetLength().GetSeconds(), 37.0);
}

TEST_F(MasterWindowTest, SwitchingTheMarkersAutoShowOffEmptiesTheSearchText)
{
    SMasterWindow& window = Start(1100, 700, true);
    window.Initialize();
    SStoreComponent& search = *window.GetSearchPanel();
    SMarkersComponent& markers = *window.GetMarkers();

    // ON with no tempo selected leaves the search alone; OFF leaves the tempo search for an empty text.
    search.SetSearchText(SString(u"Night"));
    markers.GetOnButton().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return markers.AutoShow(); }));
    EXPECT_EQ(search.GetSearchState().GetText().GetJuceString(), "Night");
    markers.GetOffButton().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return !markers.AutoShow(); }));
    EXPECT_EQ(search.GetSearchState().GetText().GetJuceString(), "");
    EXPECT_EQ(search.GetSearchBox().getText(), "");
}

TEST_F(MasterWindowTest, TheSearchPanelsCuratorIsTheHostLinksWhileTheWindowLivesAndItsClockRuns)
{
    SMasterWindow& window = Start(1100, 700, true);
    SQVRApplicationController& application = *SQVRApplicationController::Get();
    SStoreComponent& search = *window.GetSearchPanel();
    SHostLinkCurator* registered = application.GetHostLinkApplication().GetCurator();
    ASSERT_EQ(registered, static_cast<SHostLinkCurator*>(&window.GetCurator().GetLink()));
    EXPECT_EQ(window.GetCurator().GetLink().GetCuratorController(), &search.GetCurator());
    EXPECT_EQ(window.GetCurator().GetLink().GetProjectData(), search.GetCurator().GetProjectData());

    // A change while playing plays again once delivered; the controller's own clock sees the
    // transport stop.
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));
    SCuratorController& curator = search.GetCurator();
    ASSERT_TRUE(curator.SetCueInfo(cue, STime(30.0)));
    curator.StartPlaying();
    ASSERT_TRUE(curator.IsPlaying());
    curator.SetLength(STime(20.0));
    EXPECT_TRUE(curator.IsPlaying());
    SCommandController& command = *curator.GetProjectController()->GetCommandController();
    EXPECT_TRUE(command.IsPlaying()) << "the preview plays at its new length";
    command.StopPlaying();
    EXPECT_TRUE(PumpUntil([&] { return !curator.IsPlaying(); })) << "the clock's tick sees the end of playback";

    // Once the window is gone the host links find no Curator.
    bool seenAfterWindow = false;
    SHostLinkCurator* afterWindow = registered;
    SetShellStepObserver([&](const char* name) {
        if (std::string(name) == "host link" && SQVRApplicationController::Get() != nullptr)
        {
            seenAfterWindow = true;
            afterWindow = SQVRApplicationController::Get()->GetHostLinkApplication().GetCurator();
        }
    });
    m_Shell->ApplicationWillTerminate();
    EXPECT_TRUE(seenAfterWindow);
    EXPECT_EQ(afterWindow, nullptr);
}
} // namespace
