/*
 * Builds one table of the main window's commands and answers queries by command id from it. The
 * window's own rows pair texts and default keys with small lambdas that call SWindowCommands, the
 * application object, the preferences or the player with the transport focus. To these are added
 * the document tab's rows, copied from its table and marked for another target, and the whole is
 * sorted by id. The table is built at the first Get() and not changed afterwards. It stores no
 * window, so callers hand in the SWindowCommands with each query or action.
 */
#include "mainwindow/commands/SMasterCommandTable.h"

#include <algorithm>
#include <iterator>

#include "app/shell/controller/SApplicationController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "mainwindow/commands/SWindowCommands.h"
#include "store/update/SUpdateMgr.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/focus/STransportInterface.h"

namespace
{
using WC = SWindowCommands;
using MT = SMasterCommandTable;

// Modifier flags that the rows join with |, as Save As does with kMasterCmd | kMasterShift.
constexpr int kMasterCmd = SCommandKeys::kCmd;
constexpr int kMasterShift = SCommandKeys::kShift;
constexpr int kMasterAlt = SCommandKeys::kAlt;

// Without modifiers the plain key is meant, such as K for Stop or the backslash for Play From
// Start.
juce::KeyPress MasterKey(int code, int modifiers = 0)
{
    return SCommandKeys::Key(code, modifiers);
}

// A named function in place of a lambda, since Close, Save, Save As and Select All share this
// rule.
bool HaveDocument(WC& w)
{
    return w.HasDocuments();
}

/** The player that holds the control bar's transport focus, or null. */
STransportInterface* MasterPlayer(WC& w)
{
    // Asked afresh at each playback command, so Space or K goes to whichever player has the focus
    // at that moment. Each playback row tests the result, and without a player the key does
    // nothing.
    return w.FocusedPlayer();
}

// May be null, so the rows test it before each use: without an application, Show Waveforms is
// inactive and unticked, and Snapping and Scroll During Playback are unticked and do nothing when
// run.
SApplicationController* Application()
{
    return SApplicationController::Get();
}

/** A row of the document tab, its texts and keys taken from the tab's own table; the tab answers it. */
MT::Row DocumentRow(const STimelineCommandTable::Row& tab)
{
    // Only the fields named here are set. The rules and the action keep their defaults, because
    // otherTarget marks the row as one the tab answers, and the window has nothing of its own to
    // run for it.
    return {.id = tab.id, .name = tab.name, .description = tab.description, .category = tab.category,
            .keys = tab.keys, .otherTarget = true};
}

/** The window's rows and the tab's, in the order of their ids. */
std::vector<MT::Row> MakeMasterTable()
{
    using K = juce::KeyPress;
    // An array, since g++ 12 fails on these rows inside an initialiser list.
    const MT::Row own[] = {
        // ----- File -----
        {.id = MT::kNew, .name = "New", .description = "Create a new file", .category = "File",
         .keys = {MasterKey('n', kMasterCmd)}, .perform = [](WC& w) { w.NewDocument(); }},
        {.id = MT::kOpen, .name = "Open...", .description = "Open a file", .category = "File",
         .keys = {MasterKey('o', kMasterCmd)}, .perform = [](WC& w) { w.OpenDocument(); }},
        // The menu shows a submenu of recent files under this name instead.
        {.id = MT::kOpenRecent, .name = "Open Recent", .description = "Open recent file", .category = "File"},
        {.id = MT::kClose, .name = "Close", .description = "Close current project", .category = "File",
         .keys = {MasterKey('w', kMasterCmd)}, .active = HaveDocument,
         .perform = [](WC& w) { w.CloseDocument(); }},
        // Offered whenever a project is open, also behind the Clip Preview tab.
        {.id = MT::kSave, .name = "Save", .description = "Save current project", .category = "File",
         .keys = {MasterKey('s', kMasterCmd)}, .active = HaveDocument,
         .perform = [](WC& w) { w.SaveDocument(false); }},
        {.id = MT::kSaveAs, .name = "Save As...", .description = "Save with a different file name",
         .category = "File", .keys = {MasterKey('s', kMasterCmd | kMasterShift)}, .active = HaveDocument,
         .perform = [](WC& w) { w.SaveDocument(true); }},
        // Offered only where there is a saved file to go back to.
        {.id = MT::kRevert, .name = "Revert To Saved", .description = "Revert to last saved version",
         .category = "File", .active = [](WC& w) { return w.IsEnabledRevert(); },
         .perform = [](WC& w) { w.RevertDocument(); }},
        {.id = MT::kExport, .name = "Export Soundtrack/Video...", .description = "Export Soundtrack or Video",
         .category = "File", .keys = {MasterKey('e', kMasterCmd)},
         .active = [](WC& w) { return w.IsEnabledExport(); }, .perform = [](WC& w) { w.ExportSoundtrack(); }},
        {.id = MT::kExportCutVideo, .name = "Cut-Video-To-Music...", .description = "Cut video to music export",
         .category = "File", .active = [](WC& w) { return w.IsEnabledExportCutVideo(); },
         .perform = [](WC& w) { w.ExportCutVideo(); }},
        {.id = MT::kSendToPremiere, .name = "Adobe Premiere", .description = "Export to Adobe Premiere",
         .category = "File", .active = [](WC& w) { return w.IsEnabledSendToPremiere(); },
         .perform = [](WC& w) { w.SendToPremiere(); }},
        {.id = MT::kSendToAfterEffects, .name = "Adobe After Effects",
         .description = "Export to Adobe After Effects", .category = "File",
         .active = [](WC& w) { return w.IsEnabledSendToAfterEffects(); },
         .perform = [](WC& w) { w.SendToAfterEffects(); }},
        {.id = MT::kSendToFCPX, .name = "Apple Final Cut Pro X", .description = "Export to Apple Final Cut Pro X",
         .category = "File", .keys = {MasterKey('f', kMasterCmd | kMasterAlt)},
         .active = [](WC& w) { return w.IsEnabledSendToAppleFCPX(); },
         .perform = [](WC& w) { w.SendToFinalCutTen(); }},
        // No link to these hosts exists here: the rules stand, and there is nothing to do.
        {.id = MT::kSendToAvidStudio, .name = "Pinnacle Studio", .description = "Export to Pinnacle Studio",
         .category = "File", .active = [](WC& w) { return w.IsEnabledSendToAvidStudio(); }},
        {.id = MT::kSendToSonyVegas, .name = "VEGAS Pro/Movie Studio",
         .description = "Export to VEGAS Pro/Movie Studio", .category = "File",
         .active = [](WC& w) { return w.IsEnabledSendToSonyVegas(); }},
        {.id = MT::kCancelPlugin, .name = "Cancel Plug-In Operation", .description = "Cancel plug-in operation",
         .category = "File", .active = [](WC& w) { return w.IsEnabledCancelPlugin(); },
         .perform = [](WC& w) { w.CancelPluginOperation(); }},
        {.id = MT::kReport, .name = "Report...", .description = "Send report to Tunewright", .category = "File",
         .active = [](WC& w) { return w.IsEnabledReport(); }, .perform = [](WC& w) { w.Report(); }},
        {.id = MT::kImportAudio, .name = "Import Audio...", .description = "Import audio", .category = "File",
         .keys = {MasterKey('i', kMasterCmd)}, .perform = [](WC& w) { w.ImportAudio(); }},
        {.id = MT::kImportFCPX, .name = "Final Cut Pro X XML...", .description = "Import Final Cut Pro X XML",
         .category = "File", .perform = [](WC& w) { w.ImportFromFCPX(); }},
        {.id = MT::kImportAvid, .name = "Avid Media Composer Markers...",
         .description = "Import Avid Media Composer markers", .category = "File",
         .perform = [](WC& w) { w.ImportFromAvidMediaComposer(); }},
        {.id = MT::kProjectSettings, .name = "Project Settings...", .description = "Change project settings",
         .category = "File", .active = [](WC& w) { return w.IsEnabledProjectSettings(); },
         .perform = [](WC& w) { w.ShowProjectSettings(); }},
        // Ctrl+Q, as desktop programs here quit.
        {.id = MT::kQuit, .name = "Quit", .description = "Quit QVR", .category = "File",
         .keys = {MasterKey('q', kMasterCmd)}, .perform = [](WC& w) { w.RequestQuit(); }},

        // ----- Edit: Select All (the focused bin answers it before the window); the other rows are the tab's -----
        {.id = MT::kSelectAll, .name = "Select All", .description = "Select all", .category = "Edit",
         .keys = {MasterKey('a', kMasterCmd)}, .active = HaveDocument,
         .perform = [](WC& w) { w.SelectAll(); }},

        // ----- View: the toggles; zoom and track height are the tab's -----
        {.id = MT::kShowWaveforms, .name = "Show Waveforms", .description = "Show sound waveforms",
         .category = "View", .keys = {MasterKey('w', kMasterShift)},
         .active = [](WC&) { return Application() != nullptr && Application()->IsEnabledHideWaveForms(); },
         .ticked = [](WC&) { return Application() != nullptr && Application()->GetHideWaveformsState(); },
         .perform = [](WC&) { if (Application() != nullptr) Application()->HideWaveForms(); }},
        {.id = MT::kCollapseByDefault, .name = "Collapse Track By Default",
         .description = "Collapse track by default", .category = "View",
         .ticked = [](WC&) { return SUserPrefs::Get()->GetCollapseTrackByDefault(); },
         .perform =
             [](WC&) {
                 SUserPrefs& prefs = *SUserPrefs::Get();
                 // The row's tick reads this same preference, so flipping it here also flips the
                 // tick at the next query.
                 prefs.SetCollapseTrackByDefault(!prefs.GetCollapseTrackByDefault());
             }},
        {.id = MT::kAutoAudition, .name = "Auto Audition", .description = "Audition automatically",
         .category = "View", .keys = {MasterKey('a', kMasterShift)},
         .ticked = [](WC&) { return SUserPrefs::Get()->GetAutoAudition(); },
         .perform = [](WC&) { SUserPrefs::Get()->SetAutoAudition(!SUserPrefs::Get()->GetAutoAudition()); }},
        {.id = MT::kSnapping, .name = "Snapping", .description = "Enable snapping", .category = "View",
         .keys = {MasterKey('s', kMasterShift)},
         .ticked = [](WC&) { return Application() != nullptr && Application()->GetAutoSnap(); },
         .perform = [](WC&) { if (Application() != nullptr) Application()->OnAutoSnap(); }},
        {.id = MT::kScrollDuringPlayback, .name = "Scroll During Playback",
         .description = "Scroll timeline during playback", .category = "View",
         .keys = {MasterKey('q', kMasterShift)},
         .ticked = [](WC&) { return Application() != nullptr && Application()->GetAutoScroll(); },
         .perform = [](WC&) { if (Application() != nullptr) Application()->OnAutoScroll(); }},

        // ----- Playback: on the player that holds the transport focus -----
        {.id = MT::kPlayFromStart, .name = "Play From Start", .description = "Play from start",
         .category = "Playback", .keys = {MasterKey('\\')},
         .perform = [](WC& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnPlay(true); }},
        {.id = MT::kPlayStop, .name = "Play/Stop", .description = "Play or stop", .category = "Playback",
         .keys = {MasterKey(K::spaceKey)},
         .perform = [](WC& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnPlayPressed(false); }},
        {.id = MT::kStop, .name = "Stop", .description = "Stop playback", .category = "Playback",
         .keys = {MasterKey('k')},
         .perform = [](WC& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnStop(); }},
        {.id = MT::kSkipBack, .name = "Skip Back", .description = "Skip backwards", .category = "Playback",
         .keys = {MasterKey(K::leftKey, kMasterAlt)},
         .perform = [](WC& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnRewindPressed(); }},
        {.id = MT::kSkipForward, .name = "Skip Forward", .description = "Skip forwards", .category = "Playback",
         .keys = {MasterKey(K::rightKey, kMasterAlt)},
         .perform = [](WC& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnFastForwardPressed(); }},

        // ----- Tools -----
        {.id = MT::kLibraryUpdateCheck, .name = "Library Update Check...",
         .description = "Check for library updates", .category = "Tools",
         .perform = [](WC&) { if (SUpdateMgr* updates = SUpdateMgr::Get()) updates->PerformUpdate(nullptr); }},
        {.id = MT::kPreferences, .name = "Preferences...", .description = "Show preferences", .category = "Tools",
         .keys = {MasterKey(';', kMasterCmd)}, .perform = [](WC& w) { w.ShowPreferences(); }},
    };
    // Copied into a vector because the tab's rows are appended next and the array cannot grow.
    std::vector<MT::Row> rows(std::begin(own), std::end(own));
    for (const STimelineCommandTable::Row& tab : STimelineCommandTable::Get())
        rows.push_back(DocumentRow(tab));
    // The window's ids do not form one run: Select All and Show Waveforms take ids from the tab's
    // table, and Collapse Track By Default is the tab's kTrackLarge + 1. Appending alone would
    // leave such rows apart from their menu neighbours, and sorting brings them together. A stable
    // sort keeps rows with equal ids in the order they were added, the window's before the tab's.
    std::stable_sort(rows.begin(), rows.end(), [](const MT::Row& a, const MT::Row& b) { return a.id < b.id; });
    return rows;
}
} // namespace

