// The main window's monkey: the program's start path in-process (the store client, the update
// host and the store windows installed, the shell's own store and splash, the real main window)
// on the small demo library, with the stand-in store running, driven by random actions drawn
// from a seed for a wall-clock budget. Commands, menus, keys, typing, clicks and drags anywhere
// in the window, the panel buttons, resizes, tab switches, the video popped out and back and the
// preferences pages; every box, dialog and file panel is answered with a drawn choice, and the
// address opener and the application launcher only record. After each seed the front project,
// the window's layout line, the preferences file and the library database are checked, and no
// process or file may have escaped the test's tree.
//
// Seeds, budget and replay: MonkeyDriver.h (TW_MONKEY_SEED, TW_MONKEY_SECONDS, TW_MONKEY_REPLAY).

#include "e2e/WindowRoadFixture.h"
#include "e2e/MonkeyDriver.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "app/shell/store/SAppUpdateHost.h"
#include "app/shell/controller/SQVRApplicationController.h"
#include "foundation/system/SLocation.h"
#include "mainwindow/bin/SBinBlocksComponent.h"
#include "mainwindow/bin/SBinComponent.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/controlbar/SControlBar.h"
#include "mainwindow/inspector/SInspectorComponent.h"
#include "mainwindow/markers/SMarkersComponent.h"
#include "mainwindow/meters/SVUMeterComponent.h"
#include "mainwindow/window/SMainMenuModel.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/splash/SSplashComponent.h"
#include "mainwindow/status/SStatusBarComponent.h"
#include "mainwindow/tabs/SStoreBinTabComponent.h"
#include "mainwindow/tabs/SStorePreviewComponent.h"
#include "mainwindow/tabs/SStorePreviewTimelineTabComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "platform/process/AppLauncher.h"
#include "platform/process/UrlOpener.h"
#include "prefs/SPrefsDialog.h"
#include "prefs/SPrefsFolders.h"
#include "store/services/SStoreInstaller.h"
#include "storeui/SStoreUIHosts.h"
#include "storeui/web/SStoreWebBrowser.h"
#include "storeui/web/SStoreWebWindow.h"
#include "support/ExternalTool.h"
#include "support/ProcFile.h"
#include "support/Screenshot.h"
#include "support/TempTree.h"
#include "support/TestCertificates.h"
#include "timeline/document/SJuceTimelineView.h"
#include "ui/components/SGridComponent.h"
#include "ui/layout/SWindowLayoutManager.h"

namespace
{
using monkey::ModifierText;

/** The processes whose parent is the process. */
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return children;
    while (const dirent* entry = ::readdir(proc))
    {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::istringstream stat(testsupport::ReadProcFile("/proc/" + name + "/stat"));
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid …: the name may hold spaces, so read after its last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    ::closedir(proc);
    return children;
}

/** A process's command line, its arguments joined by spaces. */
std::string CommandLineOf(pid_t pid)
{
    std::string text = testsupport::ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    return text;
}

/** Files under the folder (to the depth) changed since the time whose path names the program. */
void FindProgramFilesChangedSince(const std::filesystem::path& folder, std::time_t since, int depth,
                                  std::vector<std::string>& found)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::filesystem::path path = it->path();
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        const juce::String lower = juce::String(path.string()).toLowerCase();
        if (info.st_mtime >= since && (lower.contains("tunewright") || lower.contains("cuesmith") || lower.contains("qvr")))
            found.push_back(path.string());
        if (depth > 1 && S_ISDIR(info.st_mode))
            FindProgramFilesChangedSince(path, since, depth - 1, found);
    }
}

/** A tool's exit status and what it printed, both streams; -1 when it did not start or end. */
std::pair<int, juce::String> RunChecker(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {-1, "did not start"};
    const juce::String output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish(60000))
        return {-1, "did not end"};
    return {static_cast<int>(process.getExitCode()), output.trim()};
}

/** Whether the path lies inside the folder. */
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::string p = std::filesystem::weakly_canonical(path).string();
    const std::string f = std::filesystem::weakly_canonical(folder).string();
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

/**
    The monkey over the whole main window: it draws an action, writes it out with its index and
    runs it through the window's peer (mouse and keys), the command manager or the window's own
    calls, then lets the message loop deliver what the action queued.
*/
class WindowMonkey
{
public:
    WindowMonkey(std::uint32_t seed, monkey::Streams& streams, monkey::ActionLog& log, SMasterWindow& window)
        : m_Seed(seed), m_Draw(streams.actions), m_Answers(streams.answers), m_Log(log), m_Window(window)
    {
        m_Menus = std::make_unique<monkey::MenuAnswerer>(m_Answers, [this](const juce::String& text) { Answer(text); });
        CollectKeys();
    }
    ~WindowMonkey() { m_Menus.reset(); }
    WindowMonkey(const WindowMonkey&) = delete;
    WindowMonkey& operator=(const WindowMonkey&) = delete;

    long Index() const { return m_Index; }
    std::string Where() const { return "seed " + std::to_string(m_Seed) + ", action " + std::to_string(m_Index); }

    /** Draws and runs one action. */
    void Step()
    {
        ++m_Index;
        const int kind = m_Draw.Below(100);
        if (kind < 12)
            Command();
        else if (kind < 18)
            Menu();
        else if (kind < 30)
            Key();
        else if (kind < 36)
            Type();
        else if (kind < 54)
            Click(false);
        else if (kind < 60)
            Click(true);
        else if (kind < 64)
            RightClick();
        else if (kind < 74)
            DragOntoLanes();
        else if (kind < 80)
            PanelButton();
        else if (kind < 84)
            Resize();
        else if (kind < 90)
            TabSwitch();
        else if (kind < 93)
            Video();
        else if (kind < 96)
            Preferences();
        else
            Drag();
        Settle();
    }

