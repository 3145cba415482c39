// The video panel as a command target: Choose Video, Close Video and Import Video's Audio as
// rows, answered by the panel whatever has the focus (the File menu's items and the panel's own
// menu); every other command goes on to the target the window's command chain names after the
// panel.

#include "mainwindow/video/SVideoComponent.h"

#include <iterator>

#include "mainwindow/video/SVideoCommandIds.h"
#include "mainwindow/video/SVideoHost.h"
#include "ui/commands/SCommandChain.h"

namespace
{
std::vector<SVideoComponent::CommandRow> SVideoComponentCommandsMake()
{
    using MC = SVideoCommandIds;
    using V = SVideoComponent;
    constexpr int cmd = SCommandKeys::kCmd;
    constexpr int shift = SCommandKeys::kShift;
    // An array, since g++ 12 fails on these rows inside an initialiser list.
    const V::CommandRow rows[] = {
        // On the panel's project, which stays behind the Clip Preview tab.
        {.id = MC::kChooseVideo, .name = "Choose Video...", .description = "Chose video", .category = "File",
         .keys = {SCommandKeys::Key('y', cmd)}, .active = [](V& v) { return v.HasDocuments(); },
         .perform = [](V& v) { v.ChooseVideo(); }},
        {.id = MC::kCloseVideo, .name = "Close Video", .description = "Close video", .category = "File",
         .keys = {SCommandKeys::Key('y', cmd | shift)}, .active = [](V& v) { return v.HasValidVideo(); },
         .perform = [](V& v) { v.RemoveVideo(); }},
        // On the front document's project.
        {.id = MC::kImportVideoAudio, .name = "Import Video's Audio...",
         .description = "Import audio track from video", .category = "File",
         .active = [](V& v) { return v.FrontHasVideo(); }, .perform = [](V& v) { v.ImportAudioFromVideo(); }},
    };
    return {std::begin(rows), std::end(rows)};
}
} // namespace

const std::vector<SVideoComponent::CommandRow>& SVideoComponent::GetCommandRows()
{
    static const std::vector<CommandRow> rows = SVideoComponentCommandsMake();
    return rows;
}

bool SVideoComponent::HasDocuments() const
{
    return m_Host.HasVideoDocuments();
}

juce::ApplicationCommandTarget* SVideoComponent::getNextCommandTarget()
{
    return m_Host.GetVideoCommandChain().NextAfter(this);
}

void SVideoComponent::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    CommandRow::AddIds(GetCommandRows(), commands);
}

void SVideoComponent::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    if (const CommandRow* row = CommandRow::Find(GetCommandRows(), command))
        row->FillInfo(info, *this, true);
}

bool SVideoComponent::perform(const InvocationInfo& info)
{
    const CommandRow* row = CommandRow::Find(GetCommandRows(), info.commandID);
    if (row == nullptr)
        return false;
    row->Perform(*this);
    return true;
}
