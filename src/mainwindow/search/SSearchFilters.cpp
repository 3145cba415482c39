// The search panel's scope boxes and its two cascading filters.

#include "mainwindow/search/SSearchFilters.h"

#include <list>

#include "curator/controller/SCuratorController.h"
#include "curator/search/SCuratorSearchState.h"
#include "foundation/prefs/SAppPrefs.h"
#include "foundation/prefs/SUserPrefs.h"
#include "foundation/system/SLocation.h"
#include "library/manager/SLibraryMgr.h"
#include "library/search/SStringIDValueContainer.h"
#include "mainwindow/search/SSearchPanelText.h"
#include "ui/look/SColorMgr.h"
#include "ui/look/SImage.h"

namespace
{
// False when either settings object is missing. RebuildScopesFromBoxes uses the answer to decide
// whether the consumer scope joins the ticked ones.
bool SearchFiltersShowConsumerCues()
{
    SAppPrefs* app = SAppPrefs::Get();
    SUserPrefs* user = SUserPrefs::Get();
    return app != nullptr && user != nullptr && app->GetConsumerApp() && user->GetShowConsumerCues();
}

// Each id is the value + 1, because the combo uses id 0 for no selection: value 0 becomes id 1 and
// value 7 becomes id 8. Values must therefore be 0 or above. Clearing sends no notification, so a
// refill does not look like a user's choice.
void SearchFiltersFillCombo(juce::ComboBox& combo, const std::vector<std::pair<SString, long>>& items)
{
    combo.clear(juce::dontSendNotification);
    for (const auto& [text, value] : items)
        combo.addItem(text.GetJuceString(), static_cast<int>(value + 1));
}

/**
    Fills a value list and selects the wanted value, else the first; an empty list shows "---".
    Answers the value selected (0 for none).
*/
long SearchFiltersShowValues(juce::ComboBox& combo, const std::vector<std::pair<SString, long>>& values, long wanted)
{
    SearchFiltersFillCombo(combo, values);
    if (values.empty())
    {
        // The placeholder has id 1, which reads back as value 0, the same as the value returned
        // here.
        combo.addItem("---", 1);
        combo.setSelectedId(1, juce::dontSendNotification);
        return 0;
    }
    // With values 4, 9 and 12, a wanted 9 is found and selects id 10. A wanted -1 matches none of
    // them, so 4 stays chosen with id 5; callers pass -1 to ask for the first value.
    long chosen = values.front().second;
    for (const auto& value : values)
        if (value.second == wanted)
            chosen = wanted;
    combo.setSelectedId(static_cast<int>(chosen + 1), juce::dontSendNotification);
    return chosen;
}

// The placeholder stands until the first fill clears it.
void SearchFiltersSetupCombo(juce::ComboBox& combo, const juce::String& tooltip)
{
    combo.addItem("Loading...", 1);
    combo.setSelectedId(1, juce::dontSendNotification);
    combo.setTooltip(tooltip);
    combo.setWantsKeyboardFocus(false);
}
} // namespace

// ----- the scope check box -----

SSearchFilters::SButtonLabelValue::SButtonLabelValue(const juce::String& text, long scopeId)
    : juce::DrawableButton("Button", juce::DrawableButton::ImageFitted), m_lScopeId(scopeId)
{
    // The caption is a separate label owned by the box, so whoever adds, places or gives a tooltip
    // to the box must do the same for the label.
    SImage::SetupCheckboxImages(*this);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    m_Label.setText(text, juce::dontSendNotification);
    m_Label.setColour(juce::Label::textColourId, kTextColor);
    m_Label.setWantsKeyboardFocus(false);
    m_Label.setMouseClickGrabsKeyboardFocus(false);
}

// ----- construction and layout -----