    /**
        The gestures that would hand an address to the desktop, made once after the seed's
        actions: the bin's Show File, the Folders page's Browse and a double click on one of its
        rows, and the help item of the Help menu. Each records its address in the opener and
        starts nothing (the end-of-seed check reads the process table). A bin row whose file has
        gone (its library removed with its files, say) records nothing: its Show File tells the
        user in a box instead. Draws nothing but that box's answer, so a replay of the seed ends
        the same way.
    */
    void Seams(const platform::MemoryUrlOpener& opener, const monkey::BoxAnswerers& boxes)
    {
        auto recorded = [&opener](size_t before) {
            return PumpUntil([&opener, before] { return opener.opened.size() > before; });
        };
        auto folderOf = [&opener] {
            return juce::URL(juce::String(opener.opened.back())).getLocalFile();
        };

        m_Window.ShowBin();
        if (SBinComponent* bin = m_Window.GetBin(); bin != nullptr && bin->GetTable().GetTable().getNumRows() > 0)
        {
            SBinTableComponent& table = bin->GetTable();
            table.GetTable().selectRow(0);
            SSoundFile* file = table.GetSelectedFile();
            ASSERT_NE(file, nullptr) << "row 0 selected";
            const std::string path = file->GetFile().GetNativePath();
            const bool present = file->GetFile().Exists();
            juce::Button& show = table.GetButton(2);
            ASSERT_TRUE(show.isShowing() && show.isEnabled()) << "the bin's Show File for " << path;
            const size_t before = opener.opened.size();
            const size_t toldBefore = boxes.Told().size();
            ClickAt(*m_Window.getPeer(), m_Window.getLocalPoint(&show, show.getLocalBounds().getCentre()).toFloat(), {},
                    false);
            if (present)
            {
                EXPECT_TRUE(recorded(before)) << "the bin's Show File recorded no address for " << path;
                if (opener.opened.size() > before)
                {
                    EXPECT_TRUE(folderOf().isDirectory()) << opener.opened.back();
                }
            }
            else
            {
                EXPECT_EQ(opener.opened.size(), before) << path;
                EXPECT_TRUE(PumpUntil([&] { return boxes.Told().size() > toldBefore; }))
                    << "the bin's Show File of the missing " << path << " told nothing";
                if (boxes.Told().size() > toldBefore)
                {
                    EXPECT_TRUE(boxes.Told().back().contains("cannot be found")) << boxes.Told().back();
                }
            }
        }
        else
            std::cout << "[monkey " << m_Seed << "] seams: the bin lists no file" << std::endl;

        SPrefsDialog* prefs = m_Window.GetPrefsDialog();
        ASSERT_NE(prefs, nullptr);
        m_Window.ShowPreferences();
        ASSERT_TRUE(PumpUntil([&] { return prefs->GetDialogWindow() != nullptr && prefs->GetDialogWindow()->isShowing(); }));
        juce::DialogWindow& dialog = *prefs->GetDialogWindow();
        auto click = [this, &dialog](juce::Component& target, bool twice, juce::Point<int> at) {
            ClickAt(*dialog.getPeer(), dialog.getLocalPoint(&target, at).toFloat(), {}, twice);
        };
        juce::Button& foldersButton = *prefs->GetPageButton(2);
        click(foldersButton, false, foldersButton.getLocalBounds().getCentre());
        auto* folders = dynamic_cast<SPrefsFolders*>(prefs->GetCurrentPage());
        ASSERT_NE(folders, nullptr) << "the Folders page";
        size_t before = opener.opened.size();
        click(folders->GetBrowseButton(), false, folders->GetBrowseButton().getLocalBounds().getCentre());
        EXPECT_TRUE(recorded(before)) << "Browse recorded no address";
        if (opener.opened.size() > before)
            {
            EXPECT_TRUE(folderOf().isDirectory()) << opener.opened.back();
        }
        juce::TableListBox& rows = folders->GetTable();
        if (rows.getNumRows() > 0)
        {
            before = opener.opened.size();
            click(rows, true, rows.getCellPosition(rows.getHeader().getColumnIdOfIndex(0, true), 0, true).getCentre());
            EXPECT_TRUE(recorded(before)) << "a Folders row double-clicked recorded no address";
            if (opener.opened.size() > before)
            {
                EXPECT_EQ(folderOf().getFullPathName().toStdString(),
                          folders->GetLocations().front().GetFolder().GetNativePath());
            }
        }
        dialog.closeButtonPressed();
        EXPECT_TRUE(PumpUntil([&] { return prefs->GetDialogWindow() == nullptr; }));

        SMainMenuModel* model = m_Window.GetMenuModel() != nullptr ? m_Window.GetMenuModel() : nullptr;
        ASSERT_NE(model, nullptr);
        before = opener.opened.size();
        model->menuItemSelected(SMainMenuModel::kHelpWeb, 0);
        EXPECT_TRUE(recorded(before)) << "the Help menu's item recorded no address";
        if (opener.opened.size() > before)
            {
            EXPECT_EQ(juce::URL(juce::String(opener.opened.back())).getScheme(), "https") << opener.opened.back();
        }
    }

private:
    void Log(const juce::String& text) { m_Log.Write(m_Index, text, m_Draw); }
    void Answer(const juce::String& text) { m_Log.Write(m_Index, text, m_Answers); }

    // ----- commands, menus and keys -----

    /** Every command the manager knows or a target of its chain answers, in a fixed order, but Quit. */
    std::vector<juce::CommandID> Commands() const
    {
        juce::ApplicationCommandManager& commands = m_Window.GetCommandManager();
        std::set<juce::CommandID> ids;
        for (int i = 0; i < commands.getNumCommands(); ++i)
            ids.insert(commands.getCommandForIndex(i)->commandID);
        std::set<juce::ApplicationCommandTarget*> asked;
        for (juce::ApplicationCommandTarget* target = commands.getFirstCommandTarget(0);
             target != nullptr && asked.insert(target).second; target = target->getNextCommandTarget())
        {
            juce::Array<juce::CommandID> answered;
            target->getAllCommands(answered);
            ids.insert(answered.begin(), answered.end());
        }
        ids.erase(SMasterCommandTable::kQuit);
        return {ids.begin(), ids.end()};
    }

