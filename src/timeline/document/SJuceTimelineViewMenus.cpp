// The document tab's right-click menus: the state of a menu's entries (its commands as the
// tab answers them, the generated lists from the controllers), the modal popup menu, and the
// action of the chosen entry; the two rename prompts.

#include "timeline/document/SJuceTimelineView.h"

#include "app/commands/SQVRCommandController.h"
#include "app/controllers/SQVRProjectController.h"
#include "app/controllers/SQVRViewController.h"
#include "app/shell/SMainWindowBase.h"
#include "project/document/SProjectData.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/mix/SMixParam.h"
#include "sequence/sound/SBinFiles.h"
#include "sequence/sound/SSoundFile.h"
#include "sequence/sound/SSoundFileMgr.h"
#include "timeline/document/STimelineCommandTable.h"
#include "ui/controls/SMenuItemInfo.h"
#include "ui/dialogs/SJuceAskStringDlg.h"

namespace
{
using M = STimelineMenuModel;

// The function-local static makes one prompt shared by all document tabs. It is returned by
// reference so that SetRenameTrackPrompt can assign to it, and while it is empty OnRenameTrack
// falls back to the dialog.
SJuceTimelineView::RenameTrackPrompt& TrackPrompt()
{
    static SJuceTimelineView::RenameTrackPrompt prompt;
    return prompt;
}

/** The stand-in of the rename-track dialog: the text prompt titled "Rename Track". */
bool AskTrackName(juce::String& name)
{
    SJuceAskStringDlg dialog;
    dialog.SetTitle("Rename Track");
    dialog.SetMessage("Please enter new name for track:");
    dialog.SetAskValue(name);
    // On cancel name keeps the value the caller passed in, and only the false result tells the two
    // outcomes apart.
    if (!dialog.Show(nullptr))
        return false;
    name = dialog.GetAskValue();
    return true;
}

// The position in this list is what an open-file choice carries. The list is fetched once to build
// the menu and again to act on the choice, and without a manager it is empty.
std::vector<SSoundFile*> OpenFiles()
{
    if (SSoundFileMgr* manager = SSoundFileMgr::Get())
        return SBinFiles::Files(*manager);
    return {};
}

// The order matters: a set's position here becomes part of the index that RespondToAddHitFile
// takes apart.
std::vector<SMenuItemInfo> HitSets()
{
    std::vector<SMenuItemInfo> sets;
    SSoundFileMgr::Get()->GetHitFileFolderMenuItems(sets);
    return sets;
}

std::vector<SMenuItemInfo> HitFilesOf(const SString& set)
{
    std::vector<SMenuItemInfo> files;
    SSoundFileMgr::Get()->GetHitFilesMenuItems(set, files);
    return files;
}

// This is a range test on the menu ids, so it relies on their numeric order. An id placed between
// the two bounds would get the file lists as well, and one moved outside would lose them.
bool NeedsFiles(int menuId)
{
    return menuId >= M::kMenuLaneEmpty && menuId <= M::kMenuElementVolumeSelected;
}
} // namespace

// Both handlers capture this, so they must not be called once the tab is gone. The headers receive
// the tab itself instead of a handler.
void SJuceTimelineView::WireContextMenus()
{
    m_Lanes.SetMenuHandler([this](int menu, juce::Point<int> point) { ShowContextMenu(menu, point); });
    m_Ruler.SetMenuHandler([this](int menu, juce::Point<int> point) { ShowContextMenu(menu, point); });
    m_Headers.SetMenus(this);
}

// The prompt applies to all tabs at once, and setting an empty one brings the text dialog back.
void SJuceTimelineView::SetRenameTrackPrompt(RenameTrackPrompt prompt)
{
    TrackPrompt() = std::move(prompt);
}

// The result is null unless exactly one element is selected and that element is an
// SSeqElementSmart, so callers need no check of the count or the type.
std::shared_ptr<SSeqElementSmart> SJuceTimelineView::GetSingleSelectedCue() const
{
    SProjectData* project = MenuProject();
    if (project == nullptr || project->GetSelectedElements().size() != 1)
        return nullptr;
    return std::dynamic_pointer_cast<SSeqElementSmart>(project->GetSelectedElements().front());
}

std::shared_ptr<SMixParam> SJuceTimelineView::GetSingleSelectedMix() const
{
    SProjectData* project = MenuProject();
    if (project == nullptr || project->GetSelectedMixes().size() != 1)
        return nullptr;
    // The cast to SMixParam is made with const kept and const is removed afterwards, because
    // SetMixLayer and the menu code take the mix as non-const.
    return std::const_pointer_cast<SMixParam>(
        std::dynamic_pointer_cast<const SMixParam>(project->GetSelectedMixes().front()));
}

