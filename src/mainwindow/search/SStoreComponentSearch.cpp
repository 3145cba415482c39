// The search panel's searches: the scope boxes, the two filters, text and tempo searches,
// the history, and the cue the panel shows.

#include "mainwindow/search/SStoreComponent.h"

#include "curator/controller/SCuratorHost.h"
#include "curator/search/SCuratorSearch.h"
#include "curator/inspector/SCuratorInspectorStore.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "library/manager/SLibraryMgr.h"
#include "library/search/SStringIDValueContainer.h"

namespace
{
constexpr long kStoreScopeConsumer = 9;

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
    m_CurrentLength = m_DefaultLength;
    m_LengthField.SetTime(m_CurrentLength);
    BuildScopeList();
    if (SUserPrefs* prefs = SUserPrefs::Get())
    {
        m_lSearch1Type = prefs->GetSearch1Type();
        m_lSearch2Type = prefs->GetSearch2Type();
    }
    m_Table.getHeader().setSortColumnId(SStoreTableModel::kColumnName, true);
    SetupSearchButton(true);
    SetupSearchButton(false);
    QueryBase();
    DrawSearch1List(-1);
    QueryFirstLevel();
    DrawSearch2List(-1);
    LoadCueList();
}

void SStoreComponent::BuildScopeList()
{
    std::vector<SStringIDValueContainer> switches;
    SLibraryMgr::Get()->GetScopeValues(switches);
    m_ScopeBoxes.clear();
    m_Scopes.clear();
    for (const SStringIDValueContainer& entry : switches)
    {
        auto box = std::make_unique<SButtonLabelValue>(entry.m_Text.GetJuceString(), entry.m_ID);
        box->setToggleState(entry.m_Value, juce::dontSendNotification);
        box->addListener(this);
        addAndMakeVisible(*box);
        addAndMakeVisible(box->GetLabel());
        if (entry.m_Value)
            m_Scopes.push_back(entry.m_ID);
        m_ScopeBoxes.push_back(std::move(box));
    }
    if (StoreSearchShowsConsumerCues())
        m_Scopes.push_back(kStoreScopeConsumer);
    resized();
}

void SStoreComponent::RebuildScopesFromBoxes()
{
    m_Scopes.clear();
    for (const auto& box : m_ScopeBoxes)
        if (box->getToggleState())
            m_Scopes.push_back(box->GetScopeId());
    if (StoreSearchShowsConsumerCues())
        m_Scopes.push_back(kStoreScopeConsumer);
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
    SetupSearchButton(true);
    SetupSearchButton(false);
    QueryBase();
    DrawSearch1List(-1);
    QueryFirstLevel();
    DrawSearch2List(-1);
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
        library->GetSearch1Types(m_Scopes, types);
    else
        library->GetSearch2Types(m_Scopes, static_cast<eQueryCueType>(m_lSearch1Type), types);
    juce::ComboBox& combo = first ? m_Search1Type : m_Search2Type;
    long& stored = first ? m_lSearch1Type : m_lSearch2Type;
    StoreSearchFillCombo(combo, types);
    for (const auto& type : types)
        if (type.second == stored)
        {
            combo.setSelectedId(static_cast<int>(stored + 1), juce::dontSendNotification);
            return;
        }
    if (types.empty())
    {
        stored = 0;
        combo.addItem("---", 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        return;
    }
    stored = types.front().second;
    combo.setSelectedId(static_cast<int>(stored + 1), juce::dontSendNotification);
}

void SStoreComponent::DrawSearch1List(long wanted)
{
    std::vector<std::pair<SString, long>> values;
    m_Curator.GetSearch1Values(static_cast<eQueryCueType>(m_lSearch1Type), values);
    m_lSearch1Value = StoreSearchShowValues(m_Search1Values, values, wanted);
}

void SStoreComponent::DrawSearch2List(long wanted)
{
    std::vector<std::pair<SString, long>> values;
    m_Curator.GetSearch2Values(static_cast<eQueryCueType>(m_lSearch1Type), m_lSearch1Value,
                               static_cast<eQueryCueType>(m_lSearch2Type), values);
    m_lSearch2Value = StoreSearchShowValues(m_Search2Values, values, wanted);
}

void SStoreComponent::QueryBase()
{
    m_Curator.GetCues(m_Scopes, eQueryUnset, 0, eQueryUnset, 0);
}

void SStoreComponent::QueryFirstLevel()
{
    m_Curator.GetCues(m_Scopes, static_cast<eQueryCueType>(m_lSearch1Type), m_lSearch1Value, eQueryUnset, 0);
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
        m_lSearch1Type = value;
        if (SUserPrefs* prefs = SUserPrefs::Get())
            prefs->SetSearch1Type(value);
        SetupSearchButton(false);
        QueryBase();
        DrawSearch1List(-1);
        QueryFirstLevel();
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search1Values)
    {
        m_lSearch1Value = value;
        QueryFirstLevel();
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search2Type)
    {
        m_lSearch2Type = value;
        if (SUserPrefs* prefs = SUserPrefs::Get())
            prefs->SetSearch2Type(value);
        QueryFirstLevel();
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search2Values)
        m_lSearch2Value = value;
    else
        return;
    ReloadKeepingCue();
    m_Table.getHeader().resizeAllColumnsToFit(m_Table.getVisibleContentWidth());
}

