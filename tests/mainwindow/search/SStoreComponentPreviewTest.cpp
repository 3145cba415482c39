// The search panel's preview controls in the real main window under Xvfb, on the small demo
// library: the length typed into its field, the variations and moods of the previewed cue, the
// mix dialog, and the Advanced and options menus.

#include "mainwindow/search/SearchPreviewFixture.h"

#include "app/spotting/SSpottingTools.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "sequence/sound/SBinFiles.h"

TEST_F(SearchPreviewTest, TheLengthFieldClampsAndIgnoresChangesBelowItsStep)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    EXPECT_TRUE(panel.GetPreview().GetLengthField().isEnabled()) << "an assembled cue takes a length";
    const double defaultLength = SUserPrefs::Get()->GetQFDefaultLength();

    // Typed lengths: what the panel keeps and what the previewed element becomes.
    struct Typed
    {
        const char* text;
        double expected;
    };
    const Typed typed[] = {
        {"0:00:00:10", 1.0},       // a third of a second: at least 1 s
        {"0:00:45:00", 45.0},      // taken as it stands
        {"0", defaultLength},      // nothing: the default length
        {"4:00:00:10", 14400.0},   // above the longest element
        {"0:01:00:00", 60.0},
    };
    for (const Typed& t : typed)
    {
        SCOPED_TRACE(t.text);
        TypeLength(panel, t.text);
        EXPECT_DOUBLE_EQ(Seconds(panel.GetCurator().GetTargetLength()), t.expected);
        EXPECT_NEAR(Seconds(panel.GetPreview().GetLengthField().GetTime()), t.expected, 1e-9);
        if (t.expected >= 10.0) // the shortest assembly of the cue is longer than a second
        {
            EXPECT_NEAR(Seconds(curator.GetLength()), t.expected, 0.5) << "the preview follows";
        }
    }

    // Text that is no time leaves the field and the length as they were.
    panel.GetPreview().GetLengthField().setText("1:2:3:4:5", true);
    EXPECT_FALSE(panel.GetPreview().GetLengthField().CommitEdit(true));
    EXPECT_DOUBLE_EQ(Seconds(panel.GetCurator().GetTargetLength()), 60.0);

    // Through the window's own entry (the FCPX panel and the host link set it so).
    const struct
    {
        double given;
        double expected;
    } set[] = {{0.5, 1.0}, {14401.0, SProjectData::s_tMaxElementLength.GetSeconds()}, {30.0, 30.0}};
    for (const auto& s : set)
    {
        m_pWindow->SetStoreLength(STime(s.given));
        EXPECT_DOUBLE_EQ(Seconds(panel.GetCurator().GetTargetLength()), s.expected) << s.given;
    }

    // With the original length in use a change below a frame at 30 fps is ignored, a larger one
    // switches it off (and unticks its menu item); then changes down to a millisecond apply.
    panel.GetPreview().OnOptionsMenuResult(SCuePreviewControls::kOptionUseOriginalLength);
    ASSERT_TRUE(panel.GetPreview().IsUseOriginalLength());
    long startBlock = 0;
    const double original = Seconds(m_Cue.GetOriginalLength(startBlock));
    EXPECT_DOUBLE_EQ(Seconds(panel.GetCurator().GetTargetLength()), original);
    const auto ticked = [&panel](int id) {
        for (const MenuLine& line : Lines(panel.GetPreview().GetOptionsMenu()))
            if (line.id == id)
                return line.ticked;
        return false;
    };
    EXPECT_TRUE(ticked(SCuePreviewControls::kOptionUseOriginalLength));
    const struct
    {
        double delta;
        bool applied;
        bool originalAfter;
    } steps[] = {{0.03, false, true}, {-0.033, false, true}, {0.034, true, false},
                 {0.0009, false, false}, {0.0011, true, false}, {-0.002, true, false}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.delta);
        const double before = Seconds(panel.GetCurator().GetTargetLength());
        panel.SetLength(STime(before + step.delta));
        EXPECT_NEAR(Seconds(panel.GetCurator().GetTargetLength()), step.applied ? before + step.delta : before, 1e-12);
        EXPECT_EQ(panel.GetPreview().IsUseOriginalLength(), step.originalAfter);
        EXPECT_EQ(ticked(SCuePreviewControls::kOptionUseOriginalLength), step.originalAfter);
    }
}