STimelineMenuModel::ItemState SJuceTimelineView::GetMenuItem(juce::CommandID command)
{
    // The item is the command as the tab answers it to the command manager: the same record,
    // so a menu item and the menu bar never disagree.
    juce::ApplicationCommandInfo info(command);
    // The lookup succeeds for an id in the table even without a command controller, so only an
    // unknown command gets the blank, disabled state.
    STimelineCommandContext context = CommandContext();
    if (!STimelineCommandTable::GetCommandInfo(command, info, context))
        return {false, false, {}, {}};
    // The key mappings belong to the owner's command manager, so a tab without an owner passes
    // null for them.
    const juce::KeyPressMappingSet* mappings =
        m_pOwner != nullptr ? m_pOwner->GetCommandManager().getKeyMappings() : nullptr;
    return SCommandMenuItem::FromInfo(info, mappings);
}

// These cases mirror RespondToAddHitFile. With nothing selected a hit file can be inserted at the
// click, with one element selected it can be swapped if its source is already a hit file, and with
// several selected there is no action to offer.
bool SJuceTimelineView::EnableAddHitFile() const
{
    SProjectData* project = MenuProject();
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

// Only the parts that the given menu needs are filled in; the rest of the state keeps its
// defaults. The generated lists must keep the order of their sources, because a choice comes back
// as a position and the RespondTo methods look it up by that position.
STimelineMenuModel::State SJuceTimelineView::GetMenuState(int menuId)
{
    M::State state;
    for (const juce::CommandID command : M::CommandsOf(menuId))
        state.items[command] = GetMenuItem(command);
    if (NeedsFiles(menuId))
    {
        for (SSoundFile* file : OpenFiles())
            state.openFiles.push_back(file->GetDisplayName().GetJuceString());
        for (const SMenuItemInfo& set : HitSets())
        {
            M::HitSet entry;
            entry.name = set.m_Text.GetJuceString();
            for (const SMenuItemInfo& file : HitFilesOf(set.m_Text))
                entry.files.push_back(file.m_Text.GetJuceString());
            state.hitSets.push_back(std::move(entry));
        }
        // This is one flag for all sets, since it depends on the selection and not on the file
        // offered.
        state.hitFilesEnabled = EnableAddHitFile();
    }
    if (menuId == M::kMenuMix)
    {
        // The mood list is kept for the choice; it is refilled with every Change Mood menu.
        m_MoodList.clear();
        if (const std::shared_ptr<SMixParam> mix = GetSingleSelectedMix())
        {
            state.moodShown = true;
            mix->GetMixes(m_MoodList);
            // The names are added in the order of m_MoodList, so the chosen position can index
            // that list directly in RespondToChangeMoodItem.
            for (const SLayerMix& mood : m_MoodList)
                state.moods.push_back(mood.GetName().GetJuceString());
            state.moodIndex = mix->GetMixNumber();
            state.customMood = mix->IsCustom();
            state.customMoodName = mix->GetName().GetJuceString();
        }
    }
    if (menuId == M::kMenuElement)
        if (const std::shared_ptr<SSeqElementSmart> cue = GetSingleSelectedCue())
            if (cue->GetSourceFile() != nullptr)
            {
                // The names are listed by version number from 0, and the same number later reaches
                // SetVariationOnElement. A cue without a source file gets no version list at all.
                const long count = cue->GetNumOfVersions();
                for (long i = 0; i < count; ++i)
                    state.versions.push_back(cue->GetNthVersionName(static_cast<unsigned long>(i)).GetJuceString());
                state.versionIndex = static_cast<int>(cue->GetVersionIndex());
                SString custom;
                // The name is asked for only when the cue has a custom variation, and the flag is
                // set only if that query succeeds too.
                state.customVariation = cue->HasCustomVariation() && cue->GetCustomVariationInfo(custom);
                state.customVariationName = custom.GetJuceString();
            }
    return state;
}

int SJuceTimelineView::ShowContextMenu(int menuId, juce::Point<int> /*point*/)
{
    juce::PopupMenu menu = STimelineMenuModel::ToPopupMenu(STimelineMenuModel::Build(menuId, GetMenuState(menuId)));
    // Shown at the mouse, modally; the choice is acted on once the menu has closed. The nested
    // loop may close the document meanwhile (a host's send, a quit request): then nothing of it
    // is touched again.
    const juce::Component::SafePointer<SJuceTimelineView> alive(this);
    // JUCE returns 0 when the menu is dismissed without a choice, so the 0 returned below for a
    // closed document looks the same to the caller.
    const int chosen = menu.show();
    if (alive == nullptr)
        return 0;
    RespondToContextMenu(chosen);
    return chosen;
}

void SJuceTimelineView::ShowContextMenu(long menuId, const juce::MouseEvent& event)
{
    ShowContextMenu(static_cast<int>(menuId), event.getPosition());
}

void SJuceTimelineView::RespondToContextMenu(int id)
{
    // Classify sorts the id into a kind and writes the matching index. The meaning of index
    // depends on the kind: a command id for a plain item, a list position for the generated
    // entries.
    int index = -1;
    switch (STimelineMenuModel::Classify(id, index))
    {
    case M::kChoiceItem:
    {
        // A command of the tab does what the command does, on this document.
        STimelineCommandContext context = CommandContext();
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

void SJuceTimelineView::RespondToInsertOpenFile(int index)
{
    SQVRViewController* view = MenuView();
    // The list is read again after the menu has closed, so it may be shorter than the one shown.
    // The bounds test drops an index that no longer fits.
    const std::vector<SSoundFile*> files = OpenFiles();
    if (view == nullptr || index < 0 || index >= static_cast<int>(files.size()))
        return;
    SSoundFile* file = files[static_cast<size_t>(index)];
    if (file == nullptr || !file->GetFile().Exists())
        return;
    // The file goes where the lanes were last clicked, not where the mouse was when the entry was
    // chosen.
    const juce::Point<int> p = GetLanesHost().GetLastClickPoint();
    view->InsertSoundFile(file, SPoint(p.x, p.y));
}

void SJuceTimelineView::RespondToAddHitFile(int index)
{
    SQVRCommandController* cmd = MenuCommands();
    SQVRViewController* view = MenuView();
    SProjectData* project = MenuProject();
    if (cmd == nullptr || view == nullptr || project == nullptr || index < 0)
        return;
    // The index packs set and file as set times kMaxHitFiles plus file. If kMaxHitFiles were 100,
    // index 203 would mean set 2 and file 3. The packing works only while a file's position stays
    // below kMaxHitFiles.
    const size_t k = static_cast<size_t>(index / STimelineMenuModel::kMaxHitFiles);
    const size_t j = static_cast<size_t>(index % STimelineMenuModel::kMaxHitFiles);
    const std::vector<SMenuItemInfo> sets = HitSets();
    if (k >= sets.size())
        return;
    const std::vector<SMenuItemInfo> files = HitFilesOf(sets[k].m_Text);
    if (j >= files.size())
        return;
    // One selected element has its hit file changed, none means an insertion at the last click,
    // and a larger selection is left alone.
    const size_t selected = project->GetSelectedElements().size();
    if (selected == 1)
        cmd->ChangeSelectedHitFile(sets[k].m_Text, files[j].m_Text);
    else if (selected == 0)
    {
        const juce::Point<int> p = GetLanesHost().GetLastClickPoint();
        view->InsertHitFile(sets[k].m_Text, files[j].m_Text, SPoint(p.x, p.y));
    }
}

void SJuceTimelineView::RespondToChangeMoodItem(int index)
{
    SQVRCommandController* cmd = MenuCommands();
    const std::shared_ptr<SMixParam> mix = GetSingleSelectedMix();
    // The index refers to m_MoodList as GetMenuState last filled it. The mix is looked up again,
    // so nothing happens if the selection is no longer a single mix.
    if (cmd == nullptr || mix == nullptr || index < 0 || index >= static_cast<int>(m_MoodList.size()))
        return;
    cmd->SetMixLayer(mix, static_cast<unsigned long>(index), m_MoodList[static_cast<size_t>(index)], false);
}

// The cue is looked up again from the selection instead of being kept from when the menu was
// built.
void SJuceTimelineView::RespondToChangeVariationItem(int index)
{
    SQVRCommandController* cmd = MenuCommands();
    const std::shared_ptr<SSeqElementSmart> cue = GetSingleSelectedCue();
    if (cmd == nullptr || cue == nullptr || index < 0)
        return;
    cmd->SetVariationOnElement(*cue, index);
}

void SJuceTimelineView::OnRenameTrack()
{
    SProjectData* project = MenuProject();
    SQVRCommandController* cmd = MenuCommands();
    if (project == nullptr || cmd == nullptr)
        return;
    SSeqTrack::TrackList tracks;
    // Only selected audio tracks are counted, so a selected track of another usage does not get in
    // the way. No track or several tracks end the command before any prompt appears.
    project->GetTracks(tracks, SSeqTrackBase::eUsageAudio, SSeqTrackBase::eTrackSearchSelected);
    if (tracks.size() != 1)
        return;
    juce::String name = tracks.front()->GetName().GetJuceString();
    // A prompt that has been set replaces the dialog entirely. Both take name by reference, first
    // as the proposed text and then as the result.
    const bool confirmed = TrackPrompt() ? TrackPrompt()(name) : AskTrackName(name);
    if (confirmed)
        cmd->RenameTrack(SString(name));
}

void SJuceTimelineView::OnRenameMarker()
{
    SQVRViewController* view = MenuView();
    SString current;
    // This test also fills current, which the dialog then offers as its starting text. Without a
    // selected marker no dialog is shown.
    if (view == nullptr || !view->GetSelectedMarkerName(current))
        return;
    SJuceAskStringDlg dialog;
    dialog.SetTitle("Rename Marker");
    dialog.SetMessage("Please enter new name for marker:");
    dialog.SetAskValue(current.GetJuceString());
    if (dialog.Show(nullptr))
        view->RenameMarker(SString(dialog.GetAskValue()));
}
