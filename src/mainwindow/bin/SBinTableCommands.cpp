// The bin's file list as a command target: the bin's own commands as rows, answered from its
// table whatever panel has the focus, and Select All while the bin has the focus; every other
// command goes on to the target the window's command chain names after the table.

#include "mainwindow/bin/SBinTableComponent.h"

#include <algorithm>
#include <iterator>

#include "mainwindow/bin/SBinCommandIds.h"
#include "mainwindow/bin/SBinHost.h"
#include "ui/commands/SCommandChain.h"

namespace
{
using SBinTableCommandsMC = SBinCommandIds;
using SBinTableCommandsRow = SBinTableComponent::CommandRow;

std::vector<SBinTableCommandsRow> SBinTableCommandsMake()
{
    using MC = SBinTableCommandsMC;
    using B = SBinTableComponent;
    constexpr int cmd = SCommandKeys::kCmd;
    constexpr int shift = SCommandKeys::kShift;
    // An array, since g++ 12 fails on these rows inside an initialiser list.
    const SBinTableCommandsRow rows[] = {
        {.id = MC::kCloseFiles, .name = "Close File(s)", .description = "Close file(s)", .category = "File",
         .keys = {SCommandKeys::Key('w', cmd | shift)}, .active = [](B& b) { return b.GetNumSelected() > 0; },
         .perform = [](B& b) { b.OnRemoveFileButton(); }},
        {.id = MC::kSelectUnused, .name = "Select Unused Files", .description = "Select unused files",
         .category = "File", .active = [](B& b) { return b.GetNumSoundFiles() > 0; },
         .perform = [](B& b) { b.OnSelectUnusedButton(); }},
        {.id = MC::kShowFile, .name = "Show File", .description = "Show file", .category = "File",
         .active = [](B& b) { return b.GetNumSelected() == 1; }, .perform = [](B& b) { b.OnShowFileButton(); }},
        // Only the bin's context menus offer these two.
        {.id = MC::kInsertToTimeline, .name = "Insert To Timeline",
         .description = "Insert the selected files or blocks into the timeline", .category = "File",
         .active = [](B& b) { return b.CanInsertIntoTimeline(); }, .perform = [](B& b) { b.OnInsertButton(); }},
        {.id = MC::kEditFile, .name = "Edit File", .description = "Open the selected file's blocks as a new project",
         .category = "File", .active = [](B& b) { return b.GetNumSelected() == 1; },
         .perform = [](B& b) { b.OnEditFile(); }},
        // The Edit menu's Select All as the focused bin answers it; the window answers it otherwise.
        {.id = MC::kSelectAll, .name = "Select All", .description = "Select all", .category = "Edit",
         .keys = {SCommandKeys::Key('a', cmd)}, .active = [](B& b) { return b.CanSelectAll(); },
         .perform = [](B& b) { b.OnSelectAll(); }},
    };
    return {std::begin(rows), std::end(rows)};
}

/** The row of an id the bin answers now, or null. */
const SBinTableCommandsRow* SBinTableCommandsFind(const SBinTableComponent& bin, juce::CommandID id)
{
    if (id == SBinTableCommandsMC::kSelectAll && !bin.IsFocused())
        return nullptr;
    return SBinTableCommandsRow::Find(SBinTableComponent::GetCommandRows(), id);
}
} // namespace

const std::vector<SBinTableComponent::CommandRow>& SBinTableComponent::GetCommandRows()
{
    static const std::vector<CommandRow> rows = SBinTableCommandsMake();
    return rows;
}

juce::ApplicationCommandTarget* SBinTableComponent::getNextCommandTarget()
{
    return m_Host.GetBinCommandChain().NextAfter(this);
}

void SBinTableComponent::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const CommandRow& row : GetCommandRows())
        if (SBinTableCommandsFind(*this, row.id) != nullptr)
            commands.add(row.id);
}

void SBinTableComponent::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    if (const CommandRow* row = SBinTableCommandsFind(*this, command))
        row->FillInfo(info, *this, true);
}

bool SBinTableComponent::perform(const InvocationInfo& info)
{
    const CommandRow* row = SBinTableCommandsFind(*this, info.commandID);
    if (row == nullptr)
        return false;
    row->Perform(*this);
    return true;
}