void SStoreComponent::SetupSearch1Items(eQueryCueType category, long value)
{
    m_lSearch1Type = category;
    SetupSearchButton(true);
    QueryBase();
    DrawSearch1List(value);
    ClearSearchText();
    QueryFirstLevel();
    DrawSearch2List(-1);
    ReloadKeepingCue();
}

// ----- loading the list -----

void SStoreComponent::ChooseLoadCueList()
{
    if (m_SearchText.IsEmpty())
        LoadCueList();
    else
        LoadCueList(m_SearchText);
}

void SStoreComponent::LoadCueList()
{
    ++m_iLoads;
    ShowCueProperties(false);
    m_Curator.GetCues(m_Scopes, static_cast<eQueryCueType>(m_lSearch1Type), m_lSearch1Value,
                      static_cast<eQueryCueType>(m_lSearch2Type), m_lSearch2Value);
    RefreshCueList();
}

void SStoreComponent::LoadCueList(const SString& text)
{
    ++m_iLoads;
    ShowCueProperties(false);
    // The value fields keep their stored values; the combos show their first item.
    if (m_Search1Values.getNumItems() > 0)
        m_Search1Values.setSelectedItemIndex(0, juce::dontSendNotification);
    if (m_Search2Values.getNumItems() > 0)
        m_Search2Values.setSelectedItemIndex(0, juce::dontSendNotification);
    const juce::String typed = text.GetJuceString();
    if (typed.startsWith("L ") || typed.startsWith("l "))
        m_Table.getHeader().setSortColumnId(0, true);
    m_Curator.GetCuesFromString(text, m_Scopes);
    RefreshCueList();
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
    m_StatusLabel.setText(juce::String(static_cast<juce::int64>(count)) + (count == 1 ? " item." : " items."),
                          juce::dontSendNotification);
    if (m_Rows.empty() && m_CurrentCue.GetCueID() > 0)
        ClearCueListSelection();
}

