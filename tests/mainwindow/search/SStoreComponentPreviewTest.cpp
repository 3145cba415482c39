// The search panel's preview controls in the real main window under Xvfb, on the small demo
// library: the length typed into its field, the variations and moods of the previewed cue, the
// Advanced and options menus, the mix dialog, the store action button over a real plug-in
// manager, and the purchase checks.

#include "mainwindow/MasterWindowFixture.h"

#include <algorithm>
#include <numeric>

#include "app/host/SPluginManager.h"
#include "app/shell/SProgramStoreCollaborators.h"
#include "curator/controller/SCuratorController.h"
#include "foundation/messaging/SBroadcast.h"
#include "library/manager/SLibraryMgr.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/mixes/SMixControlDlg.h"
#include "platform/AppLauncher.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "store/SAccountMgr.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "mainwindow/window/SMainMenu.h"
#include "store/SStoreCollaborators.h"
#include "support/BroadcastFixture.h"
#include "ui/dialogs/SCrossPlatformDlg.h"
#include "ui/dialogs/SModalBox.h"
#include "library/manager/SStoreServices.h"
#include "curator/controller/SCuratorHost.h"
#include "app/controllers/SProjectController.h"

namespace
{
/** One item of a menu as a user sees it. */
struct MenuLine
{
    int id;
    std::string text;
    bool enabled;
    bool ticked;
    bool operator==(const MenuLine& o) const
    {
        return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked;
    }
};

std::ostream& operator<<(std::ostream& out, const MenuLine& line)
{
    return out << "{" << line.id << " " << line.text << (line.enabled ? "" : " disabled") << (line.ticked ? " ticked" : "")
               << "}";
}

/** The menu's lines in order; a separator is id 0 with the text "-". */
std::vector<MenuLine> Lines(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            lines.push_back({0, "-", false, false});
        else
            lines.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isTicked});
    }
    return lines;
}

/** Records the broadcaster's messages while it lives. */
struct HeardMessages : RecordingListener
{
    HeardMessages() { SBroadcast::Get()->AddListener(this); }
    ~HeardMessages() override { SBroadcast::Get()->RemoveListener(this); }
    HeardMessages(const HeardMessages&) = delete;
    HeardMessages& operator=(const HeardMessages&) = delete;
};

class StorePreviewTest : public MasterWindowTest
{
protected:
    void TearDown() override
    {
        SCrossPlatformDlg::SetAnswerer(nullptr);
        SStoreCollaborators::Set(nullptr);
        platform::SetAppLauncher(nullptr);
        MasterWindowTest::TearDown();
    }

    /** The window with its first document, the search panel in front and Night Drive previewed. */
    SStoreComponent& StartPreviewing(int width = 1300, int height = 700)
    {
        SMasterWindow& window = Start(width, height, true);
        EXPECT_TRUE(ReadyCue(road::kNightDriveId, m_Cue));
        window.ShowStore(false);
        Flush();
        SStoreComponent& panel = *window.GetSearchPanel();
        SelectCue(panel, road::kNightDriveId);
        return panel;
    }

    /** Clicks the cue's row through the window's peer and waits until the panel shows its element. */
    void SelectCue(SStoreComponent& panel, long id)
    {
        const int row = panel.GetTableModel().FindItem(id);
        ASSERT_GE(row, 0);
        juce::TableListBox& table = panel.GetTable();
        const juce::Rectangle<int> cell = table.getCellPosition(SStoreTableModel::kColumnName, row, true);
        PeerMouse(*m_pWindow).Click(table, cell.getCentre());
        ASSERT_TRUE(PumpUntil([&] {
            return panel.GetCurator().GetSmartElement() != nullptr && panel.GetVariationCombo().getNumItems() > 0;
        }));
        Flush();
    }

    /**
        Types the text into the length field as the peer hands keys to it (the shared display's
        focus may be elsewhere), replacing what it shows, and presses Return.
    */
    static void TypeLength(SStoreComponent& panel, const juce::String& text)
    {
        STimeEdit& field = panel.GetLengthField();
        field.selectAll();
        for (const juce::juce_wchar c : text)
            field.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        Drain();
    }

