/*
 * Shows the document tab's right-click menus and carries out what is chosen. Wire connects the
 * lanes, ruler and header hosts; a click then leads through GetMenuState, which reads the
 * document, to the menu model, which builds the entries, and on to RespondToContextMenu, which
 * sends the choice to a command or to one of the insert and change handlers. The handlers get only
 * an index and look the project, selection and file lists up again, because the menu runs a nested
 * event loop. The mood list is the exception: it is kept in m_MoodList from building the menu
 * until the choice.
 */
#include "timeline/document/STimelinePopupMenus.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/windows/SMainWindowBase.h"
#include "foundation/system/SNestedLoop.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/SJuceTimelineView.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/controls/buttons/SMenuItemInfo.h"
#include "ui/dialogs/SJuceAskStringDlg.h"

namespace
{
using M = STimelineMenuModel;

// One prompt shared by all instances, created empty on first use. While it is empty, OnRenameTrack
// uses the text dialog.
STimelinePopupMenus::RenameTrackPrompt& STimelinePopupMenusTrackPrompt()
{
    static STimelinePopupMenus::RenameTrackPrompt prompt;
    return prompt;
}

/** The stand-in of the rename-track dialog: the text prompt titled "Rename Track". */
bool STimelinePopupMenusAskTrackName(juce::String& name)
{
    SJuceAskStringDlg dialog;
    dialog.SetTitle("Rename Track");
    dialog.SetMessage("Please enter new name for track:");
    dialog.SetAskValue(name);
    // When the dialog is not confirmed, name keeps the value it came in with.
    if (!dialog.Show(nullptr))
        return false;
    name = dialog.GetAskValue();
    return true;
}

// Used both to fill the menu and to resolve the choice, so that an index means the same position
// in both. Without a sound file manager the list is empty and the sub-menu has no entries.
std::vector<SSoundFile*> STimelinePopupMenusOpenFiles()
{
    if (SSoundFileMgr* manager = SSoundFileMgr::Get())
        return SBinFiles::Files(*manager);
    return {};
}

std::vector<SMenuItemInfo> STimelinePopupMenusHitSets()
{
    std::vector<SMenuItemInfo> sets;
    SSoundFileMgr::Get()->GetHitFileFolderMenuItems(sets);
    return sets;
}

std::vector<SMenuItemInfo> STimelinePopupMenusHitFilesOf(const SString& set)
{
    std::vector<SMenuItemInfo> files;
    SSoundFileMgr::Get()->GetHitFilesMenuItems(set, files);
    return files;
}

// Covers menus 7 to 10, the ones whose rows contain the hit file sub-menu. The test depends on
// their enum values being adjacent; a menu with file entries outside this span would show empty
// sub-menus. Other menus skip the cost of listing the files.
bool STimelinePopupMenusNeedsFiles(int menuId)
{
    return menuId >= M::kMenuLaneEmpty && menuId <= M::kMenuElementVolumeSelected;
}
} // namespace

// The handlers capture this object and the header host keeps no copy of it but gets its address,
// so it has to exist for as long as the hosts can still raise a menu.
void STimelinePopupMenus::Wire()
{
    m_Tab.GetLanesHost().SetMenuHandler([this](int menu, juce::Point<int> point) { ShowContextMenu(menu, point); });
    m_Tab.GetRulerHost().SetMenuHandler([this](int menu, juce::Point<int> point) { ShowContextMenu(menu, point); });
    m_Tab.GetHeaderHost().SetMenus(this);
}

// Replaces the prompt for every open document, not just one tab. Passing an empty function brings
// the text dialog back.
void STimelinePopupMenus::SetRenameTrackPrompt(RenameTrackPrompt prompt)
{
    STimelinePopupMenusTrackPrompt() = std::move(prompt);
}

// Gives null without a project, with no element or several selected, or when the one selected
// element is of another type. Callers need only the one null test.
std::shared_ptr<SSeqElementSmart> STimelinePopupMenus::GetSingleSelectedCue() const
{
    SProjectData* project = m_Tab.MenuProject();
    if (project == nullptr || project->GetSelectedElements().size() != 1)
        return nullptr;
    return std::dynamic_pointer_cast<SSeqElementSmart>(project->GetSelectedElements().front());
}

