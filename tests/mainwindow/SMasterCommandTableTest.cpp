// The application commands as the window's command manager holds them: every id in four
// states of the window, the tab's rows equal to the tab's own table, and commands routed from
// the focused document through the bin and the video panel to the window and no further.

#include "mainwindow/CommandFixture.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/commands/SQVRCommandController.h"
#include "mainwindow/PeerMouse.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "mainwindow/window/SMenuBar.h"
#include "platform/process/UrlOpener.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "support/AudioFixture.h"
#include "mainwindow/window/SMasterWindow.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"

namespace
{
constexpr int kCtrl = juce::ModifierKeys::commandModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;

juce::KeyPress CommandKey(int code, int mods = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(mods), 0);
}

/** One of the window's own rows: texts, keys and whether it is enabled in each state. */
struct WindowRow
{
    juce::CommandID id;
    const char* name;
    const char* category;
    std::vector<juce::KeyPress> keys;
    /** Enabled in the states, in their order: '1' or '0'; '?' asks the front document's controller. */
    const char* enabled;
};

std::vector<WindowRow> WindowRows()
{
    using K = juce::KeyPress;
    return {
        {0x2000, "New", "File", {CommandKey('n', kCtrl)}, "1111"},
        {0x2001, "Open...", "File", {CommandKey('o', kCtrl)}, "1111"},
        {0x2002, "Open Recent", "File", {}, "1111"},
        {0x2008, "Close", "File", {CommandKey('w', kCtrl)}, "0111"},
        {0x2009, "Save", "File", {CommandKey('s', kCtrl)}, "0111"},
        {0x200a, "Save As...", "File", {CommandKey('s', kCtrl | kShift)}, "0111"},
        {0x200b, "Revert To Saved", "File", {}, "0000"},
        {0x200c, "Export Soundtrack/Video...", "File", {CommandKey('e', kCtrl)}, "0??0"},
        {0x200d, "Cut-Video-To-Music...", "File", {}, "0???"},
        {0x200e, "Adobe Premiere", "File", {}, "0000"},
        {0x200f, "Adobe After Effects", "File", {}, "0000"},
        {0x2010, "Apple Final Cut Pro X", "File", {CommandKey('f', kCtrl | kAlt)}, "0000"},
        {0x2011, "Pinnacle Studio", "File", {}, "0000"},
        {0x2012, "VEGAS Pro/Movie Studio", "File", {}, "0000"},
        {0x2013, "Cancel Plug-In Operation", "File", {}, "0000"},
        {0x2014, "Report...", "File", {}, "0??0"},
        {0x2015, "Import Audio...", "File", {CommandKey('i', kCtrl)}, "1111"},
        {0x2016, "Final Cut Pro X XML...", "File", {}, "1111"},
        {0x2017, "Avid Media Composer Markers...", "File", {}, "1111"},
        {0x2018, "Close File(s)", "File", {CommandKey('w', kCtrl | kShift)}, "0000"},
        {0x2019, "Select Unused Files", "File", {}, "0000"},
        {0x201a, "Show File", "File", {}, "0000"},
        {0x201b, "Choose Video...", "File", {CommandKey('y', kCtrl)}, "0111"},
        {0x201c, "Close Video", "File", {CommandKey('y', kCtrl | kShift)}, "0000"},
        {0x201d, "Import Video's Audio...", "File", {}, "0000"},
        {0x201e, "Project Settings...", "File", {}, "0111"},
        {0x201f, "Quit", "File", {CommandKey('q', kCtrl)}, "1111"},
        {0x2020, "Insert To Timeline", "File", {}, "0000"},
        {0x2021, "Edit File", "File", {}, "0000"},
        // With the bin focused and its table empty, Select All follows the table.
        {0x210a, "Select All", "Edit", {CommandKey('a', kCtrl)}, "0101"},
        {0x2204, "Show Waveforms", "View", {CommandKey('w', kShift)}, "1111"},
        {0x2208, "Collapse Track By Default", "View", {}, "1111"},
        {0x2209, "Auto Audition", "View", {CommandKey('a', kShift)}, "1111"},
        {0x220a, "Snapping", "View", {CommandKey('s', kShift)}, "1111"},
        {0x220b, "Scroll During Playback", "View", {CommandKey('q', kShift)}, "1111"},
        {0x2500, "Play From Start", "Playback", {CommandKey('\\')}, "1111"},
        {0x2501, "Play/Stop", "Playback", {CommandKey(K::spaceKey)}, "1111"},
        {0x2502, "Stop", "Playback", {CommandKey('k')}, "1111"},
        {0x2503, "Skip Back", "Playback", {CommandKey(K::leftKey, kAlt)}, "1111"},
        {0x2504, "Skip Forward", "Playback", {CommandKey(K::rightKey, kAlt)}, "1111"},
        {0x2600, "Library Update Check...", "Tools", {}, "1111"},
        {0x2601, "Preferences...", "Tools", {CommandKey(';', kCtrl)}, "1111"},
    };
}