void SStoreComponent::ReloadKeepingCue()
{
    const long id = m_CurrentCue.GetCueID();
    {
        const BusyScope busy(*this);
        ChooseLoadCueList();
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
    m_SearchText = SString();
    SetSearchBoxText(SString(), false);
}

void SStoreComponent::SetSearchText(const SString& text)
{
    // The box keeps what its filter lets in; the search uses the same text.
    m_SearchBox.setText(text.GetJuceString(), true);
    m_SearchText = SString(m_SearchBox.getText());
    StopTimer(kTimerSearchText);
    ReloadKeepingCue();
}

void SStoreComponent::LoadCueListLikeCue(long cueId)
{
    m_Curator.SaveSearch();
    const BusyScope busy(*this);
    m_SearchText = SString(juce::String("L ") + juce::String(cueId));
    m_SearchBox.setText(m_SearchText.GetJuceString(), true);
    LoadCueList(m_SearchText);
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
    m_SearchText = text;
    SetSearchBoxText(text, false);
    LoadCueList(text);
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
    StartPlaying(true);
}

bool SStoreComponent::IsSensoryItemEnabled(int item) const
{
    return item >= kSimilar && item <= kSameTempo && m_bSensoryEnabled[item - 1];
}

void SStoreComponent::RunSensorySearch(int item)
{
    if (!IsSensoryItemEnabled(item))
        return;
    const SCueInfo cue = m_CurrentCue;
    const auto firstOf = [](const std::list<long>& ids) { return ids.empty() ? 0L : ids.front(); };
    int row = -1;
    switch (item)
    {
    case kSimilar: LoadCueListLikeCue(cue.GetCueID()); return;
    case kFaster:
    case kSlower:
    case kMoreIntense:
    case kLessIntense:
    {
        // The row is looked for with the panel's own selection changes switched off.
        {
            const BusyScope busy(*this);
            const int index = m_TableModel.FindItem(cue.GetCueID());
            const SUICueInfo* shown = index >= 0 ? m_Rows[static_cast<size_t>(index)].get() : nullptr;
            const float tempo = shown != nullptr ? shown->GetTempo2() : 0.0f;
            const long intensity = shown != nullptr ? shown->GetIntensity() : 0;
            if (shown != nullptr)
                row = item == kFaster || item == kSlower
                          ? m_TableModel.MoveCueSelectionToNextTempo(tempo, item == kFaster)
                          : m_TableModel.MoveCueSelectionToNextIntensity(intensity, item == kMoreIntense);
        }
        if (row >= 0)
        {
            m_Curator.SaveSearch();
            SetupCueProperties(row, false);
        }
        return;
    }
    case kNewReleases:
        m_Curator.SaveSearch();
        SetupSearch1Items(eQueryReleaseDate, 1);
        return;
    case kSameAlbum:
        m_Curator.SaveSearch();
        SetupSearch1Items(eQueryLibrary, cue.GetLibraryID());
        return;
    case kSameComposer:
    case kSameStyle:
    case kSameInstrument:
    {
        std::list<long> ids;
        if (item == kSameComposer)
            cue.GetComposerIDs(ids);
        else if (item == kSameStyle)
            cue.GetStylesIDs(ids);
        else
            cue.GetInstrumentIDs(ids);
        if (ids.empty())
            return;
        m_Curator.SaveSearch();
        SetupSearch1Items(item == kSameComposer ? eQueryComposer : (item == kSameStyle ? eQueryStyle : eQueryInstrument),
                          firstOf(ids));
        return;
    }
    case kSameIntensity:
    {
        const long band = SLibraryMgr::IntensityToIntensityID(cue.GetIntensity());
        if (band == 0)
            return;
        m_Curator.SaveSearch();
        SetupSearch1Items(eQueryIntensity, band);
        return;
    }
    case kSameTempo:
    {
        const long band = SLibraryMgr::TempoToTempoID(cue.GetTempo2());
        if (band == 0)
            return;
        m_Curator.SaveSearch();
        SetupSearch1Items(eQueryTempo, band);
        return;
    }
    default: return;
    }
}

// ----- the history -----

void SStoreComponent::UpdateCurrentSearchParams()
{
    const SCuratorSupport& state = m_Curator.GetSearchState();
    m_Scopes = state.m_Scope;
    m_lSearch1Type = state.m_FirstCategory;
    m_lSearch2Type = state.m_SecondCategory;
    m_lSearch1Value = state.m_FirstValue;
    m_lSearch2Value = state.m_SecondValue;
    const long first = m_lSearch1Value;
    const long second = m_lSearch2Value;
    {
        const BusyScope busy(*this);
        for (const auto& box : m_ScopeBoxes)
            box->setToggleState(std::find(m_Scopes.begin(), m_Scopes.end(), box->GetScopeId()) != m_Scopes.end(),
                                juce::dontSendNotification);
        SetupSearchButton(true);
        SetupSearchButton(false);
        DrawSearch1List(first);
        DrawSearch2List(second);
        ShowCueProperties(false);
        if (state.m_SearchText.IsEmpty())
            ClearSearchText();
        else
        {
            m_SearchText = state.m_SearchText;
            SetSearchBoxText(state.m_SearchText, false);
            if (m_Search1Values.getNumItems() > 0)
                m_Search1Values.setSelectedItemIndex(0, juce::dontSendNotification);
            if (m_Search2Values.getNumItems() > 0)
                m_Search2Values.setSelectedItemIndex(0, juce::dontSendNotification);
        }
    }
    // The state's own lists; no new query.
    RefreshCueList();
    SetupCuePropertiesByID(state.m_CurrentCueID);
    ShowCueProperties(m_CurrentCue.GetCueID() > 0);
}

// ----- the cue the panel shows -----

void SStoreComponent::SetupCueProperties(int row, bool force)
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || m_Rows[static_cast<size_t>(row)] == nullptr)
        return;
    SCueInfo cue;
    if (!SLibraryMgr::Get()->GetCueFromID(m_Rows[static_cast<size_t>(row)]->GetCueID(), cue))
        return;
    m_CurrentCue = cue;
    m_Table.scrollToEnsureRowIsOnscreen(row);
    SetupCueProperties(force);
}