TEST_F(SearchPreviewTest, ANewlySelectedCueTakesItsOriginalLengthWhileThatIsInUse)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    TypeLength(panel, "0:00:45:00");
    panel.UseOriginalLengthClicked();
    ASSERT_TRUE(panel.GetPreview().IsUseOriginalLength());

    // The next cue loads at its own natural length and from its own start block, not at the length
    // the last cue left in the field.
    constexpr long kCopperSkyId = 900202;
    SCueInfo copperSky;
    ASSERT_TRUE(ReadyCue(kCopperSkyId, copperSky));
    long startBlock = -1;
    const double natural = Seconds(copperSky.GetOriginalLength(startBlock));
    ASSERT_GT(std::abs(natural - Seconds(panel.GetCurator().GetTargetLength())), 1.0) << "not the first cue's length";
    SelectCue(panel, kCopperSkyId);
    EXPECT_EQ(curator.GetCueInfo().GetCueID(), kCopperSkyId);
    EXPECT_NEAR(Seconds(panel.GetCurator().GetTargetLength()), natural, 1e-9);
    EXPECT_NEAR(Seconds(panel.GetPreview().GetLengthField().GetTime()), natural, 1e-9);
    EXPECT_TRUE(panel.GetPreview().IsUseOriginalLength());
    ASSERT_NE(curator.GetSmartElement(), nullptr);
    EXPECT_NEAR(Seconds(curator.GetLength()), natural, 0.05) << "the preview is the cue as it was recorded";

    // Off again: the next cue keeps the length in the field.
    panel.UseOriginalLengthClicked();
    const double kept = Seconds(panel.GetCurator().GetTargetLength());
    SelectCue(panel, road::kNightDriveId);
    EXPECT_NEAR(Seconds(panel.GetCurator().GetTargetLength()), kept, 1e-9);
}

TEST_F(SearchPreviewTest, VariationsFollowSortByEndingAndMoodsApplyTheChosenMix)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    SSeqElementSmart* element = curator.GetSmartElement();
    ASSERT_NE(element, nullptr);
    juce::ComboBox& variations = panel.GetPreview().GetVariationCombo();
    const int count = static_cast<int>(element->GetNumOfVersions());
    ASSERT_GT(count, 1);
    ASSERT_EQ(variations.getNumItems(), count);

    // Off: the element's own order. On: by ending length, and the ids still name the versions.
    for (const bool sorted : {false, true, false})
    {
        SCOPED_TRACE(sorted);
        if (sorted != panel.GetPreview().IsSortByEnding())
            panel.GetPreview().OnAdvancedMenuResult(SCuePreviewControls::kAdvancedSortByEnding);
        ASSERT_EQ(variations.getNumItems(), count);
        std::vector<int> ids;
        double previousEnd = -1.0;
        for (int i = 0; i < count; ++i)
        {
            const int id = variations.getItemId(i);
            ids.push_back(id);
            const auto version = static_cast<unsigned long>(id - 1);
            EXPECT_EQ(variations.getItemText(i), element->GetNthVersionName(version).GetJuceString());
            const double end = element->GetNthVersionEndLength(version).GetSeconds();
            if (sorted)
            {
                EXPECT_GE(end, previousEnd - 1e-5) << "item " << i;
            }
            previousEnd = end;
        }
        std::vector<int> inOrder(static_cast<size_t>(count));
        std::iota(inOrder.begin(), inOrder.end(), 1);
        if (!sorted)
        {
            EXPECT_EQ(ids, inOrder);
        }
        EXPECT_EQ(variations.getSelectedId(), element->GetVersionIndex() + 1);
    }
    // A chosen variation reaches the preview.
    const int other = element->GetVersionIndex() == 0 ? 2 : 1;
    variations.setSelectedId(other, juce::sendNotificationSync);
    Flush();
    ASSERT_NE(curator.GetSmartElement(), nullptr);
    EXPECT_EQ(curator.GetSmartElement()->GetVersionIndex(), other - 1);

    // Moods: the cue's presets in order, the one in use selected; a chosen one is applied by its position.
    juce::ComboBox& moods = panel.GetPreview().GetMoodCombo();
    ASSERT_TRUE(moods.isEnabled());
    std::vector<std::string> names;
    for (int i = 0; i < moods.getNumItems(); ++i)
        names.push_back(moods.getItemText(i).toStdString());
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Full", "Rhythm Section", "No Drums", "Pad Only"}));
    for (const int id : {3, 4, 1})
    {
        SCOPED_TRACE(id);
        moods.setSelectedId(id, juce::sendNotificationSync);
        Flush();
        ASSERT_NE(curator.GetMixParam(), nullptr);
        EXPECT_EQ(curator.GetMixParam()->GetMixNumber(), id - 1);
        EXPECT_EQ(panel.GetPreview().GetMoodIndex(), id - 1);
        EXPECT_EQ(moods.getSelectedId(), id) << "after the preview rebuilt itself";
    }
}

