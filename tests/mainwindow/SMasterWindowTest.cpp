// The main window as the user meets it: started by the shell in-process on the small demo
// library under the X server, driven through its own routing, real mouse events given to its
// peer, and pictures of it saved under screenshots/.

#include "mainwindow/MasterWindowFixture.h"

#include <cstdlib>
#include <optional>
#include <thread>

#include "storeui/SStoreUIHosts.h"
#include "storeui/updates/SBackgroundUpdater.h"
#include "storeui/updates/SUpdateDialog.h"

namespace
{
TEST_F(MasterWindowTest, ItsConstructionAndStartUpAreLoggedInOrderAndASecondStartUpDoesNothing)
{
    SMasterWindow& window = Start();
    std::vector<std::string> lines = WindowLogLines();
    const std::vector<std::string> construction = {
        "Main window create...", "Main window set title bar", "Main window create menu",
        "Main window initialize menu", "Main window create update dialog", "Main window create prefs dialog",
        "Main window create status bar", "Main window create store window", "Main window create bin window",
        "Main window create inspector window", "Main window create markers window", "Main window create video window",
        "Main window create fcpx window", "Main window create preview window", "Main window create vu meter window"};
    ASSERT_GE(lines.size(), construction.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(construction.size())),
              construction);
    EXPECT_EQ(lines[construction.size()].rfind("Main window panels: ", 0), 0U) << "the diagnostic line follows";
    std::vector<std::string> rest(lines.begin() + static_cast<long>(construction.size()) + 1, lines.end());
    const std::vector<std::string> expected = {
        "Main window create store bin tab", "Main window create store preview tab", "Main window init position",
        "Main window set bounds: " + std::to_string(window.GetLayout().GetMasterWindowBounds().getX()) + " " +
            std::to_string(window.GetLayout().GetMasterWindowBounds().getY()) + " 1100 700",
        "Main window set max bounds: 1100 700 5000 3000", "Main window create vertical strip",
        "Main window create done", "Main window init...", "Main window set props",
        "Main window set recently used files", "Main window register commands", "Main window init control bar",
        "Main window init store window", "Main window init bin window", "Main window init markers window",
        "Main window init inspector window", "Main window init store preview window",
        "Main window init vu meter window", "Main window set store to focus ", "Main window init done"};
    ASSERT_GE(rest.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_TRUE(window.IsInitialized());
    EXPECT_EQ(window.getName(), "Cuesmith Pro");
    // The window keeps the toolkit form of the update window, never shown, its picture unread.
    ASSERT_NE(window.GetUpdateDialog(), nullptr);
    EXPECT_FALSE(window.GetUpdateDialog()->isShowing());
    EXPECT_FALSE(window.GetUpdateDialog()->HasPicture());

    // The start-up's panels, each once; a second start-up adds nothing.
    // The search panel's start-up made it the Curator's target and ran the first search.
    SStoreComponent& search = *window.GetSearchPanel();
    EXPECT_EQ(search.GetCurator().GetNotificationTarget(), static_cast<SCuratorNotification*>(&search));
    const int searches = search.GetSearchState().GetSearchCount();
    EXPECT_GE(searches, 1);
    window.Initialize();
    EXPECT_EQ(search.GetSearchState().GetSearchCount(), searches);
    EXPECT_EQ(WindowLogLines().size(), lines.size());
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetSearchPanel()));

    // The tick: meters, bin, control bar.
    int meterReads = 0;
    window.GetMeters()->SetLevelSource([&meterReads](float&, float&) {
        ++meterReads;
        return false;
    });
    window.OnPeriodicalAction();
    EXPECT_EQ(meterReads, 1);
    window.GetMeters()->SetLevelSource({});

    Save(Snapshot(window), "main_window_1100x700.png");
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MasterWindowTest, EachPanelIdFocusesItsPanelWithTheFrontTabsAsTheyAre)
{
    SMasterWindow& window = Start(1100, 700, true);
    ASSERT_EQ(window.GetNumDocuments(), 1);
    SJuceTimelineView* document = window.GetDocument(0);
    SStorePreviewTimelineTabs& lower = window.GetStorePreviewTimelineTabs()->GetTabs();

    struct Row
    {
        int id;
        SFocusable* withDocument;
        SFocusable* withClipPreview;
        STransportInterface* player;
    };
    const std::vector<Row> rows = {
        {0, window.GetSearchPanel(), window.GetSearchPanel(), window.GetSearchPanel()},
        {1, window.GetBin(), window.GetBin(), &window.GetBin()->GetTable()},
        {2, window.GetVideo(), window.GetVideo(), window.GetVideo()},
        {3, window.GetInspectorPanel(), window.GetInspectorPanel(), nullptr},
        {4, window.GetMarkers(), window.GetMarkers(), nullptr},
        {5, window.GetVideo(), window.GetVideo(), window.GetVideo()},
        {6, window.GetFCPX(), window.GetFCPX(), nullptr},
        {7, document, nullptr, document},
        {8, window.GetClipPreview(), window.GetClipPreview(), window.GetSearchPanel()},
        {9, window.GetMeters(), window.GetMeters(), nullptr},
        {10, nullptr, nullptr, nullptr},
        {11, nullptr, nullptr, nullptr}};
    // A panel's GotFocused shows the inspector's page for it (search, bin and document do): the
    // page tells that it ran, and that focusing the same panel again does not run it twice.
    SInspectorComponent& inspector = *window.GetInspectorPanel();
    const auto pageOf = [&](const SFocusable* panel) -> std::optional<SInspectorComponent::EInspector> {
        if (panel == window.GetSearchPanel())
            return SInspectorComponent::kInspectorStore;
        if (panel == window.GetBin())
            return SInspectorComponent::kInspectorBin;
        if (panel == document)
            return SInspectorComponent::kInspectorTimeline;
        return std::nullopt;
    };
    const auto showOtherThan = [&inspector](SInspectorComponent::EInspector page) {
        if (page == SInspectorComponent::kInspectorStore)
            inspector.ShowInspectorBin();
        else
            inspector.ShowInspectorStore();
        return inspector.GetShown();
    };
    for (const bool clipPreviewInFront : {false, true})
        for (const Row& row : rows)
        {
            // Start from the inspector (no player), with the lower tabs as the case wants them.
            window.PanelBecameActive(kPanelInspector);
            lower.setCurrentTabIndex(clipPreviewInFront ? 0 : 1);
            window.PanelBecameActive(kPanelInspector);
            SFocusable* expected = clipPreviewInFront ? row.withClipPreview : row.withDocument;
            const std::optional<SInspectorComponent::EInspector> page = pageOf(expected);
            if (page)
                showOtherThan(*page);
            window.PanelBecameActive(row.id);
            EXPECT_EQ(window.GetFocusedPanel(), expected) << row.id << " " << clipPreviewInFront;
            if (page)
            {
                EXPECT_EQ(inspector.GetShown(), *page) << row.id << " was told it has the focus";
                // The same panel again changes nothing: it is not told a second time.
                const SInspectorComponent::EInspector other = showOtherThan(*page);
                window.PanelBecameActive(row.id);
                EXPECT_EQ(inspector.GetShown(), other) << row.id << " was told twice";
                EXPECT_EQ(window.GetFocusedPanel(), expected) << row.id;
            }
            Flush();
            if (row.player != nullptr && expected != nullptr)
            {
                EXPECT_EQ(window.GetFocusedPlayer(), row.player) << row.id << " claims the transport";
            }
        }
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MasterWindowTest, TheOutlineFollowsClicksAndOneFrameIsActive)
{
    SMasterWindow& window = Start();
    SHorizontalWindowStrip* upper = window.GetStrip(0);
    SHorizontalWindowStrip* lower = window.GetStrip(1);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    ASSERT_EQ(upper->GetNumPanels(), 1);
    ASSERT_EQ(lower->GetNumPanels(), 2);
    SWindowPanel* storeFrame = upper->GetPanel(0);
    SWindowPanel* meterFrame = lower->GetPanel(1);
    SWindowPanel* previewFrame = lower->GetPanel(0);

    // A click on the meters (which take the focus), then on the status bar over the tab bar
    // (which takes none), then on the clip preview.
    Click(window, CentreOf(window, *window.GetMeters()));
    EXPECT_TRUE(meterFrame->IsActivePanel());
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetMeters()));
    Click(window, OverTheTabBar(window));
    EXPECT_TRUE(storeFrame->IsActivePanel());
    EXPECT_FALSE(meterFrame->IsActivePanel());
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetSearchPanel()));
    const juce::Point<int> onOutline = window.getLocalPoint(previewFrame, juce::Point<int>(previewFrame->getWidth() / 2, 1));
    const juce::Colour inactive = Snapshot(window).getPixelAt(onOutline.x, onOutline.y);
    Click(window, CentreOf(window, *window.GetClipPreview()));
    EXPECT_TRUE(previewFrame->IsActivePanel());
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetClipPreview()));
    int active = 0;
    for (SHorizontalWindowStrip* strip : {upper, lower})
        for (int i = 0; i < strip->GetNumPanels(); ++i)
            active += strip->GetPanel(i)->IsActivePanel() ? 1 : 0;
    EXPECT_EQ(active, 1);

    // The outline is drawn in the active window colour, a half-transparent amber, on the active
    // frame only.
    const juce::Image shot = Snapshot(window);
    Save(shot, "main_window_clip_preview_active.png");
    const juce::Point<int> onOther = window.getLocalPoint(meterFrame, juce::Point<int>(meterFrame->getWidth() / 2, 1));
    EXPECT_NE(shot.getPixelAt(onOutline.x, onOutline.y), shot.getPixelAt(onOther.x, onOther.y));
    const juce::Colour outline = shot.getPixelAt(onOutline.x, onOutline.y);
    const juce::Colour expected = inactive.overlaidWith(juce::Colour(0x80ddaa2d));
    EXPECT_LE(std::abs(outline.getRed() - expected.getRed()) + std::abs(outline.getGreen() - expected.getGreen()) +
                  std::abs(outline.getBlue() - expected.getBlue()),
              6)
        << outline.toDisplayString(false) << " over " << inactive.toDisplayString(false);

    // Tab from the search panel into a text box of the meters' frame: the focus, and with it the
    // outline, moves there.
    juce::TextEditor field;
    field.setBounds(4, 4, 60, 24);
    window.GetMeters()->addAndMakeVisible(field);
    window.GetSearchPanel()->setExplicitFocusOrder(1);
    window.GetSearchPanel()->grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return window.GetSearchPanel()->hasKeyboardFocus(false); }))
        << "the search panel takes the keyboard focus";
    EXPECT_TRUE(storeFrame->IsActivePanel());
    field.grabKeyboardFocus();
    ASSERT_TRUE(field.hasKeyboardFocus(false));
    EXPECT_TRUE(meterFrame->IsActivePanel());
    EXPECT_FALSE(storeFrame->IsActivePanel());
    EXPECT_TRUE(SMasterWindow::IsFocusedComponentTextEditor());
    window.GetMeters()->removeChildComponent(&field);

    // The Bin tab while the upper frame is active moves the focus to the bin.
    Click(window, OverTheTabBar(window));
    window.GetStoreBinTabs()->GetTabs().setCurrentTabIndex(1);
    EXPECT_EQ(window.GetFocusedPanel(), static_cast<SFocusable*>(window.GetBin()));
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MasterWindowTest, TheStripsShareTheirWidthAndTheUpperSlotsAnswerInBothLayouts)
{
    SMasterWindow& window = Start(1600, 1000);
    SHorizontalWindowStrip* upper = window.GetStrip(0);
    SHorizontalWindowStrip* lower = window.GetStrip(1);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    Save(Snapshot(window), "main_window_1600x1000.png");

    // The level meters get at most 100 pixels; the rest goes to the documents' frame.
    EXPECT_LE(lower->GetPanel(1)->getWidth(), 100);
    EXPECT_EQ(lower->GetPanel(0)->getWidth() + SHorizontalWindowStrip::kBarWidth + lower->GetPanel(1)->getWidth(),
              lower->getWidth());
    EXPECT_EQ(window.GetControlBar()->getHeight(), SControlBar::kHeight);

    // Wide (1600 pixels, allowed): the video in its own middle frame, the inspector at the right.
    SUserPrefs::Get()->SetAllowWideLayout(true);
    ASSERT_TRUE(window.IsWideLayout());
    EXPECT_EQ(window.GetUpperRightPanel(), nullptr);
    window.GetPanelLayout().Show(kPanelInspector);
    ASSERT_EQ(upper->GetNumPanels(), 2);
    EXPECT_EQ(window.GetUpperRightPanel(), upper->GetPanel(1));
    EXPECT_EQ(window.GetUpperRightPanel()->getName(), "Inspector");
    EXPECT_EQ(window.GetUpperRightPanel()->getWidth(), window.GetLayout().GetUpperRightWidth()) << "the saved width";
    window.GetPanelLayout().Show(kPanelVideo);
    ASSERT_EQ(upper->GetNumPanels(), 3);
    EXPECT_EQ(window.GetUpperMiddlePanel(), upper->GetPanel(1));
    EXPECT_EQ(window.GetUpperRightPanel(), upper->GetPanel(2));
    EXPECT_EQ(upper->GetPanel(1)->getWidth(), window.GetLayout().GetUpperMiddleWidth());
    EXPECT_EQ(upper->GetPanel(2)->getWidth(), window.GetLayout().GetUpperRightWidth());
    Save(Snapshot(window), "main_window_wide_three_frames.png");
    window.GetPanelLayout().Hide(kPanelInspector);
    ASSERT_EQ(upper->GetNumPanels(), 2);
    EXPECT_EQ(window.GetUpperRightPanel(), nullptr) << "frame 1 shows the video: the middle frame";
    EXPECT_EQ(window.GetUpperMiddlePanel(), upper->GetPanel(1));

    // Taking the first of three frames out shares its width evenly between the others.
    window.GetPanelLayout().Show(kPanelMarkers);
    ASSERT_EQ(upper->GetNumPanels(), 3);
    const int first = upper->GetPanel(0)->getWidth();
    const int middle = upper->GetPanel(1)->getWidth();
    const int right = upper->GetPanel(2)->getWidth();
    std::unique_ptr<SWindowPanel> taken = upper->RemoveFromDisplay(upper->GetPanel(0));
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(upper->GetNumPanels(), 2);
    const int share = first / 2;
    EXPECT_EQ(upper->GetPanel(1)->getWidth(), right + share);
    EXPECT_GE(upper->GetPanel(0)->getWidth(), middle + share) << "the bar's width goes to the first frame";
    EXPECT_EQ(upper->GetPanel(0)->getWidth() + SHorizontalWindowStrip::kBarWidth + upper->GetPanel(1)->getWidth(),
              upper->getWidth());
    upper->AddWindow(0, 0, std::move(taken));
    ASSERT_EQ(upper->GetNumPanels(), 3);

    // A frame dropped on the left half of another goes before it; one dropped on itself, or a
    // drag of anything else, is refused.
    SWindowPanel* store = upper->GetPanel(0);
    SWindowPanel* markers = upper->GetPanel(2);
    const juce::DragAndDropTarget::SourceDetails drag(juce::var(SWindowPanel::kDragDescription), markers,
                                                      juce::Point<int>(10, 10));
    EXPECT_TRUE(store->isInterestedInDragSource(drag));
    EXPECT_FALSE(markers->isInterestedInDragSource(drag)) << "not onto itself";
    EXPECT_FALSE(store->isInterestedInDragSource(
        juce::DragAndDropTarget::SourceDetails(juce::var("cue"), markers, juce::Point<int>(10, 10))));
    store->itemDragEnter(drag);
    store->itemDragMove(drag);
    EXPECT_TRUE(store->IsDropHighlighted());
    EXPECT_TRUE(store->IsInsertBefore());
    store->itemDropped(drag);
    EXPECT_FALSE(store->IsDropHighlighted());
    ASSERT_EQ(upper->GetNumPanels(), 3);
    EXPECT_EQ(upper->GetPanel(0), markers);
    EXPECT_EQ(upper->GetPanel(1), store);
    // And back after the (now second) store frame: its right half.
    const juce::DragAndDropTarget::SourceDetails back(juce::var(SWindowPanel::kDragDescription), markers,
                                                      juce::Point<int>(store->getWidth() - 5, 10));
    store->itemDragEnter(back);
    store->itemDragMove(back);
    EXPECT_FALSE(store->IsInsertBefore());
    store->itemDropped(back);
    EXPECT_EQ(upper->GetPanel(0), store);
    EXPECT_EQ(upper->GetPanel(1), markers);
    // The middle frame goes back between them for the frames' own order.
    std::unique_ptr<SWindowPanel> out = upper->RemoveFromDisplay(markers);
    upper->AddWindow(upper->GetPanel(1), false, std::move(out));
    ASSERT_EQ(upper->GetNumPanels(), 3);
    EXPECT_EQ(upper->GetPanel(2), markers);
    window.GetPanelLayout().Hide(kPanelMarkers);
    window.GetPanelLayout().Hide(kPanelVideo);
    ASSERT_EQ(upper->GetNumPanels(), 1);

    // Narrow: one frame at the right, whatever it shows.
    window.setSize(1100, 700);
    ASSERT_FALSE(window.IsWideLayout());
    window.GetPanelLayout().Show(kPanelVideo);
    ASSERT_EQ(upper->GetNumPanels(), 2);
    EXPECT_EQ(window.GetUpperRightPanel(), upper->GetPanel(1));
    EXPECT_EQ(window.GetUpperMiddlePanel(), nullptr);
    window.GetPanelLayout().Show(kPanelFCPX);
    EXPECT_TRUE(window.IsShowingFCPX());
    EXPECT_EQ(window.GetUpperRightPanel()->GetID(), kPanelFCPX);
    window.HideFCPX();
    EXPECT_FALSE(window.IsShowingFCPX());
    EXPECT_EQ(upper->GetNumPanels(), 1);
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MasterWindowTest, DocumentsAreNumberedClosedInTheirOrderAndAQuitCanBeCancelled)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    SStorePreviewTimelineTabs& lower = window.GetStorePreviewTimelineTabs()->GetTabs();
    SCueInfo cue;
    ASSERT_TRUE(ReadyCue(road::kNightDriveId, cue));

    // New, a file that does not open, New: two numbers in a row, none used by the failure.
    const int untitled = SJuceTimelineView::GetUntitledCount() + 1;
    const int number = window.GetDocuments().GetNextNumber();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    const std::filesystem::path broken = m_Environment->Root() / "broken.seq";
    std::ofstream(broken) << "not a project";
    std::vector<std::string> asked;
    SMessageDialog::SetAnswerer([&asked](SMessageDialog& box) {
        asked.push_back(box.GetMessageText().toStdString());
        return static_cast<int>(SMessageDialog::kAnswerCancel);
    });
    EXPECT_EQ(window.OpenDocumentView(SFileSpec::FromNativePath(broken.string())), nullptr);
    EXPECT_FALSE(asked.empty()) << "the failure is reported";
    for (const std::string& text : asked)
        std::cout << "asked: " << text << std::endl;
    EXPECT_EQ(window.GetNumDocuments(), 1);
    EXPECT_EQ(window.GetDocuments().GetNextNumber(), number + 1);
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    EXPECT_EQ(window.GetDocuments().GetNextNumber(), number + 2);
    SJuceTimelineView* first = window.GetDocument(0);
    SJuceTimelineView* second = window.GetDocument(1);
    EXPECT_EQ(window.GetTabText(first), "Untitled " + juce::String(untitled));
    EXPECT_EQ(window.GetTabText(second), "Untitled " + juce::String(untitled + 1));

    // The first document changed; with Clip Preview in front, Ctrl+W closes the first document
    // and asks about it; Cancel keeps both.
    ASSERT_TRUE(first->InsertCue(&cue, SRangeTime(0.0, 8.0)));
    Flush();
    ASSERT_TRUE(first->IsModified());
    lower.setCurrentTabIndex(0);
    ASSERT_EQ(window.GetCurrentDocument(), nullptr);
    EXPECT_EQ(window.GetCurrentDocumentIndex(), 0);
    asked.clear();
    juce::KeyPressMappingSet& keys = *window.GetCommandManager().getKeyMappings();
    ASSERT_TRUE(keys.keyPressed(juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0), &window));
    ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{"Save changes to Untitled " + std::to_string(untitled) + "?"});
    EXPECT_EQ(window.GetNumDocuments(), 2);

    // A forced close with Clip Preview in front names no document; naming document 2 closes it.
    EXPECT_FALSE(window.CloseCurrentDocument(true));
    EXPECT_EQ(window.GetNumDocuments(), 2);
    EXPECT_TRUE(window.CloseDocument(second, true));
    ASSERT_EQ(window.GetNumDocuments(), 1);
    EXPECT_EQ(window.GetDocument(0), first);

    // A quit with the changed document: Cancel keeps it, Don't Save quits.
    asked.clear();
    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(asked.size(), 1U);
    EXPECT_TRUE(m_Quits.empty());
    EXPECT_EQ(window.GetNumDocuments(), 1);
    EXPECT_FALSE(window.IsShutDown());
    SMessageDialog::SetAnswerer([](SMessageDialog&) { return static_cast<int>(SMessageDialog::kAnswerNo); });
    m_Shell->SystemRequestedQuit();
    EXPECT_EQ(m_Quits, std::vector<int>{0});
    EXPECT_EQ(window.GetNumDocuments(), 0);
    EXPECT_TRUE(window.IsShutDown());
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MasterWindowTest, TheSplashShowsTheVersionOnThePictureAndTheAboutBoxGoesOnAClick)
{
    SMasterWindow& window = Start();
    SSplashComponent::ShowSplashScreen();
    SSplashComponent* splash = SSplashComponent::GetSplashInstance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getWidth(), 640);
    EXPECT_EQ(splash->getHeight(), 432);
    EXPECT_TRUE(splash->HasPicture());
    EXPECT_EQ(splash->GetVersionLabel().getText(), SSplashComponent::VersionLine());
    EXPECT_TRUE(SSplashComponent::VersionLine().isNotEmpty());
    EXPECT_TRUE(SSplashComponent::CreditsText().contains("SoundTouch"));
    EXPECT_TRUE(SSplashComponent::CreditsText().contains("FFmpeg"));
    EXPECT_TRUE(SSplashComponent::CreditsText().contains("2.1"));
    Save(Snapshot(*splash), "splash_screen.png");
    // Dismissed with no time to wait, it goes at the toolkit's next check; a second call finds none.
    juce::Component::SafePointer<SSplashComponent> watched(splash);
    SSplashComponent::DismissSplashScreen(0);
    EXPECT_EQ(SSplashComponent::GetSplashInstance(), nullptr);
    SSplashComponent::DismissSplashScreen(0);
    ASSERT_TRUE(PumpUntil([&] { return watched == nullptr; }));

    juce::Component::SafePointer<SSplashComponent> about(SSplashComponent::ShowAboutDialog());
    ASSERT_NE(about.getComponent(), nullptr);
    EXPECT_TRUE(about->IsAbout());
    Save(Snapshot(*about), "about_box.png");
    about->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {100.0f, 100.0f},
                                       juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                       juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    ASSERT_TRUE(PumpUntil([&] { return about == nullptr; })) << "a click closes the About box";
    (void)window;
    m_Shell->SystemRequestedQuit();
    m_Shell->ApplicationWillTerminate();
}