    /** A command drawn from those enabled now. */
    void Command()
    {
        juce::ApplicationCommandManager& commands = m_Window.GetCommandManager();
        std::vector<juce::CommandID> enabled;
        for (const juce::CommandID id : Commands())
        {
            juce::ApplicationCommandInfo info(id);
            if (commands.getTargetForCommand(id, info) != nullptr &&
                (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0)
                enabled.push_back(id);
        }
        if (enabled.empty())
        {
            Log("command: none enabled");
            return;
        }
        const juce::CommandID id = m_Draw.Pick(enabled);
        const juce::ApplicationCommandInfo* info = commands.getCommandForID(id);
        Log("command 0x" + juce::String::toHexString(id) + " " + (info != nullptr ? info->shortName : juce::String()));
        commands.invokeDirectly(id, false);
    }

    /** The items of a menu and its sub-menus that can be chosen now, Quit left out. */
    static void ChoosableItems(const juce::PopupMenu& menu, const juce::String& path,
                               std::vector<std::pair<juce::String, juce::PopupMenu::Item>>& items)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.subMenu != nullptr)
                ChoosableItems(*item.subMenu, path + " > " + item.text, items);
            else if (!item.isSeparator && item.isEnabled && item.itemID != 0 && item.itemID != SMasterCommandTable::kQuit)
                items.emplace_back(path + " > " + item.text, item);
        }
    }

    /**
        A menu of the menu bar, built as it opens, and an item of it chosen the way the menu
        bar chooses it: a command through the command manager, another item through the model.
    */
    void Menu()
    {
        SMainMenuModel* model = m_Window.GetMenuModel() != nullptr ? m_Window.GetMenuModel() : nullptr;
        if (model == nullptr || model->getMenuBarNames().isEmpty())
        {
            Log("menu: no menu bar");
            return;
        }
        const juce::StringArray names = model->getMenuBarNames();
        const int index = m_Draw.Below(names.size());
        std::vector<std::pair<juce::String, juce::PopupMenu::Item>> items;
        ChoosableItems(model->getMenuForIndex(index, names[index]), names[index], items);
        if (items.empty())
        {
            Log("menu " + names[index] + ": nothing to choose");
            return;
        }
        const auto& [path, item] = m_Draw.Pick(items);
        Log("menu " + path);
        if (item.commandManager != nullptr)
        {
            juce::ApplicationCommandTarget::InvocationInfo info(item.itemID);
            info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
            item.commandManager->invoke(info, false);
        }
        else
            model->menuItemSelected(item.itemID, index);
        WaitForMenus();
    }

    /** The keys of the command manager's mappings (but Quit's), and the plain keys a user presses. */
    void CollectKeys()
    {
        juce::ApplicationCommandManager& commands = m_Window.GetCommandManager();
        for (int i = 0; i < commands.getNumCommands(); ++i)
        {
            const juce::ApplicationCommandInfo* info = commands.getCommandForIndex(i);
            if (info->commandID == SMasterCommandTable::kQuit)
                continue;
            for (const juce::KeyPress& key : commands.getKeyMappings()->getKeyPressesAssignedToCommand(info->commandID))
                m_Keys.push_back(key);
        }
        for (int code : {juce::KeyPress::spaceKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                         juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey,
                         juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey, juce::KeyPress::escapeKey,
                         juce::KeyPress::tabKey, juce::KeyPress::homeKey, juce::KeyPress::endKey})
            m_Keys.emplace_back(code);
    }

    void Key()
    {
        const juce::KeyPress& key = m_Draw.Pick(m_Keys);
        Log("key " + key.getTextDescription());
        juce::ModifierKeys::currentModifiers = key.getModifiers();
        m_Window.getPeer()->handleKeyPress(key);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        WaitForMenus();
    }

    /** The text fields a user types into: the search box and the inspector's fields that show. */
    std::vector<juce::TextEditor*> TextFields() const
    {
        std::vector<juce::TextEditor*> fields;
        if (SStoreComponent* search = m_Window.GetSearchPanel())
            fields.push_back(&search->GetSearchBox());
        std::function<void(juce::Component&)> collect = [&](juce::Component& parent) {
            for (juce::Component* child : parent.getChildren())
            {
                if (auto* editor = dynamic_cast<juce::TextEditor*>(child); editor != nullptr && editor->isShowing())
                    fields.push_back(editor);
                collect(*child);
            }
        };
        if (SInspectorComponent* inspector = m_Window.GetInspectorPanel())
            collect(*inspector);
        return fields;
    }

    /** Text typed key by key into a field, then Return, Escape or the field left. */
    void Type()
    {
        static const std::vector<juce::String> texts = {"drive",       "Night Drive", "a",   "zzz no match", "00:00:10:00",
                                                        "-5",          "120",         "",    "\xc3\xa9t\xc3\xa9", "Monkey"};
        const std::vector<juce::TextEditor*> fields = TextFields();
        juce::TextEditor& field = *m_Draw.Pick(fields);
        const juce::String text = juce::String::fromUTF8(m_Draw.Pick(texts).toRawUTF8());
        const bool clear = m_Draw.Percent(60);
        const int end = m_Draw.Below(3);
        Log("type \"" + text + "\" into " + (field.getName().isNotEmpty() ? field.getName() : juce::String("a field")) +
            (clear ? " (cleared)" : "") + (end == 0 ? ", return" : end == 1 ? ", escape" : ", left"));
        if (clear)
            field.setText({}, true);
        for (const juce::juce_wchar c : text)
            field.keyPressed(juce::KeyPress(static_cast<int>(c), juce::ModifierKeys(), c));
        if (end == 0)
            field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        else if (end == 1)
            field.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            field.focusLost(juce::Component::focusChangedDirectly);
    }

    // ----- the mouse -----

    struct Area
    {
        const char* name;
        juce::Component* component;
    };

    /** The window's panels and bars that show now, in a fixed order. */
    std::vector<Area> Areas() const
    {
        std::vector<Area> all = {{"control bar", m_Window.GetControlBar()},
                                 {"status bar", m_Window.GetStatusBar()},
                                 {"search", m_Window.GetSearchPanel()},
                                 {"bin", m_Window.GetBin()},
                                 {"inspector", m_Window.GetInspectorPanel()},
                                 {"markers", static_cast<juce::Component*>(m_Window.GetMarkers())},
                                 {"video", static_cast<juce::Component*>(m_Window.GetVideo())},
                                 {"meters", static_cast<juce::Component*>(m_Window.GetMeters())},
                                 {"clip preview", static_cast<juce::Component*>(m_Window.GetClipPreview())},
                                 {"search and bin tabs", m_Window.GetStoreBinTabs()},
                                 {"preview and timeline tabs", m_Window.GetStorePreviewTimelineTabs()}};
        if (SJuceTimelineView* tab = m_Window.GetCurrentDocument())
        {
            all.push_back({"ruler", &tab->GetRulerViewport()});
            all.push_back({"headers", &tab->GetHeaderViewport()});
            all.push_back({"lanes", &tab->GetLanesViewport()});
        }
        std::vector<Area> showing;
        for (const Area& area : all)
            if (area.component != nullptr && area.component->isShowing() && !Shown(*area.component).isEmpty())
                showing.push_back(area);
        return showing;
    }

    /** The part of the component that the window shows, in the component's coordinates. */
    juce::Rectangle<int> Shown(juce::Component& component) const
    {
        juce::Rectangle<int> shown = component.getLocalBounds();
        for (juce::Component* parent = &component; parent != nullptr && parent != &m_Window;
             parent = parent->getParentComponent())
            if (juce::Component* above = parent->getParentComponent())
                shown = shown.getIntersection(component.getLocalArea(above, above->getLocalBounds()));
        return shown;
    }

    /** A random point of what the window shows of the component, in the window's coordinates. */
    juce::Point<float> DrawPoint(juce::Component& component)
    {
        const juce::Rectangle<int> shown = Shown(component);
        const juce::Rectangle<int> bounds = shown.isEmpty() ? component.getLocalBounds() : shown;
        const juce::Point<int> local(bounds.getX() + m_Draw.Below(std::max(1, bounds.getWidth())),
                                     bounds.getY() + m_Draw.Below(std::max(1, bounds.getHeight())));
        return m_Window.getLocalPoint(&component, local).toFloat();
    }

    juce::ModifierKeys DrawModifiers()
    {
        int flags = 0;
        if (m_Draw.Percent(15))
            flags |= juce::ModifierKeys::shiftModifier;
        if (m_Draw.Percent(10))
            flags |= juce::ModifierKeys::ctrlModifier;
        if (m_Draw.Percent(5))
            flags |= juce::ModifierKeys::altModifier;
        return juce::ModifierKeys(flags);
    }

    /** One mouse event through the peer, `after` ms after the last one. */
    void Send(juce::ComponentPeer& peer, juce::Point<float> at, juce::ModifierKeys mods, juce::int64 after)
    {
        m_Time = std::max(m_Time + after, juce::Time::currentTimeMillis());
        juce::ModifierKeys::currentModifiers = mods;
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                              juce::MouseInputSource::defaultPressure, 0.0f, m_Time);
        SBroadcast::Get()->BroadcastAllWaiting();
    }
    void Send(juce::Point<float> at, juce::ModifierKeys mods, juce::int64 after)
    {
        Send(*m_Window.getPeer(), at, mods, after);
    }

    static juce::ModifierKeys Left(juce::ModifierKeys mods) { return mods.withFlags(juce::ModifierKeys::leftButtonModifier); }

    /** A press and release of the left button at the point of the peer; twice for a double click. */
    void ClickAt(juce::ComponentPeer& peer, juce::Point<float> at, juce::ModifierKeys mods, bool twice)
    {
        Send(peer, at, mods, 1000);
        Send(peer, at, Left(mods), 10);
        Send(peer, at, mods, 30);
        if (twice)
        {
            Send(peer, at, Left(mods), 60);
            Send(peer, at, mods, 30);
        }
    }

    void Click(bool twice)
    {
        const std::vector<Area> areas = Areas();
        if (areas.empty())
        {
            Log("click: nothing shows");
            return;
        }
        const Area& area = m_Draw.Pick(areas);
        const juce::Point<float> at = DrawPoint(*area.component);
        const juce::ModifierKeys mods = DrawModifiers();
        Log(juce::String(twice ? "double click " : "click ") + area.name + " " + ModifierText(mods) + at.toString());
        ClickAt(*m_Window.getPeer(), at, mods, twice);
        WaitForMenus();
    }

    void RightClick()
    {
        const std::vector<Area> areas = Areas();
        if (areas.empty())
        {
            Log("right click: nothing shows");
            return;
        }
        const Area& area = m_Draw.Pick(areas);
        const juce::Point<float> at = DrawPoint(*area.component);
        Log(juce::String("right click ") + area.name + " " + at.toString());
        Send(at, {}, 1000);
        Send(at, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 10);
        Send(at, {}, 30);
        WaitForMenus();
    }

    /** A press, a few moves anywhere in the window and a release. */
    void Drag()
    {
        const std::vector<Area> areas = Areas();
        if (areas.empty())
        {
            Log("drag: nothing shows");
            return;
        }
        const Area& area = m_Draw.Pick(areas);
        const juce::Point<float> from = DrawPoint(*area.component);
        const juce::ModifierKeys mods = DrawModifiers();
        juce::String text = juce::String("drag ") + area.name + " " + ModifierText(mods) + from.toString();
        std::vector<juce::Point<float>> path;
        for (int i = m_Draw.Between(1, 5); i > 0; --i)
        {
            path.push_back(m_Draw.Percent(50) ? DrawPoint(*area.component) : DrawPoint(*m_Draw.Pick(areas).component));
            text << " > " << path.back().toString();
        }
        Log(text);
        Send(from, mods, 1000);
        Send(from, Left(mods), 10);
        for (const juce::Point<float>& at : path)
            Send(at, Left(mods), 25);
        Send(path.back(), mods, 25);
        WaitForDrops();
        WaitForMenus();
    }

    /** Where a drag onto the lanes may start: a row of the search table or the bin, a grid's cell. */
    std::vector<Area> DragSources() const
    {
        std::vector<Area> sources;
        if (SStoreComponent* search = m_Window.GetSearchPanel();
            search != nullptr && search->GetResults().GetTable().getNumRows() > 0)
            if (juce::Component* row = search->GetResults().GetTable().getComponentForRowNumber(
                    std::max(0, search->GetResults().GetTable().getSelectedRow(0))))
                sources.push_back({"search row", row});
        if (SBinComponent* bin = m_Window.GetBin())
        {
            juce::TableListBox& table = bin->GetTable().GetTable();
            if (table.getNumRows() > 0)
                if (juce::Component* row = table.getComponentForRowNumber(std::max(0, table.getSelectedRow(0))))
                    sources.push_back({"bin row", row});
            for (SGridComponent* grid : {static_cast<SGridComponent*>(&bin->GetBlocks().GetBlocksGrid()),
                                         static_cast<SGridComponent*>(&bin->GetBlocks().GetSectionsGrid())})
                for (int i = 0; i < grid->GetNumCells(); ++i)
                    if (juce::Component* cell = grid->GetCell(i))
                        sources.push_back({"grid cell", cell});
        }
        std::vector<Area> showing;
        for (const Area& source : sources)
            if (source.component->isShowing() && !Shown(*source.component).isEmpty())
                showing.push_back(source);
        return showing;
    }

    /** A real drag from a row or a cell past the threshold, over the document's lanes, and its release there. */
    void DragOntoLanes()
    {
        SJuceTimelineView* tab = m_Window.GetCurrentDocument();
        const std::vector<Area> sources = DragSources();
        if (tab == nullptr || !tab->GetLanesViewport().isShowing() || sources.empty())
        {
            Log(juce::String("drag onto the lanes: ") + (tab == nullptr ? "no document" : sources.empty() ? "no source" : "lanes hidden"));
            return;
        }
        const Area& source = m_Draw.Pick(sources);
        const juce::Point<float> from = DrawPoint(*source.component);
        const juce::Point<float> over = DrawPoint(tab->GetLanesViewport());
        const juce::Point<float> to = DrawPoint(tab->GetLanesViewport());
        const bool dropped = m_Draw.Percent(85);
        Log(juce::String("drag ") + source.name + " " + from.toString() + " onto the lanes " + over.toString() +
            " > " + to.toString() + (dropped ? " dropped" : " taken back"));
        Send(from, {}, 1000);
        Send(from, Left({}), 10);
        Send(from.translated(20.0f, 0.0f), Left({}), 25);
        Send(from.translated(40.0f, 5.0f), Left({}), 25);
        Send(over, Left({}), 25);
        Send(to, Left({}), 25);
        if (!dropped)
            Send(from, Left({}), 25);
        Send(dropped ? to : from, {}, 25);
        WaitForDrops();
    }

    // ----- the window's frame -----

    /** A panel button of the control bar (inspector, markers, video, video pop-out), clicked. */
    void PanelButton()
    {
        SControlBar* bar = m_Window.GetControlBar();
        const int which = m_Draw.Below(4);
        if (bar == nullptr)
        {
            Log("panel button: no control bar");
            return;
        }
        static constexpr EPanel_ID toggles[] = {kPanelInspector, kPanelMarkers, kPanelVideo, SControlBar::kPopOut};
        juce::Button& button = bar->GetPanelButton(toggles[which], bar->IsWideLayout());
        static const char* const names[] = {"inspector", "markers", "video", "video pop-out"};
        if (!button.isShowing())
        {
            Log(juce::String("panel button ") + names[which] + ": hidden");
            return;
        }
        Log(juce::String("panel button ") + names[which]);
        ClickAt(*m_Window.getPeer(), m_Window.getLocalPoint(&button, button.getLocalBounds().getCentre()).toFloat(), {},
                false);
        WaitForControlBar();
    }

    /** The window resized to a width on either side of the wide layout's 1430 px. */
    void Resize()
    {
        const int width = m_Draw.Between(1150, 1750);
        const int height = m_Draw.Between(700, 980);
        Log("resize " + juce::String(width) + " x " + juce::String(height));
        m_Window.setSize(width, height);
    }

    /** A tab of the search and bin tabs, of the preview and timeline tabs, clicked. */
    void TabSwitch()
    {
        std::vector<juce::TabbedButtonBar*> bars;
        if (SStoreBinTabComponent* tabs = m_Window.GetStoreBinTabs())
            bars.push_back(&tabs->GetTabs().getTabbedButtonBar());
        if (SStorePreviewTimelineTabComponent* tabs = m_Window.GetStorePreviewTimelineTabs())
            bars.push_back(&tabs->GetTabs().getTabbedButtonBar());
        juce::TabbedButtonBar& bar = *m_Draw.Pick(bars);
        const int index = m_Draw.Below(std::max(1, bar.getNumTabs()));
        juce::TabBarButton* button = bar.getTabButton(index);
        if (button == nullptr || !button->isShowing())
        {
            Log("tab " + juce::String(index) + ": hidden");
            return;
        }
        Log("tab " + juce::String(index) + " \"" + button->getButtonText() + "\"");
        ClickAt(*m_Window.getPeer(), m_Window.getLocalPoint(button, button->getLocalBounds().getCentre()).toFloat(), {},
                false);
    }

    /** The video popped out into its own window, or back into the main window. */
    void Video()
    {
        SControlBar* bar = m_Window.GetControlBar();
        if (bar == nullptr)
            return;
        const bool out = !m_Window.IsVideoWindowExternalShown();
        Log(out ? "video popped out" : "video back");
        if (out)
            bar->PressPanelButton(SControlBar::kPopOut, true);
        juce::Button& button = bar->GetPanelButton(SControlBar::kPopOut, bar->IsWideLayout());
        if (button.isShowing())
            ClickAt(*m_Window.getPeer(), m_Window.getLocalPoint(&button, button.getLocalBounds().getCentre()).toFloat(),
                    {}, false);
        else if (!out)
            m_Window.GetPanelLayout().PopOut(false);
        WaitForControlBar();
    }

    /** The preferences opened, a few pages chosen and clicked in, closed again. */
    void Preferences()
    {
        SPrefsDialog* prefs = m_Window.GetPrefsDialog();
        if (prefs == nullptr)
            return;
        Log("preferences");
        m_Window.ShowPreferences();
        if (!PumpUntil([&] { return prefs->GetDialogWindow() != nullptr && prefs->GetDialogWindow()->isShowing(); }))
        {
            Log("  preferences did not open");
            return;
        }
        for (int i = m_Draw.Between(1, 4); i > 0 && prefs->GetDialogWindow() != nullptr; --i)
        {
            juce::DialogWindow& dialog = *prefs->GetDialogWindow();
            const int page = m_Draw.Below(std::max(1, prefs->GetNumPageButtons()));
            if (juce::Button* button = prefs->GetPageButton(page))
            {
                Log("  page " + juce::String(page) + " \"" + button->getName() + "\"");
                ClickAt(*dialog.getPeer(), dialog.getLocalPoint(button, button->getLocalBounds().getCentre()).toFloat(),
                        {}, false);
            }
            if (juce::Component* shown = prefs->GetCurrentPage())
                for (int c = m_Draw.Between(0, 3); c > 0 && prefs->GetDialogWindow() != nullptr; --c)
                {
                    const juce::Point<int> local(m_Draw.Below(std::max(1, shown->getWidth())),
                                                 m_Draw.Below(std::max(1, shown->getHeight())));
                    const bool twice = m_Draw.Percent(30);
                    Log(juce::String("  ") + (twice ? "double click " : "click ") + local.toString());
                    ClickAt(*dialog.getPeer(), dialog.getLocalPoint(shown, local).toFloat(), {}, twice);
                    WaitForMenus();
                }
            Deliver();
        }
        Log("  preferences closed");
        if (prefs->GetDialogWindow() != nullptr)
            prefs->GetDialogWindow()->closeButtonPressed();
        EXPECT_TRUE(PumpUntil([&] { return prefs->GetDialogWindow() == nullptr; })) << Where();
    }

    // ----- waiting -----

    /** A menu that opened is answered and gone. */
    void WaitForMenus()
    {
        EXPECT_TRUE(PumpUntil([] {
            juce::Component* modal = juce::Component::getCurrentlyModalComponent();
            return modal == nullptr || dynamic_cast<juce::DialogWindow*>(modal) != nullptr;
        })) << Where();
    }

    /** A drag that started has been dropped or taken back. */
    void WaitForDrops()
    {
        EXPECT_TRUE(PumpUntil([this] { return !m_Window.isDragAndDropActive(); })) << Where();
    }

    /** The control bar's show or hide of the video has run its continuation. */
    void WaitForControlBar()
    {
        SControlBar* bar = m_Window.GetControlBar();
        EXPECT_TRUE(PumpUntil([bar] { return bar == nullptr || !bar->IsVideoSequencePending(); })) << Where();
    }

    /** What the action queued: asynchronous updates, the broadcast of the project's messages. */
    static void Deliver()
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        SBroadcast::Get()->BroadcastAllWaiting();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        SBroadcast::Get()->BroadcastAllWaiting();
    }

    /** What the action queued; a dialog window the action left open (a window, not a box) is closed. */
    void Settle()
    {
        Deliver();
        for (int i = 0; i < 4; ++i)
        {
            auto* dialog = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
            if (dialog == nullptr)
                break;
            Log("  window \"" + dialog->getName() + "\" closed");
            dialog->closeButtonPressed();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
    }

    std::uint32_t m_Seed;
    monkey::Draws& m_Draw;
    monkey::Draws& m_Answers;
    monkey::ActionLog& m_Log;
    SMasterWindow& m_Window;
    std::vector<juce::KeyPress> m_Keys;
    std::unique_ptr<monkey::MenuAnswerer> m_Menus;
    long m_Index = 0;
    juce::int64 m_Time = juce::Time::currentTimeMillis();
};