juce::StringArray KeyTexts(const juce::Array<juce::KeyPress>& keys)
{
    juce::StringArray texts;
    for (const juce::KeyPress& key : keys)
        texts.add(key.getTextDescription());
    return texts;
}

juce::StringArray KeyTexts(const std::vector<juce::KeyPress>& keys)
{
    return KeyTexts(juce::Array<juce::KeyPress>(keys.data(), static_cast<int>(keys.size())));
}

/** Whether the item of the id in the window's File menu is enabled, as the menu bar shows it. */
bool FileMenuItemEnabled(SMasterWindow& window, int id)
{
    SMainMenuModel& model = *window.GetMenuModel();
    const juce::PopupMenu file = model.getMenuForIndex(0, model.getMenuBarNames()[0]);
    for (juce::PopupMenu::MenuItemIterator it(file, true); it.next();)
        if (it.getItem().itemID == id && it.getItem().subMenu == nullptr)
            return it.getItem().isEnabled;
    ADD_FAILURE() << "no item " << std::hex << id;
    return false;
}

/**
    The window's menu bar as a user drives it: File clicked, then the item of the text chosen in
    the menu that opens, through the item's own press action (what a keyboard or an assistive
    tool does). Nothing runs between the two, so the menu stays as it opened.
*/
::testing::AssertionResult ChooseFromFileMenu(SMasterWindow& window, const juce::String& text)
{
    auto* bar = dynamic_cast<SMenuBar*>(window.getMenuBarComponent());
    if (bar == nullptr)
        return ::testing::AssertionFailure() << "no menu bar";
    PeerMouse(window).Click(*bar, bar->GetHeadingBounds(0).getCentre());
    // The menu is drawn inside the window; while it is shown it is the modal component.
    const juce::Component::SafePointer<juce::Component> menu(juce::Component::getCurrentlyModalComponent());
    if (menu == nullptr || menu->getName() != "menu")
        return ::testing::AssertionFailure() << "the File menu did not open";
    juce::AccessibilityHandler* chosen = nullptr;
    for (juce::Component* child : menu->getChildren())
        if (juce::AccessibilityHandler* handler = child->getAccessibilityHandler();
            handler != nullptr && handler->getTitle() == text)
            chosen = handler;
    const bool pressed = chosen != nullptr && chosen->getActions().invoke(juce::AccessibilityActionType::press);
    if (!pressed)
        juce::PopupMenu::dismissAllActiveMenus();
    if (!PumpUntil([&] { return menu == nullptr; }))
        return ::testing::AssertionFailure() << "the File menu stayed open";
    if (chosen == nullptr)
        return ::testing::AssertionFailure() << "no item " << text;
    if (!pressed)
        return ::testing::AssertionFailure() << text << " cannot be chosen";
    return ::testing::AssertionSuccess();
}

using CommandTableTest = CommandFixture;
} // namespace