    static void Drain()
    {
        bool delivered = false;
        juce::MessageManager::callAsync([&delivered] { delivered = true; });
        ASSERT_TRUE(PumpUntil([&delivered] { return delivered; }));
    }

    static double Seconds(const STime& t) { return t.GetSeconds(); }

    /** Previews the cue as given (a copy that says it is not owned, say), as a new selection would. */
    static void PreviewAs(SStoreComponent& panel, const SCueInfo& cue)
    {
        panel.GetCurator().SetCueInfo(SCueInfo(), panel.GetStoreLength());
        panel.GetCurator().SetCueInfo(cue, panel.GetStoreLength());
        panel.CueChanged();
        Flush();
    }

    /** The elements of the document's group tracks (each inserted cue is one). */
    static size_t ElementCount(SProjectController& document)
    {
        SSeqTrack::TrackList groups;
        document.GetProjectData()->GetTracks(groups, SSeqTrackBase::eUsageGroup, SSeqTrackBase::eTrackSearchAny);
        size_t n = 0;
        for (const auto& track : groups)
            if (const auto* group = dynamic_cast<const SSeqTrack*>(track.get()))
                n += group->GetElementList().size();
        return n;
    }

    SCueInfo m_Cue;
};
} // namespace

TEST_F(StorePreviewTest, TheLengthFieldClampsAndIgnoresChangesBelowItsStep)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    EXPECT_TRUE(panel.GetLengthField().isEnabled()) << "an assembled cue takes a length";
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
        EXPECT_DOUBLE_EQ(Seconds(panel.GetStoreLength()), t.expected);
        EXPECT_NEAR(Seconds(panel.GetLengthField().GetTime()), t.expected, 1e-9);
        if (t.expected >= 10.0) // the shortest assembly of the cue is longer than a second
        {
            EXPECT_NEAR(Seconds(curator.GetLength()), t.expected, 0.5) << "the preview follows";
        }
    }

    // Text that is no time leaves the field and the length as they were.
    panel.GetLengthField().setText("1:2:3:4:5", true);
    EXPECT_FALSE(panel.GetLengthField().CommitEdit(true));
    EXPECT_DOUBLE_EQ(Seconds(panel.GetStoreLength()), 60.0);

    // Through the window's own entry (the FCPX panel and the host link set it so).
    const struct
    {
        double given;
        double expected;
    } set[] = {{0.5, 1.0}, {14401.0, SProjectData::s_tMaxElementLength.GetSeconds()}, {30.0, 30.0}};
    for (const auto& s : set)
    {
        m_pWindow->SetStoreLength(STime(s.given));
        EXPECT_DOUBLE_EQ(Seconds(panel.GetStoreLength()), s.expected) << s.given;
    }

    // With the original length in use a change below a frame at 30 fps is ignored, a larger one
    // switches it off (and unticks its menu item); then changes down to a millisecond apply.
    panel.OnOptionsMenuResult(SStoreComponent::kOptionUseOriginalLength);
    ASSERT_TRUE(panel.IsUseOriginalLength());
    long startBlock = 0;
    const double original = Seconds(m_Cue.GetOriginalLength(startBlock));
    EXPECT_DOUBLE_EQ(Seconds(panel.GetStoreLength()), original);
    const auto ticked = [&panel](int id) {
        for (const MenuLine& line : Lines(panel.GetOptionsMenu()))
            if (line.id == id)
                return line.ticked;
        return false;
    };
    EXPECT_TRUE(ticked(SStoreComponent::kOptionUseOriginalLength));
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
        const double before = Seconds(panel.GetStoreLength());
        panel.SetLength(STime(before + step.delta));
        EXPECT_NEAR(Seconds(panel.GetStoreLength()), step.applied ? before + step.delta : before, 1e-12);
        EXPECT_EQ(panel.IsUseOriginalLength(), step.originalAfter);
        EXPECT_EQ(ticked(SStoreComponent::kOptionUseOriginalLength), step.originalAfter);
    }
}

