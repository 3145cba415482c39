// The search panel's searches: the scope boxes, the two filters, text and tempo searches,
// the history, and the cue the panel shows.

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

namespace
{
bool StoreSearchShowsConsumerCues()
{
    SAppPrefs* app = SAppPrefs::Get();
    SUserPrefs* user = SUserPrefs::Get();
    return app != nullptr && user != nullptr && app->GetConsumerApp() && user->GetShowConsumerCues();
}

void StoreSearchFillCombo(juce::ComboBox& combo, const std::vector<std::pair<SString, long>>& items)
{
    combo.clear(juce::dontSendNotification);
    for (const auto& [text, value] : items)
        combo.addItem(text.GetJuceString(), static_cast<int>(value + 1));
}

/**
    Fills a value list and selects the wanted value, else the first; an empty list shows "---".
    Answers the value selected (0 for none).
*/
long StoreSearchShowValues(juce::ComboBox& combo, const std::vector<std::pair<SString, long>>& values, long wanted)
{
    StoreSearchFillCombo(combo, values);
    if (values.empty())
    {
        combo.addItem("---", 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        return 0;
    }
    long chosen = values.front().second;
    for (const auto& value : values)
        if (value.second == wanted)
            chosen = wanted;
    combo.setSelectedId(static_cast<int>(chosen + 1), juce::dontSendNotification);
    return chosen;
}
} // namespace

// ----- set-up and the scopes -----

void SStoreComponent::SetupCueElements()
{
    m_TableModel.Setup(&m_Rows, &m_Table, this);
    m_Curator.SetTargetLength(m_DefaultLength);
    m_LengthField.SetTime(m_DefaultLength);
    BuildScopeList();
    if (SUserPrefs* prefs = SUserPrefs::Get())
    {
        m_Curator.SetSearchCategory(m_Search, true, prefs->GetSearch1Type());
        m_Curator.SetSearchCategory(m_Search, false, prefs->GetSearch2Type());
    }
    m_Table.getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
    RefillFilters();
    LoadCueList();
}

void SStoreComponent::BuildScopeList()
{
    std::vector<SStringIDValueContainer> switches;
    SLibraryMgr::Get()->GetScopeValues(switches);
    m_ScopeBoxes.clear();
    for (const SStringIDValueContainer& entry : switches)
    {
        auto box = std::make_unique<SButtonLabelValue>(entry.m_Text.GetJuceString(), entry.m_ID);
        box->setToggleState(entry.m_Value, juce::dontSendNotification);
        box->addListener(this);
        addAndMakeVisible(*box);
        addAndMakeVisible(box->GetLabel());
        m_ScopeBoxes.push_back(std::move(box));
    }
    RebuildScopesFromBoxes();
    resized();
}

void SStoreComponent::RebuildScopesFromBoxes()
{
    std::list<long> scopes;
    for (const auto& box : m_ScopeBoxes)
        if (box->getToggleState())
            scopes.push_back(box->GetScopeId());
    if (StoreSearchShowsConsumerCues())
        scopes.push_back(SCuratorSearchState::kConsumerScope);
    m_Curator.SetSearchScopes(m_Search, scopes);
}

void SStoreComponent::SaveScopeSettings() const
{
    if (m_ScopeBoxes.empty())
        return;
    std::vector<SStringIDValueContainer> switches;
    for (const auto& box : m_ScopeBoxes)
        switches.push_back({SString(box->GetLabel().getText()), box->GetScopeId(), box->getToggleState()});
    if (SLibraryMgr* library = SLibraryMgr::Get())
        library->SetScopeValues(switches);
}

void SStoreComponent::ProLicensesClicked()
{
    // The filter values chosen now, kept where they still exist under the new scopes.
    const juce::String firstValue = m_Search1Values.getSelectedId() > 1 ? m_Search1Values.getText() : juce::String();
    const juce::String secondValue =
        firstValue.isNotEmpty() && m_Search2Values.getSelectedId() > 1 ? m_Search2Values.getText() : juce::String();
    if (SUserPrefs* prefs = SUserPrefs::Get())
        prefs->SetShowConsumerCues(!m_ProLicensesBox.getToggleState());
    ScopeValueChanged();
    const auto selectByText = [](juce::ComboBox& combo, const juce::String& text) {
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText(i) == text)
            {
                combo.setSelectedItemIndex(i, juce::sendNotificationSync);
                return;
            }
    };
    if (firstValue.isNotEmpty())
        selectByText(m_Search1Values, firstValue);
    if (secondValue.isNotEmpty())
        selectByText(m_Search2Values, secondValue);
    resized();
}