TEST_F(CommandTableTest, EveryIdHasItsTextsKeysOwnerAndEnabledStateInFourStates)
{
    SMasterWindow& window = Start();
    ASSERT_EQ(window.GetBinTable()->GetNumSoundFiles(), 0);

    // The 101 ids the manager holds; the tab's 59 among them: the menu bar's 93, then the
    // right-click menus' own commands at the end of their blocks (Insert To Timeline and Edit
    // File of the bin, Lock or Unlock Track, the marker and volume point items at the click or
    // on the selection and Show In Search of the tab). The bin answers Close File(s), Select
    // Unused Files, Show File and its two; the video panel Choose Video, Close Video and Import
    // Video's Audio; the window the rest, in the table's order.
    std::vector<juce::CommandID> expected;
    auto range = [&expected](juce::CommandID first, juce::CommandID last) {
        for (juce::CommandID id = first; id <= last; ++id)
            expected.push_back(id);
    };
    range(0x2000, 0x2002);
    range(0x2008, 0x2021);
    range(0x2100, 0x210c);
    range(0x2200, 0x220b);
    range(0x2300, 0x2309);
    range(0x2400, 0x241d);
    range(0x2500, 0x2504);
    range(0x2600, 0x2601);
    ASSERT_EQ(expected.size(), 101u);
    const std::vector<juce::CommandID> binIds = {0x2018, 0x2019, 0x201a, 0x2020, 0x2021};
    const std::vector<juce::CommandID> videoIds = {0x201b, 0x201c, 0x201d};
    std::vector<juce::CommandID> windowIds;
    for (const juce::CommandID id : expected)
        if (std::find(binIds.begin(), binIds.end(), id) == binIds.end() &&
            std::find(videoIds.begin(), videoIds.end(), id) == videoIds.end())
            windowIds.push_back(id);
    const auto idsOf = [](juce::ApplicationCommandTarget& target) {
        juce::Array<juce::CommandID> ids;
        target.getAllCommands(ids);
        return std::vector<juce::CommandID>(ids.begin(), ids.end());
    };
    EXPECT_EQ(idsOf(window), windowIds);
    EXPECT_EQ(idsOf(*window.GetBinTable()), binIds) << "Select All only while the bin has the focus";
    EXPECT_EQ(idsOf(*window.GetVideo()), videoIds);
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    EXPECT_EQ(commands.getNumCommands(), 101);

    int documentRows = 0;
    for (const juce::CommandID id : windowIds)
    {
        const SMasterCommandTable::Row* row = SMasterCommandTable::Find(id);
        ASSERT_NE(row, nullptr) << std::hex << id;
        const STimelineCommandTable::Row* tab = STimelineCommandTable::Find(id);
        EXPECT_EQ(row->otherTarget, tab != nullptr) << std::hex << id;
        if (tab == nullptr)
            continue;
        ++documentRows;
        // The tab's rows are the tab's own texts and keys, as the manager registered them.
        const juce::ApplicationCommandInfo* registered = window.GetCommandManager().getCommandForID(id);
        ASSERT_NE(registered, nullptr) << std::hex << id;
        EXPECT_EQ(registered->shortName, juce::String(tab->name)) << std::hex << id;
        EXPECT_EQ(registered->description, juce::String(tab->description)) << std::hex << id;
        EXPECT_EQ(registered->categoryName, juce::String(tab->category)) << std::hex << id;
        EXPECT_EQ(KeyTexts(registered->defaultKeypresses), KeyTexts(tab->keys)) << std::hex << id;
    }
    EXPECT_EQ(documentRows, 59);

    const std::vector<WindowRow> rows = WindowRows();
    ASSERT_EQ(rows.size(), 42u);
    for (const eWindowState state : {kNoDocument, kDocument, kBinFocused, kSearchFocused})
    {
        Enter(window, state);
        SJuceTimelineView* front = window.GetCurrentDocument();
        SQVRCommandController* controller = front != nullptr ? front->GetCommandController() : nullptr;
        for (const WindowRow& row : rows)
        {
            // As the menus and keys ask: the target the manager finds along the chain.
            juce::ApplicationCommandInfo info(row.id);
            ASSERT_NE(commands.getTargetForCommand(row.id, info), nullptr) << std::hex << row.id;
            EXPECT_EQ(info.shortName, juce::String(row.name)) << std::hex << row.id;
            EXPECT_EQ(info.categoryName, juce::String(row.category)) << std::hex << row.id;
            EXPECT_EQ(KeyTexts(info.defaultKeypresses), KeyTexts(row.keys)) << std::hex << row.id;
            bool enabled = row.enabled[state] == '1';
            if (row.enabled[state] == '?')
            {
                ASSERT_NE(controller, nullptr);
                enabled = row.id == 0x200d ? controller->IsEnabledExportCutVideo() : controller->IsEnabledExport();
            }
            EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0, enabled)
                << std::hex << row.id << " in state " << state;
        }
        // The tab's rows are disabled as the window answers them.
        for (const STimelineCommandTable::Row& tab : STimelineCommandTable::Get())
        {
            juce::ApplicationCommandInfo info(tab.id);
            window.getCommandInfo(tab.id, info);
            EXPECT_NE(info.flags & juce::ApplicationCommandInfo::isDisabled, 0) << std::hex << tab.id;
        }
    }

    // A second tab registers the same rows again without a clash: still 101 commands, one key each.
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Flush();
    EXPECT_EQ(window.GetCommandManager().getNumCommands(), 101);
    EXPECT_EQ(window.GetCommandManager().getKeyMappings()->findCommandForKeyPress(CommandKey('t', kCtrl)),
              STimelineCommandTable::kAddTrack);
}