TEST_F(MasterWindowTest, AQuitWhileUpdatesRunAsksFirstAndPausesThemOnlyWhenTheUserAgrees)
{
    Start();
    AnswerBoxes();
    // The program's update host with the store's windows, as the program installs it.
    const std::shared_ptr<SUpdateHost> before = SUpdateHost::GetShared();
    SUpdateHost::Set(std::make_shared<SStoreUIUpdateHost>(before));
    SBackgroundUpdater* updater = SBackgroundUpdater::Get();
    // A worker runs the background updates until it is asked to stop.
    updater->WorkerStarted();
    std::thread worker([updater] {
        updater->WaitForInterruptRequest();
        updater->WorkerStopped();
    });
    // Whatever the test finds, the worker is let go and the program's host comes back.
    struct Release
    {
        SBackgroundUpdater* updater;
        std::thread& worker;
        std::shared_ptr<SUpdateHost> host;
        ~Release()
        {
            updater->InterruptUpdates(false);
            worker.join();
            SMessageDialog::SetAnswerer(nullptr);
            SUpdateHost::Set(host);
            SBackgroundUpdater::Destroy();
        }
    };
    const Release release{updater, worker, before};
    std::vector<std::string> asked;
    int answer = SMessageDialog::kAnswerCancel;
    SMessageDialog::SetAnswerer([&](SMessageDialog& box) {
        asked.push_back(box.GetMessageText().toStdString());
        return answer;
    });
    const struct
    {
        const char* name;
        int answer;
        std::vector<int> quits;
        bool running, paused;
    } cases[] = {
        {"Cancel: the program and its updates go on", SMessageDialog::kAnswerCancel, {}, true, false},
        {"OK: the updates pause, then the program quits", SMessageDialog::kAnswerYes, {0}, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        asked.clear();
        answer = c.answer;
        m_Shell->SystemRequestedQuit();
        ASSERT_EQ(asked.size(), 1U) << "the quit asks while updates run";
        EXPECT_EQ(asked[0].rfind("Updates are being installed.", 0), 0U) << asked[0];
        EXPECT_EQ(m_Quits, c.quits);
        EXPECT_EQ(m_pWindow->IsShutDown(), !c.quits.empty());
        EXPECT_EQ(updater->IsRunning(), c.running);
        EXPECT_EQ(updater->IsPaused(), c.paused);
    }
    m_Shell->ApplicationWillTerminate();
}
} // namespace