void SStoreComponent::ScopeValueChanged()
{
    RebuildScopesFromBoxes();
    RefillFilters();
    float tempo = 0.0f;
    STime start;
    STime length;
    if (m_pHost != nullptr && m_pHost->MarkersAutoShow() && m_pHost->GetMarkersTempoSearchParams(tempo, start, length))
        m_Curator.SelectSearchUsingTempo(tempo, start, length);
    else
        ReloadKeepingCue();
    m_Table.getHeader().resizeAllColumnsToFit(m_Table.getVisibleContentWidth());
}

// ----- the filters -----

void SStoreComponent::SetupSearchButton(bool first)
{
    std::vector<std::pair<SString, long>> types;
    SLibraryMgr* library = SLibraryMgr::Get();
    if (first)
        library->GetSearch1Types(m_Search.GetScopes(), types);
    else
        library->GetSearch2Types(m_Search.GetScopes(), static_cast<eQueryCueType>(m_Search.GetCategory(true)), types);
    // The stored category while the scopes still offer it, else the first they offer ("---" and 0 for none).
    const long stored = StoreSearchShowValues(first ? m_Search1Type : m_Search2Type, types, m_Search.GetCategory(first));
    m_Curator.SetSearchCategory(m_Search, first, stored);
}

void SStoreComponent::DrawSearch1List(long wanted)
{
    std::vector<std::pair<SString, long>> values;
    m_Curator.GetSearch1Values(static_cast<eQueryCueType>(m_Search.GetCategory(true)), values);
    m_Curator.SetSearchValue(m_Search, true, StoreSearchShowValues(m_Search1Values, values, wanted));
}

void SStoreComponent::DrawSearch2List(long wanted)
{
    std::vector<std::pair<SString, long>> values;
    m_Curator.GetSearch2Values(static_cast<eQueryCueType>(m_Search.GetCategory(true)), m_Search.GetValue(true),
                               static_cast<eQueryCueType>(m_Search.GetCategory(false)), values);
    m_Curator.SetSearchValue(m_Search, false, StoreSearchShowValues(m_Search2Values, values, wanted));
}

void SStoreComponent::RefillFilters()
{
    SetupSearchButton(true);
    SetupSearchButton(false);
    m_Curator.QueryBase(m_Search);
    DrawSearch1List(-1);
    m_Curator.QueryFirstLevel(m_Search);
    DrawSearch2List(-1);
}

void SStoreComponent::comboBoxChanged(juce::ComboBox* combo)
{
    // The preview's own combos are set in code without a notification: a change is the user's.
    if (combo == &m_VariationCombo)
    {
        if (combo->getSelectedId() > 0)
            m_Curator.SetVariation(combo->getSelectedId() - 1);
        return;
    }
    if (combo == &m_MoodCombo)
    {
        OnMoodChanged();
        return;
    }
    if (m_bBusy)
        return;
    m_Curator.SaveSearch();
    ClearSearchText();
    const long value = combo->getSelectedId() - 1;
    if (combo == &m_Search1Type)
    {
        m_Curator.SetSearchCategory(m_Search, true, value);
        if (SUserPrefs* prefs = SUserPrefs::Get())
            prefs->SetSearch1Type(value);
        SetupSearchButton(false);
        m_Curator.QueryBase(m_Search);
        DrawSearch1List(-1);
        m_Curator.QueryFirstLevel(m_Search);
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search1Values)
    {
        m_Curator.SetSearchValue(m_Search, true, value);
        m_Curator.QueryFirstLevel(m_Search);
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search2Type)
    {
        m_Curator.SetSearchCategory(m_Search, false, value);
        if (SUserPrefs* prefs = SUserPrefs::Get())
            prefs->SetSearch2Type(value);
        m_Curator.QueryFirstLevel(m_Search);
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search2Values)
        m_Curator.SetSearchValue(m_Search, false, value);
    else
        return;
    ReloadKeepingCue();
    m_Table.getHeader().resizeAllColumnsToFit(m_Table.getVisibleContentWidth());
}