TEST_F(SearchPreviewTest, TheMixDialogMakesACustomMoodAndEscapeClosesIt)
{
    SStoreComponent& panel = StartPreviewing();
    AnswerBoxes(); // a real modal window
    SCuratorController& curator = panel.GetCurator();
    int opened = 0;
    std::vector<std::string> labels;
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        ++opened;
        auto* dialog = dynamic_cast<SMixControlDlg*>(&content);
        if (dialog == nullptr)
            return 0;
        EXPECT_NE(SModalBox::WindowOf(*dialog), nullptr) << "in a window of its own";
        EXPECT_EQ(SModalBox::WindowOf(*dialog)->getName(), "Mix Control");
        SMixControl& control = dialog->GetControl();
        for (int layer = 1; layer <= control.GetNumLayers(); ++layer)
            labels.push_back(control.GetLabel(layer)->getText().toStdString());
        control.GetSlider(1)->setValue(SMixControl::kSliderMinimum, juce::sendNotificationSync);
        control.GetSlider(3)->setValue(SMixControl::kSliderMaximum, juce::sendNotificationSync);
        Save(Snapshot(*dialog), "preview_mix_dialog.png");
        dialog->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        return -1; // Escape ended it
    });
    panel.GetPreview().OnAdvancedMenuResult(SCuePreviewControls::kAdvancedAdjustMix);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"Drums", "Bass", "Pad"}));

    // The custom mix is the mood now; the preview plays it, never silencing a layer.
    juce::ComboBox& moods = panel.GetPreview().GetMoodCombo();
    EXPECT_EQ(moods.getSelectedId(), SCuePreviewControls::kCustomMoodId);
    EXPECT_EQ(panel.GetPreview().GetMoodIndex(), SCuePreviewControls::kCustomMoodIndex);
    EXPECT_FLOAT_EQ(panel.GetCurator().GetCustomMix().GetLayerValue(1), 0.0001f);
    EXPECT_FLOAT_EQ(panel.GetCurator().GetCustomMix().GetLayerValue(3), 1.9881f);
    ASSERT_NE(curator.GetMixParam(), nullptr);
    EXPECT_TRUE(curator.GetMixParam()->IsCustom());
    EXPECT_FLOAT_EQ(curator.GetMixParam()->GetMix().GetLayerValue(1), 0.0001f);

    // A preset, then the custom entry again: the remembered custom mix comes back.
    moods.setSelectedId(2, juce::sendNotificationSync);
    Flush();
    EXPECT_EQ(curator.GetMixParam()->GetMixNumber(), 1);
    if (moods.indexOfItemId(SCuePreviewControls::kCustomMoodId) < 0)
        moods.addItem("Custom*", SCuePreviewControls::kCustomMoodId);
    moods.setSelectedId(SCuePreviewControls::kCustomMoodId, juce::sendNotificationSync);
    Flush();
    EXPECT_TRUE(curator.GetMixParam()->IsCustom());
    EXPECT_FLOAT_EQ(curator.GetMixParam()->GetMix().GetLayerValue(3), 1.9881f);

    // Closed without a change: the mood stays what it was.
    SCrossPlatformDlg::SetAnswerer([&](juce::Component& content) {
        ++opened;
        if (auto* dialog = dynamic_cast<SMixControlDlg*>(&content))
            dialog->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        return -1;
    });
    moods.setSelectedId(1, juce::sendNotificationSync);
    Flush();
    panel.GetPreview().OnAdvancedMenuResult(SCuePreviewControls::kAdvancedAdjustMix);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(moods.getSelectedId(), 1);
    EXPECT_EQ(curator.GetMixParam()->GetMixNumber(), 0);

    // Without a cue there is no dialog at all.
    panel.SetSearchText(SString(u"C 1"));
    ASSERT_TRUE(PumpUntil([&] { return curator.GetSmartElement() == nullptr; }));
    EXPECT_FALSE(curator.IsAdjustMixEnabled());
    panel.ShowMixControl();
    EXPECT_EQ(opened, 2);
}