void SStoreComponent::SetupCueProperties(bool force)
{
    if (m_pHost != nullptr)
    {
        if (SCuratorInspectorStore* inspector = m_pHost->GetInspectorStore())
            inspector->SetCue(m_CurrentCue);
        m_pHost->UpdateAddUpgradeButton(m_CurrentCue);
    }
    if (m_CurrentCue.GetCueID() > 0)
    {
        if (!force && m_CurrentCue.GetCueID() == m_lLastShownId)
            return;
        ShowCueProperties(true);
        UpdatePurchaseButtons();
        for (int item = kSimilar; item <= kSameTempo; ++item)
            if (item != kNewReleases)
                m_bSensoryEnabled[item - 1] = true;
        SetCue();
        m_lLastShownId = m_CurrentCue.GetCueID();
        return;
    }
    ShowCueProperties(false);
    m_ActionButton.setEnabled(false);
    for (int item = kSimilar; item <= kSameTempo; ++item)
        if (item != kNewReleases)
            m_bSensoryEnabled[item - 1] = false;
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

void SStoreComponent::ClearCueListSelection()
{
    m_CurrentCue = SCueInfo();
    m_lLastShownId = 0;
    {
        const BusyScope busy(*this);
        m_Table.deselectAllRows();
    }
    m_Curator.SetCueInfo(m_CurrentCue, m_CurrentLength);
    SetupCueProperties(false);
}

void SStoreComponent::SetCue()
{
    if (m_CurrentCue.GetCueID() <= 0 || m_Curator.GetCueInfo().GetCueID() == m_CurrentCue.GetCueID())
        return;
    juce::MouseCursor::showWaitCursor();
    AppModeChange();
    UpdateInsertMenu(false);
    // With the original length in use the cue comes as it was recorded: its natural length, from
    // its own start block.
    long startBlock = 0;
    const STime original = m_bUseOriginalLength ? m_CurrentCue.GetOriginalLength(startBlock) : STime(0.0);
    if (original.GetSeconds() > 0.0)
    {
        m_CurrentLength = original;
        m_LengthField.SetTime(m_CurrentLength);
    }
    else if (m_CurrentLength.GetSeconds() <= 0.0)
        m_CurrentLength = m_DefaultLength;
    m_Curator.SetCueInfo(m_CurrentCue, m_CurrentLength);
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
