// The search panel's actions on the previewed cue in the real main window under Xvfb: the store
// action button over a real plug-in manager, the purchase checks and Add To Cart, and the
// player's rewind and fast forward.

#include "mainwindow/search/SearchPreviewFixture.h"

#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/commands/SWindowCommands.h"
#include "mainwindow/meters/SVUMeterComponent.h"

namespace
{
using SearchActionsTest = SearchPreviewTest;
} // namespace

// The click goes through the window's peer, and its effect is read from three places: the messages
// broadcast, the documents handed to the launcher and the element count of the front document.
// Each host row expects a send and an unchanged count. The run without a host expects the reverse.
TEST_F(SearchActionsTest, TheActionButtonInsertsOrSendsByTheWaitingHost)
{
    SStoreCollaborators::Set(std::make_shared<SProgramStoreCollaborators>());
    auto launcher = std::make_unique<platform::MemoryAppLauncher>();
    // Ownership of the launcher moves to the platform on the next line, so this plain pointer is
    // taken first. It is good only while that launcher stays installed.
    platform::MemoryAppLauncher* launched = launcher.get();
    platform::SetAppLauncher(std::move(launcher));
    SStoreComponent& panel = StartPreviewing();
    SAccountMgr::Get();
    SPluginManager& plugins = SPluginManager::Get();
    SProjectController* front = m_pWindow->GetCuratorHost().GetCurrentDocument();
    ASSERT_NE(front, nullptr);

    // The host's sends are recorded here; the manager's own handling of them is not under test.
    RecordingListener heard;
    SBroadcast::Get()->RemoveListener(&plugins);
    SBroadcast::Get()->AddListener(&heard);
    // Puts the broadcaster back as it was, also when a fatal assertion leaves the test early. It
    // is declared after the recording listener and so is destroyed before it, which takes the
    // listener off the broadcaster while it still exists.
    struct ListenersBack
    {
        RecordingListener& l;
        SPluginManager& p;
        ~ListenersBack()
        {
            SBroadcast::Get()->RemoveListener(&l);
            SBroadcast::Get()->AddListener(&p);
        }
    } back{heard, plugins};
    // Picks the three send messages out of all that was heard, in order and with repeats. A click
    // that sent to Adobe twice would give two entries and fail against the one expected.
    const auto sends = [&heard] {
        std::vector<int> out;
        for (const int n : heard.Numbers())
            if (n == kMsgSendProjectToAvidStudio || n == kMsgSendToAdobe || n == kMsgSendToVegas)
                out.push_back(n);
        return out;
    };

    // The real manager reports a waiting host only with its link: Adobe's types and FCPX's.
    // Avid Studio and Vegas have no link here, so nothing is sent for them.
    const struct
    {
        ePlugInType type;
        ePluginControllerType link;
        std::vector<int> messages;
        // Final Cut is reached through the launcher and not by a broadcast, so its row expects no
        // message but one opened document. The other rows expect no opened document.
        size_t fcpxOpens;
    } cases[] = {
        {ePlugInPremierePro, ePluginControllerAdobe, {kMsgSendToAdobe}, 0},
        {ePlugInAfterEffects, ePluginControllerAdobe, {kMsgSendToAdobe}, 0},
        {ePlugInAvidStudio, ePluginControllerAdobe, {}, 0},
        {ePlugInSonyVegas, ePluginControllerAdobe, {}, 0},
        {ePlugInFCPX, ePluginControllerFCPX, {}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The order matters: the last row's link is closed first, then the new link is made and
        // the host type set, and only then is the panel told to read the mode again. A link left
        // over would let one row pass on the state of another.
        plugins.CloseConnection(ePluginControllerAny);
        plugins.CreateCommunication(c.link);
        plugins.SetPluginType(c.type);
        panel.AppModeChange();
        ASSERT_EQ(panel.GetPreview().GetActionButton().getButtonText(), "Send");
        ASSERT_TRUE(panel.GetPreview().GetActionButton().isEnabled());
        // Playback is started so that the later check for a stopped preview means something. The
        // records are emptied after this, so what the setup broadcast or opened is not counted as
        // the click's doing.
        panel.StartPlaying(true);
        heard.m_Seen.clear();
        launched->opened.clear();
        const size_t elements = ElementCount(*front);
        PeerMouse(*m_pWindow)
            .Click(panel.GetPreview().GetActionButton(),
                   panel.GetPreview().GetActionButton().getLocalBounds().getCentre());
        Flush();
        EXPECT_EQ(sends(), c.messages);
        EXPECT_EQ(launched->opened.size(), c.fcpxOpens) << "the FCPX extension's import document";
        EXPECT_FALSE(panel.IsPlaying()) << "the preview stopped first";
        EXPECT_EQ(ElementCount(*front), elements) << "nothing inserted";
    }

    // No host: the button inserts the previewed cue into the front document.
    plugins.CloseConnection(ePluginControllerAny);
    // Closing the link and clearing the type are both done before the panel is told, so that it
    // finds neither a connection nor a waiting host.
    plugins.SetPluginType(ePlugInNone);
    panel.AppModeChange();
    ASSERT_EQ(panel.GetPreview().GetActionButton().getButtonText(), "Insert Clip");
    heard.m_Seen.clear();
    const size_t elements = ElementCount(*front);
    PeerMouse(*m_pWindow)
        .Click(panel.GetPreview().GetActionButton(), panel.GetPreview().GetActionButton().getLocalBounds().getCentre());
    Flush();
    EXPECT_TRUE(sends().empty());
    EXPECT_EQ(ElementCount(*front), elements + 1);

    // A cue the user does not own: disabled, and a call does nothing.
    SCueInfo notOwned = panel.GetCurator().GetCueInfo();
    // The change is made on a copy of the cue's info, which has to be previewed again before the
    // panel can see it.
    notOwned.SetOwned(false);
    PreviewAs(panel, notOwned);
    panel.AppModeChange();
    EXPECT_FALSE(panel.GetPreview().GetActionButton().isEnabled());
    EXPECT_EQ(panel.GetPreview().GetStoreAction(), SAccountMgr::kActionNone);
}

// Here the link is opened and closed by notifications on the bus, and the panel is not told by the
// test to update. What is checked is that the button follows by itself in text, tooltip and
// pixels.
TEST_F(SearchActionsTest, TheExtensionsRequestAndTheHostsCancelRedrawTheActionButton)
{
    SStoreCollaborators::Set(std::make_shared<SProgramStoreCollaborators>());
    SStoreComponent& panel = StartPreviewing();
    SAccountMgr::Get();
    SPluginManager& plugins = SPluginManager::Get();
    panel.AppModeChange();
    juce::TextButton& button = panel.GetPreview().GetActionButton();
    ASSERT_EQ(button.getButtonText(), "Insert Clip");
    // Taken before any host has connected, as the picture both steps are compared with.
    const juce::Image inserting = Snapshot(button);

    // A host plug-in's end of the bus, as the extension and the Adobe plug-ins talk to the program.
    const std::shared_ptr<platform::MemoryNotificationChannel> host = m_Bus->Connect();
    const std::string length = juce::String(panel.GetCurator().GetTargetLength().GetSeconds()).toStdString();
    struct Step
    {
        const char* what;
        platform::Notification notification;
        // Tells when the program has acted on the notification. A successful post shows only that
        // the channel took it, so the loop is pumped until this holds and the button is read after
        // that.
        std::function<bool()> handled;
        const char* text;
        const char* tooltip;
        bool drawnAsBefore;
    };
    // The steps build on each other: the cancel needs the link that the first step opened.
    const Step steps[] = {
        {"the extension asks for a cue at the length already set (so the cue is not arranged again)",
         {"QVR::FCPX_plugin", {{"length", length}}},
         [&plugins] { return plugins.ActivePlugin() == ePlugInFCPX; },
         "Send",
         "Send to plug-in host",
         false},
        {"the host cancels", {"HostCancel", {}}, [&plugins] { return plugins.GetFCPXLink() == nullptr; }, "Insert Clip",
         "Insert selected cue to timeline", true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(host->Post(platform::kApplicationObject, step.notification));
        ASSERT_TRUE(PumpUntil(step.handled));
        Flush();
        EXPECT_EQ(button.getButtonText().toStdString(), step.text);
        EXPECT_EQ(button.getTooltip().toStdString(), step.tooltip);
        EXPECT_TRUE(button.isEnabled());
        // On screen: "Insert Clip" again is drawn as it was before any host came.
        const long differing = DifferingPixels(Snapshot(button), inserting);
        if (step.drawnAsBefore)
            EXPECT_EQ(differing, 0);
        else
            EXPECT_GT(differing, 0);
    }
}

// Three ways of ending a link are run against the same panel. Each round makes a new link and
// first sees "Send" on the button, so that the return to "Insert Clip" is a real change.
TEST_F(SearchActionsTest, EveryEndOfTheLinkTakesSendOffTheActionButton)
{
    SStoreCollaborators::Set(std::make_shared<SProgramStoreCollaborators>());
    SStoreComponent& panel = StartPreviewing();
    SAccountMgr::Get();
    SMasterWindow& window = *m_pWindow;
    AnswerBoxes();
    SPluginManager& plugins = SPluginManager::Get();
    juce::TextButton& button = panel.GetPreview().GetActionButton();
    const std::shared_ptr<platform::MemoryNotificationChannel> host = m_Bus->Connect();
    const std::string length = juce::String(panel.GetCurator().GetTargetLength().GetSeconds()).toStdString();

    // A file the importer refuses: the link it had waiting ends with the refusal.
    const juce::File refused(juce::String((m_Environment->Root() / "refused.fcpxml").string()));
    // The text breaks off inside the format tag with nothing closed, so it is not well-formed XML
    // and cannot be imported.
    ASSERT_TRUE(refused.replaceWithText("<?xml version=\"1.0\"?>\n<fcpxml version=\"1.8\"><resources><format"));
    const struct
    {
        const char* what;
        // A fatal assertion inside one of these functions leaves just that function. The checks
        // after the call in the loop still run.
        std::function<void()> end;
    } ends[] = {
        {"File > Cancel Plug-In Operation",
         [&window] { ASSERT_TRUE(window.GetCommandManager().invokeDirectly(SMasterCommandTable::kCancelPlugin, false)); }},
        {"an FCPX XML file the importer refuses, opened from a document",
         [&window, &refused] {
             window.ShowBin();
             window.PanelBecameActive(kPanelBin);
             EXPECT_FALSE(window.GetWindowCommands().OpenFCPXXMLFile(
                 SFileSpec::FromNativePath(refused.getFullPathName().toStdString())));
         }},
        {"an FCPX XML file the importer refuses, opened from the search panel",
         [&window, &refused] {
             window.ShowStore(true);
             window.PanelBecameActive(kPanelSearch);
             ASSERT_TRUE(window.IsStoreFocused());
             EXPECT_FALSE(window.GetWindowCommands().OpenFCPXXMLFile(
                 SFileSpec::FromNativePath(refused.getFullPathName().toStdString())));
         }},
    };
    for (const auto& e : ends)
    {
        SCOPED_TRACE(e.what);
        // The extension asks for a cue: the button sends it.
        ASSERT_TRUE(host->Post(platform::kApplicationObject, {"QVR::FCPX_plugin", {{"length", length}}}));
        ASSERT_TRUE(PumpUntil([&plugins] { return plugins.ActivePlugin() == ePlugInFCPX; }));
        Flush();
        ASSERT_EQ(button.getButtonText(), "Send");
        e.end();
        Flush();
        EXPECT_FALSE(plugins.IsPluginActive());
        EXPECT_EQ(button.getButtonText().toStdString(), "Insert Clip");
        EXPECT_EQ(button.getTooltip().toStdString(), "Insert selected cue to timeline");
    }
}

TEST_F(SearchActionsTest, APurchaseIsOfferedOnlyForACueNotOwnedNotInTheCartWithNoStoreWindow)
{
    SStoreComponent& panel = StartPreviewing();
    EXPECT_FALSE(panel.CanPurchaseCue()) << "owned";

    SCueInfo notOwned = panel.GetCurator().GetCueInfo();
    notOwned.SetOwned(false);
    PreviewAs(panel, notOwned);
    ASSERT_FALSE(panel.GetCurator().GetCueInfo().IsOwned());
    EXPECT_TRUE(panel.CanPurchaseCue());

    // The selected row in the cart (its icon 1 or 2) is not offered again.
    const int row = panel.GetResults().GetTable().getSelectedRow();
    // The table gives -1 when no row is selected, and cast to an unsigned index that would reach
    // far outside the rows.
    ASSERT_GE(row, 0);
    // This is the row the panel itself holds, not a copy, so the icon set here is what the
    // purchase check sees. It is put back to 0 below so that the later steps find the cue on
    // offer.
    SUICueInfo& shown = *panel.GetResults().GetRows()[static_cast<size_t>(row)];
    for (const int icon : {1, 2})
    {
        shown.SetIcon(icon);
        EXPECT_FALSE(panel.CanPurchaseCue()) << icon;
    }
    shown.SetIcon(0);
    EXPECT_TRUE(panel.CanPurchaseCue());

    // Add To Cart of the main menu, over a stand-in store that puts the cue into the account's cart.
    struct StandInStore : SStoreServices
    {
        // Records the cue asked for and raises the account's item count by one, so the test can
        // see both the request and its effect on the cart.
        long AddCueToCart(const SCueInfo& cue, juce::Component*) override
        {
            asked.push_back(cue.GetCueID());
            SAccountMgr& account = *SAccountMgr::Get();
            account.SetNumItemsInCart(account.GetNumItemsInCart() + 1, 0, true);
            return 0;
        }
        std::vector<long> asked;
    };
    const std::shared_ptr<SStoreServices> before = GetStoreServices();
    auto store = std::make_shared<StandInStore>();
    SetStoreServices(store);
    struct StoreBack
    {
        std::shared_ptr<SStoreServices> s;
        ~StoreBack() { SetStoreServices(s); }
    } storeBack{before};
    HeardMessages heard;
    ASSERT_TRUE(panel.GetCurator().GetCueInfo().IsPurchasable()) << "the demo offers its cues for sale";
    SMainMenuModel& model = *m_pWindow->GetMenuModel();
    const juce::PopupMenu storeMenu = model.getMenuForIndex(7, "Store");
    const std::vector<MenuLine> storeLines = Lines(storeMenu);
    const auto add = std::find_if(storeLines.begin(), storeLines.end(),
                                  [](const MenuLine& l) { return l.id == SMainMenuModel::kAddToCart; });
    ASSERT_NE(add, storeLines.end());
    EXPECT_TRUE(add->enabled);
    // The count is compared with its value before the purchase, so the cart need not start empty.
    const unsigned long items = SAccountMgr::Get()->GetNumItemsInCart();
    panel.StartPlaying(true);
    model.menuItemSelected(SMainMenuModel::kAddToCart, 7);
    Flush();
    EXPECT_EQ(store->asked, std::vector<long>{road::kNightDriveId});
    EXPECT_EQ(SAccountMgr::Get()->GetNumItemsInCart(), items + 1);
    const std::vector<int> numbers = heard.Numbers();
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), static_cast<int>(kMsgCartChanged)), numbers.end());
    EXPECT_FALSE(panel.IsPlaying()) << "the preview stopped first";

    // An owned cue is never bought.
    PreviewAs(panel, m_Cue);
    // Called directly, without the menu's enabled state in between, so the refusal has to come
    // from the purchase itself. The store's one request is still the one from the menu.
    panel.PurchaseCue();
    EXPECT_EQ(store->asked.size(), 1u);

    // Nothing selected: nothing to buy, and the actions do nothing.
    panel.SetSearchText(SString(u"C 1"));
    ASSERT_TRUE(PumpUntil([&] { return panel.GetCurator().GetCueInfo().GetCueID() <= 0; }));
    EXPECT_FALSE(panel.CanPurchaseCue());
    EXPECT_FALSE(panel.ExportCue());
    EXPECT_FALSE(panel.GetPreview().GetExportButton().isEnabled());
    EXPECT_FALSE(panel.GetPreview().GetLengthField().isEnabled());
    EXPECT_FALSE(panel.GetPreview().GetVariationCombo().isEnabled());
    EXPECT_FALSE(panel.GetPreview().GetMoodCombo().isEnabled());
}