TEST_F(CommandTableTest, TheViewTogglesAreTickedByTheirSwitchesAndFlipThem)
{
    SMasterWindow& window = Start();
    for (const juce::CommandID id : {0x2204, 0x2208, 0x2209, 0x220a, 0x220b})
    {
        juce::ApplicationCommandInfo before(id);
        window.getCommandInfo(id, before);
        const bool ticked = (before.flags & juce::ApplicationCommandInfo::isTicked) != 0;
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(id, false)) << std::hex << id;
        juce::ApplicationCommandInfo after(id);
        window.getCommandInfo(id, after);
        EXPECT_EQ((after.flags & juce::ApplicationCommandInfo::isTicked) != 0, !ticked) << std::hex << id;
        ASSERT_TRUE(window.GetCommandManager().invokeDirectly(id, false));
    }
}

TEST_F(CommandTableTest, TheBinRowsFollowItsTableAndSelectAllGoesToTheFocusedPanel)
{
    SMasterWindow& window = Start();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Enter(window, kBinFocused);
    auto opener = std::make_unique<platform::MemoryUrlOpener>();
    platform::MemoryUrlOpener& opened = *opener;
    platform::SetUrlOpener(std::move(opener));
    SBinTableComponent& bin = *window.GetBinTable();
    const auto import = [this](int i) {
        const juce::File file =
            juce::File(m_Environment->Common().string()).getChildFile("command tone " + juce::String(i) + ".wav");
        ASSERT_TRUE(WriteAudioFile(file.getFullPathName().toStdString(), AudioFileKind::Wav, 44100.0, 2, 22050,
                                   SineSignal(44100.0, 330.0)));
        SSoundFileMgr::Get()->ImportSpec(SFileSpec::FromNativePath(file.getFullPathName().toStdString()), false);
        Flush();
    };
    const struct
    {
        int files, selected;
        bool closeFiles, selectUnused, showFile, selectAll;
    } cases[] = {{0, 0, false, false, false, false}, {3, 1, true, true, true, true}, {3, 2, true, true, false, true}};
    for (const auto& c : cases)
    {
        while (bin.GetNumSoundFiles() < c.files)
            import(bin.GetNumSoundFiles());
        ASSERT_EQ(bin.GetNumSoundFiles(), c.files);
        bin.GetTable().deselectAllRows();
        if (c.selected > 0)
            bin.GetTable().selectRangeOfRows(0, c.selected - 1);
        const std::array<std::pair<juce::CommandID, bool>, 4> rows = {
            {{0x2018, c.closeFiles}, {0x2019, c.selectUnused}, {0x201a, c.showFile}, {0x210a, c.selectAll}}};
        for (const auto& [id, enabled] : rows)
        {
            juce::ApplicationCommandInfo info(id);
            ASSERT_EQ(window.GetCommandManager().getTargetForCommand(id, info), window.GetBinTable()) << std::hex << id;
            EXPECT_EQ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0, enabled)
                << std::hex << id << " with " << c.files << "/" << c.selected;
        }
    }

    // The bin focused: Select All selects its rows, and the three commands act on the table.
    bin.GetTable().deselectAllRows();
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x210a, false));
    EXPECT_EQ(bin.GetNumSelected(), 3);
    bin.GetTable().selectRow(0);
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x201a, false));
    EXPECT_EQ(opened.opened.size(), 1u) << "Show File";
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x2018, false));
    EXPECT_EQ(bin.GetNumSoundFiles(), 2) << "Close File(s)";
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(0x2019, false));
    EXPECT_EQ(bin.GetNumSelected(), 2) << "Select Unused: no file is in use";
    platform::SetUrlOpener(nullptr);
}