// The same rule as for the cue, applied to the selected mixes. A dynamic cast cannot remove const,
// so that is done in a separate step; callers need a mutable mix to hand to the command
// controller.
std::shared_ptr<SMixParam> STimelinePopupMenus::GetSingleSelectedMix() const
{
    SProjectData* project = m_Tab.MenuProject();
    if (project == nullptr || project->GetSelectedMixes().size() != 1)
        return nullptr;
    return std::const_pointer_cast<SMixParam>(
        std::dynamic_pointer_cast<const SMixParam>(project->GetSelectedMixes().front()));
}

STimelineMenuModel::ItemState STimelinePopupMenus::GetMenuItem(juce::CommandID command)
{
    // The item is the command as the tab answers it to the command manager: the same record,
    // so a menu item and the menu bar never disagree.
    juce::ApplicationCommandInfo info(command);
    STimelineCommandContext context = m_Tab.CommandContext();
    // A command the table does not answer becomes a disabled item without text.
    if (!STimelineCommandTable::GetCommandInfo(command, info, context))
        return {false, false, {}, {}};
    // The key mappings belong to the main window, so a tab without an owner passes null for them.
    const juce::KeyPressMappingSet* mappings =
        m_Tab.m_pOwner != nullptr ? m_Tab.m_pOwner->GetCommandManager().getKeyMappings() : nullptr;
    return SCommandMenuItem::FromInfo(info, mappings);
}

// Matches what RespondToAddHitFile does with the choice. With nothing selected a file can be
// inserted; with one element selected its file can be exchanged, but only if its present source is
// itself a hit file; with several selected neither applies.
bool STimelinePopupMenus::EnableAddHitFile() const
{
    SProjectData* project = m_Tab.MenuProject();
    if (project == nullptr)
        return false;
    const SElementList& selected = project->GetSelectedElements();
    if (selected.empty())
        return true;
    if (selected.size() > 1)
        return false;
    const SSoundFile* file = selected.front()->GetSourceFile();
    return file != nullptr && file->HasUsageFlag(SSoundFileFlags::eHitFile);
}

// Collects just what the given menu needs: the state of its own commands, then files, moods or
// versions depending on the menu id. Sections that are skipped keep the defaults of State. For the
// mix menu it also refills m_MoodList, so it changes this object as well as reading the document.
STimelineMenuModel::State STimelinePopupMenus::GetMenuState(int menuId)
{
    M::State state;
    for (const juce::CommandID command : M::CommandsOf(menuId))
        state.items[command] = GetMenuItem(command);
    if (STimelinePopupMenusNeedsFiles(menuId))
    {
        for (SSoundFile* file : STimelinePopupMenusOpenFiles())
            state.openFiles.push_back(file->GetDisplayName().GetJuceString());
        for (const SMenuItemInfo& set : STimelinePopupMenusHitSets())
        {
            M::HitSet entry;
            entry.name = set.m_Text.GetJuceString();
            for (const SMenuItemInfo& file : STimelinePopupMenusHitFilesOf(set.m_Text))
                entry.files.push_back(file.m_Text.GetJuceString());
            state.hitSets.push_back(std::move(entry));
        }
        state.hitFilesEnabled = EnableAddHitFile();
    }
    if (menuId == M::kMenuMix)
    {
        // The mood list is kept for the choice; it is refilled with every Change Mood menu.
        m_MoodList.clear();
        // Without exactly one selected mix, moodShown stays false and Build omits the sub-menu.
        // The list just cleared then stays empty, so RespondToChangeMoodItem would refuse any
        // index.
        if (const std::shared_ptr<SMixParam> mix = GetSingleSelectedMix())
        {
            state.moodShown = true;
            mix->GetMixes(m_MoodList);
            for (const SLayerMix& mood : m_MoodList)
                state.moods.push_back(mood.GetName().GetJuceString());
            state.moodIndex = mix->GetMixNumber();
            state.customMood = mix->IsCustom();
            state.customMoodName = mix->GetName().GetJuceString();
        }
    }
    // Menu 9 is the one menu whose row has the variation sub-menu. Without a single selected cue
    // that has a source file, the versions stay empty and the sub-menu appears disabled.
    if (menuId == M::kMenuElement)
        if (const std::shared_ptr<SSeqElementSmart> cue = GetSingleSelectedCue())
            if (cue->GetSourceFile() != nullptr)
            {
                const long count = cue->GetNumOfVersions();
                for (long i = 0; i < count; ++i)
                    state.versions.push_back(cue->GetNthVersionName(static_cast<unsigned long>(i)).GetJuceString());
                state.versionIndex = static_cast<int>(cue->GetVersionIndex());
                SString custom;
                // The name is asked for only when the cue has a custom variation, and the entry is
                // offered only if that second call succeeds too.
                state.customVariation = cue->HasCustomVariation() && cue->GetCustomVariationInfo(custom);
                state.customVariationName = custom.GetJuceString();
            }
    return state;
}

