// The Curator controller's search side: the category and text searches it hands to the
// library manager, the search history, the tap tempo and tempo searches, and the tempo
// versions of the current cue.
#include "curator/controller/SCuratorController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/controllers/SProjectController.h"
#include "curator/controller/SCuratorNotification.h"
#include "curator/dialogs/SSoundStretchDlgBase.h"
#include "curator/search/SCuratorSearch.h"
#include "curator/search/SCuratorSearchState.h"
#include "foundation/messaging/SBroadcast.h"
#include "foundation/text/SText.h"
#include "library/manager/SLibraryMgr.h"
#include "library/search/SCueTextSearch.h"
#include "sequence/sound/SSoundFile.h"
#include "ui/dialogs/SMessageDialog.h"

namespace
{
/** The length a tempo version's dialog shows as the original. */
constexpr double kStretchOriginalLength = 60.0;

/** A text of the Curator's own strings. */
SString CuratorMenuText(const char* key)
{
    // The texts are looked up under this source file's own name, so moving this helper to another
    // file changes which string pak it asks for.
    const auto pak = SText::Get()->GetStringPak(__FILE__);
    return pak->GetString(key);
}

SMenuItemInfo CuratorMenuItem(const SString& text, long value)
{
    SMenuItemInfo item;
    item.m_Text = text;
    item.m_lValue = static_cast<std::int32_t>(value);
    return item;
}

// A disabled row, so it cannot be chosen, and PerformStretchAction has no case for its value.
SMenuItemInfo CuratorMenuSeparator()
{
    SMenuItemInfo item;
    item.m_lValue = SCuratorController::kStretchSeparator;
    item.m_bEnabled = false;
    item.m_bSeparator = true;
    return item;
}
} // namespace

// ----- searches -----

bool SCuratorController::GetCues(const std::list<long>& scopes, eQueryCueType first, long firstValue,
                                 eQueryCueType second, long secondValue)
{
    // A caller may pass the state's own scope list back in, and then there is nothing to copy.
    if (&scopes != &m_pSearch->m_Scope)
        m_pSearch->m_Scope = scopes;
    m_pSearch->m_FirstCategory = first;
    m_pSearch->m_FirstValue = firstValue;
    // The state records an unset second category as eQueryKeyword, while the manager below still
    // receives the unset value. After QueryBase, for example, the state holds eQueryKeyword with
    // value 0, although the query ran without a second category.
    m_pSearch->m_SecondCategory = second == eQueryUnset ? eQueryKeyword : second;
    m_pSearch->m_SecondValue = secondValue;
    // The manager marks the state restored. It may read the scopes while it writes the state:
    // it gets its own copy.
    const std::list<long> scope = scopes;
    return SLibraryMgr::Get()->GetCues(*m_pSearch, scope, first, firstValue, second, secondValue);
}

bool SCuratorController::GetCuesFromString(const SString& text, const std::list<long>& scopes)
{
    // The library manager marks the category searches; a text search is marked here.
    m_pSearch->m_bRestored = true;
    // Copied for the same reason as in GetCues: the scopes may be the list inside the state that
    // the manager is about to write.
    const std::list<long> scope = scopes;
    return SLibraryMgr::Get()->GetCuesFromString(*m_pSearch, text, scope);
}

const std::list<long>* SCuratorController::GetCueSubList() const
{
    // This points into the live search state and is never null. The list behind it changes with
    // the next search or step through the history, so a caller that needs a lasting result must
    // copy it.
    return &m_pSearch->GetCueSubList();
}

bool SCuratorController::GetSearch1Values(eQueryCueType first, std::vector<std::pair<SString, long>>& values) const
{
    // The choices are drawn from the cues kept in the current state, so they follow the last
    // search or the restored history entry.
    return SLibraryMgr::Get()->GetSearch1Values(m_pSearch->m_FirstLevelCues, first, values);
}

bool SCuratorController::GetSearch2Values(eQueryCueType first, long firstValue, eQueryCueType second,
                                          std::vector<std::pair<SString, long>>& values) const
{
    return SLibraryMgr::Get()->GetSearch2Values(m_pSearch->m_SecondLevelCues, first, firstValue, second, values);
}

// ----- the history -----

void SCuratorController::SaveSearch()
{
    m_pHistory->AddSearch(*m_pSearch);
}

void SCuratorController::RestoreSearch(const SCuratorSupport& state)
{
    *m_pSearch = state;
    // Set after the assignment, which would otherwise overwrite it with the saved entry's flag.
    m_pSearch->m_bRestored = true;
}