/**
    Closes the store window once the store client has been told of its first page (or after the
    deadline), checking every 20 ms while its modal run goes on: the action that opened it runs to
    its page, as for a user who came for it. (A window closed at once has a test of its own.)
*/
void CloseStoreWindowOnceLoaded(juce::Component::SafePointer<SStoreWebBrowser::Window> window, double deadline)
{
    if (window == nullptr)
        return;
    if (window->GetReported().isEmpty() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        juce::Timer::callAfterDelay(20, [window, deadline] { CloseStoreWindowOnceLoaded(window, deadline); });
        return;
    }
    std::cout << "[monkey] store window closed" << (window->GetReported().isEmpty() ? " before its page came" : "")
              << std::endl;
    window->closeButtonPressed();
}

/** Two texts equal, or the first line where they part with a few lines around it. */
::testing::AssertionResult SameText(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const juce::StringArray a = juce::StringArray::fromLines(juce::String(expected));
    const juce::StringArray b = juce::StringArray::fromLines(juce::String(actual));
    int line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line])
        ++line;
    auto excerpt = [line](const juce::StringArray& lines) {
        juce::String text;
        for (int i = std::max(0, line - 6); i < std::min(lines.size(), line + 4); ++i)
            text << (i == line ? "> " : "  ") << lines[i] << "\n";
        return text;
    };
    return ::testing::AssertionFailure() << "the texts part at line " << line + 1 << ":\nexpected\n"
                                         << excerpt(a) << "actual\n" << excerpt(b);
}

