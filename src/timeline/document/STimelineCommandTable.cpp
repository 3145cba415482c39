#include "timeline/document/STimelineCommandTable.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"

namespace
{
using C = STimelineCommandContext;

constexpr int kCmd = juce::ModifierKeys::commandModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kAlt = juce::ModifierKeys::altModifier;

juce::KeyPress Key(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

juce::String UndoName(C& c)
{
    SString text;
    c.commands->IsEnabledUndo(&text);
    return text.GetJuceString();
}

juce::String RedoName(C& c)
{
    SString text;
    c.commands->IsEnabledRedo(&text);
    return text.GetJuceString();
}

bool HasLanes(C& c)
{
    return c.lanes != nullptr;
}

std::vector<STimelineCommand> MakeTable()
{
    using T = STimelineCommandTable;
    using K = juce::KeyPress;
    return {
        // ----- Edit -----
        {T::kUndo, "Undo", "Undo last action", "Edit", {Key('z', kCmd)},
         [](C& c) { return c.commands->IsEnabledUndo(nullptr); }, nullptr, [](C& c) { c.commands->Undo(); }, UndoName},
        {T::kRedo, "Redo", "Redo last undo", "Edit", {Key('z', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledRedo(nullptr); }, nullptr, [](C& c) { c.commands->Redo(); }, RedoName},
        {T::kCut, "Cut", "Cut to clipboard", "Edit", {Key('x', kCmd)}, [](C& c) { return c.commands->IsEnabledCut(); },
         nullptr, [](C& c) { c.commands->Cut(); }},
        {T::kCopy, "Copy", "Copy to clipboard", "Edit", {Key('c', kCmd)},
         [](C& c) { return c.commands->IsEnabledCopy(); }, nullptr, [](C& c) { c.commands->Copy(false); }},
        {T::kPaste, "Paste", "Paste from clipboard", "Edit", {Key('v', kCmd)},
         [](C& c) { return c.commands->IsEnabledPaste(); }, nullptr, [](C& c) { c.commands->Paste(); }},
        // Backspace as on the Mac keyboard, and the Delete key as Linux users expect.
        {T::kDelete, "Delete", "Delete selection", "Edit", {Key(K::backspaceKey), Key(K::deleteKey)},
         [](C& c) { return c.commands->IsEnabledDeleteElement(); }, nullptr, [](C& c) { c.commands->DeleteElement(); }},
        {T::kRippleDelete, "Ripple Delete", "Ripple Delete", "Edit", {Key(K::backspaceKey, kShift)},
         [](C& c) { return c.commands->IsEnabledRippleDelete(); }, nullptr, [](C& c) { c.commands->RippleDelete(); }},
        {T::kDuplicate, "Duplicate", "Duplicate selection", "Edit", {Key('d', kCmd)},
         [](C& c) { return c.commands->IsEnabledDuplicate(); }, nullptr, [](C& c) { c.commands->Duplicate(); }},
        {T::kCloseGaps, "Close Gaps", "Close gaps", "Edit", {Key('g', kAlt)},
         [](C& c) { return c.commands->IsEnabledCloseGaps(); }, nullptr, [](C& c) { c.commands->CloseGaps(); }},
        {T::kCrossfade, "Crossfade", "Crossfade", "Edit", {Key('f', kCmd)},
         [](C& c) { return c.commands->IsEnabledCrossfade(); }, nullptr, [](C& c) { c.commands->Crossfade(); }},
        {T::kSelectToEnd, "Select To End", "Select to end", "Edit", {Key('a', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledSelectToEnd(); }, nullptr, [](C& c) { c.commands->SelectToEnd(); }},
        {T::kDeselectAll, "Deselect All", "Deselect all", "Edit", {},
         [](C& c) { return c.commands->IsEnabledDeselectAll(); }, nullptr,
         [](C& c) { c.commands->DeselectAllElements(); }},

        // ----- View -----
        {T::kZoomIn, "Zoom In", "Zoom in", "View", {Key('=', kCmd)},
         [](C& c) { return HasLanes(c) && c.lanes->CanZoomIn(); }, nullptr,
         [](C& c) { if (HasLanes(c)) c.lanes->ZoomIn(); }},
        {T::kZoomOut, "Zoom Out", "Zoom out", "View", {Key('-', kCmd)},
         [](C& c) { return HasLanes(c) && c.lanes->CanZoomOut(); }, nullptr,
         [](C& c) { if (HasLanes(c)) c.lanes->ZoomOut(); }},
        {T::kZoomSelection, "Zoom Selection", "Zoom in/out to selection", "View", {Key('z', kAlt)},
         [](C& c) { return HasLanes(c) && c.lanes->CanZoomSelection(); }, nullptr,
         [](C& c) { if (HasLanes(c)) c.lanes->ZoomSelection(); }},
        {T::kZoomAll, "Zoom All", "Zoom to fit all", "View", {Key('z', kShift)},
         [](C& c) { return HasLanes(c) && c.lanes->CanZoomToAll(); }, nullptr,
         [](C& c) { if (HasLanes(c)) c.lanes->ZoomToAll(); }},
        {T::kTrackSmall, "Small", "Set track to small height", "View", {}, nullptr,
         [](C& c) { return c.commands->GetTrackHeight() == kTimelineItemHeightSmall; },
         [](C& c) { c.commands->SetTrackHeight(kTimelineItemHeightSmall); }},
        {T::kTrackNormal, "Normal", "Set track to normal height", "View", {}, nullptr,
         [](C& c) { return c.commands->GetTrackHeight() == kTimelineItemHeightNormal; },
         [](C& c) { c.commands->SetTrackHeight(kTimelineItemHeightNormal); }},
        {T::kTrackLarge, "Large", "Set track to large height", "View", {}, nullptr,
         [](C& c) { return c.commands->GetTrackHeight() == kTimelineItemHeightLarge; },
         [](C& c) { c.commands->SetTrackHeight(kTimelineItemHeightLarge); }},

        // ----- Tracks -----
        {T::kAddTrack, "Add Track", "Add track", "Tracks", {Key('t', kCmd)}, nullptr, nullptr,
         [](C& c) { c.commands->AddTrack(); }},
        {T::kRemoveTrack, "Remove Track", "Remove selected track", "Tracks", {Key('d', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledDeleteTrack(); }, nullptr, [](C& c) { c.commands->DeleteTrack(); }},
        {T::kDuplicateTrack, "Duplicate Track", "Duplicate selected track", "Tracks", {},
         [](C& c) { return c.commands->IsEnabledTrackDuplicate(); }, nullptr,
         [](C& c) { c.commands->DuplicateTrack(); }},
        {T::kRenameTrack, "Rename Track...", "Rename selected track", "Tracks", {Key('n', kCmd | kAlt)},
         [](C& c) { return c.commands->IsEnabledRenameTrack(); }, nullptr,
         [](C& c) { if (c.renameTrack) c.renameTrack(); }},
        {T::kCollapseTrack, "Collapse Track", "Expand or collapse selected track", "Tracks", {},
         [](C& c) { return c.commands->IsEnabledSizeTrack(); }, [](C& c) { return c.commands->GetTrackSizeState() == 0; },
         [](C& c) { c.commands->SizeTrack(); }},
        {T::kSoloTrack, "Solo Track", "Solo selected track", "Tracks", {},
         [](C& c) { return c.commands->IsEnabledSoloTracks(); }, [](C& c) { return c.commands->GetTracksSoloState() > 0; },
         [](C& c) { c.commands->SoloTracks(); }},
        {T::kMuteTrack, "Mute Track", "Mute selected track", "Tracks", {},
         [](C& c) { return c.commands->IsEnabledEnableTracks(); },
         [](C& c) { return c.commands->IsEnabledEnableTracks() && c.commands->GetTracksEnableState() == 0; },
         [](C& c) { c.commands->EnableTracks(); }},
        {T::kLockTrack, "Lock Track", "Lock selected track", "Tracks", {},
         [](C& c) { return c.commands->IsEnabledLockTracks(); }, [](C& c) { return c.commands->GetTracksLockState() > 0; },
         [](C& c) { c.commands->LockTracks(); }},
        {T::kShowLayers, "Show Layers", "Show layers", "Tracks", {},
         [](C& c) { return c.commands->IsEnabledExpandSubTracks(); },
         [](C& c) { return c.commands->GetSubTracksExpandState() > 0; }, [](C& c) { c.commands->ExpandSubTracks(); }},

        // ----- Timeline -----
        {T::kGoToStart, "Go To Start", "Go to start", "Timeline", {Key(K::homeKey), Key(K::returnKey)},
         [](C& c) { return c.commands->IsEnabledGotoStart(); }, nullptr, [](C& c) { c.commands->GotoStart(); }},
        {T::kGoToEnd, "Go To End", "Go to end", "Timeline", {Key(K::endKey)},
         [](C& c) { return c.commands->IsEnabledGotoEnd(); }, nullptr, [](C& c) { c.commands->GotoEnd(); }},
        {T::kRepeatPlay, "Repeat Play", "Repeat play", "Timeline", {}, nullptr,
         [](C& c) { return c.commands->IsLoopPlayback(); }, [](C& c) { c.commands->ToggleLoopPlayback(); }},
        {T::kNudgeBackFrame, "Nudge Back One Frame", "Nudge back one frame", "Timeline", {Key('[')},
         [](C& c) { return c.commands->IsNudgeEnabled(); }, nullptr, [](C& c) { c.commands->NudgeBackFrame(); }},
        {T::kNudgeForwardFrame, "Nudge Forward One Frame", "Nudge forward one frame", "Timeline", {Key(']')},
         [](C& c) { return c.commands->IsNudgeEnabled(); }, nullptr, [](C& c) { c.commands->NudgeForwardFrame(); }},
        {T::kNudgeBackSecond, "Nudge Back One Second", "Nudge back one second", "Timeline",
         {Key('{', kShift), Key('[', kShift)}, [](C& c) { return c.commands->IsNudgeEnabled(); }, nullptr,
         [](C& c) { c.commands->NudgeBackHalfSecond(); }},
        {T::kNudgeForwardSecond, "Nudge Forward One Second", "Nudge forward one second", "Timeline",
         {Key('}', kShift), Key(']', kShift)}, [](C& c) { return c.commands->IsNudgeEnabled(); }, nullptr,
         [](C& c) { c.commands->NudgeForwardHalfSecond(); }},
        {T::kBackFrame, "Back One Frame", "Back one frame", "Timeline", {Key(K::leftKey)}, nullptr, nullptr,
         [](C& c) { c.commands->MovePlayheadBackFrame(); }},
        {T::kForwardFrame, "Forward One Frame", "Forward one frame", "Timeline", {Key(K::rightKey)}, nullptr, nullptr,
         [](C& c) { c.commands->MovePlayheadForwardFrame(); }},
        {T::kBackSecond, "Back One Second", "Back one second", "Timeline", {Key(K::leftKey, kShift)}, nullptr, nullptr,
         [](C& c) { c.commands->MovePlayheadBackHalfSecond(); }},
        {T::kForwardSecond, "Forward One Second", "Forward one second", "Timeline", {Key(K::rightKey, kShift)}, nullptr,
         nullptr, [](C& c) { c.commands->MovePlayheadForwardHalfSecond(); }},
        {T::kGoToTime, "Go To Time...", "Go to entered time", "Timeline", {Key('g', kCmd)}, nullptr, nullptr,
         [](C& c) { c.commands->GotoTime(); }},
        {T::kSmartExtend, "Smart Extend", "Smart extend", "Timeline", {Key('t', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledSmartExtend(); }, nullptr, [](C& c) { c.commands->SmartExtend(); }},
        {T::kSmartRazor, "Smart Razor", "Smart razor", "Timeline", {Key('r', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledSmartRazor(); }, nullptr, [](C& c) { c.commands->SmartRazor(); }},
        {T::kTrimStart, "Trim Start To Locator", "Trim from start to locator", "Timeline", {Key(K::upKey, kCmd)},
         [](C& c) { return c.commands->IsEnabledSetInPoint(); }, nullptr, [](C& c) { c.commands->SetInPoint(); }},
        {T::kTrimEnd, "Trim End To Locator", "Trim from end to locator", "Timeline", {Key(K::downKey, kCmd)},
         [](C& c) { return c.commands->IsEnabledSetOutPoint(); }, nullptr, [](C& c) { c.commands->SetOutPoint(); }},
        {T::kRazorAtLocator, "Razor At Locator", "Razor selected track at locator", "Timeline", {Key('r', kCmd)},
         [](C& c) { return c.commands->IsEnabledRazorAtPlayhead(); }, nullptr,
         [](C& c) { c.commands->RazorAtPlayhead(); }},
        {T::kAddPlaceholder, "Add Placeholder", "Add placeholder", "Timeline", {},
         [](C& c) { return c.commands->IsEnabledAddPlaceHolder(); }, nullptr, [](C& c) { c.commands->AddPlaceHolder(); }},
        {T::kAddMarker, "Add Marker", "Add marker", "Timeline", {Key('k', kCmd)},
         [](C& c) { return c.commands->IsEnabledAddMarkerAtPlayhead(); }, nullptr,
         [](C& c) { c.commands->AddMarkerAtPlayhead(SElementMarker::eMarkerPlain); }},
        {T::kRenameMarker, "Rename Marker...", "Rename marker", "Timeline", {},
         [](C& c) { return c.commands->IsEnabledRenameMarker(); }, nullptr,
         [](C& c) { if (c.renameMarker) c.renameMarker(); }},
        {T::kAddMood, "Add Mood", "Add mood", "Timeline", {},
         [](C& c) { return c.commands->IsEnabledRazorMixAtPlayhead(); }, nullptr,
         [](C& c) { c.commands->RazorMixAtPlayhead(); }},
        {T::kAddVolumePoint, "Add Volume Point", "Add volume point", "Timeline", {},
         [](C& c) { return c.view != nullptr && c.view->CanAddVolumePoint(); }, nullptr,
         [](C& c) { c.commands->InsertVolumeAtPlayhead(); }},
        {T::kClearVolumePoints, "Clear Volume Points", "Clear volume points", "Timeline", {},
         [](C& c) { return c.commands->IsEnabledClearVolumeTrack(); }, nullptr,
         [](C& c) { c.commands->ClearVolumeTrack(); }},
        {T::kAddHitFile, "Add Hit File", "Add hit file", "Timeline", {Key('l', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledAddHitFileAtPlayhead(); }, nullptr,
         [](C& c) { c.commands->AddHitFileAtPlayhead(); }},
        {T::kCycleHitFile, "Cycle Hit File", "Cycle hit file", "Timeline", {Key('c', kCmd | kShift)},
         [](C& c) { return c.commands->IsEnabledHitFileChangeableForSelectedElement(); }, nullptr,
         [](C& c) { c.commands->CycleHitFileForSelectedElement(); }},
    };
}
} // namespace

const std::vector<STimelineCommand>& STimelineCommandTable::Get()
{
    static const std::vector<STimelineCommand> table = MakeTable();
    return table;
}

const STimelineCommand* STimelineCommandTable::Find(juce::CommandID id)
{
    for (const STimelineCommand& command : Get())
        if (command.id == id)
            return &command;
    return nullptr;
}

void STimelineCommandTable::GetAllCommands(juce::Array<juce::CommandID>& ids)
{
    for (const STimelineCommand& command : Get())
        ids.add(command.id);
}

bool STimelineCommandTable::GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info,
                                           STimelineCommandContext& context)
{
    const STimelineCommand* command = Find(id);
    if (command == nullptr)
        return false;
    const bool live = context.commands != nullptr;
    juce::String name = command->name;
    if (live && command->currentName != nullptr)
        name = command->currentName(context);
    info.setInfo(name, command->description, command->category, 0);
    for (const juce::KeyPress& key : command->keys)
        info.addDefaultKeypress(key.getKeyCode(), key.getModifiers());
    info.setActive(live && (command->active == nullptr || command->active(context)));
    info.setTicked(live && command->ticked != nullptr && command->ticked(context));
    return true;
}

bool STimelineCommandTable::Perform(juce::CommandID id, STimelineCommandContext& context)
{
    const STimelineCommand* command = Find(id);
    if (command == nullptr || context.commands == nullptr)
        return false;
    command->perform(context);
    return true;
}