TEST_F(StorePreviewTest, VariationsFollowSortByEndingAndMoodsApplyTheChosenMix)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    SSeqElementSmart* element = curator.GetSmartElement();
    ASSERT_NE(element, nullptr);
    juce::ComboBox& variations = panel.GetVariationCombo();
    const int count = static_cast<int>(element->GetNumOfVersions());
    ASSERT_GT(count, 1);
    ASSERT_EQ(variations.getNumItems(), count);

    // Off: the element's own order. On: by ending length, and the ids still name the versions.
    for (const bool sorted : {false, true, false})
    {
        SCOPED_TRACE(sorted);
        if (sorted != panel.IsSortByEnding())
            panel.OnAdvancedMenuResult(SStoreComponent::kAdvancedSortByEnding);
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
    juce::ComboBox& moods = panel.GetMoodCombo();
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
        EXPECT_EQ(panel.GetMoodIndex(), id - 1);
        EXPECT_EQ(moods.getSelectedId(), id) << "after the preview rebuilt itself";
    }
}

TEST_F(StorePreviewTest, TheMixDialogMakesACustomMoodAndEscapeClosesIt)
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
    panel.OnAdvancedMenuResult(SStoreComponent::kAdvancedAdjustMix);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"Drums", "Bass", "Pad"}));

    // The custom mix is the mood now; the preview plays it, never silencing a layer.
    juce::ComboBox& moods = panel.GetMoodCombo();
    EXPECT_EQ(moods.getSelectedId(), SStoreComponent::kCustomMoodId);
    EXPECT_EQ(panel.GetMoodIndex(), SStoreComponent::kCustomMoodIndex);
    EXPECT_FLOAT_EQ(panel.GetCustomMix().GetLayerValue(1), 0.0001f);
    EXPECT_FLOAT_EQ(panel.GetCustomMix().GetLayerValue(3), 1.9881f);
    ASSERT_NE(curator.GetMixParam(), nullptr);
    EXPECT_TRUE(curator.GetMixParam()->IsCustom());
    EXPECT_FLOAT_EQ(curator.GetMixParam()->GetMix().GetLayerValue(1), 0.0001f);

    // A preset, then the custom entry again: the remembered custom mix comes back.
    moods.setSelectedId(2, juce::sendNotificationSync);
    Flush();
    EXPECT_EQ(curator.GetMixParam()->GetMixNumber(), 1);
    if (moods.indexOfItemId(SStoreComponent::kCustomMoodId) < 0)
        moods.addItem("Custom*", SStoreComponent::kCustomMoodId);
    moods.setSelectedId(SStoreComponent::kCustomMoodId, juce::sendNotificationSync);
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
    panel.OnAdvancedMenuResult(SStoreComponent::kAdvancedAdjustMix);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(moods.getSelectedId(), 1);
    EXPECT_EQ(curator.GetMixParam()->GetMixNumber(), 0);

    // Without a cue there is no dialog at all.
    panel.SetSearchText(SString(u"C 1"));
    ASSERT_TRUE(PumpUntil([&] { return curator.GetSmartElement() == nullptr; }));
    EXPECT_FALSE(panel.IsAdjustMixEnabled());
    panel.ShowMixControl();
    EXPECT_EQ(opened, 2);
}

