/*
 * Describes the timeline tab's commands as one constant table, where each row joins an id with its
 * texts, its default keys and the functions that report or carry out the command. GetCommandInfo
 * and Perform both find the row by id and hand it the caller's context. The rows keep no state of
 * their own, so one table serves every tab. Many row functions use context.commands without a
 * test: Perform therefore refuses a context without it, and GetCommandInfo tells the row whether
 * it is there. Lanes, ruler, view and rename callbacks are tested inside the rows that use them.
 */
#include "timeline/document/STimelineCommandTable.h"

#include <iterator>

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRViewController.h"
#include "timeline/lanes/SJuceTimelineViewElements.h"
#include "timeline/titles/SJuceTimelineViewElementsTitle.h"

namespace
{
using C = STimelineCommandContext;

// IsEnabledUndo doubles as the source of the text, which it writes through the pointer. The Undo
// row's active function passes nullptr to the same call because it needs only the answer. Here the
// answer is ignored, so the result is whatever the call left in text.
juce::String UndoName(C& c)
{
    SString text;
    c.commands->IsEnabledUndo(&text);
    return text.GetJuceString();
}

// This works as UndoName does, with the text taken from IsEnabledRedo.
juce::String RedoName(C& c)
{
    SString text;
    c.commands->IsEnabledRedo(&text);
    return text.GetJuceString();
}

// The zoom rows test this in both active and perform. Perform at the end of the table code checks
// only the id and the command controller, so a row cannot count on its active function having been
// asked first.
bool HasLanes(C& c)
{
    return c.lanes != nullptr;
}

// The view can be null independently of commands, since the context obtains the two separately.
// Rows that call the view directly need this test in active and in perform.
bool TimelineCommandHasView(C& c)
{
    return c.view != nullptr;
}

// Any state above 0 gives "Unlock Track", while 0 or a negative value gives "Lock Track". The
// kLockTrack row uses the same comparison for its tick, so the ticked entry and the renamed entry
// agree about the same tracks. Both rows run LockTracks.
juce::String TimelineCommandLockName(C& c)
{
    return c.commands->GetTracksLockState() > 0 ? "Unlock Track" : "Lock Track";
}

// The rows use designated initialisers, which C++ requires in the order the members are declared:
// id, name, description, category, keys, active, ticked, perform, currentName. A row may leave
// members out but may not reorder them. The functions capture nothing and receive the context as
// an argument, which is what lets the table outlive every tab. Names may repeat, as "Lock Track",
// "Add Marker" and "Add Volume Point" do, because a command is identified by its id.
std::vector<STimelineCommandTable::Row> MakeTable()
{
    using T = STimelineCommandTable;
    using K = juce::KeyPress;
    // The modifiers are bit flags joined with |, so one letter can serve several commands. Z with
    // kCmd is Undo, with kCmd and kShift Redo, with kAlt Zoom Selection and with kShift alone Zoom
    // All. Compare both the key and the full set of modifiers with the other rows before giving a
    // command a new shortcut.
    constexpr int kCmd = SCommandKeys::kCmd;
    constexpr int kShift = SCommandKeys::kShift;
    constexpr int kAlt = SCommandKeys::kAlt;
    // The default of 0 lets a plain key be written with its code alone, as in Key('['). A row can
    // list several keys for one command: Go To Start has Home and Return. The nudge rows with
    // kShift list both the bracket and the brace, so the shortcut matches whichever character is
    // reported for the shifted key. In the rows below the ticks follow different tests: Solo, Lock
    // and Show Layers tick above 0, while Collapse ticks at exactly 0. Mute also ticks at 0, but
    // only while tracks can be enabled, so a 0 with nothing to act on does not show as muted.
    const auto Key = [](int code, int modifiers = 0) { return SCommandKeys::Key(code, modifiers); };
    // An array, since g++ 12 fails on these rows inside an initialiser list.
    const STimelineCommandTable::Row rows[] = {
        // ----- Edit -----
        {.id = T::kUndo, .name = "Undo", .description = "Undo last action", .category = "Edit",
         .keys = {Key('z', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledUndo(nullptr); },
         .perform = [](C& c) { c.commands->Undo(); }, .currentName = UndoName},
        {.id = T::kRedo, .name = "Redo", .description = "Redo last undo", .category = "Edit",
         .keys = {Key('z', kCmd | kShift)}, .active = [](C& c) { return c.commands->IsEnabledRedo(nullptr); },
         .perform = [](C& c) { c.commands->Redo(); }, .currentName = RedoName},
        {.id = T::kCut, .name = "Cut", .description = "Cut to clipboard", .category = "Edit",
         .keys = {Key('x', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledCut(); },
         .perform = [](C& c) { c.commands->Cut(); }},
        {.id = T::kCopy, .name = "Copy", .description = "Copy to clipboard", .category = "Edit",
         .keys = {Key('c', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledCopy(); },
         .perform = [](C& c) { c.commands->Copy(false); }},
        {.id = T::kPaste, .name = "Paste", .description = "Paste from clipboard", .category = "Edit",
         .keys = {Key('v', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledPaste(); },
         .perform = [](C& c) { c.commands->Paste(); }},
        // Backspace as on the Mac keyboard, and the Delete key as Linux users expect.
        {.id = T::kDelete, .name = "Delete", .description = "Delete selection", .category = "Edit",
         .keys = {Key(K::backspaceKey), Key(K::deleteKey)},
         .active = [](C& c) { return c.commands->IsEnabledDeleteElement(); },
         .perform = [](C& c) { c.commands->DeleteElement(); }},
        {.id = T::kRippleDelete, .name = "Ripple Delete", .description = "Ripple Delete", .category = "Edit",
         .keys = {Key(K::backspaceKey, kShift)}, .active = [](C& c) { return c.commands->IsEnabledRippleDelete(); },
         .perform = [](C& c) { c.commands->RippleDelete(); }},
        {.id = T::kDuplicate, .name = "Duplicate", .description = "Duplicate selection", .category = "Edit",
         .keys = {Key('d', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledDuplicate(); },
         .perform = [](C& c) { c.commands->Duplicate(); }},
        {.id = T::kCloseGaps, .name = "Close Gaps", .description = "Close gaps", .category = "Edit",
         .keys = {Key('g', kAlt)}, .active = [](C& c) { return c.commands->IsEnabledCloseGaps(); },
         .perform = [](C& c) { c.commands->CloseGaps(); }},
        {.id = T::kCrossfade, .name = "Crossfade", .description = "Crossfade", .category = "Edit",
         .keys = {Key('f', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledCrossfade(); },
         .perform = [](C& c) { c.commands->Crossfade(); }},
        {.id = T::kSelectToEnd, .name = "Select To End", .description = "Select to end", .category = "Edit",
         .keys = {Key('a', kCmd | kShift)}, .active = [](C& c) { return c.commands->IsEnabledSelectToEnd(); },
         .perform = [](C& c) { c.commands->SelectToEnd(); }},
        {.id = T::kDeselectAll, .name = "Deselect All", .description = "Deselect all", .category = "Edit",
         .active = [](C& c) { return c.commands->IsEnabledDeselectAll(); },
         .perform = [](C& c) { c.commands->DeselectAllElements(); }},

        // ----- View -----
        {.id = T::kZoomIn, .name = "Zoom In", .description = "Zoom in", .category = "View", .keys = {Key('=', kCmd)},
         .active = [](C& c) { return HasLanes(c) && c.lanes->CanZoomIn(); },
         .perform = [](C& c) { if (HasLanes(c)) c.lanes->ZoomIn(); }},
        {.id = T::kZoomOut, .name = "Zoom Out", .description = "Zoom out", .category = "View",
         .keys = {Key('-', kCmd)}, .active = [](C& c) { return HasLanes(c) && c.lanes->CanZoomOut(); },
         .perform = [](C& c) { if (HasLanes(c)) c.lanes->ZoomOut(); }},
        {.id = T::kZoomSelection, .name = "Zoom Selection", .description = "Zoom in/out to selection",
         .category = "View", .keys = {Key('z', kAlt)},
         .active = [](C& c) { return HasLanes(c) && c.lanes->CanZoomSelection(); },
         .perform = [](C& c) { if (HasLanes(c)) c.lanes->ZoomSelection(); }},
        {.id = T::kZoomAll, .name = "Zoom All", .description = "Zoom to fit all", .category = "View",
         .keys = {Key('z', kShift)}, .active = [](C& c) { return HasLanes(c) && c.lanes->CanZoomToAll(); },
         .perform = [](C& c) { if (HasLanes(c)) c.lanes->ZoomToAll(); }},
        {.id = T::kTrackSmall, .name = "Small", .description = "Set track to small height", .category = "View",
         .ticked = [](C& c) { return c.commands->GetTrackHeight() == kTimelineItemHeightSmall; },
         .perform = [](C& c) { c.commands->SetTrackHeight(kTimelineItemHeightSmall); }},
        {.id = T::kTrackNormal, .name = "Normal", .description = "Set track to normal height", .category = "View",
         .ticked = [](C& c) { return c.commands->GetTrackHeight() == kTimelineItemHeightNormal; },
         .perform = [](C& c) { c.commands->SetTrackHeight(kTimelineItemHeightNormal); }},
        {.id = T::kTrackLarge, .name = "Large", .description = "Set track to large height", .category = "View",
         .ticked = [](C& c) { return c.commands->GetTrackHeight() == kTimelineItemHeightLarge; },
         .perform = [](C& c) { c.commands->SetTrackHeight(kTimelineItemHeightLarge); }},

        // ----- Tracks -----
        {.id = T::kAddTrack, .name = "Add Track", .description = "Add track", .category = "Tracks",
         .keys = {Key('t', kCmd)}, .perform = [](C& c) { c.commands->AddTrack(); }},
        {.id = T::kRemoveTrack, .name = "Remove Track", .description = "Remove selected track", .category = "Tracks",
         .keys = {Key('d', kCmd | kShift)}, .active = [](C& c) { return c.commands->IsEnabledDeleteTrack(); },
         .perform = [](C& c) { c.commands->DeleteTrack(); }},
        {.id = T::kDuplicateTrack, .name = "Duplicate Track", .description = "Duplicate selected track",
         .category = "Tracks", .active = [](C& c) { return c.commands->IsEnabledTrackDuplicate(); },
         .perform = [](C& c) { c.commands->DuplicateTrack(); }},
        {.id = T::kRenameTrack, .name = "Rename Track...", .description = "Rename selected track",
         .category = "Tracks", .keys = {Key('n', kCmd | kAlt)},
         .active = [](C& c) { return c.commands->IsEnabledRenameTrack(); },
         .perform = [](C& c) { if (c.renameTrack) c.renameTrack(); }},
        {.id = T::kCollapseTrack, .name = "Collapse Track", .description = "Expand or collapse selected track",
         .category = "Tracks", .active = [](C& c) { return c.commands->IsEnabledSizeTrack(); },
         .ticked = [](C& c) { return c.commands->GetTrackSizeState() == 0; },
         .perform = [](C& c) { c.commands->SizeTrack(); }},
        {.id = T::kSoloTrack, .name = "Solo Track", .description = "Solo selected track", .category = "Tracks",
         .active = [](C& c) { return c.commands->IsEnabledSoloTracks(); },
         .ticked = [](C& c) { return c.commands->GetTracksSoloState() > 0; },
         .perform = [](C& c) { c.commands->SoloTracks(); }},
        {.id = T::kMuteTrack, .name = "Mute Track", .description = "Mute selected track", .category = "Tracks",
         .active = [](C& c) { return c.commands->IsEnabledEnableTracks(); },
         .ticked = [](C& c) { return c.commands->IsEnabledEnableTracks() && c.commands->GetTracksEnableState() == 0; },
         .perform = [](C& c) { c.commands->EnableTracks(); }},
        {.id = T::kLockTrack, .name = "Lock Track", .description = "Lock selected track", .category = "Tracks",
         .active = [](C& c) { return c.commands->IsEnabledLockTracks(); },
         .ticked = [](C& c) { return c.commands->GetTracksLockState() > 0; },
         .perform = [](C& c) { c.commands->LockTracks(); }},
        {.id = T::kShowLayers, .name = "Show Layers", .description = "Show layers", .category = "Tracks",
         .active = [](C& c) { return c.commands->IsEnabledExpandSubTracks(); },
         .ticked = [](C& c) { return c.commands->GetSubTracksExpandState() > 0; },
         .perform = [](C& c) { c.commands->ExpandSubTracks(); }},
        {.id = T::kLockOrUnlockTrack, .name = "Lock Track", .description = "Lock or unlock selected tracks",
         .category = "Tracks", .active = [](C& c) { return c.commands->IsEnabledLockTracks(); },
         .perform = [](C& c) { c.commands->LockTracks(); }, .currentName = TimelineCommandLockName},

        // ----- Timeline -----
        {.id = T::kGoToStart, .name = "Go To Start", .description = "Go to start", .category = "Timeline",
         .keys = {Key(K::homeKey), Key(K::returnKey)},
         .active = [](C& c) { return c.commands->IsEnabledGotoStart(); },
         .perform = [](C& c) { c.commands->GotoStart(); }},
        {.id = T::kGoToEnd, .name = "Go To End", .description = "Go to end", .category = "Timeline",
         .keys = {Key(K::endKey)}, .active = [](C& c) { return c.commands->IsEnabledGotoEnd(); },
         .perform = [](C& c) { c.commands->GotoEnd(); }},
        {.id = T::kRepeatPlay, .name = "Repeat Play", .description = "Repeat play", .category = "Timeline",
         .ticked = [](C& c) { return c.commands->IsLoopPlayback(); },
         .perform = [](C& c) { c.commands->ToggleLoopPlayback(); }},
        {.id = T::kNudgeBackFrame, .name = "Nudge Back One Frame", .description = "Nudge back one frame",
         .category = "Timeline", .keys = {Key('[')}, .active = [](C& c) { return c.commands->IsNudgeEnabled(); },
         .perform = [](C& c) { c.commands->NudgeBackFrame(); }},
        {.id = T::kNudgeForwardFrame, .name = "Nudge Forward One Frame", .description = "Nudge forward one frame",
         .category = "Timeline", .keys = {Key(']')}, .active = [](C& c) { return c.commands->IsNudgeEnabled(); },
         .perform = [](C& c) { c.commands->NudgeForwardFrame(); }},
        {.id = T::kNudgeBackSecond, .name = "Nudge Back One Second", .description = "Nudge back one second",
         .category = "Timeline", .keys = {Key('{', kShift), Key('[', kShift)},
         .active = [](C& c) { return c.commands->IsNudgeEnabled(); },
         .perform = [](C& c) { c.commands->NudgeBackHalfSecond(); }},
        {.id = T::kNudgeForwardSecond, .name = "Nudge Forward One Second", .description = "Nudge forward one second",
         .category = "Timeline", .keys = {Key('}', kShift), Key(']', kShift)},
         .active = [](C& c) { return c.commands->IsNudgeEnabled(); },
         .perform = [](C& c) { c.commands->NudgeForwardHalfSecond(); }},
        {.id = T::kBackFrame, .name = "Back One Frame", .description = "Back one frame", .category = "Timeline",
         .keys = {Key(K::leftKey)}, .perform = [](C& c) { c.commands->MovePlayheadBackFrame(); }},
        {.id = T::kForwardFrame, .name = "Forward One Frame", .description = "Forward one frame",
         .category = "Timeline", .keys = {Key(K::rightKey)},
         .perform = [](C& c) { c.commands->MovePlayheadForwardFrame(); }},
        {.id = T::kBackSecond, .name = "Back One Second", .description = "Back one second", .category = "Timeline",
         .keys = {Key(K::leftKey, kShift)}, .perform = [](C& c) { c.commands->MovePlayheadBackHalfSecond(); }},
        {.id = T::kForwardSecond, .name = "Forward One Second", .description = "Forward one second",
         .category = "Timeline", .keys = {Key(K::rightKey, kShift)},
         .perform = [](C& c) { c.commands->MovePlayheadForwardHalfSecond(); }},
        {.id = T::kGoToTime, .name = "Go To Time...", .description = "Go to entered time", .category = "Timeline",
         .keys = {Key('g', kCmd)}, .perform = [](C& c) { c.commands->GotoTime(); }},
        {.id = T::kSmartExtend, .name = "Smart Extend", .description = "Smart extend", .category = "Timeline",
         .keys = {Key('t', kCmd | kShift)}, .active = [](C& c) { return c.commands->IsEnabledSmartExtend(); },
         .perform = [](C& c) { c.commands->SmartExtend(); }},
        {.id = T::kSmartRazor, .name = "Smart Razor", .description = "Smart razor", .category = "Timeline",
         .keys = {Key('r', kCmd | kShift)}, .active = [](C& c) { return c.commands->IsEnabledSmartRazor(); },
         .perform = [](C& c) { c.commands->SmartRazor(); }},
        {.id = T::kTrimStart, .name = "Trim Start To Locator", .description = "Trim from start to locator",
         .category = "Timeline", .keys = {Key(K::upKey, kCmd)},
         .active = [](C& c) { return c.commands->IsEnabledSetInPoint(); },
         .perform = [](C& c) { c.commands->SetInPoint(); }},
        {.id = T::kTrimEnd, .name = "Trim End To Locator", .description = "Trim from end to locator",
         .category = "Timeline", .keys = {Key(K::downKey, kCmd)},
         .active = [](C& c) { return c.commands->IsEnabledSetOutPoint(); },
         .perform = [](C& c) { c.commands->SetOutPoint(); }},
        {.id = T::kRazorAtLocator, .name = "Razor At Locator", .description = "Razor selected track at locator",
         .category = "Timeline", .keys = {Key('r', kCmd)},
         .active = [](C& c) { return c.commands->IsEnabledRazorAtPlayhead(); },
         .perform = [](C& c) { c.commands->RazorAtPlayhead(); }},
        {.id = T::kAddPlaceholder, .name = "Add Placeholder", .description = "Add placeholder",
         .category = "Timeline", .active = [](C& c) { return c.commands->IsEnabledAddPlaceHolder(); },
         .perform = [](C& c) { c.commands->AddPlaceHolder(); }},
        {.id = T::kAddMarker, .name = "Add Marker", .description = "Add marker", .category = "Timeline",
         .keys = {Key('k', kCmd)}, .active = [](C& c) { return c.commands->IsEnabledAddMarkerAtPlayhead(); },
         .perform = [](C& c) { c.commands->AddMarkerAtPlayhead(SElementMarker::eMarkerPlain); }},
        {.id = T::kRenameMarker, .name = "Rename Marker...", .description = "Rename marker", .category = "Timeline",
         .active = [](C& c) { return c.commands->IsEnabledRenameMarker(); },
         .perform = [](C& c) { if (c.renameMarker) c.renameMarker(); }},
        {.id = T::kAddMood, .name = "Add Mood", .description = "Add mood", .category = "Timeline",
         .active = [](C& c) { return c.commands->IsEnabledRazorMixAtPlayhead(); },
         .perform = [](C& c) { c.commands->RazorMixAtPlayhead(); }},
        {.id = T::kAddVolumePoint, .name = "Add Volume Point", .description = "Add volume point",
         .category = "Timeline", .active = [](C& c) { return c.view != nullptr && c.view->CanAddVolumePoint(); },
         .perform = [](C& c) { c.commands->InsertVolumeAtPlayhead(); }},
        {.id = T::kClearVolumePoints, .name = "Clear Volume Points", .description = "Clear volume points",
         .category = "Timeline", .active = [](C& c) { return c.commands->IsEnabledClearVolumeTrack(); },
         .perform = [](C& c) { c.commands->ClearVolumeTrack(); }},
        {.id = T::kAddHitFile, .name = "Add Hit File", .description = "Add hit file", .category = "Timeline",
         .keys = {Key('l', kCmd | kShift)},
         .active = [](C& c) { return c.commands->IsEnabledAddHitFileAtPlayhead(); },
         .perform = [](C& c) { c.commands->AddHitFileAtPlayhead(); }},
        {.id = T::kCycleHitFile, .name = "Cycle Hit File", .description = "Cycle hit file", .category = "Timeline",
         .keys = {Key('c', kCmd | kShift)},
         .active = [](C& c) { return c.commands->IsEnabledHitFileChangeableForSelectedElement(); },
         .perform = [](C& c) { c.commands->CycleHitFileForSelectedElement(); }},
        {.id = T::kAddMarkerAtClick, .name = "Add Marker", .description = "Add marker at the clicked time",
         .category = "Timeline", .active = [](C& c) { return TimelineCommandHasView(c) && c.view->CanAddMarker(); },
         .perform =
             [](C& c) {
                 // The time is the one the ruler holds for its context menu, unlike kAddMarker,
                 // which places its marker at the playhead. The active function asks only the
                 // view, so the ruler has to be tested here, and a context without one adds
                 // nothing.
                 if (TimelineCommandHasView(c) && c.ruler != nullptr)
                     c.view->AddMarker(c.ruler->GetContextTime());
             }},
        {.id = T::kRemoveMarker, .name = "Remove Marker", .description = "Remove selected markers",
         .category = "Timeline", .active = [](C& c) { return TimelineCommandHasView(c) && c.view->CanRemoveMarker(); },
         .perform = [](C& c) { if (TimelineCommandHasView(c)) c.view->RemoveMarker(); }},
        {.id = T::kRemoveVolumePoint, .name = "Remove Volume Point", .description = "Remove selected volume points",
         .category = "Timeline",
         .active = [](C& c) { return TimelineCommandHasView(c) && c.view->CanRemoveVolumePoint(); },
         .perform = [](C& c) { if (TimelineCommandHasView(c)) c.view->RemoveVolumePoint(); }},
        {.id = T::kAddVolumePointAtClick, .name = "Add Volume Point",
         .description = "Add volume point at the clicked place", .category = "Timeline",
         .active = [](C& c) { return TimelineCommandHasView(c) && c.view->CanAddVolumePoint(); },
         .perform =
             [](C& c) {
                 // The active function asks the view, but the work is done by the lanes, so they
                 // need their own test.
                 if (!HasLanes(c))
                     return;
                 // This is the same remembered click that the open-file and hit-file choices use.
                 // By the time the entry is chosen the mouse has moved over the menu, so its
                 // current position would be the wrong place.
                 const juce::Point<int> p = c.lanes->GetLastClickPoint();
                 // The point is passed on in the coordinates of the click, with no conversion to a
                 // time or a volume here. The pane is called directly, whereas kAddVolumePoint
                 // goes through the command controller and works at the playhead.
                 c.lanes->GetPane().AddVolumePoint(SPoint(p.x, p.y));
             }},
        {.id = T::kShowInSearch, .name = "Show In Search", .description = "Show the selected cue in the search panel",
         .category = "Timeline", .active = [](C& c) { return c.commands->IsEnabledShowInCurator(); },
         .perform = [](C& c) { c.commands->ShowInCurator(); }},
    };
    // The rows are copied into the vector in the order written, because the array is local and
    // ends with this function.
    return {std::begin(rows), std::end(rows)};
}
} // namespace

const std::vector<STimelineCommandTable::Row>& STimelineCommandTable::Get()
{
    // The table is built on the first call, which C++ makes safe even when threads race for it,
    // and is then never changed. References from Get and row pointers from Find therefore stay
    // valid until the program shuts down.
    static const std::vector<Row> table = MakeTable();
    return table;
}

// An id that is not in the table gives null, so a caller must test the result before using the
// row.
const STimelineCommandTable::Row* STimelineCommandTable::Find(juce::CommandID id)
{
    return Row::Find(Get(), id);
}

// No context is needed, so the tab offers the same set of commands whether or not a document is
// there. Whether a command can be used at the moment is answered separately, in GetCommandInfo.
void STimelineCommandTable::GetAllCommands(juce::Array<juce::CommandID>& ids)
{
    Row::AddIds(Get(), ids);
}

bool STimelineCommandTable::GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info,
                                           STimelineCommandContext& context)
{
    const Row* command = Find(id);
    // False means only that the id is unknown, and info is left untouched.
    // SJuceTimelineView::GetMenuItem relies on this result to return a disabled item.
    if (command == nullptr)
        return false;
    // The last argument tells the row whether a command controller exists, because most active,
    // ticked and currentName functions would otherwise dereference a null pointer. The result is
    // still true without a controller, since the command itself is known. Perform differs here and
    // returns false in that case.
    command->FillInfo(info, context, context.commands != nullptr);
    return true;
}

// True means that the row was found and run, not that anything changed. Rename Marker without a
// callback, for example, does nothing and still returns true.
bool STimelineCommandTable::Perform(juce::CommandID id, STimelineCommandContext& context)
{
    const Row* command = Find(id);
    // The controller is tested for all rows alike, so even a zoom command, which needs only the
    // lanes, is refused without one. This is what allows the perform functions to use c.commands
    // unchecked. Whether the command is active is not asked at this point.
    if (command == nullptr || context.commands == nullptr)
        return false;
    command->Perform(context);
    return true;
}
