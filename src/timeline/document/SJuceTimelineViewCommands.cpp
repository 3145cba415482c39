// The document tab as the application's command target and as the player the control bar
// drives: the commands come from the tab's command table, the transport goes to the document's
// command controller.

#include "timeline/document/SJuceTimelineView.h"

#include <cmath>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/controllers/SSoundController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "media/bridge/SJuceSoundEngine.h"
#include "project/document/SProjectData.h"
#include "ui/commands/SCommandChain.h"

// The context is built anew for each call, so it always reflects the current controllers. commands
// and view are null when the tab has no project controller, while lanes and ruler come from
// references and are always set. The callbacks capture this, so a context must not outlive the
// tab.
STimelineCommandContext SJuceTimelineView::CommandContext()
{
    STimelineCommandContext context;
    context.commands = MenuCommands();
    context.view = MenuView();
    context.lanes = &GetLanesHost();
    context.ruler = &GetRulerHost();
    context.renameTrack = [this] { m_Menus.OnRenameTrack(); };
    context.renameMarker = [this] { m_Menus.OnRenameMarker(); };
    return context;
}

// A null result ends the search for a target. That happens when the tab has no owner or the owner
// has no command chain.
juce::ApplicationCommandTarget* SJuceTimelineView::getNextCommandTarget()
{
    const SCommandChain* chain = m_pOwner != nullptr ? m_pOwner->GetCommandChain() : nullptr;
    return chain != nullptr ? chain->NextAfter(this) : nullptr;
}

void SJuceTimelineView::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    STimelineCommandTable::GetAllCommands(commands);
}

// The table's result is dropped here: for an id it does not know, info stays as the caller passed
// it in.
void SJuceTimelineView::getCommandInfo(juce::CommandID command, juce::ApplicationCommandInfo& info)
{
    STimelineCommandContext context = CommandContext();
    STimelineCommandTable::GetCommandInfo(command, info, context);
}

// False means nothing was run, either because the id is not in the table or because there is no
// command controller.
bool SJuceTimelineView::perform(const InvocationInfo& info)
{
    STimelineCommandContext context = CommandContext();
    return STimelineCommandTable::Perform(info.commandID, context);
}

// ----- the transport -----

void SJuceTimelineView::OnPlay(bool fromStart)
{
    if (SQVRCommandController* cmd = MenuCommands())
        fromStart ? cmd->PlayFromStart() : cmd->StartPlaying(false);
}

// A press differs from OnPlay only when fromStart is false: it goes to TogglePlaying, where OnPlay
// goes to StartPlaying.
void SJuceTimelineView::OnPlayPressed(bool fromStart)
{
    if (SQVRCommandController* cmd = MenuCommands())
        fromStart ? cmd->PlayFromStart() : cmd->TogglePlaying();
}

void SJuceTimelineView::OnStop()
{
    if (SQVRCommandController* cmd = MenuCommands())
        cmd->StopPlaying();
}

void SJuceTimelineView::OnRewindPressed()
{
    if (SQVRCommandController* cmd = MenuCommands())
        cmd->MovePlayheadBackSkip();
}

void SJuceTimelineView::OnFastForwardPressed()
{
    if (SQVRCommandController* cmd = MenuCommands())
        cmd->MovePlayheadForwardSkip();
}

// The gain is the square of the slider position, so 0.5 gives 0.25 and 2.0 gives 4.0. A position
// of 1.01 snaps to exactly 1.0, while 0.98 itself lies outside the open interval and gives about
// 0.96. GetPlaybackVolume undoes the squaring, so a change here needs its counterpart there.
float SJuceTimelineView::TransportGain(float position)
{
    // Near the middle of the slider the gain snaps to unity.
    if (position > 0.98f && position < 1.02f)
        position = 1.0f;
    return position * position;
}

void SJuceTimelineView::OnVolumeChanged(float position)
{
    if (SProjectData* project = MenuProject())
        project->SetSoundTrackVolume(TransportGain(position), true);
}

void SJuceTimelineView::GetPlaybackState(bool& playing, bool& canPlay, STime& time)
{
    // Without a command controller playing is false, yet canPlay stays true and the time still
    // comes from the lanes pane.
    SQVRCommandController* cmd = MenuCommands();
    playing = cmd != nullptr && cmd->IsPlaying();
    canPlay = true;
    time = GetLanesHost().GetPane().GetPlayheadTime();
}

float SJuceTimelineView::GetPlaybackVolume()
{
    SProjectData* project = MenuProject();
    // The square root turns the stored gain back into a slider position, so 0.25 gives 0.5. The
    // clamp keeps a negative volume from yielding NaN, and without a project the slider rests at
    // unity.
    return project != nullptr ? std::sqrt(std::max(0.0f, project->GetSoundTrackVolume())) : 1.0f;
}

SJuceSoundEngine* SJuceTimelineView::GetSoundEngine()
{
    SQVRProjectController* controller = MenuController();
    SSoundController* sound = controller != nullptr ? controller->GetSoundController() : nullptr;
    return sound != nullptr ? sound->GetSoundEngine() : nullptr;
}

// ----- what the commands and menus reach -----

SQVRCommandController* SJuceTimelineView::MenuCommands() const
{
    // The dynamic_cast gives null when the command controller is of another type, so callers test
    // one pointer for both a missing and an unsuitable controller.
    SQVRProjectController* controller = MenuController();
    return controller != nullptr ? dynamic_cast<SQVRCommandController*>(controller->GetCommandController()) : nullptr;
}

SQVRViewController* SJuceTimelineView::MenuView() const
{
    SQVRProjectController* controller = MenuController();
    return controller != nullptr ? controller->GetViewController() : nullptr;
}

SProjectData* SJuceTimelineView::MenuProject() const
{
    SQVRProjectController* controller = MenuController();
    return controller != nullptr ? controller->GetProjectData() : nullptr;
}