TEST_F(StorePreviewTest, TheOptionsMenuFollowsTheHostLinkAndTheCue)
{
    SStoreComponent& panel = StartPreviewing();
    HeardMessages heard;
    SPluginManager& plugins = SPluginManager::Get();
    const SCueInfo owned = panel.GetCurrentCue();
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
            EXPECT_EQ(Lines(panel.GetOptionsMenu()), expected);
            EXPECT_EQ(panel.IsInsertPossible(), isOwned);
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
        {SStoreComponent::kOptionPreviewWithTimeline, [&] { return panel.GetCurator().GetPreviewWithTimeline(); }},
        {SStoreComponent::kOptionJukebox, [&] { return panel.GetCurator().GetJukeboxMode(); }},
        {SStoreComponent::kOptionUseOriginalLength, [&] { return panel.IsUseOriginalLength(); }},
        {SStoreComponent::kOptionLoopingVariations, [&] { return panel.GetCurator().GetLooping(); }},
    };
    for (const auto& t : toggles)
        for (const bool expected : {true, false})
        {
            SCOPED_TRACE(t.id);
            panel.OnOptionsMenuResult(t.id);
            EXPECT_EQ(t.state(), expected);
            const std::vector<MenuLine> lines = Lines(panel.GetOptionsMenu());
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const MenuLine& l) { return l.id == t.id; });
            ASSERT_NE(line, lines.end());
            EXPECT_EQ(line->ticked, expected);
        }

    // The menu opens at the button on a real click; a picture of the column with it open.
    panel.OnOptionsMenuResult(SStoreComponent::kOptionLoopingVariations);
    const int before = juce::Desktop::getInstance().getNumComponents();
    PeerMouse(*m_pWindow).Click(panel.GetOptionsButton(), panel.GetOptionsButton().getLocalBounds().getCentre());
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
    panel.OnOptionsMenuResult(SStoreComponent::kOptionLoopingVariations);

    // Open In Bin: the cue's sound file in the bin, and the bin in front.
    std::vector<SSoundFile*> files;
    SSoundFileMgr::Get()->GetDisplaySoundFilesVector(files);
    const size_t binFiles = files.size();
    panel.OnOptionsMenuResult(SStoreComponent::kOptionOpenInBin);
    Flush();
    files.clear();
    SSoundFileMgr::Get()->GetDisplaySoundFilesVector(files);
    EXPECT_EQ(files.size(), binFiles + 1);
    EXPECT_EQ(m_pWindow->GetStoreBinTabs()->GetTabs().getCurrentTabIndex(), 1) << "the Bin tab";

    // Cancel Plugin: the waiting link closes and the menu forgets it.
    plugins.CreateCommunication(ePluginControllerAdobe);
    plugins.SetPluginType(ePlugInPremierePro);
    panel.AppModeChange();
    ASSERT_EQ(Lines(panel.GetOptionsMenu()).front().id, SStoreComponent::kOptionInsertAtLocator);
    panel.OnOptionsMenuResult(SStoreComponent::kOptionCancelPlugin);
    Flush();
    EXPECT_FALSE(plugins.IsPluginActive());
    EXPECT_EQ(Lines(panel.GetOptionsMenu()).front().id, SStoreComponent::kOptionOpenInBin);
}

TEST_F(StorePreviewTest, TheActionButtonInsertsOrSendsByTheWaitingHost)
{
    SStoreCollaborators::Set(std::make_shared<SProgramStoreCollaborators>());
    auto launcher = std::make_unique<platform::MemoryAppLauncher>();
    platform::MemoryAppLauncher* launched = launcher.get();
    platform::SetAppLauncher(std::move(launcher));
    SStoreComponent& panel = StartPreviewing();
    SAccountMgr::Get();
    SPluginManager& plugins = SPluginManager::Get();
    SProjectController* front = static_cast<SCuratorHost&>(*m_pWindow).GetCurrentDocument();
    ASSERT_NE(front, nullptr);

    // The host's sends are recorded here; the manager's own handling of them is not under test.
    RecordingListener heard;
    SBroadcast::Get()->RemoveListener(&plugins);
    SBroadcast::Get()->AddListener(&heard);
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
        plugins.CloseConnection(ePluginControllerAny);
        plugins.CreateCommunication(c.link);
        plugins.SetPluginType(c.type);
        panel.AppModeChange();
        ASSERT_EQ(panel.GetActionButton().getButtonText(), "Send");
        ASSERT_TRUE(panel.GetActionButton().isEnabled());
        panel.StartPlaying(true);
        heard.m_Seen.clear();
        launched->opened.clear();
        const size_t elements = ElementCount(*front);
        PeerMouse(*m_pWindow).Click(panel.GetActionButton(), panel.GetActionButton().getLocalBounds().getCentre());
        Flush();
        EXPECT_EQ(sends(), c.messages);
        EXPECT_EQ(launched->opened.size(), c.fcpxOpens) << "the FCPX extension's import document";
        EXPECT_FALSE(panel.IsPlaying()) << "the preview stopped first";
        EXPECT_EQ(ElementCount(*front), elements) << "nothing inserted";
    }

    // No host: the button inserts the previewed cue into the front document.
    plugins.CloseConnection(ePluginControllerAny);
    plugins.SetPluginType(ePlugInNone);
    panel.AppModeChange();
    ASSERT_EQ(panel.GetActionButton().getButtonText(), "Insert Clip");
    heard.m_Seen.clear();
    const size_t elements = ElementCount(*front);
    PeerMouse(*m_pWindow).Click(panel.GetActionButton(), panel.GetActionButton().getLocalBounds().getCentre());
    Flush();
    EXPECT_TRUE(sends().empty());
    EXPECT_EQ(ElementCount(*front), elements + 1);

    // A cue the user does not own: disabled, and a call does nothing.
    SCueInfo notOwned = panel.GetCurrentCue();
    notOwned.SetOwned(false);
    PreviewAs(panel, notOwned);
    panel.AppModeChange();
    EXPECT_FALSE(panel.GetActionButton().isEnabled());
    EXPECT_EQ(panel.GetStoreAction(), SAccountMgr::kActionNone);
}

