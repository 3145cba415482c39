// The search panel's searches: the list by the filters or the text, text and tempo searches,
// the sensory searches, the history, and the cue the panel shows.

#include "mainwindow/search/SStoreComponent.h"

#include "curator/controller/SCuratorHost.h"
#include "curator/search/SCuratorSearch.h"
#include "curator/search/SCuratorSearchState.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/manager/SLibraryMgr.h"
#include "library/search/SCueTextSearch.h"
#include "library/search/SStringIDValueContainer.h"

// ----- set-up and the scopes -----

void SStoreComponent::SetupCueElements()
{
    m_Results.Setup();
    m_Preview.ResetLength();
    m_Filters.BuildScopeList();
    resized();
    if (SUserPrefs* prefs = SUserPrefs::Get())
    {
        // The saved categories go in before the filters are refilled and the list is first loaded;
        // without preferences the categories stay as they are.
        m_Curator.SetSearchCategory(m_Search, true, prefs->GetSearch1Type());
        m_Curator.SetSearchCategory(m_Search, false, prefs->GetSearch2Type());
    }
    m_Filters.RefillFilters();
    LoadCueList();
}

void SStoreComponent::ScopeValueChanged()
{
    m_Filters.RebuildScopesFromBoxes();
    m_Filters.RefillFilters();
    float tempo = 0.0f;
    STime start;
    STime length;
    // The host is asked for the marker parameters last, after the null check and the auto-show
    // check. When it gives them, the tempo search takes the place of the reload.
    if (m_pHost != nullptr && m_pHost->MarkersAutoShow() && m_pHost->GetMarkersTempoSearchParams(tempo, start, length))
        m_Curator.SelectSearchUsingTempo(tempo, start, length);
    else
        ReloadKeepingCue();
    m_Results.GetTable().getHeader().resizeAllColumnsToFit(m_Results.GetTable().getVisibleContentWidth());
}

void SStoreComponent::FilterChosen()
{
    ReloadKeepingCue();
    m_Results.GetTable().getHeader().resizeAllColumnsToFit(m_Results.GetTable().getVisibleContentWidth());
}

// ----- loading the list -----

void SStoreComponent::LoadCueList()
{
    ShowCueProperties(false);
    // Otherwise the full result of an earlier text search could arrive later and replace the list
    // loaded here.
    CancelComingSearch();
    // A text search lists by the text, the filters' combos at their first item.
    const juce::String typed = m_Search.GetText().GetJuceString();
    if (typed.isNotEmpty())
    {
        m_Filters.ShowValuesOfTextSearch();
        // Column 0 means no sorted column, so a search such as "L 1234" keeps its cues in the
        // order the search gives them. It also makes TableTakesSearchOrder true just below.
        if (typed.startsWith("L ") || typed.startsWith("l "))
            m_Results.GetTable().getHeader().setSortColumnId(0, true);
        if (TableTakesSearchOrder())
        {
            StartTextSearch();
            return;
        }
    }
    m_Curator.Search(m_Search);
    RefreshCueList();
}

// A first page can be shown early only if its rows stay on top once the rest arrives. That holds
// with no sorting, or with names ascending, the order in which a search hands over its cues.
bool SStoreComponent::TableTakesSearchOrder() const
{
    const juce::TableHeaderComponent& header = m_Results.GetTable().getHeader();
    const int column = header.getSortColumnId();
    return column == 0 || (column == SStoreTableModel::kColumnName && header.isSortedForwards());
}