/**
    The program's start path with the main window on the small demo, the stand-in store serving
    over verified TLS, its documents played on the Virtual device, addresses and applications
    recorded.
*/
class MonkeyTest : public WindowRoadTest
{
protected:
    void SetUp() override
    {
        WindowRoadTest::SetUp();
        m_Since = std::time(nullptr) - 1;
        m_Devices.Set(CDeviceManager::kDeviceTypeVariable, CVirtualAudioIODeviceType::kTypeName);
        m_Devices.Set("XDG_CACHE_HOME", (m_Environment->Root() / "cache").string());
        m_Devices.Set("XDG_STATE_HOME", (m_Environment->Root() / "state").string());
        m_Devices.Set("XDG_RUNTIME_DIR", (m_Environment->Root() / "runtime").string());
        std::filesystem::create_directories(m_Environment->Root() / "runtime");
        std::filesystem::permissions(m_Environment->Root() / "runtime", std::filesystem::perms::owner_all);
        auto opener = std::make_unique<platform::MemoryUrlOpener>();
        m_pOpener = opener.get();
        platform::SetUrlOpener(std::move(opener));
        auto launcher = std::make_unique<platform::MemoryAppLauncher>();
        m_pLauncher = launcher.get();
        platform::SetAppLauncher(std::move(launcher));
        // The store window runs its own modal loop inside the action that opened it (Add To
        // Cart, View Cart …): the user closes it once its page has come.
        SStoreWebBrowser::SetWindowObserver([](SStoreWebBrowser& browser) {
            CloseStoreWindowOnceLoaded(juce::Component::SafePointer<SStoreWebBrowser::Window>(browser.GetWindow()),
                                       juce::Time::getMillisecondCounterHiRes() + 30000.0);
        });
        StartStore();
    }