TEST_F(StorePreviewTest, APurchaseIsOfferedOnlyForACueNotOwnedNotInTheCartWithNoStoreWindow)
{
    SStoreComponent& panel = StartPreviewing();
    EXPECT_FALSE(panel.CanPurchaseCue()) << "owned";

    SCueInfo notOwned = panel.GetCurrentCue();
    notOwned.SetOwned(false);
    PreviewAs(panel, notOwned);
    ASSERT_FALSE(panel.GetCurrentCue().IsOwned());
    EXPECT_TRUE(panel.CanPurchaseCue());

    // The selected row in the cart (its icon 1 or 2) is not offered again.
    const int row = panel.GetTable().getSelectedRow();
    ASSERT_GE(row, 0);
    SUICueInfo& shown = *panel.GetRows()[static_cast<size_t>(row)];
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
    ASSERT_TRUE(panel.GetCurrentCue().IsPurchasable()) << "the demo offers its cues for sale";
    SMainMenuModel& model = *m_pWindow->GetMainMenu()->GetModel();
    const juce::PopupMenu storeMenu = model.getMenuForIndex(7, "Store");
    const std::vector<MenuLine> storeLines = Lines(storeMenu);
    const auto add = std::find_if(storeLines.begin(), storeLines.end(),
                                  [](const MenuLine& l) { return l.id == SMainMenuModel::kAddToCart; });
    ASSERT_NE(add, storeLines.end());
    EXPECT_TRUE(add->enabled);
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
    panel.PurchaseCue();
    EXPECT_EQ(store->asked.size(), 1u);

    // Nothing selected: nothing to buy, and the actions do nothing.
    panel.SetSearchText(SString(u"C 1"));
    ASSERT_TRUE(PumpUntil([&] { return panel.GetCurrentCue().GetCueID() <= 0; }));
    EXPECT_FALSE(panel.CanPurchaseCue());
    EXPECT_FALSE(panel.ExportCue());
    EXPECT_FALSE(panel.GetExportButton().isEnabled());
    EXPECT_FALSE(panel.GetLengthField().isEnabled());
    EXPECT_FALSE(panel.GetVariationCombo().isEnabled());
    EXPECT_FALSE(panel.GetMoodCombo().isEnabled());
}