void SStoreComponent::StartTextSearch(bool again)
{
    size_t rows = m_FirstPageRows;
    // Zero means measure the table: 20 whole rows on screen ask for 21, covering a row cut off at
    // the bottom, and a table without height still asks for 1.
    if (rows == 0)
        rows = static_cast<size_t>(std::max(1, m_Results.GetTable().getNumRowsOnScreen() + 1));
    bool whole = false;
    std::shared_ptr<SCueTextSearch> search =
        again ? m_Curator.StartTextSearchAgain(m_Search, rows, whole) : m_Curator.StartTextSearch(m_Search, rows, whole);
    m_lComingCueID = 0;
    // Set before RefreshCueList, which reads it to tell a first page from a whole result. A search
    // that is already whole is not kept, so no job starts for it.
    if (search != nullptr && !whole)
        m_pComingSearch = search;
    RefreshCueList();
    if (m_pComingSearch == nullptr)
        return;
    // The panel may be gone by the time the job ends; the pointer is then null and the message
    // does nothing. The job shares ownership of the search, and the result goes back to the panel
    // on the message thread.
    const juce::Component::SafePointer<SStoreComponent> panel(this);
    m_pSearchWorker->Run([search, panel] {
        search->FindAll();
        juce::MessageManager::callAsync([search, panel] {
            if (SStoreComponent* owner = panel.getComponent())
                owner->TextSearchFound(search);
        });
    });
}

void SStoreComponent::TextSearchFound(const std::shared_ptr<SCueTextSearch>& search)
{
    // The message may have been queued before the search was cancelled or replaced, so only the
    // search still waited for is taken.
    if (search != m_pComingSearch || search->IsCancelled())
        return;
    // Reset before RefreshCueList, so that the list counts as whole and an empty one can clear the
    // cue.
    m_pComingSearch.reset();
    m_Curator.TakeTextSearch(*search);
    // A cue left waiting by a history step goes before the one now previewed; 0 means none is
    // waiting.
    const long id = m_lComingCueID > 0 ? m_lComingCueID : m_Curator.GetCueInfo().GetCueID();
    m_lComingCueID = 0;
    RefreshCueList();
    SetupCuePropertiesByID(id);
}

// Cancelling tells the running job to stop; dropping the pointer makes TextSearchFound turn away a
// message already on its way. It does not wait for the job.
void SStoreComponent::CancelComingSearch()
{
    if (m_pComingSearch == nullptr)
        return;
    m_pComingSearch->Cancel();
    m_pComingSearch.reset();
    m_lComingCueID = 0;
}

// The old worker is left idle before it is replaced. There must already be a worker, as it is used
// without a null check.
void SStoreComponent::SetSearchWorker(std::unique_ptr<SStoreSearchWorker> worker)
{
    CancelComingSearch();
    m_pSearchWorker->Wait();
    m_pSearchWorker = std::move(worker);
}

void SStoreComponent::RefreshCueList()
{
    // An empty first page does not clear the cue, since the rest of the search may still bring
    // rows.
    if (!m_Results.ShowResult(m_pComingSearch != nullptr) || m_pComingSearch != nullptr)
        return;
    if (m_Results.GetRows().empty() && m_Curator.GetCueInfo().GetCueID() > 0)
        ClearCueListSelection();
}

void SStoreComponent::ReloadKeepingCue()
{
    // Taken before loading, because an empty result makes RefreshCueList clear the panel's cue.
    const long id = m_Curator.GetCueInfo().GetCueID();
    {
        const BusyScope busy(*this);
        LoadCueList();
    }
    SetupCuePropertiesByID(id);
}

void SStoreComponent::SetSearchBoxText(const SString& text, bool notify)
{
    const BusyScope busy(*this);
    m_SearchBox.setText(text.GetJuceString(), notify);
}

void SStoreComponent::ClearSearchText()
{
    m_Curator.SetSearchText(m_Search, SString());
    SetSearchBoxText(SString(), false);
}

void SStoreComponent::SetSearchText(const SString& text)
{
    // The box keeps what its filter lets in; the search uses the same text.
    m_SearchBox.setText(text.GetJuceString(), true);
    m_Curator.SetSearchText(m_Search, SString(m_SearchBox.getText()));
    // The search runs on the next line, so the text timer has nothing left to start.
    StopTimer(kTimerSearchText);
    ReloadKeepingCue();
}