void SStoreComponent::SetupSearch1Items(eQueryCueType category, long value)
{
    m_Curator.SetSearchCategory(m_Search, true, category);
    SetupSearchButton(true);
    m_Curator.QueryBase(m_Search);
    DrawSearch1List(value);
    ClearSearchText();
    m_Curator.QueryFirstLevel(m_Search);
    DrawSearch2List(-1);
    ReloadKeepingCue();
}

// ----- loading the list -----

void SStoreComponent::ShowValuesOfTextSearch()
{
    // The value fields keep their stored values; the combos show their first item.
    if (m_Search1Values.getNumItems() > 0)
        m_Search1Values.setSelectedItemIndex(0, juce::dontSendNotification);
    if (m_Search2Values.getNumItems() > 0)
        m_Search2Values.setSelectedItemIndex(0, juce::dontSendNotification);
}

void SStoreComponent::LoadCueList()
{
    ShowCueProperties(false);
    CancelComingSearch();
    // A text search lists by the text, the filters' combos at their first item.
    const juce::String typed = m_Search.GetText().GetJuceString();
    if (typed.isNotEmpty())
    {
        ShowValuesOfTextSearch();
        if (typed.startsWith("L ") || typed.startsWith("l "))
            m_Table.getHeader().setSortColumnId(0, true);
        if (TableTakesSearchOrder())
        {
            StartTextSearch();
            return;
        }
    }
    m_Curator.Search(m_Search);
    RefreshCueList();
}

bool SStoreComponent::TableTakesSearchOrder() const
{
    const juce::TableHeaderComponent& header = m_Table.getHeader();
    const int column = header.getSortColumnId();
    return column == 0 || (column == SStoreTableModel::kColumnName && header.isSortedForwards());
}

void SStoreComponent::StartTextSearch(bool again)
{
    size_t rows = m_FirstPageRows;
    if (rows == 0)
        rows = static_cast<size_t>(std::max(1, m_Table.getNumRowsOnScreen() + 1));
    bool whole = false;
    std::shared_ptr<SCueTextSearch> search =
        again ? m_Curator.StartTextSearchAgain(m_Search, rows, whole) : m_Curator.StartTextSearch(m_Search, rows, whole);
    m_lComingCueID = 0;
    if (search != nullptr && !whole)
        m_pComingSearch = search;
    RefreshCueList();
    if (m_pComingSearch == nullptr)
        return;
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
    if (search != m_pComingSearch || search->IsCancelled())
        return;
    m_pComingSearch.reset();
    m_Curator.TakeTextSearch(*search);
    const long id = m_lComingCueID > 0 ? m_lComingCueID : GetCurrentCue().GetCueID();
    m_lComingCueID = 0;
    RefreshCueList();
    SetupCuePropertiesByID(id);
}

void SStoreComponent::CancelComingSearch()
{
    if (m_pComingSearch == nullptr)
        return;
    m_pComingSearch->Cancel();
    m_pComingSearch.reset();
    m_lComingCueID = 0;
}

void SStoreComponent::SetSearchWorker(std::unique_ptr<SStoreSearchWorker> worker)
{
    CancelComingSearch();
    m_pSearchWorker->Wait();
    m_pSearchWorker = std::move(worker);
}

void SStoreComponent::RefreshCueList()
{
    const std::list<long>* ids = m_Curator.GetCueSubList();
    SUICueLibrary* list = SLibraryMgr::Get()->GetLibrary();
    if (ids == nullptr || list == nullptr)
        return;
    std::vector<SUICueInfoPtr> rows;
    list->GetCuesFromIds(*ids, rows);
    rows.erase(std::remove(rows.begin(), rows.end(), nullptr), rows.end());
    {
        const BusyScope busy(*this);
        m_Rows = std::move(rows);
        m_TableModel.RefreshList();
        if (m_Rows.empty())
            m_Table.deselectAllRows();
    }
    const size_t count = m_Rows.size();
    const juce::String shown(static_cast<juce::int64>(count));
    if (m_pComingSearch != nullptr)
    {
        // The first page of a search whose other rows are still being found.
        m_StatusLabel.setText(shown + (count == 1 ? " item" : " items") + " so far...", juce::dontSendNotification);
        return;
    }
    m_StatusLabel.setText(shown + (count == 1 ? " item." : " items."), juce::dontSendNotification);
    if (m_Rows.empty() && GetCurrentCue().GetCueID() > 0)
        ClearCueListSelection();
}

