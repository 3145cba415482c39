#pragma once

#include <vector>

#include "foundation/time/SRangeTime.h"
#include "foundation/time/STime.h"
#include "foundation/xml/SXMLBase.h"

/** One slot of an arrangement: a block of the cue played at a place on the output timeline. */
struct SKeloSlot
{
    long blockNum = -1;     ///< 1-based block number; below 1 means the slot holds no block
    long firstTry = -1;     ///< the first candidate block the search tried in this slot
    SRangeTime slotRange;   ///< place on the output timeline, from the start of the arrangement
    SRangeTime sourceRange; ///< range in the cue's audio
    bool newSection = false;
    bool sectionMark = false;
    long sectionIndex = 0;

    /** Copies every field, the ranges through their setters. */
    void Copy(const SKeloSlot& other);
    /** Stores the slot as a `KeloSlot` element under `node` (save) or reads it from `node` (load). */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version);
};

/**
    A row of slots that follow each other without gaps, with the index of the slot being
    worked on, the number of slots in use and the total length. Slots beyond the number used
    are scratch; the vector is only ever grown, in steps of 20.
*/
class SSlotArray
{
public:
    static constexpr long kReserveStep = 20;

    SSlotArray();
    virtual ~SSlotArray() = default;
    SSlotArray(const SSlotArray&) = default;
    SSlotArray& operator=(const SSlotArray&) = default;

    /** True when the array knows a beat length for quantisation. */
    virtual bool HasBeatInfo() const { return false; }
    /** The beat length in seconds; 0 means no beat grid. */
    virtual double GetOneBeat() const { return 0.0; }
    /** Saves the used slots as a `KeloSlotArray` element under `node`, or loads them from that element. */
    virtual bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version);

    /** No slots used, total length 0, current slot 0. */
    void Empty();
    /** Empties the array, then appends the other's slots first..last (-1: through its last used slot). */
    void CopyFrom(const SSlotArray& other, long first, long last);
    /** Appends the other's slots first..last behind the used slots and rebuilds the times. */
    void AppendSlots(const SSlotArray& other, long first, long last);
    /** Lays the used slots end to end from 0 and sets the total length. */
    void RebuildSlotTimes();
    void LogSlots() const {}

    void SetCurrentSlot(long i);
    long GetCurrentSlot() const { return m_CurrentSlot; }
    long NextSlot();
    long PrevSlot();

    long GetBlockNum() const { return m_Slots[static_cast<size_t>(m_CurrentSlot)].blockNum; }
    void SetBlockNum(long n) { m_Slots[static_cast<size_t>(m_CurrentSlot)].blockNum = n; }
    long GetFirstTry() const { return m_Slots[static_cast<size_t>(m_CurrentSlot)].firstTry; }
    void SetFirstTry(long n) { m_Slots[static_cast<size_t>(m_CurrentSlot)].firstTry = n; }

    bool IsSlotInUse(long i) const { return i >= 0 && i < m_SlotsUsed; }
    long GetSlotsUsed() const { return m_SlotsUsed; }
    const STime& GetTotalLength() const { return m_TotalLength; }
    /** Slot i of the reserve (used or scratch); null beyond it. */
    const SKeloSlot* GetSlot(long i) const;

    /** The first used slot whose range holds t (start included, end excluded); -1 when none. */
    long FindSlotForTime(const STime& t) const;
    /** Keeps the first n slots when 0 <= n < slots used. */
    void TrimSlotsAfter(long n);
    /**
        Cuts the arrangement at t, optionally snapped to the beat. Without dropRest the slot
        holding t is split in two; with it, everything from t on is dropped. Returns the index
        of the slot that now begins at t (or of the first dropped slot); 0 when no slot holds t.
    */
    long TrimSlotsAfterTime(STime t, bool quantize, bool dropRest);
    /** Snaps t to the beat grid counted from the start of the slot that holds it. */
    STime QuantizeToBeat(STime t) const;
    /** Sets or clears used slot i's user section mark; nothing for a slot not in use. */
    void SetSectionMark(long i, bool on);
    /** Shortens the source range of used slot i by d at its end. */
    void ShortenSlot(long i, const STime& d);

protected:
    SKeloSlot& Slot(long i) { return m_Slots[static_cast<size_t>(i)]; }
    const SKeloSlot& Slot(long i) const { return m_Slots[static_cast<size_t>(i)]; }
    /** Grows the reserve so that index i exists, in steps of 20. */
    void EnsureSlot(long i);

    std::vector<SKeloSlot> m_Slots;
    STime m_TotalLength;
    long m_CurrentSlot = 0;
    long m_SlotsUsed = 0;
};