// Searches with the text "L " and the cue's number, so cue 1234 gives "L 1234". The search being
// left is saved first, while its text is still in place.
void SStoreComponent::LoadCueListLikeCue(long cueId)
{
    m_Curator.SaveSearch();
    const BusyScope busy(*this);
    m_Curator.SetSearchText(m_Search, SString(juce::String("L ") + juce::String(cueId)));
    m_SearchBox.setText(m_Search.GetText().GetJuceString(), true);
    LoadCueList();
    SetupCuePropertiesByID(cueId);
}

// ----- tempo and sensory searches -----

void SStoreComponent::TapPressed()
{
    if (m_Curator.TapButtonPressed())
        SetupSearchUsingString(m_Curator.GetTappedTempo(), m_Curator.GetTapTempoSearchString());
}

void SStoreComponent::SetupSearchUsingString(long tempo, const SString& text)
{
    m_Curator.SaveSearch();
    const BusyScope busy(*this);
    // Sorting by tempo also makes TableTakesSearchOrder false, so LoadCueList searches in one go
    // and the row lookup below sees the whole result, not a first page.
    m_Results.GetTable().getHeader().setSortColumnId(SStoreTableModel::kColumnTempo, true);
    m_Curator.SetSearchText(m_Search, text);
    SetSearchBoxText(text, false);
    LoadCueList();
    // The match is exact: a tapped 120 finds a cue at 120.0 but not one at 120.4. Without a match
    // the selection is dropped and playing stops.
    const int row = m_Results.GetTableModel().FindItemWhereTempo(tempo);
    if (row < 0)
    {
        if (!m_Results.GetRows().empty())
            m_Results.GetTable().deselectAllRows();
        StopPlaying(false);
        return;
    }
    m_Results.GetTable().selectRow(row, false, true);
    m_Results.GetTable().scrollToEnsureRowIsOnscreen(row);
    SetupCueProperties(row, true);
    // The cue found may be the one previewed already, which SetCue leaves as it was arranged:
    // it takes the length the field shows before it plays (a marked range's length, say). With
    // the original length in use the cue keeps its natural length, and the field shows that.
    const SUICueInfoPtr& found = m_Results.GetRows()[static_cast<size_t>(row)];
    if (found != nullptr && m_Curator.GetCueInfo().GetCueID() == found->GetCueID())
        m_Preview.TakeFieldLength();
    StartPlaying(true);
}

bool SStoreComponent::IsSensoryItemEnabled(int item) const
{
    return SCuratorSearchState::IsSensoryItemEnabled(item, m_Curator.GetCueInfo().GetCueID() > 0);
}

void SStoreComponent::RunSensorySearch(int item)
{
    const SCuratorSearchState::SSensoryRule* rule = SCuratorSearchState::FindSensoryRule(item);
    if (rule == nullptr || !IsSensoryItemEnabled(item))
        return;
    // A copy, as the steps below can change the panel's cue.
    const SCueInfo cue = m_Curator.GetCueInfo();
    switch (rule->m_Action)
    {
    case SCuratorSearchState::eSensoryAction::kLikeCue: LoadCueListLikeCue(cue.GetCueID()); return;
    case SCuratorSearchState::eSensoryAction::kNextTempo:
    case SCuratorSearchState::eSensoryAction::kNextIntensity:
    {
        int row = -1;
        // The row is looked for with the panel's own selection changes switched off.
        {
            const BusyScope busy(*this);
            SStoreTableModel& model = m_Results.GetTableModel();
            const int index = model.FindItem(cue.GetCueID());
            const SUICueInfo* shown = index >= 0 ? m_Results.GetRows()[static_cast<size_t>(index)].get() : nullptr;
            // A step up from tempo 120 takes the lowest tempo from 121 on, so of 120.5, 124 and
            // 122 it picks 122. Intensity moves by at least 50: from 300 up, the lowest from 350
            // on. Equal values go to the first row. A cue that is not in the list gives no step.
            if (shown != nullptr)
                row = rule->m_Action == SCuratorSearchState::eSensoryAction::kNextTempo
                          ? model.MoveCueSelectionToNextTempo(shown->GetTempo2(), rule->m_bUpward)
                          : model.MoveCueSelectionToNextIntensity(shown->GetIntensity(), rule->m_bUpward);
        }
        if (row >= 0)
        {
            // Saved only once a row is found, so a step that leads nowhere adds nothing to the
            // history.
            m_Curator.SaveSearch();
            SetupCueProperties(row, false);
        }
        return;
    }
    case SCuratorSearchState::eSensoryAction::kFilter:
    {
        const std::optional<SCuratorSearchState::SFilter> filter = SCuratorSearchState::SensoryFilterFor(*rule, cue);
        if (!filter)
            return;
        m_Curator.SaveSearch();
        m_Filters.SetFirstFilter(filter->m_Category, filter->m_lValue);
        ReloadKeepingCue();
        return;
    }
    }
}

