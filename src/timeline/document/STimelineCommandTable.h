#pragma once
// The document tab's commands as data: for each application command id the tab answers, its
// names, category, default keys, when it is active or ticked and what it does.

#include <functional>
#include <vector>

#include "JuceHeader.h"
#include "ui/commands/SCommandIds.h"
#include "ui/commands/SCommandRow.h"

class SQVRCommandController;
class SQVRViewController;
class SJuceTimelineViewElements;
class SJuceTimelineViewElementsTitle;

/**
    What the rules and actions of the table reach: the document's controllers, its lanes host
    (with the last click point), its ruler host (with the time of the last right-click) and the
    two prompts.
*/
struct STimelineCommandContext
{
    SQVRCommandController* commands = nullptr;
    SQVRViewController* view = nullptr;
    SJuceTimelineViewElements* lanes = nullptr;
    SJuceTimelineViewElementsTitle* ruler = nullptr;
    std::function<void()> renameTrack;
    std::function<void()> renameMarker;
};

class STimelineCommandTable
{
public:
    using Row = SCommandRow<STimelineCommandContext>;

    /** The application command ids of the tab's commands. */
    enum eCommandId : juce::CommandID
    {
        kUndo = SCommandIds::kEdit,
        kRedo,
        kCut,
        kCopy,
        kPaste,
        kDelete,
        kRippleDelete,
        kDuplicate,
        kCloseGaps,
        kCrossfade,
        kSelectAll, ///< the main window's, not the tab's
        kSelectToEnd,
        kDeselectAll,
        kZoomIn = SCommandIds::kView,
        kZoomOut,
        kZoomSelection,
        kZoomAll,
        kShowWaveforms, ///< the main window's, not the tab's
        kTrackSmall,
        kTrackNormal,
        kTrackLarge,
        kAddTrack = SCommandIds::kTracks,
        kRemoveTrack,
        kDuplicateTrack,
        kRenameTrack,
        kCollapseTrack,
        kSoloTrack,
        kMuteTrack,
        kLockTrack,
        kShowLayers,
        /** The track header menu's lock item: "Unlock Track" while a selected track is locked, never ticked. */
        kLockOrUnlockTrack,
        kGoToStart = SCommandIds::kTimeline,
        kGoToEnd,
        kRepeatPlay,
        kNudgeBackFrame,
        kNudgeForwardFrame,
        kNudgeBackSecond,
        kNudgeForwardSecond,
        kBackFrame,
        kForwardFrame,
        kBackSecond,
        kForwardSecond,
        kGoToTime,
        kSmartExtend,
        kSmartRazor,
        kTrimStart,
        kTrimEnd,
        kRazorAtLocator,
        kAddPlaceholder,
        kAddMarker,
        kRenameMarker,
        kAddMood,
        kAddVolumePoint,
        kClearVolumePoints,
        kAddHitFile,
        kCycleHitFile,
        // The right-click menus' own commands: at the place clicked, or on the selection.
        kAddMarkerAtClick,
        kRemoveMarker,
        kRemoveVolumePoint,
        kAddVolumePointAtClick,
        kShowInSearch
    };

    /** The 59 commands in the order the tab lists them. */
    static const std::vector<Row>& Get();
    /** The command of an id, or null for an id the tab does not answer. */
    static const Row* Find(juce::CommandID id);
    /** The ids in order. */
    static void GetAllCommands(juce::Array<juce::CommandID>& ids);
    /** Fills the record of a command of the table from the context; false (untouched) for other ids. */
    static bool GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, STimelineCommandContext& context);
    /** Runs the command; false for an id not in the table or without a command controller. */
    static bool Perform(juce::CommandID id, STimelineCommandContext& context);
};
