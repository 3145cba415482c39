// The main window's layout across starts, and the insert messages it receives.

#include "mainwindow/MasterWindowFixture.h"

namespace
{
TEST_F(MasterWindowTest, TheLayoutComesBackAsItWasLeftAndAnUnreadableLineGivesTheDefaultCentred)
{
    // The first run ignores any stored layout and marks the run done.
    {
        SMasterWindow& window = Start();
        EXPECT_TRUE(window.IsUsingDefaultLayout());
        EXPECT_EQ(SUserPrefs::Get()->GetFirstRunUI(), 1);
        window.setBounds(120, 80, 1300, 800);
        window.GetPanelLayout().Show(kPanelInspector);
        Flush();
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
        m_Shell.reset();
    }
    const juce::String left = SUserPrefs::Get()->GetJuceWindowPositions().GetJuceString();
    juce::StringArray numbers;
    numbers.addTokens(left, " ", "");
    ASSERT_GE(numbers.size(), 9) << left;
    EXPECT_EQ(numbers[2], "1300") << left;
    EXPECT_EQ(numbers[3], "800") << left;
    EXPECT_EQ(numbers[5], "2") << "the upper strip had two frames: " << left;

    // Round trip: the next start takes the same line and writes it back unchanged.
    {
        ASSERT_TRUE(StartShell());
        SMasterWindow& window = *m_pWindow;
        EXPECT_FALSE(window.IsUsingDefaultLayout());
        EXPECT_EQ(window.getWidth(), 1300);
        EXPECT_EQ(window.getHeight(), 800);
        ASSERT_NE(window.GetStrip(0), nullptr);
        EXPECT_EQ(window.GetStrip(0)->GetNumPanels(), 2);
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
        m_Shell.reset();
    }
    EXPECT_EQ(SUserPrefs::Get()->GetJuceWindowPositions().GetJuceString(), left);

    // Garbage and too few numbers: the default layout, centred on the display, and a log line.
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    for (const char* line : {"garbage in the layout", "150 100 1100"})
    {
        SUserPrefs::Get()->SetJuceWindowPositions(SString(juce::String(line)));
        std::ofstream(m_Environment->Common() / "debugoptions.txt") << "logging=on\n";
        ASSERT_TRUE(StartShell()) << line;
        SMasterWindow& window = *m_pWindow;
        EXPECT_EQ(window.getWidth(), 1100) << line;
        EXPECT_EQ(window.getHeight(), 700) << line;
        EXPECT_EQ(window.getBounds().getCentre(), area.getCentre()) << line;
        EXPECT_EQ(window.GetStrip(0)->GetNumPanels(), 1) << line;
        std::ifstream in(SLogFile::Get()->GetFile().GetNativePath());
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find(std::string("Window layout: the stored window positions \"") + line), std::string::npos)
            << line;
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
        m_Shell.reset();
    }
}

TEST_F(MasterWindowTest, AFrameMovedUpIntoTheUpperStripComesBackAsTheInspectorUnderTheMetersId)
{
    // The user moved the meters' frame up beside the search panel, the video and the inspector
    // and quit: the upper strip was saved with four frames, the lower with one.
    SUserPrefs::Get()->SetFirstRunUI(1);
    SUserPrefs::Get()->SetJuceWindowPositions(SString(juce::String("150 100 1600 900 2 4 0 0 724 1078 1300 1 500 0")));
    ASSERT_TRUE(StartShell());
    SMasterWindow& window = *m_pWindow;
    ASSERT_FALSE(window.IsUsingDefaultLayout());
    SHorizontalWindowStrip* upper = window.GetStrip(0);
    ASSERT_NE(upper, nullptr);
    ASSERT_EQ(upper->GetNumPanels(), 4);
    // Index 1 of four frames and index 3 are no places of the upper slots: each is titled and
    // made as the inspector's frame but has the meters' id, so the frame of the upper-right slot
    // is the one at index 2 alone.
    const struct
    {
        int index;
        const char* name;
        EPanel_ID id;
    } frames[] = {
        {0, "Store & Bin", kPanelSearch},
        {1, "Inspector", kPanelMeters},
        {2, "Inspector", kPanelInspector},
        {3, "Inspector", kPanelMeters},
    };
    for (const auto& expected : frames)
    {
        const SWindowPanel* frame = upper->GetPanel(expected.index);
        ASSERT_NE(frame, nullptr) << expected.index;
        EXPECT_EQ(frame->getName(), expected.name) << expected.index;
        EXPECT_EQ(frame->GetID(), expected.id) << expected.index;
    }
    // The last frame made with the inspector holds it; the upper-right frame is index 2's.
    EXPECT_TRUE(upper->GetPanel(3)->IsShowingContent(window.GetInspectorPanel()));
    EXPECT_EQ(window.GetUpperRightPanel(), upper->GetPanel(2));
    EXPECT_EQ(window.GetUpperMiddlePanel(), nullptr);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
    m_Shell.reset();
}