    void TearDown() override
    {
        if (m_Shell != nullptr)
        {
            // The seed's answerers are gone by now: the quit's boxes (a document's unsaved
            // changes) answer as in a silent run instead of waiting for a click nobody makes.
            SRunModeInfo silent;
            silent.m_bSilent = true;
            SAppInfo::Get()->SetRunModeInfo(silent);
            SMessageDialog::SetRunMode(silent);
            m_Shell->SystemRequestedQuit();
            m_Shell->ApplicationWillTerminate();
        }
        WindowRoadTest::TearDown();
        SStoreWebBrowser::SetWindowObserver(nullptr);
        platform::SetUrlOpener(nullptr);
        platform::SetAppLauncher(nullptr);
        if (m_Store.isRunning())
            m_Store.kill();
    }

    /** The stand-in store on 127.0.0.1 with a test authority the client trusts. */
    void StartStore()
    {
        if (!HaveTool("openssl"))
            return;
        const std::string dir = (m_Environment->Root() / "tls").string();
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(m_Environment->Root() / "served");
        ASSERT_EQ("", MakeTestCertificates(dir));
        const juce::String d(dir);
        ASSERT_TRUE(m_Store.start(juce::StringArray{TW_STORE_SERVER, "--cert", d + "/server.pem", "--key", d + "/server.key",
                                                    "--port-file", d + "/port", "--max-seconds", "1800", "--files",
                                                    juce::String((m_Environment->Root() / "served").string())},
                                  juce::ChildProcess::wantStdOut));
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos && m_Store.readProcessOutput(&c, 1) == 1)
            line += c;
        ASSERT_EQ(0u, line.find("port ")) << line;
        m_StoreHost = "127.0.0.1:" + std::to_string(std::stoi(line.substr(5)));
        SWebHosts hosts;
        hosts.shipping = FromUtf8(m_StoreHost);
        SLocation::Get()->SetWebHosts(hosts);
        m_Devices.Set("TW_CA_FILE", dir + "/ca.pem");
    }

    /** The shell started as the program starts it, the main window up and the demo's cues found. */
    ::testing::AssertionResult Start()
    {
        if (auto written = WriteDemoLibrary(); !written)
            return written;
        InstallStoreServices();
        InstallUpdateHost();
        InstallStoreWindows();
        AppShell::Parts parts = WindowParts();
        parts.store = std::make_unique<SStoreUIShellStore>();
        parts.splash = std::make_unique<SSplashScreenHost>();
        if (auto started = LaunchShell(std::move(parts), false); !started)
            return started;
        if (!m_pScanWatch->WaitForEnd())
            return ::testing::AssertionFailure() << "the library's scan did not end within 60 s";
        // The delayed start-up actions (update check, store connection) run before the first
        // action, so that a replay meets them at the same point.
        auto* application = dynamic_cast<SQVRApplicationController*>(SApplicationController::Get());
        if (application == nullptr || !PumpUntil([application] { return !application->IsDelayedStartupPending(); }))
            return ::testing::AssertionFailure() << "the delayed start-up actions did not run";
        m_pWindow->setSize(1400, 860);
        return ::testing::AssertionSuccess();
    }

    /** A document in front with the small demo's cues placed one after the other. */
    void FrontDocumentWithCues()
    {
        if (m_pWindow->GetCurrentDocument() == nullptr)
            m_pWindow->GetCommandManager().invokeDirectly(SMasterCommandTable::kNew, false);
        ASSERT_NE(m_pWindow->GetCurrentDocument(), nullptr);
        double at = 2.0;
        for (const SDemoLibraryInfo& library : GetDemoLibraries(eDemoSet::kSmall))
            for (const SDemoCue& demo : library.cues)
                if (SCueInfo cue; SLibraryMgr::Get()->GetCueFromID(demo.id, cue))
                {
                    m_pWindow->GetCurrentDocument()->InsertCue(&cue, SRangeTime(at, at + 12.0));
                    at += 16.0;
                }
        Flush();
    }

    /** File > Save As to the file, the panel answered with it; the file's text, empty when none was written. */
    std::string SaveAs(const std::filesystem::path& file)
    {
        const juce::File target(file.string());
        SFileChooser::SetAnswerer([target](const SFilePanelRequest&) { return juce::Array<juce::File>{target}; });
        m_pWindow->GetCommandManager().invokeDirectly(SMasterCommandTable::kSaveAs, false);
        SFileChooser::SetAnswerer(nullptr);
        Flush();
        return target.existsAsFile() ? road::Contents(SFileSpec::FromNativePath(file.string(), false)) : std::string();
    }

    /** What must hold when a seed has run. */
    void CheckAfterSeed(const std::filesystem::path& folder)
    {
        SMasterWindow& window = *m_pWindow;
        // The front project: saved, closed, reopened, the same file.
        if (window.GetCurrentDocument() == nullptr)
            FrontDocumentWithCues();
        window.GetCurrentDocument()->OnStop();
        Flush();
        const std::string saved = SaveAs(folder / "final.seq");
        EXPECT_FALSE(saved.empty()) << "the final save wrote nothing";
        const int before = window.GetNumDocuments();
        ASSERT_TRUE(window.CloseCurrentDocument(false));
        EXPECT_EQ(window.GetNumDocuments(), before - 1);
        EXPECT_NE(window.OpenDocumentView(SFileSpec::FromNativePath((folder / "final.seq").string(), false)), nullptr);
        Flush();
        ASSERT_NE(window.GetCurrentDocument(), nullptr);
        EXPECT_TRUE(SameText(saved, SaveAs(folder / "reopened.seq"))) << "the project read back";

        // The layout line written to the preferences restores the same layout.
        SWindowLayoutManager& layout = window.GetLayout();
        const juce::String line = layout.BuildLine();
        layout.Shutdown();
        SWindowLayoutManager restored;
        restored.Initialize(false, nullptr);
        EXPECT_EQ(restored.BuildLine(), line);

        // The preferences file parses (xmllint judges it).
        const std::filesystem::path prefs = SUserPrefs::DefaultFile();
        EXPECT_TRUE(std::filesystem::exists(prefs)) << prefs;
        if (HaveTool("xmllint"))
        {
            EXPECT_EQ(RunChecker({"xmllint", "--noout", juce::String(prefs.string())}), std::make_pair(0, juce::String()))
                << prefs;
        }

        // Every SQLite file of the tree passes the sqlite3 shell's integrity check.
        int databases = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Environment->Root()))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            char head[16] = {};
            in.read(head, sizeof head);
            if (std::string(head, 15) != "SQLite format 3")
                continue;
            ++databases;
            if (HaveTool("sqlite3"))
            {
                EXPECT_EQ(RunChecker({"sqlite3", "-readonly", juce::String(entry.path().string()), "PRAGMA integrity_check;"}),
                          std::make_pair(0, juce::String("ok")))
                    << entry.path();
            }
        }
        EXPECT_GT(databases, 0) << "the library's database";

        // No child process but the stand-in store and the web view's own.
        for (const pid_t child : ChildrenOf(::getpid()))
        {
            const std::string command = CommandLineOf(child);
            if (command.rfind(TW_STORE_SERVER, 0) == 0 || command.find("--juce-gtkwebkitfork-child") != std::string::npos ||
                command.empty())
                continue;
            ADD_FAILURE() << "a child process started: " << child << " " << command;
        }
        for (const auto& [app, document] : m_pLauncher->opened)
            std::cout << "[monkey] recorded application " << app << " for " << document << std::endl;
        for (const std::string& address : m_pOpener->opened)
            std::cout << "[monkey] recorded address " << address << std::endl;

        // Nothing written outside the tree: the program's folders lie in it, and the real home
        // has no file of the program's changed since the start.
        for (int location = 0; location < kFolderLocationCount; ++location)
        {
            const SFileSpec where = SLocation::Get()->GetFolderNoCreate(SLocation::Get()->GetCommonFolder(),
                                                                        static_cast<eFolderLocation>(location));
            if (where.IsValid() && !where.GetNativePath().empty())
            {
                EXPECT_TRUE(Inside(where.GetNativePath(), m_Environment->Root()))
                    << "folder " << location << " at " << where.GetNativePath();
            }
        }
        EXPECT_TRUE(Inside(prefs, m_Environment->Root())) << prefs;
        if (!m_RealHome.empty())
        {
            std::vector<std::string> escaped;
            FindProgramFilesChangedSince(m_RealHome, m_Since, 3, escaped);
            EXPECT_TRUE(escaped.empty()) << "written outside the tree: " << (escaped.empty() ? "" : escaped.front());
        }
    }

    ScopedEnvironment m_Devices;
    juce::ChildProcess m_Store;
    std::string m_StoreHost;
    platform::MemoryUrlOpener* m_pOpener = nullptr;
    platform::MemoryAppLauncher* m_pLauncher = nullptr;
    std::time_t m_Since = 0;
    std::filesystem::path m_RealHome = [] {
        const char* home = std::getenv("HOME");
        return home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
    }();
};

