#pragma once

#include <array>
#include <list>
#include <optional>

#include "foundation/text/SString.h"
#include "library/database/eQueryCueType.h"

class SCueInfo;
class SCuratorSupport;

/**
    What the search panel searches with: the search text (of the last text search), the ticked
    scopes, the two filters (a category and a value at each level) and how many searches it has
    run; and the twelve sensory searches with the rule of each. The panel holds one and its
    widgets show it; it changes only through the Curator controller (SCuratorController's
    search operations), which runs the searches it describes and writes the history's states
    back into it. A plain value. Main thread.
*/
class SCuratorSearchState
{
public:
    /** The scope of the cues under consumer licences, searched without a box of its own. */
    static constexpr long kConsumerScope = 9;

    /** The sensory searches, by their place in the menu (1 to 12). */
    enum eSensorySearch : int
    {
        kSimilar = 1,
        kFaster,
        kSlower,
        kMoreIntense,
        kLessIntense,
        kNewReleases,
        kSameAlbum,
        kSameComposer,
        kSameStyle,
        kSameInstrument,
        kSameIntensity,
        kSameTempo
    };
    static constexpr int kSensoryCount = kSameTempo;

    /** What a sensory search does. */
    enum class eSensoryAction
    {
        kLikeCue,        ///< lists the cues like the shown cue
        kNextTempo,      ///< moves the selection to the next faster or slower cue
        kNextIntensity,  ///< moves the selection to the next more or less intense cue
        kFilter          ///< a first filter taken from the shown cue (or fixed)
    };
    /** Where a filtering search takes its first value from. */
    enum class eSensoryValue
    {
        kNone,
        kFixed,           ///< the rule's own value
        kLibrary,         ///< the shown cue's library
        kFirstComposer,   ///< the first of the cue's composers
        kFirstStyle,      ///< the first of its styles
        kFirstInstrument, ///< the first of its instruments
        kIntensityBand,   ///< the band of its intensity
        kTempoBand        ///< the band of its second tempo
    };
    /** One sensory search: its menu item and what it does. */
    struct SSensoryRule
    {
        eSensorySearch m_Item;
        const char* m_Name;
        eSensoryAction m_Action;
        /** For the moves: faster or more intense. */
        bool m_bUpward;
        /** For the filters: the first category set. */
        eQueryCueType m_Category;
        eSensoryValue m_Value;
        /** The fixed value (kFixed). */
        long m_lFixedValue;
        /** Offered only while a cue is shown. */
        bool m_bNeedsCue;
        /** A separator stands before it in the menu. */
        bool m_bSeparatorBefore;
    };
    /** A first filter: a category and its value. */
    struct SFilter
    {
        eQueryCueType m_Category = eQueryUnset;
        long m_lValue = 0;
        bool operator==(const SFilter&) const = default;
    };

    /** The twelve rules in menu order. */
    static const std::array<SSensoryRule, kSensoryCount>& SensoryRules();
    /** The rule of a menu item; null outside 1 to 12. */
    static const SSensoryRule* FindSensoryRule(int item);
    /** Whether the item is offered: a known item that needs no cue, or a cue is shown. */
    static bool IsSensoryItemEnabled(int item, bool cueShown);
    /**
        The first filter a filtering rule sets for the cue; none for a rule that is no filter and
        where the cue has nothing to filter by (no composer, style or instrument, band 0).
    */
    static std::optional<SFilter> SensoryFilterFor(const SSensoryRule& rule, const SCueInfo& cue);

    SCuratorSearchState() = default;

    const SString& GetText() const { return m_Text; }
    const std::list<long>& GetScopes() const { return m_Scopes; }
    bool HasScope(long scope) const;
    /** The first filter's category and value (first), or the second's. */
    long GetCategory(bool first) const { return first ? m_lFirstCategory : m_lSecondCategory; }
    long GetValue(bool first) const { return first ? m_lFirstValue : m_lSecondValue; }
    /** How many searches were run with it (each load of the list by its filters or its text). */
    int GetSearchCount() const { return m_iSearches; }

private:
    // Its changes are the Curator controller's, made by its search side.
    friend class SCuratorSearches;

    void SetText(const SString& text) { m_Text = text; }
    void SetScopes(const std::list<long>& scopes) { m_Scopes = scopes; }
    void SetCategory(bool first, long category) { (first ? m_lFirstCategory : m_lSecondCategory) = category; }
    void SetValue(bool first, long value) { (first ? m_lFirstValue : m_lSecondValue) = value; }
    /** Favourites and release-date filters become library filters. */
    void WidenCategories();
    /** A history entry's scopes, filters and text. */
    void Restore(const SCuratorSupport& entry);
    void CountSearch() { ++m_iSearches; }

    SString m_Text;
    std::list<long> m_Scopes;
    long m_lFirstCategory = 0;
    long m_lSecondCategory = 0;
    long m_lFirstValue = 0;
    long m_lSecondValue = 0;
    int m_iSearches = 0;
};
