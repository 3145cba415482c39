// The tempo versions of the Curator's cue. The string pack of the Tempo submenu's texts is
// this file's.
#include "curator/controller/SCuratorTempoVersions.h"

#include <cstdint>

#include "curator/controller/SCuratorController.h"
#include "curator/dialogs/SSoundStretchDlg.h"
#include "foundation/text/SText.h"
#include "library/records/SCueInfo.h"
#include "sequence/elements/SElementBase.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** The length a tempo version's dialog shows as the original. */
constexpr double kCuratorTempoVersionsOriginalLength = 60.0;

/** A text of the Curator's own strings. */
SString CuratorTempoVersionsText(const char* key)
{
    // The pack is asked for under this source file's own path, so this helper has to stay in this
    // file: moved elsewhere, it would ask under another name.
    const auto pak = SText::Get()->GetStringPak(__FILE__);
    return pak->GetString(key);
}

SMenuItemInfo CuratorTempoVersionsItem(const SString& text, long value)
{
    SMenuItemInfo item;
    item.m_Text = text;
    // The narrowing loses nothing: the fixed values are small and the versions count up by one
    // from kStretchFirstVersion.
    item.m_lValue = static_cast<std::int32_t>(value);
    return item;
}

SMenuItemInfo CuratorTempoVersionsSeparator()
{
    SMenuItemInfo item;
    // This value matches no case of PerformStretchAction and lies below kStretchFirstVersion, so
    // it would be answered with false there.
    item.m_lValue = SCuratorTempoVersions::kStretchSeparator;
    item.m_bEnabled = false;
    item.m_bSeparator = true;
    return item;
}
} // namespace

SCuratorTempoVersions::SCuratorTempoVersions(SCuratorController& curator)
    : m_Curator(curator), m_StretchDialogMaker([] { return std::make_unique<SSoundStretchDlg>(nullptr); })
{
}

// Called before the load by the choices of the original or of a numbered version. New and deleted
// tempos do not ask for a replay.
void SCuratorTempoVersions::ReplayWhileJukeboxPlays()
{
    if (m_Curator.m_bPlaying && m_Curator.m_bJukebox)
        m_Curator.m_bReplayRequested = true;
}

// Rebuilds the menu together with the state PerformStretchAction relies on: m_StretchVersions
// turns a menu value back into settings, and m_lStretchInUse names the ticked one. With three
// versions the values are 11, 12 and 13; if the second equals the file's settings, it is ticked
// and m_lStretchInUse becomes 12. A value holds only until the next call.
void SCuratorTempoVersions::GetStretchMenuItems(std::vector<SMenuItemInfo>& items)
{
    const SCueInfo& cue = m_Curator.GetCueInfo();
    const SElementPtr& element = m_Curator.GetElement();
    items.clear();
    // Cleared before the checks, so for a cue that is not online or has no source file no old
    // number can be resolved; the menu is then just the last item.
    m_StretchVersions.clear();
    std::vector<SStretchSettings> versions;
    cue.GetStretchedSettings(versions);
    const SSoundFile* file = element != nullptr ? element->GetSourceFile() : nullptr;
    if (file != nullptr && cue.IsOnline())
    {
        SStretchSettings inUse;
        inUse.CopyStretchSettings(*file);
        const bool stretched = inUse.IsStretchedOrPitched();
        // The original's value is no key of the map, so unless a version below matches,
        // kStretchDeleteTempo finds nothing and returns false.
        m_lStretchInUse = kStretchOriginal;
        items.push_back(CuratorTempoVersionsItem(CuratorTempoVersionsText("MENU_NEW_TEMPO"), kStretchNewTempo));
        if (stretched)
            items.push_back(CuratorTempoVersionsItem(CuratorTempoVersionsText("MENU_DELETE_TEMPO"), kStretchDeleteTempo));
        items.push_back(CuratorTempoVersionsSeparator());
        SMenuItemInfo original =
            CuratorTempoVersionsItem(SStretchSettings().GetDescriptionGivenTempo(cue.GetTempo2()), kStretchOriginal);
        // Decided by the file's own settings: if they are stretched but equal no listed version,
        // no item is ticked.
        original.m_bTicked = !stretched;
        items.push_back(original);
        long value = kStretchFirstVersion;
        for (const SStretchSettings& version : versions)
        {
            m_StretchVersions[value] = version;
            SMenuItemInfo item = CuratorTempoVersionsItem(version.GetDescriptionComputeTempo(cue.GetTempo2()), value);
            if (version == inUse)
            {
                item.m_bTicked = true;
                m_lStretchInUse = value;
            }
            items.push_back(item);
            ++value;
        }
        items.push_back(CuratorTempoVersionsSeparator());
        items.push_back(CuratorTempoVersionsItem(CuratorTempoVersionsText("MENU_DELETE_TEMPOS"), kStretchDeleteCueTempos));
    }
    items.push_back(CuratorTempoVersionsItem(CuratorTempoVersionsText("MENU_DELETE_ALL_TEMPOS"), kStretchDeleteAllTempos));
}