void SStoreComponent::ReloadKeepingCue()
{
    const long id = GetCurrentCue().GetCueID();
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
    StopTimer(kTimerSearchText);
    ReloadKeepingCue();
}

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

void SStoreComponent::OnTapPressed()
{
    if (m_Curator.TapButtonPressed())
        SetupSearchUsingString(m_Curator.GetTappedTempo(), m_Curator.GetTapTempoSearchString());
}

void SStoreComponent::SetupSearchUsingString(long tempo, const SString& text)
{
    m_Curator.SaveSearch();
    const BusyScope busy(*this);
    m_Table.getHeader().setSortColumnId(SStoreTableModel::kColumnTempo, true);
    m_Curator.SetSearchText(m_Search, text);
    SetSearchBoxText(text, false);
    LoadCueList();
    const int row = m_TableModel.FindItemWhereTempo(tempo);
    if (row < 0)
    {
        if (!m_Rows.empty())
            m_Table.deselectAllRows();
        StopPlaying(false);
        return;
    }
    m_Table.selectRow(row, false, true);
    m_Table.scrollToEnsureRowIsOnscreen(row);
    SetupCueProperties(row, true);
    // The cue found may be the one previewed already, which SetCue leaves as it was arranged:
    // it takes the length the field shows before it plays (a marked range's length, say). With
    // the original length in use the cue keeps its natural length, and the field shows that.
    const SUICueInfoPtr& found = m_Rows[static_cast<size_t>(row)];
    if (found != nullptr && m_Curator.GetCueInfo().GetCueID() == found->GetCueID())
    {
        if (m_bUseOriginalLength)
        {
            if (m_Curator.GetSmartElement() != nullptr)
                m_Curator.SetTargetLength(m_Curator.GetLength());
            m_LengthField.SetTime(m_Curator.GetTargetLength());
        }
        else if (m_Curator.IsLengthChangeable(m_LengthField.GetTime()))
        {
            m_Curator.SetTargetLength(m_LengthField.GetTime());
            m_Curator.SetLength(m_Curator.GetTargetLength());
            SetVariation();
        }
    }
    StartPlaying(true);
}

bool SStoreComponent::IsSensoryItemEnabled(int item) const
{
    return SCuratorSearchState::IsSensoryItemEnabled(item, GetCurrentCue().GetCueID() > 0);
}

void SStoreComponent::RunSensorySearch(int item)
{
    const SCuratorSearchState::SSensoryRule* rule = SCuratorSearchState::FindSensoryRule(item);
    if (rule == nullptr || !IsSensoryItemEnabled(item))
        return;
    const SCueInfo cue = GetCurrentCue();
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
            const int index = m_TableModel.FindItem(cue.GetCueID());
            const SUICueInfo* shown = index >= 0 ? m_Rows[static_cast<size_t>(index)].get() : nullptr;
            if (shown != nullptr)
                row = rule->m_Action == SCuratorSearchState::eSensoryAction::kNextTempo
                          ? m_TableModel.MoveCueSelectionToNextTempo(shown->GetTempo2(), rule->m_bUpward)
                          : m_TableModel.MoveCueSelectionToNextIntensity(shown->GetIntensity(), rule->m_bUpward);
        }
        if (row >= 0)
        {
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
        SetupSearch1Items(filter->m_Category, filter->m_lValue);
        return;
    }
    }
}

// ----- the history -----