TEST_F(SearchActionsTest, RewindInTheFirstSecondGoesToThePreviousCueLaterToTheStart)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    // Filled with ones so that the zeros expected below prove that the meters were written, not
    // just left alone.
    float levels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    panel.GetMeters(levels[0], levels[1], levels[2], levels[3]);
    EXPECT_EQ(std::vector<float>(levels, levels + 4), std::vector<float>(4, 0.0f)) << "silent while stopped";

    // Playing past the first second: rewind returns to the start of the same cue.
    panel.OnPlay(true);
    // Waits for 1.2 s, clear of the one-second limit. A time below 1.0 after the rewind can then
    // only come from a jump back.
    ASSERT_TRUE(PumpUntil([&] { return curator.GetPlayTime().GetSeconds() > 1.2; }));
    panel.OnRewindPressed();
    EXPECT_LT(curator.GetPlayTime().GetSeconds(), 1.0);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);
    panel.OnStop();
    EXPECT_FALSE(panel.IsPlaying());

    // Within the first second: the previous row (by name), then fast forward back again.
    const int row = panel.GetResults().GetTable().getSelectedRow();
    // The step back needs a row above this one. From row 3, for example, rewind must select row 2
    // and fast forward row 3 again.
    ASSERT_GT(row, 0);
    curator.LocatePlayPos(0.0f);
    panel.OnRewindPressed();
    Flush();
    EXPECT_EQ(panel.GetResults().GetTable().getSelectedRow(), row - 1);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(),
              panel.GetResults().GetRows()[static_cast<size_t>(row - 1)]->GetCueID());
    panel.OnFastForwardPressed();
    Flush();
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), road::kNightDriveId);

    // The original length on and off again: the default length is the one in use afterwards.
    ASSERT_TRUE(PumpUntil([&] { return curator.IsLengthChangeable(); }));
    // The 45 s set here is not what comes back: the second click leaves the default length from
    // the preferences. The target must match it exactly, while the arranged cue may differ by up
    // to half a second.
    panel.SetLength(STime(45.0));
    panel.UseOriginalLengthClicked();
    ASSERT_TRUE(panel.GetPreview().IsUseOriginalLength());
    panel.UseOriginalLengthClicked();
    EXPECT_FALSE(panel.GetPreview().IsUseOriginalLength());
    EXPECT_DOUBLE_EQ(Seconds(panel.GetCurator().GetTargetLength()), SUserPrefs::Get()->GetQFDefaultLength());
    EXPECT_NEAR(Seconds(curator.GetLength()), SUserPrefs::Get()->GetQFDefaultLength(), 0.5);
}

TEST_F(SearchActionsTest, WithNoPlayerFocusedTheControlBarAndTheMetersFollowThePreview)
{
    SStoreComponent& panel = StartPreviewing();
    SControlBar* bar = m_pWindow->GetControlBar();
    SVUMeterComponent* meters = m_pWindow->GetMeters();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(meters, nullptr);
    // Takes the focus from any player, which leaves the preview's engine as the one the control
    // bar reports.
    bar->OnPlayerFocused(nullptr);
    ASSERT_NE(panel.GetSoundEngine(), nullptr) << "the preview has an engine";
    EXPECT_EQ(bar->GetCurrentSoundEngine(), panel.GetSoundEngine()) << "the preferences' device page reads this one";

    // No document plays: the meters show the preview's levels while it plays.
    panel.OnPlay(true);
    // Both channels must be above zero at the same moment. Levels appear only once sound has been
    // played, so they are waited for and not read straight after the start.
    EXPECT_TRUE(PumpUntil([&] { return meters->GetLeftLevel() > 0.0f && meters->GetRightLevel() > 0.0f; }));
    panel.OnStop();
}
