/*
 * Keeps snap points in two maps of sorted arrays, one array per owner, and finds the neighbours of
 * a time in them. An owner has to be registered before points can be added; Add and ReplaceAll
 * then reach its array through GetSnapMap. In a search the context picks the maps, each owner's
 * array gives one candidate by binary search, and the candidates are compared with the tolerant
 * Before and After. Results point into the arrays, so adding or refilling points can invalidate
 * them.
 */
#include "app/snap/SSnapMgr.h"

#include <algorithm>

#include <cmath>

namespace
{
constexpr double kSnapMgrTolerance = 1e-5;

// Times no further apart than the tolerance are neither before nor after each other, which is how
// the searches see a tie. With t at 2 s, 1.99998 s is before it and 1.999996 s is not.
bool Before(double a, double t) { return a < t - kSnapMgrTolerance; }
bool After(double a, double t) { return a > t + kSnapMgrTolerance; }

/** The first point whose key is not below the key. */
SSnapMgr::ItemMap::iterator LowerBound(SSnapMgr::ItemMap& items, std::int64_t key)
{
    return std::lower_bound(items.begin(), items.end(), key,
                            [](const auto& point, std::int64_t k) { return point.first < k; });
}

/** The first point whose key is above the key. */
SSnapMgr::ItemMap::iterator UpperBound(SSnapMgr::ItemMap& items, std::int64_t key)
{
    return std::upper_bound(items.begin(), items.end(), key,
                            [](std::int64_t k, const auto& point) { return k < point.first; });
}
} // namespace

std::int64_t SSnapMgr::Key(const STime& time)
{
    // Rounds to the nearest step instead of cutting off: 1.234567 s gives 123456.7 and so key
    // 123457. Times under one key can still differ slightly, so the searches also look at the
    // stored time.
    return static_cast<std::int64_t>(std::llround(time.GetSeconds() * 1e5));
}

// Registering again empties the owner's points in the chosen map only. An entry in the other map
// stays, so one owner can be in both.
unsigned long SSnapMgr::Register(eSnapContext context, unsigned long owner)
{
    switch (context)
    {
    case kSnapAll:
    case kSnapGlobal: m_Global[owner].clear(); return owner;
    case kSnapGeneral:
    case kSnapOwn: m_General[owner].clear(); return owner;
    default: return 0;
    }
}

bool SSnapMgr::Unregister(unsigned long owner)
{
    // Erasing an absent id does nothing, so an unknown owner is answered with true as well.
    m_Global.erase(owner);
    m_General.erase(owner);
    return true;
}

bool SSnapMgr::RemoveAll(unsigned long owner)
{
    bool found = false;
    // Both maps are visited even after a hit, since an owner may be in each. The entries stay, so
    // the owner remains registered.
    for (OwnerMap* map : {&m_Global, &m_General})
        if (auto it = map->find(owner); it != map->end())
        {
            it->second.clear();
            found = true;
        }
    return found;
}

SSnapMgr::ItemMap* SSnapMgr::GetSnapMap(unsigned long owner, eSnapContext* found)
{
    // The global entry hides a general one of the same owner, so Add puts the points of an owner
    // in both maps into the global map only.
    if (auto it = m_Global.find(owner); it != m_Global.end())
    {
        if (found != nullptr)
            *found = kSnapGlobal;
        return &it->second;
    }
    if (auto it = m_General.find(owner); it != m_General.end())
    {
        if (found != nullptr)
            *found = kSnapGeneral;
        return &it->second;
    }
    if (found != nullptr)
        *found = kSnapAll;
    return nullptr;
}

bool SSnapMgr::Add(unsigned long owner, const SSnapItem& item)
{
    ItemMap* items = GetSnapMap(owner, nullptr);
    if (items == nullptr)
        return false;
    SSnapItem stored = item;
    // The source belongs to a search result, so a value the caller passes in is not kept.
    stored.m_lSource = 0;
    const std::int64_t key = Key(item.m_Time);
    // Points mostly come in time order: the search then ends at the end.
    const auto at = !items->empty() && items->back().first < key ? items->end() : LowerBound(*items, key);
    // The position is that of the first key not below the new one, so an equal key can only be
    // here. Otherwise inserting here keeps the keys sorted and unique, which the binary searches
    // rely on.
    if (at != items->end() && at->first == key)
        at->second = stored;
    else
        items->emplace(at, key, stored);
    return true;
}