// ----- the history -----

void SStoreComponent::HistoryStepped(bool back)
{
    const bool moved = back ? m_Curator.PreviousSearch(m_Search) : m_Curator.NextSearch(m_Search);
    if (moved)
        UpdateCurrentSearchParams();
}

void SStoreComponent::UpdateCurrentSearchParams()
{
    CancelComingSearch();
    // The search state holds the entry's scopes, filters and text; the widgets show them.
    {
        // Busy while the widgets are filled, so that the panel's own changes are not handled as
        // the user's.
        const BusyScope busy(*this);
        m_Filters.ShowSearchState();
        ShowCueProperties(false);
        SetSearchBoxText(m_Search.GetText(), false);
        if (!m_Search.GetText().IsEmpty())
            m_Filters.ShowValuesOfTextSearch();
    }
    // Read first, because refreshing an empty list below clears the panel's cue.
    const long cue = m_Curator.GetSearchState().m_CurrentCueID;
    if (m_Curator.IsSearchPartial())
        SearchPartialEntryAgain();
    else
        RefreshCueList(); // The entry's own lists; no new query.
    SetupCuePropertiesByID(cue);
    // The entry's cue, not on its first page, is shown when the rest comes.
    if (IsSearchComing() && cue > 0 && m_Results.GetTableModel().FindItem(cue) < 0)
        m_lComingCueID = cue;
    ShowCueProperties(m_Curator.GetCueInfo().GetCueID() > 0);
}

void SStoreComponent::SearchPartialEntryAgain()
{
    // An entry saved while its text search was still coming holds only the first cues: the
    // search runs again, in two parts when the table's order lets it, and the whole result
    // completes the entry as well.
    if (TableTakesSearchOrder())
    {
        StartTextSearch(true);
        return;
    }
    // In another sort order a first page might not hold the table's top rows, so the whole search
    // runs here at once.
    m_Curator.Search(m_Search);
    RefreshCueList();
}

// ----- the cue the panel shows -----

void SStoreComponent::SetupCueProperties(int row, bool force)
{
    const std::vector<SUICueInfoPtr>& rows = m_Results.GetRows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(row)] == nullptr)
        return;
    SCueInfo cue;
    // The row supplies just the ID; the full record comes from the library. If the library lacks
    // it, the panel keeps its present cue.
    if (!SLibraryMgr::Get()->GetCueFromID(rows[static_cast<size_t>(row)]->GetCueID(), cue))
        return;
    // Choosing a cue ends the wait for a history entry's cue; otherwise TextSearchFound would
    // later jump away from this one.
    m_lComingCueID = 0;
    m_Results.GetTable().scrollToEnsureRowIsOnscreen(row);
    ShowCue(cue, force);
}

void SStoreComponent::SetupCueProperties(bool force)
{
    ShowCue(m_Curator.GetCueInfo(), force);
}