// Fixed commands are handled in the switch; values from kStretchFirstVersion on are looked up in
// the map of the last GetStretchMenuItems call, which must therefore have run for the current cue.
bool SCuratorTempoVersions::PerformStretchAction(long value, const STime& length)
{
    const SCueInfo& cue = m_Curator.GetCueInfo();
    switch (value)
    {
    case kStretchNewTempo: {
        // Playback stops before the dialog is made, so it stays stopped when the user cancels.
        m_Curator.StopPlayAndNotify();
        std::unique_ptr<SSoundStretchDlgBase> dialog = m_StretchDialogMaker ? m_StretchDialogMaker() : nullptr;
        if (dialog == nullptr)
            return false;
        dialog->SetTitle(cue.GetCueName());
        dialog->SetTempoOriginal(cue.GetTempo2());
        // The dialog gets a fixed length, neither the cue's nor the one passed in; that one is
        // used for the load below.
        dialog->SetLengthOriginal(STime(kCuratorTempoVersionsOriginalLength));
        if (!dialog->Show())
            return false;
        const SStretchSettings wanted = dialog->GetStretchSettings();
        if (m_Curator.InsertCueCurator(wanted, length, false))
            return true;
        // A version that could not be made leaves the original playing.
        m_Curator.InsertCueCurator(SStretchSettings(), length, false);
        return false;
    }
    case kStretchDeleteTempo: {
        const auto found = m_StretchVersions.find(m_lStretchInUse);
        if (found == m_StretchVersions.end())
            return false;
        // A copy, because rebuilding the menu clears the map the iterator points into.
        const SStretchSettings version = found->second;
        // The original is loaded first and the files are deleted after it, so the cue is not left
        // on the version that is going away.
        m_Curator.InsertCueCurator(SStretchSettings(), length, false);
        cue.DeleteStretchedFiles(version);
        return true;
    }
    case kStretchDeleteCueTempos:
        m_Curator.InsertCueCurator(SStretchSettings(), length, false);
        cue.DeleteStretchedFiles();
        return true;
    case kStretchDeleteAllTempos:
        // Asked before anything is touched: after Cancel the loaded version and the files are as
        // they were.
        if (!SMessageDialog::Get()->ShowMessage("CURATOR_DELETE_ALL_TEMPOS", SMessageDialogBase::kErrTypeOkCancel))
            return false;
        m_Curator.InsertCueCurator(SStretchSettings(), length, false);
        cue.DeleteALLStretchedFiles();
        return true;
    case kStretchOriginal:
        ReplayWhileJukeboxPlays();
        return m_Curator.InsertCueCurator(SStretchSettings(), length, false);
    default:
        break;
    }
    // Catches the separator and the unassigned values, such as 5 to 9, before the lookup.
    if (value < kStretchFirstVersion)
        return false;
    const auto found = m_StretchVersions.find(value);
    if (found == m_StretchVersions.end())
        return false;
    // Requested before the load, while the playing and jukebox flags still describe the cue as it
    // was.
    ReplayWhileJukeboxPlays();
    const SStretchSettings version = found->second;
    return m_Curator.InsertCueCurator(version, length, false);
}