bool SSnapMgr::ReplaceAll(unsigned long owner, const std::vector<SSnapItem>& items)
{
    const bool global = m_Global.count(owner) != 0;
    const bool general = m_General.count(owner) != 0;
    if (!global && !general)
        return false;
    // An owner in both maps loses the points of both and gets them back in the global one only.
    if (!(global && general))
    {
        // What the adds would leave: per step, the last item given for it, in step order.
        std::vector<std::pair<std::int64_t, const SSnapItem*>> wanted;
        // The entries point into the caller's list, so no item is copied before a change is known.
        wanted.reserve(items.size());
        for (const SSnapItem& item : items)
            wanted.emplace_back(Key(item.m_Time), &item);
        // The sort must be stable: items with the same key keep their given order, and the last of
        // them is the one that counts.
        std::stable_sort(wanted.begin(), wanted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Running backwards, unique keeps the last given item of each key and packs the survivors
        // at the back. Keys 5a, 7b, 5c sort to 5a, 5c, 7b; 7b and 5c survive, and last.base() is
        // where they begin, so the erase drops what lies in front.
        const auto last = std::unique(wanted.rbegin(), wanted.rend(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
        wanted.erase(wanted.begin(), last.base());
        ItemMap& stored = *GetSnapMap(owner, nullptr);
        // The exact time is compared besides the key, because a point can move within its step:
        // 1.000001 s and 1.000002 s share key 100000 but count as a change.
        const bool same =
            stored.size() == wanted.size() &&
            std::equal(stored.begin(), stored.end(), wanted.begin(), [](const auto& have, const auto& want) {
                return have.first == want.first && have.second.m_lKind == want.second->m_lKind &&
                       have.second.m_Time.GetSeconds() == want.second->m_Time.GetSeconds();
            });
        if (same)
        {
            for (auto& [key, item] : stored)
                item.m_lSource = 0;
            return true;
        }
        // Filled again in step order from the list, in the array it had: a lane whose points
        // moved keeps its count of them, so nothing is allocated.
        stored.clear();
        stored.reserve(wanted.size());
        for (const auto& [key, item] : wanted)
        {
            stored.emplace_back(key, *item);
            stored.back().second.m_lSource = 0;
        }
        return true;
    }
    RemoveAll(owner);
    for (const SSnapItem& item : items)
        Add(owner, item);
    return true;
}

SSnapItem* SSnapMgr::FindInItems(ItemMap& items, double t, eSearch search)
{
    // The keys order the points strictly; near t the tolerant compare decides, over the few
    // points within 1e-5 s of it.
    const std::int64_t key = Key(STime(t));
    switch (search)
    {
    case eSearch::kLower:
    {
        // A key above t's is a time after t.
        for (auto it = UpperBound(items, key); it != items.begin();)
        {
            // Points too close to t are stepped over: for t at 2 s, 1.999996 s has the same key as
            // t and is skipped, and 1.99998 s is returned.
            --it;
            if (Before(it->second.m_Time.GetSeconds(), t))
                return &it->second;
        }
        return nullptr;
    }
    case eSearch::kHigher:
        // A key below t's is a time before t.
        for (auto it = LowerBound(items, key); it != items.end(); ++it)
            if (After(it->second.m_Time.GetSeconds(), t))
                return &it->second;
        return nullptr;
    // Starts one tolerance early because a point slightly before t still counts as equal. For t at
    // 2.000004 s the point 1.999996 s is accepted.
    case eSearch::kEqualOrHigher:
        // A key below that of t - 1e-5 is a time before t.
        for (auto it = LowerBound(items, Key(STime(t - kSnapMgrTolerance))); it != items.end(); ++it)
            if (!Before(it->second.m_Time.GetSeconds(), t))
                return &it->second;
        return nullptr;
    }
    return nullptr;
}

SSnapItem* SSnapMgr::FindInOwners(OwnerMap& owners, double t, eSearch search, bool onlyOwner, unsigned long owner,
                                  bool general)
{
    SSnapItem* best = nullptr;
    unsigned long bestOwner = 0;
    for (auto& [id, items] : owners)
    {
        if (onlyOwner && id != owner)
            continue;
        SSnapItem* candidate = FindInItems(items, t, search);
        if (candidate == nullptr)
            continue;
        const double time = candidate->m_Time.GetSeconds();
        // Owners come in ascending id order and a later one must win by more than the tolerance,
        // so on a tie the earlier owner's point stays.
        const bool better = best == nullptr || (search == eSearch::kLower ? After(time, best->m_Time.GetSeconds())
                                                                          : Before(time, best->m_Time.GetSeconds()));
        if (better)
        {
            best = candidate;
            bestOwner = id;
        }
    }
    // Only the winner is marked; points passed over keep the source of an earlier search.
    if (best != nullptr)
        best->m_lSource = !general ? 1 : (bestOwner == owner ? 3 : 2);
    return best;
}

SSnapItem* SSnapMgr::FindLowerInGlobalMap(const STime& t)
{
    // The owner 0 is not looked at here: all owners are searched, and the source is 1 whichever
    // wins.
    return FindInOwners(m_Global, t.GetSeconds(), eSearch::kLower, false, 0, false);
}

SSnapItem* SSnapMgr::FindHigherInGlobalMap(const STime& t)
{
    return FindInOwners(m_Global, t.GetSeconds(), eSearch::kHigher, false, 0, false);
}

SSnapItem* SSnapMgr::FindEqualOrHigherInGlobalMap(const STime& t)
{
    return FindInOwners(m_Global, t.GetSeconds(), eSearch::kEqualOrHigher, false, 0, false);
}

SSnapItem* SSnapMgr::FindLowerInGeneralMap(const STime& t, eSnapContext context, unsigned long owner)
{
    // The owner matters even when every owner is searched, since it decides between source 2 and
    // 3.
    return FindInOwners(m_General, t.GetSeconds(), eSearch::kLower, context == kSnapOwn, owner, true);
}

SSnapItem* SSnapMgr::FindHigherInGeneralMap(const STime& t, eSnapContext context, unsigned long owner)
{
    return FindInOwners(m_General, t.GetSeconds(), eSearch::kHigher, context == kSnapOwn, owner, true);
}

SSnapItem* SSnapMgr::FindEqualOrHigherInGeneralMap(const STime& t, eSnapContext context, unsigned long owner)
{
    return FindInOwners(m_General, t.GetSeconds(), eSearch::kEqualOrHigher, context == kSnapOwn, owner, true);
}

SSnapItem* SSnapMgr::FindFirstSnapLeft(const STime& t, eSnapContext context, unsigned long owner)
{
    // Contexts outside the enumeration find nothing, instead of falling through to the general
    // map.
    if (context > kSnapOwn || context < kSnapAll)
        return nullptr;
    SSnapItem* global = context == kSnapAll || context == kSnapGlobal ? FindLowerInGlobalMap(t) : nullptr;
    if (context == kSnapGlobal)
        return global;
    SSnapItem* general = FindLowerInGeneralMap(t, context, owner);
    if (global == nullptr || general == nullptr)
        return global != nullptr ? global : general;
    // The later point is the nearer one on the left. The general point has to be later by more
    // than the tolerance to replace the global one.
    return Before(global->m_Time.GetSeconds(), general->m_Time.GetSeconds()) ? general : global;
}

SSnapItem* SSnapMgr::FindFirstSnapRight(const STime& t, eSnapContext context, unsigned long owner)
{
    if (context > kSnapOwn || context < kSnapAll)
        return nullptr;
    SSnapItem* global = context == kSnapAll || context == kSnapGlobal ? FindHigherInGlobalMap(t) : nullptr;
    if (context == kSnapGlobal)
        return global;
    SSnapItem* general = FindHigherInGeneralMap(t, context, owner);
    if (global == nullptr || general == nullptr)
        return global != nullptr ? global : general;
    // Mirrors the left search: on the right the earlier point is the nearer one.
    return After(global->m_Time.GetSeconds(), general->m_Time.GetSeconds()) ? general : global;
}

SSnapItem* SSnapMgr::FindEqOrHiSnapRight(const STime& t, eSnapContext context, unsigned long owner)
{
    if (context > kSnapOwn || context < kSnapAll)
        return nullptr;
    SSnapItem* global = context == kSnapAll || context == kSnapGlobal ? FindEqualOrHigherInGlobalMap(t) : nullptr;
    if (context == kSnapGlobal)
        return global;
    SSnapItem* general = FindEqualOrHigherInGeneralMap(t, context, owner);
    if (global == nullptr || general == nullptr)
        return global != nullptr ? global : general;
    return After(global->m_Time.GetSeconds(), general->m_Time.GetSeconds()) ? general : global;
}

// Asks for the nearest point strictly left and the nearest at or right of t, so a point at t
// itself comes from the right search. With points at 8 s and 11 s and t at 10 s, the distances are
// 2 and 1 and 11 s wins; at 9.5 s both are 1.5 and 8 s wins.
SSnapItem* SSnapMgr::FindSnap(const STime& t, eSnapContext context, unsigned long owner, const STime& tolerance)
{
    const double tol = tolerance.GetSeconds() == 0.0 ? m_DefaultTolerance.GetSeconds() : tolerance.GetSeconds();
    const double at = t.GetSeconds();
    SSnapItem* left = FindFirstSnapLeft(t, context, owner);
    // A left point out of reach is dropped before the comparison, so that it cannot displace a
    // right one.
    if (left != nullptr && at - left->m_Time.GetSeconds() - tol > kSnapMgrTolerance)
        left = nullptr;
    SSnapItem* right = FindEqOrHiSnapRight(t, context, owner);
    if (right == nullptr)
        return left;
    const double rightDistance = right->m_Time.GetSeconds() - at;
    if (left == nullptr)
        return rightDistance - tol <= kSnapMgrTolerance ? right : nullptr;
    // The right point needs no tolerance check here: it is returned only when nearer than a left
    // point already known to be within reach.
    return rightDistance < at - left->m_Time.GetSeconds() ? right : left;
}