SSearchFilters::SSearchFilters(Listener& listener, SCuratorController& curator, SCuratorSearchState& search)
    : m_Listener(listener), m_Curator(curator), m_Search(search)
{
    // The component takes no clicks itself but its children do, so a click beside a combo or box
    // goes on to what lies behind.
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(false);
    SearchFiltersSetupCombo(m_Search1Type, "Filter cues by");
    SearchFiltersSetupCombo(m_Search1Values, "Value for filter");
    SearchFiltersSetupCombo(m_Search2Type, "Filter cues by");
    SearchFiltersSetupCombo(m_Search2Values, "Value for filter");
    for (juce::ComboBox* combo : {&m_Search1Type, &m_Search1Values, &m_Search2Type, &m_Search2Values})
    {
        combo->addListener(this);
        addAndMakeVisible(*combo);
    }

    // The consumer edition shows the cues under consumer licences; the box adds the pro ones.
    if (SAppPrefs* app = SAppPrefs::Get(); app != nullptr && app->GetConsumerApp())
        if (SUserPrefs* prefs = SUserPrefs::Get())
        {
            // LayOut places the box and its label only when this flag is set.
            m_bProLicensesBox = true;
            // The preference is switched on at each construction, so the box starts unticked
            // whatever was stored before.
            prefs->SetShowConsumerCues(true);
            // The box is the inverse of the preference: ticked means that the consumer restriction
            // is off.
            m_ProLicensesBox.setToggleState(!prefs->GetShowConsumerCues(), juce::dontSendNotification);
            const SString page = SLocation::Get() != nullptr ? SLocation::Get()->GetURL(eUrlProductPage) : SString();
            juce::String tip = SSearchPanelText::Get("TOOLTIP_PRO_LICENSES",
                                                     "Pro Licenses allow for professional and/or monetized use.");
            // Without a product page address the tooltip is the licence sentence alone.
            if (!page.IsEmpty())
                tip << " More details: " << page.GetJuceString();
            m_ProLicensesBox.setTooltip(tip);
            m_ProLicensesBox.GetLabel().setTooltip(tip);
            m_ProLicensesBox.addListener(this);
            addAndMakeVisible(m_ProLicensesBox);
            addAndMakeVisible(m_ProLicensesBox.GetLabel());
        }
}

SSearchFilters::~SSearchFilters() = default;

// Scope boxes are stacked 20 pixels apart from y 50, so the third stands at 90. Five rows end at
// 146; a sixth would reach 166 and run into the first combo at 157.
void SSearchFilters::LayOut(bool wide)
{
    for (size_t i = 0; i < m_ScopeBoxes.size(); ++i)
    {
        const int y = 50 + 20 * static_cast<int>(i);
        m_ScopeBoxes[i]->setBounds(14, y, 16, 16);
        m_ScopeBoxes[i]->GetLabel().setBounds(30, y - 1, 175, 16);
    }
    m_Search1Type.setBounds(14, 157, 178, 25);
    m_Search1Values.setBounds(14, 188, 178, 25);
    m_Search2Type.setBounds(14, 235, 178, 25);
    m_Search2Values.setBounds(14, 266, 178, 25);
    if (m_bProLicensesBox)
    {
        m_ProLicensesBox.setBounds(wide ? 219 : 209, 12, 16, 16);
        m_ProLicensesBox.GetLabel().setBounds(wide ? 235 : 225, 11, wide ? 160 : 114, 16);
    }
}

void SSearchFilters::PaintBands(juce::Graphics& g) const
{
    g.setColour(kDarkBackgroundColor);
    // The line separates the two filters: the first pair of combos ends at 213 and the second
    // starts at 235.
    g.fillRect(14, 225, 178, 1);
}

// ----- the scopes -----

void SSearchFilters::BuildScopeList()
{
    std::vector<SStringIDValueContainer> switches;
    // The library manager must exist by now, as it is used without a check.
    SLibraryMgr::Get()->GetScopeValues(switches);
    // Destroying the old boxes also takes them and their labels out of this component, since a
    // JUCE component leaves its parent when it is deleted.
    m_ScopeBoxes.clear();
    for (const SStringIDValueContainer& entry : switches)
    {
        auto box = std::make_unique<SButtonLabelValue>(entry.m_Text.GetJuceString(), entry.m_ID);
        box->setToggleState(entry.m_Value, juce::dontSendNotification);
        box->addListener(this);
        addAndMakeVisible(*box);
        addAndMakeVisible(box->GetLabel());
        // Only the pointer moves. The box keeps its address, so the child and listener links made
        // above stay valid. New boxes have no bounds until LayOut runs.
        m_ScopeBoxes.push_back(std::move(box));
    }
    // The search takes over the ticks at once, so its scopes match the new boxes.
    RebuildScopesFromBoxes();
}

