/*
 * Turns a sensory menu item into a rule and, for the filtering ones, into a concrete category and
 * value read from a cue. A constant table drives this: FindSensoryRule looks the item up,
 * IsSensoryItemEnabled decides from the rule whether it can be offered, and SensoryFilterFor reads
 * the cue as the rule directs. Those functions are static and touch no search state; the other
 * members check, widen or overwrite the scopes and filters that one state holds.
 */
#include "curator/search/SCuratorSearchState.h"

#include <algorithm>

#include "library/manager/SLibraryMgr.h"
#include "library/records/SCueInfo.h"
#include "library/search/SCuratorSupport.h"

namespace
{
using SearchStateRule = SCuratorSearchState::SSensoryRule;
using SearchStateAction = SCuratorSearchState::eSensoryAction;
using SearchStateValue = SCuratorSearchState::eSensoryValue;

// FindSensoryRule indexes this table by the item's number less one, so the rows must stand in the
// order of eSensorySearch. A missing row would still compile and leave a zeroed rule at the end.
constexpr std::array<SearchStateRule, SCuratorSearchState::kSensoryCount> kSearchStateRules = {{
    {SCuratorSearchState::kSimilar, "Find Similar Tracks", SearchStateAction::kLikeCue, false, eQueryUnset,
     SearchStateValue::kNone, 0, true, false},
    {SCuratorSearchState::kFaster, "Faster", SearchStateAction::kNextTempo, true, eQueryUnset, SearchStateValue::kNone,
     0, true, false},
    {SCuratorSearchState::kSlower, "Slower", SearchStateAction::kNextTempo, false, eQueryUnset, SearchStateValue::kNone,
     0, true, false},
    {SCuratorSearchState::kMoreIntense, "More Intense", SearchStateAction::kNextIntensity, true, eQueryUnset,
     SearchStateValue::kNone, 0, true, false},
    {SCuratorSearchState::kLessIntense, "Less Intense", SearchStateAction::kNextIntensity, false, eQueryUnset,
     SearchStateValue::kNone, 0, true, false},
    // The newest releases: the first release-date value, whatever is shown.
    {SCuratorSearchState::kNewReleases, "New Releases", SearchStateAction::kFilter, false, eQueryReleaseDate,
     SearchStateValue::kFixed, 1, false, true},
    {SCuratorSearchState::kSameAlbum, "Same Album", SearchStateAction::kFilter, false, eQueryLibrary,
     SearchStateValue::kLibrary, 0, true, false},
    {SCuratorSearchState::kSameComposer, "Same Composer", SearchStateAction::kFilter, false, eQueryComposer,
     SearchStateValue::kFirstComposer, 0, true, false},
    {SCuratorSearchState::kSameStyle, "Same Style", SearchStateAction::kFilter, false, eQueryStyle,
     SearchStateValue::kFirstStyle, 0, true, false},
    {SCuratorSearchState::kSameInstrument, "Same Instrument", SearchStateAction::kFilter, false, eQueryInstrument,
     SearchStateValue::kFirstInstrument, 0, true, false},
    {SCuratorSearchState::kSameIntensity, "Same Intensity", SearchStateAction::kFilter, false, eQueryIntensity,
     SearchStateValue::kIntensityBand, 0, true, false},
    {SCuratorSearchState::kSameTempo, "Same Tempo", SearchStateAction::kFilter, false, eQueryTempo,
     SearchStateValue::kTempoBand, 0, true, false},
}};

/** The first of the ids, 0 for none. */
long SearchStateFirstOf(const std::list<long>& ids)
{
    return ids.empty() ? 0L : ids.front();
}
} // namespace

const std::array<SCuratorSearchState::SSensoryRule, SCuratorSearchState::kSensoryCount>& SCuratorSearchState::SensoryRules()
{
    return kSearchStateRules;
}

const SCuratorSearchState::SSensoryRule* SCuratorSearchState::FindSensoryRule(int item)
{
    // Tested before the subtraction, so that 0 or a negative item never becomes an index.
    if (item < kSimilar || item > kSameTempo)
        return nullptr;
    // Items count from 1 and rows from 0: kNewReleases is item 6 and reads row 5.
    return &kSearchStateRules[static_cast<size_t>(item - 1)];
}

bool SCuratorSearchState::IsSensoryItemEnabled(int item, bool cueShown)
{
    const SSensoryRule* rule = FindSensoryRule(item);
    // An unknown item such as 13 is refused even with a cue shown. Without a cue only New Releases
    // passes, since its row alone has m_bNeedsCue false.
    return rule != nullptr && (cueShown || !rule->m_bNeedsCue);
}

std::optional<SCuratorSearchState::SFilter> SCuratorSearchState::SensoryFilterFor(const SSensoryRule& rule,
                                                                                  const SCueInfo& cue)
{
    if (rule.m_Action != eSensoryAction::kFilter)
        return std::nullopt;
    long value = 0;
    // Used by the list cases only. If the cue's instruments come back as 12, then 5, the filter is
    // eQueryInstrument with 12; an empty list gives 0, which the check after the switch turns into
    // no filter.
    std::list<long> ids;
    switch (rule.m_Value)
    {
    case eSensoryValue::kFixed: value = rule.m_lFixedValue; break;
    case eSensoryValue::kLibrary: value = cue.GetLibraryID(); break;
    case eSensoryValue::kFirstComposer:
        cue.GetComposerIDs(ids);
        value = SearchStateFirstOf(ids);
        break;
    case eSensoryValue::kFirstStyle:
        cue.GetStylesIDs(ids);
        value = SearchStateFirstOf(ids);
        break;
    case eSensoryValue::kFirstInstrument:
        cue.GetInstrumentIDs(ids);
        value = SearchStateFirstOf(ids);
        break;
    case eSensoryValue::kIntensityBand: value = SLibraryMgr::IntensityToIntensityID(cue.GetIntensity()); break;
    case eSensoryValue::kTempoBand: value = SLibrarySearch::TempoToTempoID(cue.GetTempo2()); break;
    // A filter rule without a value source ends here, before the 0 check.
    case eSensoryValue::kNone: return std::nullopt;
    }
    // An album is taken as it is; a list or a band without an entry gives nothing to filter by.
    if (value == 0 && rule.m_Value != eSensoryValue::kLibrary)
        return std::nullopt;
    return SFilter{rule.m_Category, value};
}

bool SCuratorSearchState::HasScope(long scope) const
{
    return std::find(m_Scopes.begin(), m_Scopes.end(), scope) != m_Scopes.end();
}

void SCuratorSearchState::WidenCategories()
{
    // The loop goes over pointers so that both levels are rewritten in place, each judged by
    // itself; other categories stay as they are.
    for (long* category : {&m_lFirstCategory, &m_lSecondCategory})
        if (*category == eQueryFavoritesAndNotes || *category == eQueryReleaseDate)
            *category = eQueryLibrary;
}

void SCuratorSearchState::Restore(const SCuratorSupport& entry)
{
    // Overwrites scopes, both filters and the text together; the count of searches run is not part
    // of an entry and carries on.
    m_Scopes = entry.m_Scope;
    m_lFirstCategory = entry.m_FirstCategory;
    m_lSecondCategory = entry.m_SecondCategory;
    m_lFirstValue = entry.m_FirstValue;
    m_lSecondValue = entry.m_SecondValue;
    m_Text = entry.m_SearchText;
}
