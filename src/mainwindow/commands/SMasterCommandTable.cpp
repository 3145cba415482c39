#include "mainwindow/commands/SMasterCommandTable.h"

#include <algorithm>

#include "app/commands/SQVRCommandController.h"
#include "app/host/SPluginManager.h"
#include "app/shell/SApplicationController.h"
#include "foundation/prefs/SUserPrefs.h"
#include "mainwindow/bin/SBinTableComponent.h"
#include "mainwindow/video/SVideoComponent.h"
#include "mainwindow/window/SMasterWindow.h"
#include "store/SUpdateMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/focus/STransportInterface.h"

namespace
{
using MW = SMasterWindow;
using MT = SMasterCommandTable;

constexpr int kMasterCmd = juce::ModifierKeys::commandModifier;
constexpr int kMasterShift = juce::ModifierKeys::shiftModifier;
constexpr int kMasterAlt = juce::ModifierKeys::altModifier;

juce::KeyPress MasterKey(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

bool HaveDocument(MW& w)
{
    return w.HaveDocuments();
}

/**
    The document a save names: the front tab's, or the first one while the Clip Preview tab is
    in front, as Close names it; null without documents.
*/
SJuceTimelineView* SavedDocument(MW& w)
{
    return w.GetDocument(w.GetCurrentDocumentIndex());
}

SQVRCommandController* FrontCommands(MW& w)
{
    SJuceTimelineView* front = w.GetCurrentDocument();
    return front != nullptr ? front->GetCommandController() : nullptr;
}

/** The player that holds the control bar's transport focus, or null. */
STransportInterface* MasterPlayer(MW& w)
{
    return w.GetFocusedPlayer();
}

SApplicationController* Application()
{
    return SApplicationController::Get();
}

/** A row of the document tab, its texts and keys taken from the tab's own table. */
SMasterCommand DocumentRow(juce::CommandID id)
{
    const STimelineCommand* row = STimelineCommandTable::Find(id);
    jassert(row != nullptr);
    SMasterCommand command{id, row->name, row->description, row->category, row->keys};
    command.document = true;
    return command;
}

/** The tab's rows from `first` to `last`, in order, skipping those that are the window's. */
void AddDocumentRows(std::vector<SMasterCommand>& rows, juce::CommandID first, juce::CommandID last)
{
    for (juce::CommandID id = first; id <= last; ++id)
        if (STimelineCommandTable::Find(id) != nullptr)
            rows.push_back(DocumentRow(id));
}

std::vector<SMasterCommand> MakeMasterTable()
{
    using K = juce::KeyPress;
    std::vector<SMasterCommand> rows = {
        // ----- File -----
        {MT::kNew, "New", "Create a new file", "File", {MasterKey('n', kMasterCmd)}, false, nullptr, nullptr,
         [](MW& w) { w.AddDocumentView(nullptr); }},
        {MT::kOpen, "Open...", "Open a file", "File", {MasterKey('o', kMasterCmd)}, false, nullptr, nullptr,
         [](MW& w) { w.OpenDocument(); }},
        // The menu shows a submenu of recent files under this name instead.
        {MT::kOpenRecent, "Open Recent", "Open recent file", "File", {}, false, nullptr, nullptr, nullptr},
        {MT::kClose, "Close", "Close current project", "File", {MasterKey('w', kMasterCmd)}, false, HaveDocument,
         nullptr, [](MW& w) { w.CloseCurrentDocument(false); }},
        // Offered whenever a project is open, also behind the Clip Preview tab.
        {MT::kSave, "Save", "Save current project", "File", {MasterKey('s', kMasterCmd)}, false, HaveDocument,
         nullptr, [](MW& w) { if (SJuceTimelineView* saved = SavedDocument(w)) saved->SaveDocument(); }},
        {MT::kSaveAs, "Save As...", "Save with a different file name", "File",
         {MasterKey('s', kMasterCmd | kMasterShift)}, false, HaveDocument, nullptr,
         [](MW& w) { if (SJuceTimelineView* saved = SavedDocument(w)) saved->SaveAsDocument(); }},
        // Offered only where there is a saved file to go back to.
        {MT::kRevert, "Revert To Saved", "Revert to last saved version", "File", {}, false,
         [](MW& w) { SJuceTimelineView* front = w.GetCurrentDocument();
                    return front != nullptr && front->IsModified() && front->CanRevert(); },
         nullptr, [](MW& w) { if (SJuceTimelineView* front = w.GetCurrentDocument()) front->Revert(); }},
        {MT::kExport, "Export Soundtrack/Video...", "Export Soundtrack or Video", "File", {MasterKey('e', kMasterCmd)},
         false, [](MW& w) { return w.IsEnabledExport(); }, nullptr, [](MW& w) { w.ExportSoundtrack(); }},
        {MT::kExportCutVideo, "Cut-Video-To-Music...", "Cut video to music export", "File", {}, false,
         [](MW& w) { return w.IsEnabledExportCutVideo(); }, nullptr,
         [](MW& w) { if (SQVRCommandController* c = FrontCommands(w)) c->ExportCutVideo(eExportInteractive, false); }},
        {MT::kSendToPremiere, "Adobe Premiere", "Export to Adobe Premiere", "File", {}, false,
         [](MW& w) { return w.IsEnabledSendToPremiere(); }, nullptr, [](MW& w) { w.SendToPremiere(); }},
        {MT::kSendToAfterEffects, "Adobe After Effects", "Export to Adobe After Effects", "File", {}, false,
         [](MW& w) { return w.IsEnabledSendToAfterEffects(); }, nullptr, [](MW& w) { w.SendToAfterEffects(); }},
        {MT::kSendToFCPX, "Apple Final Cut Pro X", "Export to Apple Final Cut Pro X", "File",
         {MasterKey('f', kMasterCmd | kMasterAlt)}, false, [](MW& w) { return w.IsEnabledSendToAppleFCPX(); }, nullptr,
         [](MW& w) { w.SendToFinalCutTen(); }},
        // No link to these hosts exists here: the rules stand, and there is nothing to do.
        {MT::kSendToAvidStudio, "Pinnacle Studio", "Export to Pinnacle Studio", "File", {}, false,
         [](MW& w) { return w.IsEnabledSendToAvidStudio(); }, nullptr, nullptr},
        {MT::kSendToSonyVegas, "VEGAS Pro/Movie Studio", "Export to VEGAS Pro/Movie Studio", "File", {}, false,
         [](MW& w) { return w.IsEnabledSendToSonyVegas(); }, nullptr, nullptr},
        {MT::kCancelPlugin, "Cancel Plug-In Operation", "Cancel plug-in operation", "File", {}, false,
         [](MW&) { SPluginManagerSubBase* m = SPluginManagerSubBase::GetExistingInstance();
                  return m != nullptr && m->IsPluginActive(); },
         nullptr, [](MW& w) { w.CancelPluginOperation(); }},
        {MT::kReport, "Report...", "Send report to Tunewright", "File", {}, false,
         [](MW& w) { return w.IsEnabledReport(); }, nullptr, [](MW& w) { w.Report(); }},
        {MT::kImportAudio, "Import Audio...", "Import audio", "File", {MasterKey('i', kMasterCmd)}, false, nullptr,
         nullptr, [](MW& w) { w.ImportAudio(); }},
        {MT::kImportFCPX, "Final Cut Pro X XML...", "Import Final Cut Pro X XML", "File", {}, false, nullptr, nullptr,
         [](MW& w) { w.ImportFromFCPX(); }},
        {MT::kImportAvid, "Avid Media Composer Markers...", "Import Avid Media Composer markers", "File", {}, false,
         nullptr, nullptr, [](MW& w) { w.ImportFromAvidMediaComposer(); }},
        {MT::kCloseFiles, "Close File(s)", "Close file(s)", "File", {MasterKey('w', kMasterCmd | kMasterShift)}, false,
         [](MW& w) { return w.GetBinTable()->GetNumSelected() > 0; }, nullptr,
         [](MW& w) { w.GetBinTable()->OnRemoveFileButton(); }},
        {MT::kSelectUnused, "Select Unused Files", "Select unused files", "File", {}, false,
         [](MW& w) { return w.GetBinTable()->GetNumSoundFiles() > 0; }, nullptr,
         [](MW& w) { w.GetBinTable()->OnSelectUnusedButton(); }},
        {MT::kShowFile, "Show File", "Show file", "File", {}, false,
         [](MW& w) { return w.GetBinTable()->GetNumSelected() == 1; }, nullptr,
         [](MW& w) { w.GetBinTable()->OnShowFileButton(); }},
        {MT::kChooseVideo, "Choose Video...", "Chose video", "File", {MasterKey('y', kMasterCmd)}, false, HaveDocument,
         nullptr, [](MW& w) { w.ChooseVideo(); }},
        {MT::kCloseVideo, "Close Video", "Close video", "File", {MasterKey('y', kMasterCmd | kMasterShift)}, false,
         [](MW& w) { return w.IsEnabledCloseVideo(); }, nullptr, [](MW& w) { w.GetVideoPanel()->RemoveVideo(); }},
        {MT::kImportVideoAudio, "Import Video's Audio...", "Import audio track from video", "File", {}, false,
         [](MW& w) { return w.IsEnabledImportVideoAudio(); }, nullptr,
         [](MW& w) { w.GetVideoPanel()->ImportAudioFromVideo(); }},
        {MT::kProjectSettings, "Project Settings...", "Change project settings", "File", {}, false,
         [](MW& w) { return w.IsEnabledProjectSettings(); }, nullptr, [](MW& w) { w.ShowProjectSettings(); }},
        // Ctrl+Q, as desktop programs here quit.
        {MT::kQuit, "Quit", "Quit QVR", "File", {MasterKey('q', kMasterCmd)}, false, nullptr, nullptr,
         [](MW& w) { w.RequestQuit(); }},
    };

    // ----- Edit: the tab's but Select All -----
    AddDocumentRows(rows, 0x2100, 0x2109);
    rows.push_back({MT::kSelectAll, "Select All", "Select all", "Edit", {MasterKey('a', kMasterCmd)}, false,
                    [](MW& w) { return w.IsEnabledSelectAll(); }, nullptr, [](MW& w) { w.SelectAll(); }});
    AddDocumentRows(rows, 0x210b, 0x210c);

    // ----- View -----
    AddDocumentRows(rows, 0x2200, 0x2203);
    rows.push_back({MT::kShowWaveforms, "Show Waveforms", "Show sound waveforms", "View",
                    {MasterKey('w', kMasterShift)}, false,
                    [](MW&) { return Application() != nullptr && Application()->IsEnabledHideWaveForms(); },
                    [](MW&) { return Application() != nullptr && Application()->GetHideWaveformsState(); },
                    [](MW&) { if (Application() != nullptr) Application()->HideWaveForms(); }});
    AddDocumentRows(rows, 0x2205, 0x2207);
    rows.push_back({MT::kCollapseByDefault, "Collapse Track By Default", "Collapse track by default", "View", {},
                    false, nullptr, [](MW&) { return SUserPrefs::Get()->GetCollapseTrackByDefault(); },
                    [](MW&) {
                        SUserPrefs& prefs = *SUserPrefs::Get();
                        prefs.SetCollapseTrackByDefault(!prefs.GetCollapseTrackByDefault());
                    }});
    rows.push_back({MT::kAutoAudition, "Auto Audition", "Audition automatically", "View",
                    {MasterKey('a', kMasterShift)}, false, nullptr,
                    [](MW&) { return SUserPrefs::Get()->GetAutoAudition(); },
                    [](MW&) { SUserPrefs::Get()->SetAutoAudition(!SUserPrefs::Get()->GetAutoAudition()); }});
    rows.push_back({MT::kSnapping, "Snapping", "Enable snapping", "View", {MasterKey('s', kMasterShift)}, false,
                    nullptr, [](MW&) { return Application() != nullptr && Application()->GetAutoSnap(); },
                    [](MW&) { if (Application() != nullptr) Application()->OnAutoSnap(); }});
    rows.push_back({MT::kScrollDuringPlayback, "Scroll During Playback", "Scroll timeline during playback", "View",
                    {MasterKey('q', kMasterShift)}, false, nullptr,
                    [](MW&) { return Application() != nullptr && Application()->GetAutoScroll(); },
                    [](MW&) { if (Application() != nullptr) Application()->OnAutoScroll(); }});

    // ----- Tracks and Timeline: the tab's -----
    AddDocumentRows(rows, 0x2300, 0x2308);
    AddDocumentRows(rows, 0x2400, 0x2418);

    // ----- Playback: on the player that holds the transport focus -----
    const std::vector<SMasterCommand> playback = {
        {MT::kPlayFromStart, "Play From Start", "Play from start", "Playback", {MasterKey('\\')}, false, nullptr,
         nullptr, [](MW& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnPlay(true); }},
        {MT::kPlayStop, "Play/Stop", "Play or stop", "Playback", {MasterKey(K::spaceKey)}, false, nullptr, nullptr,
         [](MW& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnPlayPressed(false); }},
        {MT::kStop, "Stop", "Stop playback", "Playback", {MasterKey('k')}, false, nullptr, nullptr,
         [](MW& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnStop(); }},
        {MT::kSkipBack, "Skip Back", "Skip backwards", "Playback", {MasterKey(K::leftKey, kMasterAlt)}, false, nullptr,
         nullptr, [](MW& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnRewindPressed(); }},
        {MT::kSkipForward, "Skip Forward", "Skip forwards", "Playback", {MasterKey(K::rightKey, kMasterAlt)}, false,
         nullptr, nullptr, [](MW& w) { if (STransportInterface* p = MasterPlayer(w)) p->OnFastForwardPressed(); }},
        // ----- Tools -----
        {MT::kLibraryUpdateCheck, "Library Update Check...", "Check for library updates", "Tools", {}, false, nullptr,
         nullptr, [](MW&) { if (SUpdateMgr* updates = SUpdateMgr::Get()) updates->PerformUpdate(nullptr); }},
        {MT::kPreferences, "Preferences...", "Show preferences", "Tools", {MasterKey(';', kMasterCmd)}, false, nullptr,
         nullptr, [](MW& w) { w.ShowPreferences(); }},
    };
    rows.insert(rows.end(), playback.begin(), playback.end());
    return rows;
}
} // namespace

const std::vector<SMasterCommand>& SMasterCommandTable::Get()
{
    static const std::vector<SMasterCommand> table = MakeMasterTable();
    return table;
}

const SMasterCommand* SMasterCommandTable::Find(juce::CommandID id)
{
    const std::vector<SMasterCommand>& table = Get();
    const auto it = std::find_if(table.begin(), table.end(), [id](const SMasterCommand& c) { return c.id == id; });
    return it != table.end() ? &*it : nullptr;
}

void SMasterCommandTable::GetAllCommands(juce::Array<juce::CommandID>& ids)
{
    for (const SMasterCommand& command : Get())
        ids.add(command.id);
}

bool SMasterCommandTable::GetCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info, SMasterWindow& window)
{
    const SMasterCommand* command = Find(id);
    if (command == nullptr)
        return false;
    info.setInfo(command->name, command->description, command->category, 0);
    for (const juce::KeyPress& key : command->keys)
        info.defaultKeypresses.add(key);
    if (command->document)
        info.setActive(false);
    else
    {
        info.setActive(command->active == nullptr || command->active(window));
        info.setTicked(command->ticked != nullptr && command->ticked(window));
    }
    return true;
}

bool SMasterCommandTable::Perform(juce::CommandID id, SMasterWindow& window)
{
    const SMasterCommand* command = Find(id);
    if (command == nullptr)
        return false;
    if (!command->document && command->perform != nullptr)
        command->perform(window);
    return true;
}
