#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/time/STime.h"

/** One snap point: what it marks (the registrant's kind), where a search found it, and its time. */
struct SSnapItem
{
    long m_lKind = 0;
    /** Written by the searches: 1 the global map, 2 another owner of the general map, 3 the asking owner. */
    long m_lSource = 0;
    STime m_Time{0.0};
};

/** Which maps, and which owners, a registration or a search takes. */
enum eSnapContext : long
{
    kSnapAll = 0,     ///< both maps, every owner
    kSnapGlobal = 1,  ///< the global map
    kSnapGeneral = 2, ///< the general map, every owner
    kSnapOwn = 3      ///< the general map, only the asking owner
};

/**
    The snap points of one open project, by owner: timeline items register (the marker lane
    and the ruler in the global map, the lanes in the general one), publish the times one may
    snap to and ask for the nearest point while dragging or when the playhead jumps. Each
    owner's points are keyed by whole steps of 10 µs, a strict ordering; a second point in the
    same step replaces the first. They are kept in one sorted array per owner, which a lane
    refills in place when its points change. Searches compare times with a tolerance of 1e-5 s:
    before means earlier by more than that, after later by more than that. Among owners the
    lowest id wins a tie; the global map wins a tie with the general one. A search answers the
    stored item (valid until its owner's points change) with its source written. Main thread.
*/
class SSnapMgr
{
public:
    /** An owner's points in key order, each key once. */
    using ItemMap = std::vector<std::pair<std::int64_t, SSnapItem>>;

    static constexpr double kDefaultTolerance = 4.0;

    /** The map key of a time: its whole 10 µs steps. */
    static std::int64_t Key(const STime& time);

    /** Puts the owner, emptied, into the context's map; the owner, or 0 for a context above 3. */
    unsigned long Register(eSnapContext context, unsigned long owner);
    /** Removes the owner from both maps. */
    bool Unregister(unsigned long owner);
    /** Empties the owner's points; false when it is registered in neither map. */
    bool RemoveAll(unsigned long owner);
    /** The owner's points, global map first; found gets 1, 2 or 0. */
    ItemMap* GetSnapMap(unsigned long owner, eSnapContext* found);
    /** Adds a point, replacing one in the same 10 µs step; false for an owner not registered. */
    bool Add(unsigned long owner, const SSnapItem& item);
    /**
        The owner's points become what RemoveAll and then Add of each item in order leave. When
        they are that already, nothing is rebuilt and the stored items stay where they are (only
        their written source is cleared). False for an owner not registered.
    */
    bool ReplaceAll(unsigned long owner, const std::vector<SSnapItem>& items);

    /** The point nearest to t within the tolerance (0: the default 4 s); a tie goes left. */
    SSnapItem* FindSnap(const STime& t, eSnapContext context, unsigned long owner, const STime& tolerance);
    /** The latest point before t. */
    SSnapItem* FindFirstSnapLeft(const STime& t, eSnapContext context, unsigned long owner);
    /** The earliest point after t. */
    SSnapItem* FindFirstSnapRight(const STime& t, eSnapContext context, unsigned long owner);
    /** The earliest point at or after t. */
    SSnapItem* FindEqOrHiSnapRight(const STime& t, eSnapContext context, unsigned long owner);

    SSnapItem* FindLowerInGlobalMap(const STime& t);
    SSnapItem* FindHigherInGlobalMap(const STime& t);
    SSnapItem* FindEqualOrHigherInGlobalMap(const STime& t);
    SSnapItem* FindLowerInGeneralMap(const STime& t, eSnapContext context, unsigned long owner);
    SSnapItem* FindHigherInGeneralMap(const STime& t, eSnapContext context, unsigned long owner);
    SSnapItem* FindEqualOrHigherInGeneralMap(const STime& t, eSnapContext context, unsigned long owner);

    const STime& GetDefaultTolerance() const { return m_DefaultTolerance; }

private:
    using OwnerMap = std::map<unsigned long, ItemMap>;
    enum class eSearch
    {
        kLower,
        kHigher,
        kEqualOrHigher
    };

    static SSnapItem* FindInItems(ItemMap& items, double t, eSearch search);
    static SSnapItem* FindInOwners(OwnerMap& owners, double t, eSearch search, bool onlyOwner, unsigned long owner,
                                   bool general);

    STime m_DefaultTolerance{kDefaultTolerance};
    OwnerMap m_Global;
    OwnerMap m_General;
};