void SStoreComponent::UpdateCurrentSearchParams()
{
    CancelComingSearch();
    // The search state holds the entry's scopes, filters and text; the widgets show them.
    const long first = m_Search.GetValue(true);
    const long second = m_Search.GetValue(false);
    {
        const BusyScope busy(*this);
        for (const auto& box : m_ScopeBoxes)
            box->setToggleState(m_Search.HasScope(box->GetScopeId()), juce::dontSendNotification);
        SetupSearchButton(true);
        SetupSearchButton(false);
        DrawSearch1List(first);
        DrawSearch2List(second);
        ShowCueProperties(false);
        SetSearchBoxText(m_Search.GetText(), false);
        if (!m_Search.GetText().IsEmpty())
            ShowValuesOfTextSearch();
    }
    const long cue = m_Curator.GetSearchState().m_CurrentCueID;
    if (m_Curator.IsSearchPartial())
        SearchPartialEntryAgain();
    else
        RefreshCueList(); // The entry's own lists; no new query.
    SetupCuePropertiesByID(cue);
    // The entry's cue, not on its first page, is shown when the rest comes.
    if (IsSearchComing() && cue > 0 && m_TableModel.FindItem(cue) < 0)
        m_lComingCueID = cue;
    ShowCueProperties(GetCurrentCue().GetCueID() > 0);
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
    m_Curator.Search(m_Search);
    RefreshCueList();
}

// ----- the cue the panel shows -----

void SStoreComponent::SetupCueProperties(int row, bool force)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || m_Rows[static_cast<size_t>(row)] == nullptr)
        return;
    SCueInfo cue;
    if (!SLibraryMgr::Get()->GetCueFromID(m_Rows[static_cast<size_t>(row)]->GetCueID(), cue))
        return;
    m_lComingCueID = 0;
    m_Table.scrollToEnsureRowIsOnscreen(row);
    ShowCue(cue, force);
}

void SStoreComponent::SetupCueProperties(bool force)
{
    ShowCue(GetCurrentCue(), force);
}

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
        UpdatePurchaseButtons(cue);
        SetCue(cue);
        m_lLastShownId = cue.GetCueID();
        return;
    }
    ShowCueProperties(false);
    m_ActionButton.setEnabled(false);
    AppModeChange();
    UpdateInsertMenu(false);
}

void SStoreComponent::SetupCuePropertiesByID(long cueId)
{
    const int row = m_TableModel.FindItem(cueId);
    if (row < 0)
    {
        const BusyScope busy(*this);
        m_Table.deselectAllRows();
        return;
    }
    const BusyScope busy(*this);
    m_Table.selectRow(row, false, true);
    m_Table.scrollToEnsureRowIsOnscreen(row);
    SetupCueProperties(row, true);
}

void SStoreComponent::UpdateSelectedCue()
{
    if (m_bBusy)
        return;
    const int row = m_Table.getSelectedRow();
    if (row >= 0)
        SetupCueProperties(row, true);
}

void SStoreComponent::ClearCueListSelection()
{
    m_lLastShownId = 0;
    {
        const BusyScope busy(*this);
        m_Table.deselectAllRows();
    }
    m_Curator.SetCueInfo(SCueInfo(), m_Curator.GetTargetLength());
    SetupCueProperties(false);
}

void SStoreComponent::SetCue(const SCueInfo& cue)
{
    if (cue.GetCueID() <= 0 || m_Curator.GetCueInfo().GetCueID() == cue.GetCueID())
        return;
    juce::MouseCursor::showWaitCursor();
    // As AppModeChange, for the cue about to be loaded.
    UpdatePurchaseButtons(cue);
    UpdateInsertMenu(true);
    UpdateInsertMenu(false);
    // With the original length in use the cue comes as it was recorded: its natural length, from
    // its own start block.
    long startBlock = 0;
    const STime original = m_bUseOriginalLength ? cue.GetOriginalLength(startBlock) : STime(0.0);
    if (original.GetSeconds() > 0.0)
    {
        m_Curator.SetTargetLength(original);
        m_LengthField.SetTime(original);
    }
    else if (m_Curator.GetTargetLength().GetSeconds() <= 0.0)
        m_Curator.SetTargetLength(m_DefaultLength);
    m_Curator.SetCueInfo(cue, m_Curator.GetTargetLength());
    if (original.GetSeconds() > 0.0)
        m_Curator.SetVariationUsingBlockNumber(startBlock);
    juce::MouseCursor::hideWaitCursor();
}

void SStoreComponent::ShowCueProperties(bool show)
{
    if (m_pHost != nullptr)
        if (SCuratorInspectorStore* inspector = m_pHost->GetInspectorStore())
            inspector->ShowCueInfo(show);
    m_BackButton.setEnabled(m_Curator.GetSearchHistory().IsPreviousAvailable());
    m_ForwardButton.setEnabled(m_Curator.GetSearchHistory().IsNextAvailable());
}