TEST_F(MonkeyTest, RandomActionsKeepTheWindowAndWhatItWritesSound)
{
    if (m_StoreHost.empty())
        GTEST_SKIP() << "openssl is not installed";
    const std::vector<std::uint32_t> seeds = monkey::Seeds();
    ASSERT_FALSE(seeds.empty()) << "TW_MONKEY_SEED names no seed";
    const double seconds = monkey::Seconds();
    const long most = monkey::Actions();

    // The start-up's boxes and the store's connect dialog are answered by the first seed's draws.
    const std::filesystem::path first = m_Environment->Root() / ("monkey-" + std::to_string(seeds.front()));
    std::filesystem::create_directories(first);
    auto streams = std::make_unique<monkey::Streams>(seeds.front());
    auto log = std::make_unique<monkey::ActionLog>(seeds.front());
    auto boxes = std::make_unique<monkey::BoxAnswerers>(
        streams->answers, [&](const juce::String& text) { log->WriteAnswer(text, streams->answers); }, first);
    ASSERT_TRUE(Start());
    SMasterWindow& window = *m_pWindow;
    auto budgetStart = std::chrono::steady_clock::now();

    for (size_t s = 0; s < seeds.size(); ++s)
    {
        const std::uint32_t seed = seeds[s];
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::filesystem::path folder = m_Environment->Root() / ("monkey-" + std::to_string(seed));
        std::filesystem::create_directories(folder);
        if (s > 0)
        {
            boxes.reset();
            streams = std::make_unique<monkey::Streams>(seed);
            log = std::make_unique<monkey::ActionLog>(seed);
            boxes = std::make_unique<monkey::BoxAnswerers>(
                streams->answers, [&](const juce::String& text) { log->WriteAnswer(text, streams->answers); }, folder);
        }
        FrontDocumentWithCues();
        {
            WindowMonkey monkey(seed, *streams, *log, window);
            std::cout << "[monkey " << seed << "] " << seconds << " s" << std::endl;
            const auto start = std::chrono::steady_clock::now();
            const auto end = budgetStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds));
            while (std::chrono::steady_clock::now() < end && (most == 0 || monkey.Index() < most) &&
                   !HasFailure() && !streams->Replayed())
            {
                monkey.Step();
                ASSERT_TRUE(m_Quits.empty() && !window.IsShutDown()) << "the window quit at " << monkey.Where();
            }
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::cout << "[monkey " << seed << "] " << monkey.Index() << " actions in " << elapsed << " s" << std::endl;
            ASSERT_FALSE(HasFailure()) << monkey.Where();
            if (s + 1 == seeds.size())
                monkey.Seams(*m_pOpener, *boxes);
        }
        if (s + 1 == seeds.size())
            Save(Snapshot(window), "monkey_window_end.png");
        CheckAfterSeed(folder);
        budgetStart = std::chrono::steady_clock::now();
    }
}
/** The action lines of a monkey's output (what answered boxes and menus left out), without their numbers. */
std::vector<std::string> ActionLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        const size_t at = line.find("[monkey ");
        const size_t close = at == std::string::npos ? std::string::npos : line.find("] ", at);
        if (close == std::string::npos || line.find(" #", at) > close || close + 2 >= line.size() || line[close + 2] == ' ')
            continue;
        lines.push_back(monkey::WithoutNumbers(line.substr(at)));
    }
    return lines;
}