TEST_F(CommandTableTest, TheFocusedTabPerformsItsIdsAndPassesTheRestToTheWindowWhichEndsTheChain)
{
    SMasterWindow& window = Start();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();

    // No document: the bin is the first target, the video panel next, and the chain ends
    // with the window.
    EXPECT_EQ(commands.getFirstCommandTarget(0), window.GetBinTable());
    EXPECT_EQ(window.GetBinTable()->getNextCommandTarget(), static_cast<juce::ApplicationCommandTarget*>(window.GetVideo()));
    EXPECT_EQ(window.GetVideo()->getNextCommandTarget(), &window);
    EXPECT_EQ(window.getNextCommandTarget(), nullptr);
    juce::ApplicationCommandTarget::InvocationInfo addTrack(STimelineCommandTable::kAddTrack);
    EXPECT_TRUE(window.perform(addTrack)) << "the tab's ids count as done without a tab";

    SJuceTimelineView* tab = window.AddDocumentView(nullptr);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return commands.getFirstCommandTarget(0) == tab; }));
    EXPECT_EQ(tab->getNextCommandTarget(), window.GetBinTable());

    // A tab id: the tab adds a track (an edit of its own). A window id: New reaches the window.
    ASSERT_FALSE(tab->IsModified());
    ASSERT_TRUE(commands.invokeDirectly(STimelineCommandTable::kAddTrack, false));
    ASSERT_TRUE(PumpUntil([&] { return tab->IsModified(); }));
    ASSERT_TRUE(commands.invokeDirectly(SMasterCommandTable::kNew, false));
    ASSERT_TRUE(PumpUntil([&] { return window.GetNumDocuments() == 2; }));

    // An id no table knows: not performed anywhere, nothing changes.
    juce::ApplicationCommandTarget::InvocationInfo unknown(0x7777);
    EXPECT_FALSE(window.perform(unknown));
    EXPECT_FALSE(window.GetDocument(1)->perform(unknown));
    EXPECT_FALSE(commands.invokeDirectly(0x7777, false));
    juce::ApplicationCommandInfo info(0x7777);
    window.getCommandInfo(0x7777, info);
    EXPECT_TRUE(info.shortName.isEmpty());
    EXPECT_EQ(window.GetNumDocuments(), 2);

    // The last document closed: the bin is the first target again.
    window.CloseDocument(1, true);
    window.CloseDocument(0, true);
    Flush();
    EXPECT_EQ(commands.getFirstCommandTarget(0), window.GetBinTable());
}