// The boxes are the source here and the search state follows; ShowSearchState goes the other way.
void SSearchFilters::RebuildScopesFromBoxes()
{
    std::list<long> scopes;
    for (const auto& box : m_ScopeBoxes)
        if (box->getToggleState())
            scopes.push_back(box->GetScopeId());
    // The consumer scope has no box of its own, so it is added from the preference.
    if (SearchFiltersShowConsumerCues())
        scopes.push_back(SCuratorSearchState::kConsumerScope);
    m_Curator.SetSearchScopes(m_Search, scopes);
}

void SSearchFilters::SaveScopeSettings() const
{
    // Before the boxes are built, saving would hand the library an empty list of switches.
    if (m_ScopeBoxes.empty())
        return;
    std::vector<SStringIDValueContainer> switches;
    for (const auto& box : m_ScopeBoxes)
        switches.push_back({SString(box->GetLabel().getText()), box->GetScopeId(), box->getToggleState()});
    if (SLibraryMgr* library = SLibraryMgr::Get())
        library->GetSearch().SetScopeValues(switches);
}

// Changes the ticks only, without a notification. The search keeps its old scopes until
// RebuildScopesFromBoxes runs.
void SSearchFilters::TickAllScopes()
{
    for (const auto& box : m_ScopeBoxes)
        box->setToggleState(true, juce::dontSendNotification);
}

void SSearchFilters::ProLicensesClicked()
{
    // The filter values chosen now, kept where they still exist under the new scopes.
    const juce::String firstValue = m_Search1Values.getSelectedId() > 1 ? m_Search1Values.getText() : juce::String();
    const juce::String secondValue =
        firstValue.isNotEmpty() && m_Search2Values.getSelectedId() > 1 ? m_Search2Values.getText() : juce::String();
    // Written before the listener is told, because rebuilding the scopes reads this preference.
    if (SUserPrefs* prefs = SUserPrefs::Get())
        prefs->SetShowConsumerCues(!m_ProLicensesBox.getToggleState());
    m_Listener.ScopesChanged();
    // Matches by text, so a value is found again even at another place in the list. Without a
    // match the selection stays as the refill left it.
    const auto selectByText = [](juce::ComboBox& combo, const juce::String& text) {
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText(i) == text)
            {
                // The synchronous notification runs comboBoxChanged before this returns. Unless
                // the listener is busy, the second list is then refilled for the first value
                // before its own text is looked up.
                combo.setSelectedItemIndex(i, juce::sendNotificationSync);
                return;
            }
    };
    if (firstValue.isNotEmpty())
        selectByText(m_Search1Values, firstValue);
    if (secondValue.isNotEmpty())
        selectByText(m_Search2Values, secondValue);
    m_Listener.LayOutAgain();
}

// ----- the filters -----

void SSearchFilters::SetupSearchButton(bool first)
{
    // The second filter's types depend on the first category in the search state, so the first
    // filter has to be set up before the second.
    std::vector<std::pair<SString, long>> types;
    SLibraryMgr* library = SLibraryMgr::Get();
    if (first)
        library->GetSearch1Types(m_Search.GetScopes(), types);
    else
        library->GetSearch().GetSearch2Types(m_Search.GetScopes(), static_cast<eQueryCueType>(m_Search.GetCategory(true)), types);
    // The stored category while the scopes still offer it, else the first they offer ("---" and 0 for none).
    const long stored = SearchFiltersShowValues(first ? m_Search1Type : m_Search2Type, types, m_Search.GetCategory(first));
    // The category shown is written back, so the state never keeps one that the combo does not
    // offer.
    m_Curator.SetSearchCategory(m_Search, first, stored);
}

// Fills the list for the first category and stores the value that ended up selected, which is the
// first one if the wanted value is not there.
void SSearchFilters::DrawSearch1List(long wanted)
{
    std::vector<std::pair<SString, long>> values;
    m_Curator.GetSearch1Values(static_cast<eQueryCueType>(m_Search.GetCategory(true)), values);
    m_Curator.SetSearchValue(m_Search, true, SearchFiltersShowValues(m_Search1Values, values, wanted));
}