/** This test program's monkey run as a process of its own with the variables set; its whole output. */
std::string RunMonkeyProcess(const std::vector<std::pair<std::string, std::string>>& variables, int& exitCode)
{
    ScopedEnvironment environment;
    environment.Unset("TW_MONKEY_SEED");
    environment.Unset("TW_MONKEY_REPLAY");
    environment.Unset("TW_MONKEY_ACTIONS");
    for (const auto& [name, value] : variables)
        environment.Set(name, value);
    juce::ChildProcess process;
    const juce::String self = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    exitCode = -1;
    if (!process.start(juce::StringArray{self, "--gtest_filter=MonkeyTest.RandomActionsKeepTheWindowAndWhatItWritesSound"},
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    const juce::String output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish(240000))
        exitCode = static_cast<int>(process.getExitCode());
    return output.toStdString();
}

TEST(MonkeyReplayTest, ALogReplaysTheSameActionsInTheSameOrder)
{
    if (!HaveTool("openssl"))
        GTEST_SKIP() << "openssl is not installed";
    TempTree tree;
    int exitCode = -1;
    // A count of actions, not a few seconds of them: a loaded machine runs fewer in a given time.
    const std::string recorded = RunMonkeyProcess(
        {{"TW_MONKEY_SEED", "977"}, {"TW_MONKEY_ACTIONS", "40"}, {"TW_MONKEY_SECONDS", "600"}}, exitCode);
    ASSERT_EQ(exitCode, 0) << recorded.substr(recorded.size() > 4000 ? recorded.size() - 4000 : 0);
    const std::vector<std::string> actions = ActionLines(recorded);
    ASSERT_GE(actions.size(), 10u) << "forty actions";
    const std::string log = tree.Path("monkey.log");
    std::ofstream(log) << recorded;

    const std::string replayed = RunMonkeyProcess({{"TW_MONKEY_REPLAY", log}, {"TW_MONKEY_SECONDS", "600"}}, exitCode);
    ASSERT_EQ(exitCode, 0) << replayed.substr(replayed.size() > 4000 ? replayed.size() - 4000 : 0);
    EXPECT_EQ(ActionLines(replayed), actions);
}
} // namespace
