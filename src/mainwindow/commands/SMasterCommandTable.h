#pragma once
// The main window's commands as data: for each command, its names, category, default keys,
// who answers it (the main window or the document tab), when it is active or ticked and what
// the window does. The window's rows are rows over the window's own rules and actions
// (SWindowCommands, which the window owns); the tab's rows take their texts and keys from the
// tab's own table, so each command is described once. The bin's and the video panel's commands
// are rows of their own tables (SBinTableComponent, SVideoComponent), their ids in their own
// headers (SBinCommandIds, SVideoCommandIds); they are named here with the others, in the blocks
// of their menus.

#include <vector>

#include "JuceHeader.h"
#include "mainwindow/bin/SBinCommandIds.h"
#include "mainwindow/video/SVideoCommandIds.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/commands/SCommandIds.h"
#include "ui/commands/SCommandRow.h"

class SWindowCommands;

class SMasterCommandTable
{
public:
    using Row = SCommandRow<SWindowCommands>;

    /** The recent files the File menu offers. */
    static constexpr int kMaxRecentFiles = 5;

    /**
        The window's own command ids (the tab's are STimelineCommandTable's), in the blocks of
        their menus. The recent files' items take the ids from Open Recent on, followed by
        Clear Recent Files; those are items of the menu, not commands.
    */
    enum eCommandId : juce::CommandID
    {
        kNew = SCommandIds::kFile,
        kOpen,
        kOpenRecent,
        kRecentFirst = kOpenRecent,
        kClearRecent = kRecentFirst + kMaxRecentFiles,
        kClose,
        kSave,
        kSaveAs,
        kRevert,
        kExport,
        kExportCutVideo,
        kSendToPremiere,
        kSendToAfterEffects,
        kSendToFCPX,
        kSendToAvidStudio,
        kSendToSonyVegas,
        kCancelPlugin,
        kReport,
        kImportAudio,
        kImportFCPX,
        kImportAvid,
        // The bin's and the video panel's, at their places in the block.
        kCloseFiles = SBinCommandIds::kCloseFiles,
        kSelectUnused = SBinCommandIds::kSelectUnused,
        kShowFile = SBinCommandIds::kShowFile,
        kChooseVideo = SVideoCommandIds::kChooseVideo,
        kCloseVideo = SVideoCommandIds::kCloseVideo,
        kImportVideoAudio = SVideoCommandIds::kImportVideoAudio,
        kProjectSettings,
        kQuit,
        // The bin's context menus' own commands.
        kInsertToTimeline = SBinCommandIds::kInsertToTimeline,
        kEditFile = SBinCommandIds::kEditFile,
        kSelectAll = STimelineCommandTable::kSelectAll,
        kShowWaveforms = STimelineCommandTable::kShowWaveforms,
        kCollapseByDefault = STimelineCommandTable::kTrackLarge + 1,
        kAutoAudition,
        kSnapping,
        kScrollDuringPlayback,
        kPlayFromStart = SCommandIds::kPlayback,
        kPlayStop,
        kStop,
        kSkipBack,
        kSkipForward,
        kLibraryUpdateCheck = SCommandIds::kTools,
        kPreferences
    };

    // The panels' ids follow the window's in the File block without a gap or an overlap, and
    // the ids the bin shares with the window and the tab's table are theirs.
    static_assert(kCloseFiles == kImportAvid + 1 && kChooseVideo == kShowFile + 1 && kInsertToTimeline == kQuit + 1,
                  "the panels' ids take their places in the File block");
    static_assert(static_cast<juce::CommandID>(kImportAudio) == SBinCommandIds::kImportAudio &&
                      static_cast<juce::CommandID>(kSelectAll) == SBinCommandIds::kSelectAll,
                  "the bin names the window's Import Audio and Select All by their ids");

    /** The window's 93 commands (the tab's 59 among them) in the order the window lists them. */
    static const std::vector<Row>& Get();
    /** The command of an id, or null for an id no table knows. */
    static const Row* Find(juce::CommandID id);
    /** The ids in order. */
    static void GetAllCommands(juce::Array<juce::CommandID>& ids);
    /** Fills the record as the window answers it; false (untouched) for an id outside the table. */
    static bool GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, SWindowCommands& commands);
    /** Runs the window's action; true for every id of the table, false for any other. */
    static bool Perform(juce::CommandID id, SWindowCommands& commands);
};
