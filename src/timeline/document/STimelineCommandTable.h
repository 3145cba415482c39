#pragma once
// The document tab's commands as data: for each application command id the tab answers, its
// names, category, default keys, when it is active or ticked and what it does.

#include <functional>
#include <vector>

#include "JuceHeader.h"

class SQVRCommandController;
class SQVRViewController;
class SJuceTimelineViewElements;

/** What the rules and actions of the table reach: the document's controllers, its lanes host and the two prompts. */
struct STimelineCommandContext
{
    SQVRCommandController* commands = nullptr;
    SQVRViewController* view = nullptr;
    SJuceTimelineViewElements* lanes = nullptr;
    std::function<void()> renameTrack;
    std::function<void()> renameMarker;
};

/** One command of the tab. */
struct STimelineCommand
{
    using Rule = bool (*)(STimelineCommandContext&);
    using Action = void (*)(STimelineCommandContext&);
    using Name = juce::String (*)(STimelineCommandContext&);

    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    /** The default keys (the toolkit's command modifier is Ctrl here). */
    std::vector<juce::KeyPress> keys;
    /** Null: always active. */
    Rule active;
    /** Null: never ticked. */
    Rule ticked;
    Action perform;
    /** Null: the name above; else the name now (Undo and Redo name their step). */
    Name currentName = nullptr;
};

class STimelineCommandTable
{
public:
    /** The application command ids of the tab's commands. */
    enum eCommandId : juce::CommandID
    {
        kUndo = 0x2100,
        kRedo = 0x2101,
        kCut = 0x2102,
        kCopy = 0x2103,
        kPaste = 0x2104,
        kDelete = 0x2105,
        kRippleDelete = 0x2106,
        kDuplicate = 0x2107,
        kCloseGaps = 0x2108,
        kCrossfade = 0x2109,
        kSelectAll = 0x210a, ///< the main window's, not the tab's
        kSelectToEnd = 0x210b,
        kDeselectAll = 0x210c,
        kZoomIn = 0x2200,
        kZoomOut = 0x2201,
        kZoomSelection = 0x2202,
        kZoomAll = 0x2203,
        kShowWaveforms = 0x2204, ///< the main window's, not the tab's
        kTrackSmall = 0x2205,
        kTrackNormal = 0x2206,
        kTrackLarge = 0x2207,
        kAddTrack = 0x2300,
        kRemoveTrack = 0x2301,
        kDuplicateTrack = 0x2302,
        kRenameTrack = 0x2303,
        kCollapseTrack = 0x2304,
        kSoloTrack = 0x2305,
        kMuteTrack = 0x2306,
        kLockTrack = 0x2307,
        kShowLayers = 0x2308,
        kGoToStart = 0x2400,
        kGoToEnd = 0x2401,
        kRepeatPlay = 0x2402,
        kNudgeBackFrame = 0x2403,
        kNudgeForwardFrame = 0x2404,
        kNudgeBackSecond = 0x2405,
        kNudgeForwardSecond = 0x2406,
        kBackFrame = 0x2407,
        kForwardFrame = 0x2408,
        kBackSecond = 0x2409,
        kForwardSecond = 0x240a,
        kGoToTime = 0x240b,
        kSmartExtend = 0x240c,
        kSmartRazor = 0x240d,
        kTrimStart = 0x240e,
        kTrimEnd = 0x240f,
        kRazorAtLocator = 0x2410,
        kAddPlaceholder = 0x2411,
        kAddMarker = 0x2412,
        kRenameMarker = 0x2413,
        kAddMood = 0x2414,
        kAddVolumePoint = 0x2415,
        kClearVolumePoints = 0x2416,
        kAddHitFile = 0x2417,
        kCycleHitFile = 0x2418
    };

    /** The 53 commands in the order the tab lists them. */
    static const std::vector<STimelineCommand>& Get();
    /** The command of an id, or null for an id the tab does not answer. */
    static const STimelineCommand* Find(juce::CommandID id);
    /** The ids in order. */
    static void GetAllCommands(juce::Array<juce::CommandID>& ids);
    /** Fills the record of a command of the table from the context; false (untouched) for other ids. */
    static bool GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, STimelineCommandContext& context);
    /** Runs the command; false for an id not in the table or without a command controller. */
    static bool Perform(juce::CommandID id, STimelineCommandContext& context);
};
