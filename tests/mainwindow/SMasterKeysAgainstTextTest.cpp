// The commands' default keys against a text box: a search box with the keyboard focus keeps
// the keys a text box takes (typing, moving the caret, its own clipboard and undo), and every
// other default key reaches the command manager. With the search panel focused but not its
// box, Ctrl+A is the window's Select All and selects the front document's elements.

#include "mainwindow/CommandFixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/ToneMarkedDemo.h"
#include "library/records/SCueInfo.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/commands/SMasterCommandTable.h"
#include "mainwindow/search/SStoreComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "project/document/SProjectData.h"
#include "timeline/document/SJuceTimelineView.h"

namespace
{
using KeysAgainstTextTest = CommandFixture;

/** The key as a keyboard gives it: with the character it types when no Ctrl or Alt is held. */
juce::KeyPress AsTyped(const juce::KeyPress& key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    juce::juce_wchar typed = 0;
    if (!mods.isCommandDown() && !mods.isAltDown() && code >= 32 && code < 127)
    {
        typed = static_cast<juce::juce_wchar>(code);
        if (mods.isShiftDown())
        {
            const std::string plain = "[]\\;=-", shifted = "{}|:+_";
            if (const size_t at = plain.find(static_cast<char>(code)); at != std::string::npos)
                typed = static_cast<juce::juce_wchar>(shifted[at]);
            else
                typed = juce::CharacterFunctions::toUpperCase(typed);
        }
    }
    return juce::KeyPress(code, mods, typed);
}

class CommandWatch final : public juce::ApplicationCommandManagerListener
{
public:
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        invoked.push_back(info.commandID);
    }
    void applicationCommandListChanged() override {}
    std::vector<juce::CommandID> invoked;
};
} // namespace

TEST_F(KeysAgainstTextTest, TheSearchBoxKeepsTheKeysATextBoxTakesAndTheRestReachTheCommands)
{
    SMasterWindow& window = Start();
    ASSERT_NE(window.AddDocumentView(nullptr), nullptr);
    Flush();
    // The search panel's box, as the store's panel will hold it.
    juce::TextEditor box("search");
    window.GetSearchPanel()->addAndMakeVisible(box);
    box.setBounds(10, 10, 200, 24);
    window.ShowStore(true);
    window.PanelBecameActive(kPanelSearch);
    box.grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return box.hasKeyboardFocus(false); }));

    juce::ApplicationCommandManager& commands = window.GetCommandManager();
    CommandWatch watch;
    commands.addListener(&watch);
    std::set<std::string> kept;
    // The keys of the window's commands and of the bin's and the video panel's.
    std::vector<std::pair<juce::CommandID, juce::KeyPress>> keys;
    for (const SMasterCommandTable::Row& command : SMasterCommandTable::Get())
        for (const juce::KeyPress& key : command.keys)
            keys.emplace_back(command.id, key);
    for (const SBinTableComponent::CommandRow& command : SBinTableComponent::GetCommandRows())
        for (const juce::KeyPress& key : command.keys)
            if (command.id != SMasterCommandTable::kSelectAll) // the window's key too
                keys.emplace_back(command.id, key);
    for (const SVideoComponent::CommandRow& command : SVideoComponent::GetCommandRows())
        for (const juce::KeyPress& key : command.keys)
            keys.emplace_back(command.id, key);
    for (const auto& [id, key] : keys)
        {
            const juce::KeyPress typed = AsTyped(key);
            box.setText("cue name", false);
            box.setCaretPosition(4);
            const bool taken = box.keyPressed(typed);
            const juce::CommandID mapped = commands.getKeyMappings()->findCommandForKeyPress(key);
            EXPECT_EQ(mapped, id) << key.getTextDescription();
            if (!taken)
                continue;
            kept.insert(key.getTextDescription().toStdString());
            // Kept by the box through the window's peer too: no command runs.
            box.setText("cue name", false);
            watch.invoked.clear();
            EXPECT_TRUE(window.getPeer()->handleKeyPress(typed)) << key.getTextDescription();
            EXPECT_TRUE(watch.invoked.empty()) << key.getTextDescription() << " ran " << std::hex
                                               << (watch.invoked.empty() ? 0 : watch.invoked.front());
        }
    commands.removeListener(&watch);
    window.GetSearchPanel()->removeChildComponent(&box);

    // The decision: typing keys, caret keys, and the box's own clipboard, undo and select-all.
    const std::set<std::string> expected = {
        "shift + Z", "shift + A", "shift + W", "shift + S", "shift + Q", "K", "\\", "[", "]", "shift + [",
        "shift + ]", "spacebar", "home", "end", "return", "cursor left", "cursor right", "shift + cursor left",
        "shift + cursor right", "alt + cursor left", "alt + cursor right", "ctrl + cursor up", "ctrl + cursor down",
        "backspace", "shift + backspace", "delete", "ctrl + A", "ctrl + C", "ctrl + V", "ctrl + X", "shift + {",
        "shift + }"};
    for (const std::string& key : kept)
        EXPECT_EQ(expected.count(key), 1u) << "kept by the box but not in the noted list: " << key;
    for (const std::string& key : expected)
        EXPECT_EQ(kept.count(key), 1u) << "in the noted list but not kept: " << key;
}

TEST_F(KeysAgainstTextTest, CtrlAWithTheSearchPanelFocusedSelectsTheFrontDocumentsElements)
{
    SMasterWindow& window = Start();
    SJuceTimelineView* tab = window.AddDocumentView(nullptr);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(PlaceDemoCue(*tab, 0.0, 12.0));
    ASSERT_TRUE(PumpUntil([&] { return tab->GetDocument().GetSelectedElements().size() == 1; }));
    const auto placed = tab->GetDocument().GetSelectedElements().front();
    ASSERT_TRUE(window.GetCommandManager().invokeDirectly(STimelineCommandTable::kDeselectAll, false));
    ASSERT_TRUE(PumpUntil([&] { return tab->GetDocument().GetSelectedElements().empty(); }));

    window.ShowStore(true);
    window.PanelBecameActive(kPanelSearch);
    window.GetSearchPanel()->grabKeyboardFocus();
    ASSERT_TRUE(PumpUntil([&] { return window.GetSearchPanel()->hasKeyboardFocus(false); }));
    ASSERT_TRUE(window.IsStoreFocused());
    CommandWatch watch;
    window.GetCommandManager().addListener(&watch);
    EXPECT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)));
    Flush();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    window.GetCommandManager().removeListener(&watch);
    ASSERT_EQ(watch.invoked, std::vector<juce::CommandID>{SMasterCommandTable::kSelectAll});
    // Every element of the document, the placed cue among them.
    ASSERT_TRUE(PumpUntil([&] { return !tab->GetDocument().GetSelectedElements().empty(); }));
    const SElementList& selected = tab->GetDocument().GetSelectedElements();
    EXPECT_NE(std::find(selected.begin(), selected.end(), placed), selected.end());

}