// Reads both categories and the first value from the search state, so all three must be settled
// before the call.
void SSearchFilters::DrawSearch2List(long wanted)
{
    std::vector<std::pair<SString, long>> values;
    m_Curator.GetSearch2Values(static_cast<eQueryCueType>(m_Search.GetCategory(true)), m_Search.GetValue(true),
                               static_cast<eQueryCueType>(m_Search.GetCategory(false)), values);
    m_Curator.SetSearchValue(m_Search, false, SearchFiltersShowValues(m_Search2Values, values, wanted));
}

// The order is a cascade in which each step uses what an earlier one stored: types, base query,
// first value, first level query, second value.
void SSearchFilters::RefillFilters()
{
    SetupSearchButton(true);
    SetupSearchButton(false);
    m_Curator.QueryBase(m_Search);
    DrawSearch1List(-1);
    m_Curator.QueryFirstLevel(m_Search);
    DrawSearch2List(-1);
}

void SSearchFilters::SetFirstFilter(eQueryCueType category, long value)
{
    m_Curator.SetSearchCategory(m_Search, true, category);
    // Shows the category just stored. If the scopes do not offer it, the first type they do offer
    // is shown and stored instead.
    SetupSearchButton(true);
    m_Curator.QueryBase(m_Search);
    DrawSearch1List(value);
    m_Listener.ClearSearchText();
    m_Curator.QueryFirstLevel(m_Search);
    DrawSearch2List(-1);
}

// Moves the combos to their first item without a notification and leaves the values in the search
// state as they are.
void SSearchFilters::ShowValuesOfTextSearch()
{
    if (m_Search1Values.getNumItems() > 0)
        m_Search1Values.setSelectedItemIndex(0, juce::dontSendNotification);
    if (m_Search2Values.getNumItems() > 0)
        m_Search2Values.setSelectedItemIndex(0, juce::dontSendNotification);
}

void SSearchFilters::ShowSearchState()
{
    // Both values are read up front because the calls below write to the same state.
    // DrawSearch1List, for one, stores a first value before the second is drawn.
    const long first = m_Search.GetValue(true);
    const long second = m_Search.GetValue(false);
    for (const auto& box : m_ScopeBoxes)
        box->setToggleState(m_Search.HasScope(box->GetScopeId()), juce::dontSendNotification);
    SetupSearchButton(true);
    SetupSearchButton(false);
    DrawSearch1List(first);
    DrawSearch2List(second);
}

// ----- the toolkit's reports -----

void SSearchFilters::buttonClicked(juce::Button* button)
{
    if (button == &m_ProLicensesBox)
    {
        ProLicensesClicked();
        return;
    }
    // A click on any scope box gives the same report, and the listener is not told which box it
    // was.
    for (const auto& box : m_ScopeBoxes)
        if (button == box.get())
        {
            m_Listener.ScopesChanged();
            return;
        }
}

void SSearchFilters::comboBoxChanged(juce::ComboBox* combo)
{
    // While the listener is busy a change is dropped whole: nothing is saved, stored or reported.
    if (m_Listener.IsBusy())
        return;
    // Runs before the state is changed below, so it sees the search as it was before this choice.
    m_Curator.SaveSearch();
    m_Listener.ClearSearchText();
    // Undoes the + 1 of the fill: id 8 is value 7.
    const long value = combo->getSelectedId() - 1;
    if (combo == &m_Search1Type)
    {
        m_Curator.SetSearchCategory(m_Search, true, value);
        if (SUserPrefs* prefs = SUserPrefs::Get())
            prefs->SetSearch1Type(value);
        // A new first category affects everything after it, so the second types and both value
        // lists are filled again. The branches below refresh only what follows their own combo.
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
        // The first value is unchanged, so only the second list is filled again, starting at its
        // first value.
        m_Curator.QueryFirstLevel(m_Search);
        DrawSearch2List(-1);
    }
    else if (combo == &m_Search2Values)
        m_Curator.SetSearchValue(m_Search, false, value);
    else
        return;
    // Reported last, once the state and the lists agree. An unknown combo has already returned
    // above.
    m_Listener.FilterChosen();
}