TEST_F(StorePreviewTest, RewindInTheFirstSecondGoesToThePreviousCueLaterToTheStart)
{
    SStoreComponent& panel = StartPreviewing();
    SCuratorController& curator = panel.GetCurator();
    float levels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    panel.GetMeters(levels[0], levels[1], levels[2], levels[3]);
    EXPECT_EQ(std::vector<float>(levels, levels + 4), std::vector<float>(4, 0.0f)) << "silent while stopped";

    // Playing past the first second: rewind returns to the start of the same cue.
    panel.OnPlay(true);
    ASSERT_TRUE(PumpUntil([&] { return curator.GetPlayTime().GetSeconds() > 1.2; }));
    panel.OnRewindPressed();
    EXPECT_LT(curator.GetPlayTime().GetSeconds(), 1.0);
    EXPECT_EQ(panel.GetCurrentCue().GetCueID(), road::kNightDriveId);
    panel.OnStop();
    EXPECT_FALSE(panel.IsPlaying());

    // Within the first second: the previous row (by name), then fast forward back again.
    const int row = panel.GetTable().getSelectedRow();
    ASSERT_GT(row, 0);
    curator.LocatePlayPos(0.0f);
    panel.OnRewindPressed();
    Flush();
    EXPECT_EQ(panel.GetTable().getSelectedRow(), row - 1);
    EXPECT_EQ(panel.GetCurrentCue().GetCueID(), panel.GetRows()[static_cast<size_t>(row - 1)]->GetCueID());
    panel.OnFastForwardPressed();
    Flush();
    EXPECT_EQ(panel.GetCurrentCue().GetCueID(), road::kNightDriveId);

    // The original length on and off again: the default length is the one in use afterwards.
    ASSERT_TRUE(PumpUntil([&] { return curator.IsLengthChangeable(); }));
    panel.SetLength(STime(45.0));
    panel.UseOriginalLengthClicked();
    ASSERT_TRUE(panel.IsUseOriginalLength());
    panel.UseOriginalLengthClicked();
    EXPECT_FALSE(panel.IsUseOriginalLength());
    EXPECT_DOUBLE_EQ(Seconds(panel.GetStoreLength()), SUserPrefs::Get()->GetQFDefaultLength());
    EXPECT_NEAR(Seconds(curator.GetLength()), SUserPrefs::Get()->GetQFDefaultLength(), 0.5);
}

TEST_F(StorePreviewTest, TheAdvancedMenuOffersTheMixTheTemposTheSensorySearchesAndItsTwoSwitches)
{
    SStoreComponent& panel = StartPreviewing();
    const juce::PopupMenu menu = panel.BuildAdvancedMenu();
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
    panel.OnAdvancedMenuResult(SStoreComponent::kSensoryFirstId + SStoreComponent::kFaster);
    EXPECT_EQ(panel.GetCurrentCue().GetCueID(), 900202) << "Copper Sky";

    // Show Tap A Beat shows and hides the Tap button, with its tick.
    for (const bool shown : {true, false})
    {
        panel.OnAdvancedMenuResult(SStoreComponent::kAdvancedShowTap);
        EXPECT_EQ(panel.GetTapButton().isVisible(), shown);
        const std::vector<MenuLine> lines = Lines(panel.BuildAdvancedMenu());
        const auto tap = std::find_if(lines.begin(), lines.end(),
                                      [](const MenuLine& l) { return l.id == SStoreComponent::kAdvancedShowTap; });
        ASSERT_NE(tap, lines.end());
        EXPECT_EQ(tap->ticked, shown);
    }

    // A real click on the button opens the menu at it.
    const int before = juce::Desktop::getInstance().getNumComponents();
    PeerMouse(*m_pWindow).Click(panel.GetAdvancedButton(), panel.GetAdvancedButton().getLocalBounds().getCentre());
    EXPECT_TRUE(PumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() > before; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE(PumpUntil([&] { return juce::Desktop::getInstance().getNumComponents() == before; }));

    // Without a cue: no mix to adjust, no tempos, and of the searches only New Releases.
    panel.SetSearchText(SString(u"C 1"));
    ASSERT_TRUE(PumpUntil([&] { return panel.GetCurrentCue().GetCueID() <= 0; }));
    const std::vector<MenuLine> empty = Lines(panel.BuildAdvancedMenu());
    ASSERT_EQ(empty.size(), 5u);
    EXPECT_FALSE(empty[0].enabled) << "Adjust Mix";
    EXPECT_FALSE(empty[1].enabled) << "Tempo";
    EXPECT_TRUE(empty[2].enabled) << "Sensory Search";
}