// The inspector and the upgrade button are updated even for the cue shown last; the rest is
// skipped for it unless forced. An ID of 0 or less puts the panel in its state without a cue.
void SStoreComponent::ShowCue(const SCueInfo& cue, bool force)
{
    if (m_pHost != nullptr)
    {
        if (SCuratorInspectorStore* inspector = m_pHost->GetInspectorStore())
            inspector->SetCue(cue);
        m_pHost->UpdateAddUpgradeButton(cue);
    }
    if (cue.GetCueID() > 0)
    {
        if (!force && cue.GetCueID() == m_lLastShownId)
            return;
        ShowCueProperties(true);
        m_Preview.UpdatePurchaseButtons(cue);
        SetCue(cue);
        m_lLastShownId = cue.GetCueID();
        return;
    }
    ShowCueProperties(false);
    m_Preview.DisableAction();
    AppModeChange();
    m_Preview.UpdateInsertMenu(false);
}

// A cue missing from the list loses its row selection but stays the previewed cue. Selecting
// happens while busy, so RowsDragged ignores it and the cue is set up here directly.
void SStoreComponent::SetupCuePropertiesByID(long cueId)
{
    const int row = m_Results.GetTableModel().FindItem(cueId);
    if (row < 0)
    {
        const BusyScope busy(*this);
        m_Results.GetTable().deselectAllRows();
        return;
    }
    const BusyScope busy(*this);
    m_Results.GetTable().selectRow(row, false, true);
    m_Results.GetTable().scrollToEnsureRowIsOnscreen(row);
    SetupCueProperties(row, true);
}

void SStoreComponent::RowsDragged()
{
    if (m_bBusy)
        return;
    const int row = m_Results.GetTable().getSelectedRow();
    if (row >= 0)
        SetupCueProperties(row, true);
}

const SUICueInfo* SStoreComponent::GetSelectedRow() const
{
    const std::vector<SUICueInfoPtr>& rows = m_Results.GetRows();
    const int row = m_Results.GetTable().getSelectedRow();
    // The row is checked against the list as well, since the table's selection may lie beyond rows
    // that have since been replaced.
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].get() : nullptr;
}

void SStoreComponent::ClearCueListSelection()
{
    // Forgotten here because ShowCue leaves it alone when there is no cue; the same cue chosen
    // again would otherwise count as already shown.
    m_lLastShownId = 0;
    {
        const BusyScope busy(*this);
        m_Results.GetTable().deselectAllRows();
    }
    m_Curator.SetCueInfo(SCueInfo(), m_Curator.GetTargetLength());
    SetupCueProperties(false);
}

void SStoreComponent::SetCue(const SCueInfo& cue)
{
    // A cue already loaded is left alone, which keeps its present arrangement even when ShowCue is
    // forced.
    if (cue.GetCueID() <= 0 || m_Curator.GetCueInfo().GetCueID() == cue.GetCueID())
        return;
    juce::MouseCursor::showWaitCursor();
    // As AppModeChange, for the cue about to be loaded.
    m_Preview.UpdatePurchaseButtons(cue);
    m_Preview.UpdateInsertMenu(true);
    m_Preview.UpdateInsertMenu(false);
    long startBlock = 0;
    const STime original = m_Preview.LengthForCue(cue, startBlock);
    m_Curator.SetCueInfo(cue, m_Curator.GetTargetLength());
    // The start block comes from LengthForCue above and is applied after the cue is loaded, as it
    // picks a variation of that cue. A length of zero leaves the variation as loaded.
    if (original.GetSeconds() > 0.0)
        m_Curator.SetVariationUsingBlockNumber(startBlock);
    juce::MouseCursor::hideWaitCursor();
}

void SStoreComponent::ShowCueProperties(bool show)
{
    if (m_pHost != nullptr)
        if (SCuratorInspectorStore* inspector = m_pHost->GetInspectorStore())
            inspector->ShowCueInfo(show);
    // Done with or without a host, so showing or hiding a cue also refreshes the history buttons.
    m_Results.UpdateHistoryButtons();
}