// Returns the chosen id, or 0 when nothing was chosen, the loop was ended or the document went
// away. The state is gathered freshly for each click, before the menu opens.
int STimelinePopupMenus::ShowContextMenu(int menuId, juce::Point<int> /*point*/)
{
    juce::PopupMenu menu = STimelineMenuModel::ToPopupMenu(STimelineMenuModel::Build(menuId, GetMenuState(menuId)));
    // Shown at the mouse, modally; the choice is acted on once the menu has closed. The nested
    // loop may close the document meanwhile (a host's send, a quit request): then nothing of it
    // is touched again.
    const juce::Component::SafePointer<SJuceTimelineView> alive(&m_Tab);
    int chosen = 0;
    {
        // A quit dismisses the menu, choosing nothing, and comes back once it has returned.
        const SNestedLoop loop([] { juce::PopupMenu::dismissAllActiveMenus(); });
        chosen = menu.show();
        // Whatever the menu returned is discarded once the loop has been ended, so no command runs
        // on a document that is about to quit. The surrounding block also destroys the loop object
        // before the choice is acted on.
        if (loop.IsEnded())
            chosen = 0;
    }
    // JUCE clears a SafePointer when its component is deleted, so this test has to come before
    // anything that reaches the tab, including RespondToContextMenu.
    if (alive == nullptr)
        return 0;
    RespondToContextMenu(chosen);
    return chosen;
}

void STimelinePopupMenus::ShowContextMenu(long menuId, const juce::MouseEvent& event)
{
    ShowContextMenu(static_cast<int>(menuId), event.getPosition());
}

// Classify sets index before the cases run: the command id for a command, the position within the
// range for the rest. A dismissed menu arrives as 0 and ends in kChoiceNone.
void STimelinePopupMenus::RespondToContextMenu(int id)
{
    int index = -1;
    switch (STimelineMenuModel::Classify(id, index))
    {
    case M::kChoiceItem:
    {
        // A command of the tab does what the command does, on this document.
        STimelineCommandContext context = m_Tab.CommandContext();
        STimelineCommandTable::Perform(index, context);
        break;
    }
    case M::kChoiceOpenFile: RespondToInsertOpenFile(index); break;
    case M::kChoiceHitFile: RespondToAddHitFile(index); break;
    case M::kChoiceMood: RespondToChangeMoodItem(index); break;
    case M::kChoiceVariation: RespondToChangeVariationItem(index); break;
    case M::kChoiceNone: break;
    }
}

void STimelinePopupMenus::RespondToInsertOpenFile(int index)
{
    SQVRViewController* view = m_Tab.MenuView();
    // The list is fetched again instead of being kept while the menu was open, so the index is
    // checked against the files as they are now.
    const std::vector<SSoundFile*> files = STimelinePopupMenusOpenFiles();
    if (view == nullptr || index < 0 || index >= static_cast<int>(files.size()))
        return;
    SSoundFile* file = files[static_cast<size_t>(index)];
    // A file can still be listed after it has gone from disk; it is not inserted then.
    if (file == nullptr || !file->GetFile().Exists())
        return;
    // The place is the last click in the lanes, since the menu choice itself carries no position.
    const juce::Point<int> p = m_Tab.GetLanesHost().GetLastClickPoint();
    view->InsertSoundFile(file, SPoint(p.x, p.y));
}