bool SCuratorController::PreviousSearch()
{
    // Tested before the live search is added below, so a step that cannot be taken leaves the
    // history as it was.
    if (!m_pHistory->IsPreviousAvailable())
        return false;
    if (!m_pHistory->IsNextAvailable())
    {
        // On the live search: it becomes the newest entry, so that Forward returns to it.
        m_pHistory->AddSearch(*m_pSearch);
        // This step only lands on the entry just added, so its result is dropped; the step below
        // reaches the one before it. With A and B saved and C live, the history becomes A, B, C,
        // the first step gives C and the second gives B, which is restored.
        m_pHistory->PreviousSearch();
    }
    const SCuratorSearch* entry = m_pHistory->PreviousSearch();
    if (entry == nullptr)
        return false;
    RestoreSearch(entry->GetState());
    return true;
}

bool SCuratorController::NextSearch()
{
    if (!m_pHistory->IsNextAvailable())
        return false;
    // It may take ownership of the entry handed back, so it has to live until RestoreSearch has
    // copied the state out of it.
    std::unique_ptr<SCuratorSearch> owned;
    const SCuratorSearch* entry = m_pHistory->NextSearch(owned);
    if (entry == nullptr)
        return false;
    RestoreSearch(entry->GetState());
    return true;
}

// ----- the search panel's state -----

void SCuratorController::SetSearchText(SCuratorSearchState& state, const SString& text) const
{
    state.SetText(text);
}

void SCuratorController::SetSearchScopes(SCuratorSearchState& state, const std::list<long>& scopes) const
{
    state.SetScopes(scopes);
}

void SCuratorController::SetSearchCategory(SCuratorSearchState& state, bool first, long category) const
{
    state.SetCategory(first, category);
}

void SCuratorController::SetSearchValue(SCuratorSearchState& state, bool first, long value) const
{
    state.SetValue(first, value);
}

void SCuratorController::WidenSearchCategories(SCuratorSearchState& state) const
{
    state.WidenCategories();
}

bool SCuratorController::QueryBase(const SCuratorSearchState& state)
{
    // Both categories stay unset, so the scopes alone decide the result.
    return GetCues(state.GetScopes(), eQueryUnset, 0, eQueryUnset, 0);
}

bool SCuratorController::QueryFirstLevel(const SCuratorSearchState& state)
{
    // The second category is left out even when the panel has one chosen, and so is any search
    // text.
    return GetCues(state.GetScopes(), static_cast<eQueryCueType>(state.GetCategory(true)), state.GetValue(true),
                   eQueryUnset, 0);
}

bool SCuratorController::Search(SCuratorSearchState& state)
{
    state.CountSearch();
    // Text takes precedence: while there is any, the chosen categories and their values play no
    // part.
    if (!state.GetText().IsEmpty())
        return GetCuesFromString(state.GetText(), state.GetScopes());
    return GetCues(state.GetScopes(), static_cast<eQueryCueType>(state.GetCategory(true)), state.GetValue(true),
                   static_cast<eQueryCueType>(state.GetCategory(false)), state.GetValue(false));
}

std::shared_ptr<SCueTextSearch> SCuratorController::StartTextSearch(SCuratorSearchState& state, size_t count,
                                                                     bool& whole)
{
    // A new search takes the number after the highest used so far, but the counter itself moves
    // only once the search has really run, so an empty text uses up no number.
    return StartTextSearch(state, count, whole, m_ulTextSearches + 1);
}

bool SCuratorController::IsSearchPartial() const
{
    // Zero marks a whole result, and a partial one carries the number of its text search.
    return m_pSearch->m_ulPartialSearch != 0;
}

std::shared_ptr<SCueTextSearch> SCuratorController::StartTextSearchAgain(SCuratorSearchState& state, size_t count,
                                                                          bool& whole)
{
    whole = false;
    if (!IsSearchPartial())
        return nullptr;
    // The search keeps its old number, so that history entries saved from the earlier partial
    // result are still found when TakeTextSearch delivers the whole one.
    return StartTextSearch(state, count, whole, m_pSearch->m_ulPartialSearch);
}