TEST_F(CommandTableTest, SaveAndSaveAsByKeyAndMenuSaveTheFirstDocumentWhileTheClipPreviewIsInFront)
{
    SMasterWindow& window = Start();
    AnswerBoxes();
    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    // Two changed projects, the second worked on last.
    std::vector<SJuceTimelineView*> views;
    juce::String firstName;
    for (int i = 0; i < 2; ++i)
    {
        SJuceTimelineView* view = window.AddDocumentView(nullptr);
        ASSERT_NE(view, nullptr);
        if (i == 0)
            firstName = window.GetTabText(view);
        ASSERT_TRUE(PumpUntil([&] { return commands.getFirstCommandTarget(0) == view; }));
        ASSERT_TRUE(commands.invokeDirectly(STimelineCommandTable::kAddTrack, false));
        ASSERT_TRUE(PumpUntil([&] { return view->IsModified(); }));
        views.push_back(view);
    }
    SJuceTimelineView& first = *views[0];
    SJuceTimelineView& second = *views[1];

    // The Clip Preview tab clicked: the projects stay open behind it.
    juce::TabbedComponent& lower = window.GetStorePreviewTimelineTabs()->GetTabs();
    juce::TabBarButton& clipTab = *lower.getTabbedButtonBar().getTabButton(0);
    PeerMouse(window).Click(clipTab, clipTab.getLocalBounds().getCentre());
    Flush();
    ASSERT_EQ(lower.getCurrentTabIndex(), 0);
    ASSERT_EQ(window.GetCurrentDocument(), nullptr);
    EXPECT_TRUE(FileMenuItemEnabled(window, SMasterCommandTable::kSave));
    EXPECT_TRUE(FileMenuItemEnabled(window, SMasterCommandTable::kSaveAs));

    // The save panel proposes a name and is answered with the next file.
    std::vector<juce::String> proposed;
    juce::File answer;
    SFileChooser::SetAnswerer([&](const SFilePanelRequest& request) {
        proposed.push_back(request.fileName);
        return juce::Array<juce::File>{answer};
    });
    const auto project = [this](const char* name) {
        return juce::File(juce::String((m_Environment->Root() / name).string()));
    };
    const auto savedAs = [&first](const juce::File& file) {
        return !first.IsModified() && first.GetDocument().GetProjectFile().GetJuceFile() == file && file.existsAsFile();
    };
    const auto press = [&window](int modifiers) {
        return window.getPeer()->handleKeyPress(juce::KeyPress('s', juce::ModifierKeys(modifiers), 0));
    };

    // Ctrl+S: the untitled first project asks for its file.
    answer = project("first.seq");
    ASSERT_TRUE(press(juce::ModifierKeys::commandModifier)) << "Ctrl+S is taken";
    ASSERT_TRUE(PumpUntil([&] { return savedAs(answer); }));
    EXPECT_EQ(proposed, std::vector<juce::String>{firstName});

    // Changed again behind the preview: File > Save writes it to its file without asking.
    ASSERT_TRUE(first.GetCommandController()->AddTrack());
    ASSERT_TRUE(PumpUntil([&] { return first.IsModified(); }));
    ASSERT_TRUE(ChooseFromFileMenu(window, "Save"));
    ASSERT_TRUE(PumpUntil([&] { return savedAs(project("first.seq")); }));
    EXPECT_EQ(proposed.size(), 1u) << "no panel for a project with its file";

    // File > Save As... and Ctrl+Shift+S each ask with the project's own name.
    answer = project("first again.seq");
    ASSERT_TRUE(ChooseFromFileMenu(window, "Save As..."));
    ASSERT_TRUE(PumpUntil([&] { return savedAs(answer); }));
    answer = project("first once more.seq");
    ASSERT_TRUE(press(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE(PumpUntil([&] { return savedAs(answer); }));
    EXPECT_EQ(proposed, (std::vector<juce::String>{firstName, "first", "first again"}));

    // The second project was neither saved nor asked about, and the preview stayed in front.
    EXPECT_TRUE(second.IsModified());
    EXPECT_FALSE(second.GetDocument().GetProjectFile().IsValid());
    EXPECT_EQ(lower.getCurrentTabIndex(), 0);
}