// A double click on Advanced, as a hand gives it with the pointer gone on: the second press
// ends the first menu and opens the menu again, and that one is answered at once with its first
// item, Adjust Mix, before the toolkit has let the first one go. The Mix Control dialog opens,
// is answered, and the window is still there with nothing modal left.
TEST_F(SearchPreviewTest, AMixDialogOpenedFromTheAdvancedMenuOfADoubleClickLeavesTheWindowStanding)
{
    SStoreComponent& panel = StartPreviewing();
    AnswerBoxes(); // a real modal window
    std::vector<juce::String> opened;
    SCrossPlatformDlg::SetAnswerer([&opened](juce::Component& content) {
        juce::DialogWindow* window = SModalBox::WindowOf(content);
        opened.push_back(window != nullptr ? window->getName() : juce::String("no window"));
        return 0;
    });
    const int mood = panel.GetPreview().GetMoodCombo().getSelectedId();

    // The pointer itself is off the window: the second press is not on the menu's own button
    // as far as the menu can tell, so it ends the menu there and then and the press goes on.
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const juce::Point<int> away = display->totalArea.getBottomRight() - juce::Point<int>(5, 5);
    ASSERT_FALSE(m_pWindow->getScreenBounds().contains(away));
    juce::Desktop::setMousePosition(away);

    juce::TextButton& advanced = panel.GetPreview().GetAdvancedButton();
    PeerMouse mouse(*m_pWindow);
    mouse.Click(advanced, advanced.getLocalBounds().getCentre());
    const juce::Component::SafePointer<juce::Component> first(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(first, nullptr) << "the first click opens the menu";
    mouse.Click(advanced, advanced.getLocalBounds().getCentre());
    juce::Component* second = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(second, nullptr) << "the second click opens it again";
    ASSERT_NE(second, first.getComponent());
    second->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    second->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); })) << "Adjust Mix opened no dialog";
    ASSERT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    EXPECT_EQ(opened, (std::vector<juce::String>{"Mix Control"}));
    EXPECT_EQ(first, nullptr) << "the first menu has gone";
    ASSERT_NE(m_pWindow, nullptr);
    EXPECT_TRUE(m_pWindow->isShowing());
    EXPECT_EQ(panel.GetPreview().GetMoodCombo().getSelectedId(), mood) << "the dialog closed without a change";

    // The panel goes on answering: the menu opens again from a click.
    mouse.Click(advanced, advanced.getLocalBounds().getCentre());
    EXPECT_NE(juce::Component::getCurrentlyModalComponent(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(PumpUntil([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
}

TEST_F(SearchPreviewTest, TheOptionsMenuFollowsTheHostLinkAndTheCue)
{
    SStoreComponent& panel = StartPreviewing();
    HeardMessages heard;
    SPluginManager& plugins = SPluginManager::Get();
    const SCueInfo owned = panel.GetCurator().GetCueInfo();
    ASSERT_TRUE(owned.IsOwned());
    SCueInfo notOwned = owned;
    notOwned.SetOwned(false);

    enum Host
    {
        kNone,
        kConnected,
        kWaiting
    };
    for (const Host host : {kNone, kConnected, kWaiting})
        for (const bool isOwned : {true, false})
        {
            SCOPED_TRACE(std::to_string(host) + (isOwned ? " owned" : " not owned"));
            plugins.CloseConnection(ePluginControllerAny);
            plugins.SetPluginType(ePlugInNone);
            if (host != kNone)
                plugins.CreateCommunication(ePluginControllerAdobe);
            if (host == kWaiting)
                plugins.SetPluginType(ePlugInPremierePro);
            PreviewAs(panel, isOwned ? owned : notOwned);
            heard.m_Seen.clear();
            panel.AppModeChange();
            Flush();
            const std::vector<int> numbers = heard.Numbers();
            const auto playState = std::count(numbers.begin(), numbers.end(), static_cast<int>(kMsgPlayStateChanged));
            EXPECT_GE(playState, 1) << "message 18 at the end";
            std::vector<MenuLine> expected;
            if (host == kWaiting)
                expected = {{1, "Insert At Timeline Locator", isOwned, false},
                            {2, "Open In Bin", isOwned, false},
                            {3, "Cancel Plugin", true, false}};
            else
                expected = {{2, "Open In Bin", isOwned, false}};
            expected.push_back({0, "-", false, false});
            expected.push_back({4, "Preview With Timeline", true, false});
            expected.push_back({5, "Jukebox Playback", true, false});
            // Only an assembled preview has an original length to go back to.
            const bool assembled = panel.GetCurator().IsLengthChangeable();
            EXPECT_EQ(assembled, isOwned) << "the demo assembles the cues the user owns";
            expected.push_back({6, "Use Original Length", assembled, false});
            expected.push_back({7, "Looping Variations", true, false});
            EXPECT_EQ(Lines(panel.GetPreview().GetOptionsMenu()), expected);
            EXPECT_EQ(panel.GetCurator().IsInsertOpenEnabled(), isOwned);
        }
    plugins.CloseConnection(ePluginControllerAny);
    plugins.SetPluginType(ePlugInNone);
    PreviewAs(panel, owned);
    panel.AppModeChange();

    // Items 4 to 7 tick as the controller's state changes, and back.
    const struct
    {
        int id;
        std::function<bool()> state;
    } toggles[] = {
        {SCuePreviewControls::kOptionPreviewWithTimeline, [&] { return panel.GetCurator().GetPreviewWithTimeline(); }},
        {SCuePreviewControls::kOptionJukebox, [&] { return panel.GetCurator().GetJukeboxMode(); }},
        {SCuePreviewControls::kOptionUseOriginalLength, [&] { return panel.GetPreview().IsUseOriginalLength(); }},
        {SCuePreviewControls::kOptionLoopingVariations, [&] { return panel.GetCurator().GetLooping(); }},
    };
    for (const auto& t : toggles)
        for (const bool expected : {true, false})
        {
            SCOPED_TRACE(t.id);
            panel.GetPreview().OnOptionsMenuResult(t.id);
            EXPECT_EQ(t.state(), expected);
            const std::vector<MenuLine> lines = Lines(panel.GetPreview().GetOptionsMenu());
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const MenuLine& l) { return l.id == t.id; });
            ASSERT_NE(line, lines.end());
            EXPECT_EQ(line->ticked, expected);
        }

    // The menu opens at the button on a real click; a picture of the column with it open.
    panel.GetPreview().OnOptionsMenuResult(SCuePreviewControls::kOptionLoopingVariations);
    const int before = juce::Desktop::getInstance().getNumComponents();
    PeerMouse(*m_pWindow)
        .Click(panel.GetPreview().GetOptionsButton(),
               panel.GetPreview().GetOptionsButton().getLocalBounds().getCentre());
    ASSERT_TRUE(PumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() > before; }));
    juce::Component* menu = juce::Desktop::getInstance().getComponent(juce::Desktop::getInstance().getNumComponents() - 1);
    ASSERT_TRUE(PumpUntil([&] { return menu->isShowing() && menu->getWidth() > 0; }));
    Flush();
    juce::Image picture = Snapshot(*m_pWindow);
    {
        juce::Graphics g(picture);
        const juce::Point<int> at = menu->getScreenPosition() - m_pWindow->getScreenPosition();
        g.drawImageAt(Snapshot(*menu), at.x, at.y);
    }
    Save(picture, "preview_controls_options_menu.png");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(PumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() == before; }));
    panel.GetPreview().OnOptionsMenuResult(SCuePreviewControls::kOptionLoopingVariations);

    // Open In Bin: the cue's sound file in the bin, and the bin in front.
    const size_t binFiles = SBinFiles::Files(*SSoundFileMgr::Get()).size();
    panel.GetPreview().OnOptionsMenuResult(SCuePreviewControls::kOptionOpenInBin);
    Flush();
    EXPECT_EQ(SBinFiles::Files(*SSoundFileMgr::Get()).size(), binFiles + 1);
    EXPECT_EQ(m_pWindow->GetStoreBinTabs()->GetTabs().getCurrentTabIndex(), 1) << "the Bin tab";

    // Cancel Plugin: the waiting link closes and the menu forgets it.
    plugins.CreateCommunication(ePluginControllerAdobe);
    plugins.SetPluginType(ePlugInPremierePro);
    panel.AppModeChange();
    ASSERT_EQ(Lines(panel.GetPreview().GetOptionsMenu()).front().id, SCuePreviewControls::kOptionInsertAtLocator);
    panel.GetPreview().OnOptionsMenuResult(SCuePreviewControls::kOptionCancelPlugin);
    Flush();
    EXPECT_FALSE(plugins.IsPluginActive());
    EXPECT_EQ(Lines(panel.GetPreview().GetOptionsMenu()).front().id, SCuePreviewControls::kOptionOpenInBin);
}