const std::vector<SMasterCommandTable::Row>& SMasterCommandTable::Get()
{
    // A function-local static is built once, at the first call, even if several threads arrive
    // together, so the tab's table is not asked for before someone needs this one. The vector is
    // not changed later, which keeps the references and the row pointers from Find valid until
    // static objects are destroyed at exit.
    static const std::vector<Row> table = MakeMasterTable();
    return table;
}

// Not every id of the enum has a row. The recent files' items are menu entries: with Open Recent
// at n, the five files use n to n + 4, Clear Recent is n + 5 and Close n + 6, and no window row is
// made for n + 1 to n + 5. Callers must be ready for null. The pointer belongs to the table and
// must not be freed.
const SMasterCommandTable::Row* SMasterCommandTable::Find(juce::CommandID id)
{
    return Row::Find(Get(), id);
}

// The ids come out ascending, as MakeMasterTable sorted the rows.
void SMasterCommandTable::GetAllCommands(juce::Array<juce::CommandID>& ids)
{
    Row::AddIds(Get(), ids);
}

// False tells the caller that the id has no row here, and the record is then left as it came. For
// a known id the row fills it, with the window passed in because the active and ticked rules ask
// about its present state.
bool SMasterCommandTable::GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, SWindowCommands& commands)
{
    const Row* command = Find(id);
    if (command == nullptr)
        return false;
    command->FillInfo(info, commands, true);
    return true;
}

// The result says whether the id has a row here, not whether the action did anything. It is also
// true for a row without an action, such as Pinnacle Studio, and for Open when the user chooses no
// file, since the row drops OpenDocument's result.
bool SMasterCommandTable::Perform(juce::CommandID id, SWindowCommands& commands)
{
    const Row* command = Find(id);
    if (command == nullptr)
        return false;
    // The active rule is not tested at this point, so the actions must cope with a missing
    // document or player themselves, as SaveDocument does by testing its view.
    command->Perform(commands);
    return true;
}