std::shared_ptr<SCueTextSearch> SCuratorController::StartTextSearch(SCuratorSearchState& state, size_t count,
                                                                     bool& whole, unsigned long number)
{
    whole = false;
    // An empty text starts nothing: the search is not counted and the current result stays.
    if (state.GetText().IsEmpty())
        return nullptr;
    state.CountSearch();
    SLibraryMgr* library = SLibraryMgr::Get();
    std::shared_ptr<SCueTextSearch> search = library->MakeTextSearch(state.GetText(), state.GetScopes());
    // Only the first cues are looked for here, so that the panel has something to show at once;
    // the answer tells whether they are already the whole result.
    whole = search->FindFirst(count);
    m_pSearch->m_bRestored = true;
    library->SetCuesFromString(*m_pSearch, search->GetText(), search->GetFirstCues());
    // A repeated search brings an older number, which must not turn the counter back: with the
    // counter at 5, repeating search 3 leaves it at 5, and the next new search gets 6.
    m_ulTextSearches = std::max(m_ulTextSearches, number);
    // Marked only after the manager has written the state, so that the writing cannot undo the
    // mark.
    if (!whole)
        m_pSearch->m_ulPartialSearch = number;
    // The search is handed back even when its result is whole, so callers must look at the flag,
    // not at the pointer, to know whether work remains.
    return search;
}

void SCuratorController::TakeTextSearch(const SCueTextSearch& search)
{
    // The number of the search whose first cues the current result holds; the entries saved
    // from it take the whole result as well.
    const unsigned long number = m_pSearch->m_ulPartialSearch;
    m_pSearch->m_bRestored = true;
    SLibraryMgr::Get()->SetCuesFromString(*m_pSearch, search.GetText(), search.GetAllCues());
    m_pHistory->TakeWholeResult(number, search.GetAllCues());
}

bool SCuratorController::PreviousSearch(SCuratorSearchState& state)
{
    // The panel's state is touched only after a successful step, and it is then filled from the
    // search just restored.
    if (!PreviousSearch())
        return false;
    state.Restore(*m_pSearch);
    return true;
}

bool SCuratorController::NextSearch(SCuratorSearchState& state)
{
    if (!NextSearch())
        return false;
    state.Restore(*m_pSearch);
    return true;
}

// ----- tempo -----

bool SCuratorController::TapButtonPressed()
{
    const bool ready = m_TapTempo.Tap();
    // Beats per minute from the mean seconds between taps, rounded to the nearest whole number:
    // 0.5 s gives 120, and 0.47 s gives 127.66 and so 128. A zero interval is kept out of the
    // division and leaves the last tempo standing.
    if (ready && m_TapTempo.GetMeanInterval() > 0.0f)
        m_lTappedTempo = static_cast<long>(std::floor(60.0 / m_TapTempo.GetMeanInterval() + 0.5));
    return ready;
}

SString SCuratorController::GetTapTempoSearchString() const
{
    return GetTempoSearchString(m_lTappedTempo);
}

SString SCuratorController::GetTempoSearchString(long tempo)
{
    if (tempo <= 0)
        return SString();
    // The range reaches five either way but never below 1: 120 gives "T 115-125, Tap = 120", and 3
    // gives "T 1-8, Tap = 3".
    const long low = tempo >= 6 ? tempo - 5 : 1;
    const long high = tempo + 5;
    return SString(juce::String::formatted("T %ld-%ld, Tap = %ld", low, high, tempo));
}

void SCuratorController::SelectSearchUsingTempo(float tempo, const STime& start, const STime& length)
{
    if (m_pTarget == nullptr)
        return;
    // The fraction is cut off here, not rounded as for the tapped tempo: 119.9 searches around
    // 119.
    const long whole = static_cast<long>(tempo);
    m_pTarget->QueryTempoUsingString(whole, GetTempoSearchString(whole), start, length);
    m_PreviewOffset = start;
    if (m_bPreviewWithTimeline)
    {
        STime at = start;
        SBroadcast::Get()->BroadcastWithCurId(kMsgSequencePlaybackAction, reinterpret_cast<void*>(std::uintptr_t{0}),
                                              &at);
    }
}

// ----- tempo versions -----