TEST_F(SearchPreviewTest, TheAdvancedMenuOffersTheMixTheTemposTheSensorySearchesAndItsTwoSwitches)
{
    SStoreComponent& panel = StartPreviewing();
    const juce::PopupMenu menu = panel.GetPreview().BuildAdvancedMenu();
    std::vector<std::string> top;
    const juce::PopupMenu* tempo = nullptr;
    const juce::PopupMenu* sensory = nullptr;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        top.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isEnabled ? "" : " disabled") +
                      (item.isTicked ? " ticked" : ""));
        if (item.text == "Tempo")
            tempo = item.subMenu.get();
        if (item.text == "Sensory Search")
            sensory = item.subMenu.get();
    }
    EXPECT_EQ(top, (std::vector<std::string>{"1 Adjust Mix...", "0 Tempo", "0 Sensory Search", "4 Sort By Ending",
                                             "5 Show Tap A Beat"}));
    EXPECT_TRUE(panel.GetCurator().IsAdjustMixEnabled()) << "the cue's mix point offers its moods";

    // The tempo versions of the cue: from 1000 up, the original tempo ticked.
    ASSERT_NE(tempo, nullptr);
    std::vector<int> ticked;
    int entries = 0;
    for (const MenuLine& line : Lines(*tempo))
    {
        if (line.id == 0)
            continue;
        ++entries;
        EXPECT_GE(line.id, SStoreComponent::kTempoFirstId) << line;
        EXPECT_LT(line.id, SStoreComponent::kSensoryFirstId) << line;
        if (line.ticked)
            ticked.push_back(line.id);
    }
    EXPECT_GE(entries, 2) << "a new tempo and the original";
    EXPECT_EQ(ticked, std::vector<int>{SStoreComponent::kTempoFirstId + SCuratorController::kStretchOriginal});

    // The twelve sensory searches, a separator before New Releases.
    ASSERT_NE(sensory, nullptr);
    const std::vector<MenuLine> searches = Lines(*sensory);
    std::vector<std::string> names;
    for (const MenuLine& line : searches)
        names.push_back(line.id == 0 ? "-" : std::to_string(line.id - SStoreComponent::kSensoryFirstId) + " " + line.text);
    EXPECT_EQ(names, (std::vector<std::string>{"1 Find Similar Tracks", "2 Faster", "3 Slower", "4 More Intense",
                                               "5 Less Intense", "-", "6 New Releases", "7 Same Album",
                                               "8 Same Composer", "9 Same Style", "10 Same Instrument",
                                               "11 Same Intensity", "12 Same Tempo"}));
    // Chosen from the menu: Faster moves to the faster cue.
    panel.GetPreview().OnAdvancedMenuResult(SStoreComponent::kSensoryFirstId + SStoreComponent::kFaster);
    EXPECT_EQ(panel.GetCurator().GetCueInfo().GetCueID(), 900202) << "Copper Sky";

    // Show Tap A Beat shows and hides the Tap button, with its tick.
    for (const bool shown : {true, false})
    {
        panel.GetPreview().OnAdvancedMenuResult(SCuePreviewControls::kAdvancedShowTap);
        EXPECT_EQ(panel.GetPreview().GetTapButton().isVisible(), shown);
        const std::vector<MenuLine> lines = Lines(panel.GetPreview().BuildAdvancedMenu());
        const auto tap = std::find_if(lines.begin(), lines.end(),
                                      [](const MenuLine& l) { return l.id == SCuePreviewControls::kAdvancedShowTap; });
        ASSERT_NE(tap, lines.end());
        EXPECT_EQ(tap->ticked, shown);
    }

    // A real click on the button opens the menu at it.
    const int before = juce::Desktop::getInstance().getNumComponents();
    PeerMouse(*m_pWindow)
        .Click(panel.GetPreview().GetAdvancedButton(),
               panel.GetPreview().GetAdvancedButton().getLocalBounds().getCentre());
    EXPECT_TRUE(PumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() > before; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(PumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() == before; }));

    // Without a cue: no mix to adjust, no tempos, and of the searches only New Releases.
    panel.SetSearchText(SString(u"C 1"));
    ASSERT_TRUE(PumpUntil([&] {
        return panel.GetCurator().GetCueInfo().GetCueID() <= 0 && panel.GetCurator().GetSmartElement() == nullptr;
    }));
    EXPECT_FALSE(panel.GetCurator().IsAdjustMixEnabled());
    EXPECT_FALSE(panel.GetCurator().IsExportEnabled());
    const std::vector<MenuLine> empty = Lines(panel.GetPreview().BuildAdvancedMenu());
    ASSERT_EQ(empty.size(), 5u);
    EXPECT_FALSE(empty[0].enabled) << "Adjust Mix";
    EXPECT_FALSE(empty[1].enabled) << "Tempo";
    EXPECT_TRUE(empty[2].enabled) << "Sensory Search";
}