void STimelinePopupMenus::RespondToAddHitFile(int index)
{
    SQVRCommandController* cmd = m_Tab.MenuCommands();
    SQVRViewController* view = m_Tab.MenuView();
    SProjectData* project = m_Tab.MenuProject();
    if (cmd == nullptr || view == nullptr || project == nullptr || index < 0)
        return;
    // Undoes the numbering of the menu: index 205 gives set 205 / 100 = 2 and file 205 % 100 = 5.
    // Both are then checked against freshly fetched lists.
    const size_t k = static_cast<size_t>(index / STimelineMenuModel::kMaxHitFiles);
    const size_t j = static_cast<size_t>(index % STimelineMenuModel::kMaxHitFiles);
    const std::vector<SMenuItemInfo> sets = STimelinePopupMenusHitSets();
    if (k >= sets.size())
        return;
    const std::vector<SMenuItemInfo> files = STimelinePopupMenusHitFilesOf(sets[k].m_Text);
    if (j >= files.size())
        return;
    // One selected element has its hit file exchanged, and an empty selection inserts the file at
    // the last click. With several selected nothing happens, in line with EnableAddHitFile.
    const size_t selected = project->GetSelectedElements().size();
    if (selected == 1)
        cmd->ChangeSelectedHitFile(sets[k].m_Text, files[j].m_Text);
    else if (selected == 0)
    {
        const juce::Point<int> p = m_Tab.GetLanesHost().GetLastClickPoint();
        view->InsertHitFile(sets[k].m_Text, files[j].m_Text, SPoint(p.x, p.y));
    }
}

void STimelinePopupMenus::RespondToChangeMoodItem(int index)
{
    SQVRCommandController* cmd = m_Tab.MenuCommands();
    const std::shared_ptr<SMixParam> mix = GetSingleSelectedMix();
    // The custom mood's index equals the size of the list, so choosing that entry ends here and
    // leaves the mix as it is. With three moods, indices 0 to 2 pass and 3 does not.
    if (cmd == nullptr || mix == nullptr || index < 0 || index >= static_cast<int>(m_MoodList.size()))
        return;
    cmd->SetMixLayer(mix, static_cast<unsigned long>(index), m_MoodList[static_cast<size_t>(index)], false);
}

void STimelinePopupMenus::RespondToChangeVariationItem(int index)
{
    SQVRCommandController* cmd = m_Tab.MenuCommands();
    const std::shared_ptr<SSeqElementSmart> cue = GetSingleSelectedCue();
    if (cmd == nullptr || cue == nullptr || index < 0)
        return;
    // The index is passed on as it stands. For the custom variation it equals the number of
    // versions, one past the last listed version.
    cmd->SetVariationOnElement(*cue, index);
}

// Does nothing unless exactly one audio track is selected. The prompt gets the current name as its
// starting value and writes the new one into the same variable; returning false cancels the
// rename.
void STimelinePopupMenus::OnRenameTrack()
{
    SProjectData* project = m_Tab.MenuProject();
    SQVRCommandController* cmd = m_Tab.MenuCommands();
    if (project == nullptr || cmd == nullptr)
        return;
    SSeqTrack::TrackList tracks;
    project->GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchSelected);
    if (tracks.size() != 1)
        return;
    juce::String name = tracks.front()->GetName().GetJuceString();
    const RenameTrackPrompt& prompt = STimelinePopupMenusTrackPrompt();
    const bool confirmed = prompt ? prompt(name) : STimelinePopupMenusAskTrackName(name);
    if (confirmed)
        cmd->RenameTrack(SString(name));
}

void STimelinePopupMenus::OnRenameMarker()
{
    SQVRViewController* view = m_Tab.MenuView();
    SString current;
    // Without a selected marker no dialog opens; otherwise the call supplies the name the dialog
    // starts with.
    if (view == nullptr || !view->GetSelectedMarkerName(current))
        return;
    SJuceAskStringDlg dialog;
    dialog.SetTitle("Rename Marker");
    dialog.SetMessage("Please enter new name for marker:");
    dialog.SetAskValue(current.GetJuceString());
    if (dialog.Show(nullptr))
        view->RenameMarker(SString(dialog.GetAskValue()));
}