TEST_F(MasterWindowTest, OneInsertTrackMessageMakesOneLayeredTrackInTheFrontDocument)
{
    SMasterWindow& window = Start(1100, 700, true);
    AnswerBoxes();
    SCueInfo cue;
    const SDemoCue* demo = road::ThreeLayerCue();
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(ReadyCue(demo->id, cue));
    SJuceTimelineView* source = window.GetDocument(0);
    ASSERT_TRUE(source->InsertCue(&cue, SRangeTime(0.0, 10.0)));
    Flush();
    SSeqTrack::TrackList groups;
    source->GetDocument().GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(groups.size(), 1U);
    auto* track = dynamic_cast<SSeqTrack*>(groups.front().get());
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3UL);

    SJuceTimelineView* target = window.AddDocumentView(nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(window.GetCurrentDocument(), target);
    const STime at(5.0);
    SBroadcast::Get()->BroadcastGlobal(kMsgInsertTrack, track, const_cast<STime*>(&at));
    Flush();
    SSeqTrack::TrackList inserted;
    target->GetDocument().GetTracks(inserted, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
    ASSERT_EQ(inserted.size(), 1U) << "one message, one track";
    auto* layered = dynamic_cast<SSeqTrack*>(inserted.front().get());
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->GetNumChildTracks(SSeqTrackBase::eUsageAudio, false), 3UL) << "with its three layers";
    EXPECT_EQ(target->GetController().GetUndoController().GetUndoCount(), 1);
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return static_cast<int>(SMessageDialog::kAnswerNo); });
    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    m_Shell->ApplicationWillTerminate();
}
} // namespace

namespace
{
TEST_F(MasterWindowTest, TheStartUpDeliversAQueueThatKeepsRefillingTenTimesAndAnEmptyOneOnce)
{
    struct Case
    {
        int refills;
        int deliveries;
    };
    for (const Case c : {Case{1000, 10}, Case{2, 3}, Case{0, 1}})
    {
        int deliveries = 0;
        m_DeliverQueue = [&deliveries, c] {
            ++deliveries;
            // While it refills, each delivery finds something waiting.
            return deliveries <= c.refills;
        };
        ASSERT_TRUE(StartShell()) << c.refills;
        EXPECT_EQ(deliveries, c.deliveries) << c.refills;
        m_pWindow->Initialize();
        EXPECT_EQ(deliveries, c.deliveries) << "a second start-up delivers nothing";
        m_Shell->SystemRequestedQuit();
        m_Shell->ApplicationWillTerminate();
        m_Shell.reset();
        m_DeliverQueue = nullptr;
    }
}
} // namespace

namespace
{
TEST_F(MasterWindowTest, ThePlusButtonOpensADocumentAndATabsCloseButtonClosesIt)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    SStorePreviewTimelineTabComponent& holder = *window.GetStorePreviewTimelineTabs();
    ASSERT_EQ(window.GetNumDocuments(), 0);
    Click(window, CentreOf(window, holder.GetNewDocumentButton()));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    Click(window, CentreOf(window, holder.GetNewDocumentButton()));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 2; }));
    SJuceTimelineView* first = window.GetDocument(0);
    SJuceTimelineView* second = window.GetDocument(1);
    EXPECT_EQ(window.GetCurrentDocument(), second) << "the new document comes to the front";
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(second));
    Save(Snapshot(window), "main_window_two_documents.png");

    // The first tab's "X": the document goes without a question (it is clean), the front tab stays.
    juce::TabBarButton* tab = holder.GetTabs().getTabbedButtonBar().getTabButton(1);
    ASSERT_NE(tab, nullptr);
    auto* close = dynamic_cast<STabCloseButton*>(tab->getExtraComponent());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetView(), first);
    m_Shown.clear();
    Click(window, CentreOf(window, close->GetButton()));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 1; }));
    EXPECT_TRUE(m_Shown.empty());
    EXPECT_EQ(window.GetDocument(0), second);
    EXPECT_EQ(window.GetCurrentDocument(), second);

    // The last one's: the Clip Preview tab comes to the front, the window is the first target.
    tab = holder.GetTabs().getTabbedButtonBar().getTabButton(1);
    ASSERT_NE(tab, nullptr);
    close = dynamic_cast<STabCloseButton*>(tab->getExtraComponent());
    ASSERT_NE(close, nullptr);
    Click(window, CentreOf(window, close->GetButton()));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 0; }));
    EXPECT_EQ(holder.GetTabs().getCurrentTabIndex(), 0);
    EXPECT_EQ(holder.GetFrontPanel(), kPanelClipPreview);
    EXPECT_EQ(window.GetCommandManager().getFirstCommandTarget(0), window.GetCommandTarget())
        << "the head of the panels' chain";
    EXPECT_EQ(SApplicationController::Get()->GetActiveProject(), nullptr);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}
} // namespace