TEST_F(SearchPreviewTest, ATempoSearchThatFindsThePreviewedCuePlaysItAtTheMarkedLength)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    TypeLength(panel, "0:00:30:00");
    ASSERT_NEAR(Seconds(curator.GetLength()), 30.0, 1e-6);
    // What plays: the arranged cue, and the end the preview's engine plays to.
    const auto heard = [&panel] {
        SJuceSoundEngine* engine = panel.GetSoundEngine();
        return engine != nullptr ? Seconds(engine->GetLength()) : -1.0;
    };
    ASSERT_TRUE(PumpUntil([&] { return std::abs(heard() - 30.0) < 1e-3; })) << heard();

    // The markers panel's tempo search over a marked range of 20 s finds the cue being previewed.
    m_pWindow->GetCurator().GetSpottingSearch()->SelectSearchUsingTempo(m_Cue.GetTempo2(), STime(2.0), STime(20.0));
    Flush();
    ASSERT_EQ(curator.GetCueInfo().GetCueID(), road::kNightDriveId) << "the search found the cue previewed";
    EXPECT_TRUE(panel.IsPlaying()) << "the search starts the preview";
    struct Step
    {
        const char* what;
        const char* typed; // nothing: the search's own length
        double length;
    };
    const Step steps[] = {
        {"the marked range's length", nullptr, 20.0},
        {"the length shown typed again", "0:00:20:00", 20.0},
        {"another length typed", "0:00:25:00", 25.0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        if (step.typed != nullptr)
            TypeLength(panel, step.typed);
        EXPECT_NEAR(Seconds(panel.GetPreview().GetLengthField().GetTime()), step.length, 1e-9);
        EXPECT_NEAR(Seconds(panel.GetCurator().GetTargetLength()), step.length, 1e-9);
        EXPECT_NEAR(Seconds(curator.GetLength()), step.length, 1e-6) << "the cue is arranged to the length shown";
        EXPECT_TRUE(PumpUntil([&] { return std::abs(heard() - step.length) < 1e-3; })) << heard();
    }

    // With the original length in use the cue found keeps its natural length, and the field says so.
    panel.UseOriginalLengthClicked();
    ASSERT_TRUE(panel.GetPreview().IsUseOriginalLength());
    long startBlock = 0;
    const double natural = Seconds(m_Cue.GetOriginalLength(startBlock));
    ASSERT_GT(std::abs(natural - 15.0), 1.0);
    m_pWindow->GetCurator().GetSpottingSearch()->SelectSearchUsingTempo(m_Cue.GetTempo2(), STime(2.0), STime(15.0));
    Flush();
    ASSERT_EQ(curator.GetCueInfo().GetCueID(), road::kNightDriveId);
    EXPECT_NEAR(Seconds(curator.GetLength()), natural, 0.05);
    EXPECT_NEAR(Seconds(panel.GetPreview().GetLengthField().GetTime()), Seconds(curator.GetLength()), 1e-9);
    EXPECT_NEAR(Seconds(panel.GetCurator().GetTargetLength()), Seconds(curator.GetLength()), 1e-9);
    panel.StopPlaying(false);
}
