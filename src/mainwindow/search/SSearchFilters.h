#pragma once

#include <memory>
#include <vector>

#include "JuceHeader.h"
#include "library/database/eQueryCueType.h"

class SCuratorController;
class SCuratorSearchState;

/**
    The search panel's filters: the scope check boxes of the left column, the consumer
    edition's "Show Pro Licenses" box, and the two cascading category/value filters. The boxes
    and combos show the search state; every change of it goes through the Curator controller,
    and the filters tell their listener (the panel) of a change the user made, which reloads
    the list.

    It covers the whole panel and takes no click itself, so its controls stand where the panel
    lays them out and a click beside them reaches the panel. Main thread.
*/
class SSearchFilters final : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    /** One scope check box with its label to the right. */
    class SButtonLabelValue final : public juce::DrawableButton
    {
    public:
        SButtonLabelValue(const juce::String& text, long scopeId);
        juce::Label& GetLabel() { return m_Label; }
        long GetScopeId() const { return m_lScopeId; }

    private:
        juce::Label m_Label;
        long m_lScopeId;
    };

    /** What the filters tell the panel that shows them. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A scope box or the pro licences box changed the scopes: the filters refilled, then a new search. */
        virtual void ScopesChanged() = 0;
        /** A filter the user chose changed the search: reload, keeping the cue. */
        virtual void FilterChosen() = 0;
        /** A filter replaces the text search: the search box and the state lose their text. */
        virtual void ClearSearchText() = 0;
        /** True while the panel changes its own controls: a combo's report is then not the user's. */
        virtual bool IsBusy() const = 0;
        /** The pro licences box restored the chosen values: the panel lays its table out again. */
        virtual void LayOutAgain() = 0;
    };

    SSearchFilters(Listener& listener, SCuratorController& curator, SCuratorSearchState& search);
    ~SSearchFilters() override;
    SSearchFilters(const SSearchFilters&) = delete;
    SSearchFilters& operator=(const SSearchFilters&) = delete;

    /** The library's scopes as boxes, ticked as the library keeps them; the state takes the ticked ones. */
    void BuildScopeList();
    /** The state's scopes from the ticked boxes (and the consumer scope when the consumer cues show). */
    void RebuildScopesFromBoxes();
    /** Writes the boxes' states into the library's settings. */
    void SaveScopeSettings() const;
    /** Every box ticked (a cue shown from elsewhere is searched for everywhere). */
    void TickAllScopes();
    /** "Show Pro Licenses" clicked: the scopes again, keeping the chosen filter values that remain. */
    void ProLicensesClicked();

    /** Both category combos, then the base and first-level queries with the value combos filled from them. */
    void RefillFilters();
    /** The first filter set to the category and value (a sensory search's filter). */
    void SetFirstFilter(eQueryCueType category, long value);
    /** The value fields keep their stored values while a text search shows; the combos show their first item. */
    void ShowValuesOfTextSearch();
    /** The boxes and combos show the state's scopes and filters (a history step). */
    void ShowSearchState();

    bool HasProLicensesBox() const { return m_bProLicensesBox; }
    SButtonLabelValue& GetProLicensesBox() { return m_ProLicensesBox; }
    const std::vector<std::unique_ptr<SButtonLabelValue>>& GetScopeBoxes() const { return m_ScopeBoxes; }
    juce::ComboBox& GetCategoryCombo(bool first) { return first ? m_Search1Type : m_Search2Type; }
    juce::ComboBox& GetValueCombo(bool first) { return first ? m_Search1Values : m_Search2Values; }

    /** Lays the controls out in the panel's wide or narrow arrangement. */
    void LayOut(bool wide);
    void PaintBands(juce::Graphics& g) const;

    // Toolkit
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;

private:
    void SetupSearchButton(bool first);
    void DrawSearch1List(long wanted);
    void DrawSearch2List(long wanted);

    Listener& m_Listener;
    SCuratorController& m_Curator;
    SCuratorSearchState& m_Search;
    juce::ComboBox m_Search1Type;
    juce::ComboBox m_Search1Values;
    juce::ComboBox m_Search2Type;
    juce::ComboBox m_Search2Values;
    SButtonLabelValue m_ProLicensesBox{"Show Pro Licenses", 0};
    bool m_bProLicensesBox = false;
    std::vector<std::unique_ptr<SButtonLabelValue>> m_ScopeBoxes;
};