void SCuratorController::GetStretchMenuItems(std::vector<SMenuItemInfo>& items)
{
    items.clear();
    // The menu values of versions are valid only until the next call, because PerformStretchAction
    // looks them up in this map. Without a source file or with the cue offline the map stays
    // empty, and deleting all tempos is the only item offered.
    m_StretchVersions.clear();
    std::vector<SStretchSettings> versions;
    m_Cue.GetStretchedSettings(versions);
    const SSoundFile* file = m_pElement != nullptr ? m_pElement->GetSourceFile() : nullptr;
    if (file != nullptr && m_Cue.IsOnline())
    {
        SStretchSettings inUse;
        // The version in use is read from the element's own source file, so the tick shows what is
        // really loaded.
        inUse.CopyStretchSettings(*file);
        const bool stretched = inUse.IsStretchedOrPitched();
        // Stands unless a listed version matches below. A stretched file that matches none of them
        // leaves it so, with no item ticked.
        m_lStretchInUse = kStretchOriginal;
        items.push_back(CuratorMenuItem(CuratorMenuText("MENU_NEW_TEMPO"), kStretchNewTempo));
        if (stretched)
            items.push_back(CuratorMenuItem(CuratorMenuText("MENU_DELETE_TEMPO"), kStretchDeleteTempo));
        items.push_back(CuratorMenuSeparator());
        SMenuItemInfo original =
            CuratorMenuItem(SStretchSettings().GetDescriptionGivenTempo(m_Cue.GetTempo2()), kStretchOriginal);
        original.m_bTicked = !stretched;
        items.push_back(original);
        // Versions are numbered upwards in the order the cue lists them, so after a version is
        // added or deleted the same value can mean another one.
        long value = kStretchFirstVersion;
        for (const SStretchSettings& version : versions)
        {
            m_StretchVersions[value] = version;
            SMenuItemInfo item = CuratorMenuItem(version.GetDescriptionComputeTempo(m_Cue.GetTempo2()), value);
            if (version == inUse)
            {
                item.m_bTicked = true;
                m_lStretchInUse = value;
            }
            items.push_back(item);
            ++value;
        }
        items.push_back(CuratorMenuSeparator());
        items.push_back(CuratorMenuItem(CuratorMenuText("MENU_DELETE_TEMPOS"), kStretchDeleteCueTempos));
    }
    items.push_back(CuratorMenuItem(CuratorMenuText("MENU_DELETE_ALL_TEMPOS"), kStretchDeleteAllTempos));
}

bool SCuratorController::PerformStretchAction(long value, const STime& length)
{
    switch (value)
    {
    case kStretchNewTempo: {
        // The preview stops before the dialog opens, and the target hears of it.
        StopPlayAndNotify();
        std::unique_ptr<SSoundStretchDlgBase> dialog = m_StretchDialogMaker ? m_StretchDialogMaker() : nullptr;
        if (dialog == nullptr)
            return false;
        dialog->SetTitle(m_Cue.GetCueName());
        dialog->SetTempoOriginal(m_Cue.GetTempo2());
        // This length is only what the dialog shows; the element is built with the length the
        // caller passed.
        dialog->SetLengthOriginal(STime(kStretchOriginalLength));
        if (!dialog->Show())
            return false;
        const SStretchSettings wanted = dialog->GetStretchSettings();
        if (InsertCueCurator(wanted, length, false))
            return true;
        // A version that could not be made leaves the original playing.
        InsertCueCurator(SStretchSettings(), length, false);
        return false;
    }
    case kStretchDeleteTempo: {
        const auto found = m_StretchVersions.find(m_lStretchInUse);
        if (found == m_StretchVersions.end())
            return false;
        // A copy, because the reload below could lead to a new menu being built, which clears the
        // map the entry lives in.
        const SStretchSettings version = found->second;
        // The original is loaded first, so that the element no longer uses the stretched file when
        // it is deleted.
        InsertCueCurator(SStretchSettings(), length, false);
        m_Cue.DeleteStretchedFiles(version);
        return true;
    }
    case kStretchDeleteCueTempos:
        InsertCueCurator(SStretchSettings(), length, false);
        m_Cue.DeleteStretchedFiles();
        return true;
    case kStretchDeleteAllTempos:
        // Of the delete actions only this one asks first, as it reaches beyond the current cue; on
        // Cancel nothing is reloaded or deleted.
        if (!SMessageDialog::Get()->ShowMessage("CURATOR_DELETE_ALL_TEMPOS", SMessageDialogBase::kErrTypeOkCancel))
            return false;
        InsertCueCurator(SStretchSettings(), length, false);
        m_Cue.DeleteALLStretchedFiles();
        return true;
    case kStretchOriginal:
        // Decided before the reload, which may change the playing state. The request makes the
        // jukebox play this cue again in its new tempo instead of moving on to the next.
        if (m_bPlaying && m_bJukebox)
            m_bReplayRequested = true;
        return InsertCueCurator(SStretchSettings(), length, false);
    default:
        break;
    }
    // Values below the first version belong to the fixed menu commands, so one that reached this
    // point has no action.
    if (value < kStretchFirstVersion)
        return false;
    const auto found = m_StretchVersions.find(value);
    if (found == m_StretchVersions.end())
        return false;
    if (m_bPlaying && m_bJukebox)
        m_bReplayRequested = true;
    const SStretchSettings version = found->second;
    return InsertCueCurator(version, length, false);
}
