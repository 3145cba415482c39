#pragma once

#include "assembly/kelo/SSlotArray.h"
#include "foundation/types/SBitFlags.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"

class SBlockInfo;
class SCueBlockingInfo;

/** A request for an arrangement: which cue, where it starts and ends, how long it should be. */
struct SKeloID
{
    const SCueBlockingInfo* blocking = nullptr;
    long startBlock = 0;
    /** 0: end by itself (ending block, fade-out or loop); n > 0: lead into block n. */
    long endBlock = 0;
    STime target;
    bool loop = false;
};

/**
    The assembly engine: arranges a cue's numbered blocks into a row of slots whose length
    falls in a window around a target and that ends musically.

    The core search is a depth-first search with backtracking over slots. Each slot tries the
    blocks in a fixed cyclic order that starts at the block after the previous slot's block,
    so the first arrangement found follows the recorded block order as far as possible. A
    candidate is taken when it is not unused, may follow the previous block and does not fill
    a third slot in a row (the loop dampers). After each placement the engine checks whether
    the arrangement may end there: on an ending block inside the window, with a fade-out of a
    fadeable block cut to the middle of the window, back into the first block (loop), or into
    a required following block. A wall-clock budget bounds each core search; while a
    StCountedSearches scope lives, a count of steps bounds it instead.
*/
class KELO_New : public SSlotArray
{
public:
    /** The shortest room a fadeable block needs, the shortest cut, and the fade given to it. */
    static constexpr double kMinFadeableLength = 2.0;
    /** Wall-clock budget of one core search, in seconds. */
    static constexpr double kSearchBudget = 2.0;
    /** The passes one core search may take while searches are counted (StCountedSearches). */
    static constexpr long kCountedSearchPasses = 4'000'000;
    /** Half the width of the window around a target. */
    static constexpr double kWindowHalfWidth = 0.5;
    /** The natural length of a cue that has no recorded-order arrangement. */
    static constexpr double kFallbackLength = 150.0;

    /**
        While one lives, the core searches of its thread are bounded by a count of steps, not
        by the clock: they find the same arrangements on every machine and under any load. A
        project read runs in one, so that what it reads never depends on how fast it is read;
        the searches of a user's edits keep the clock's budget, where a slow answer is better
        than a window that does not answer. Scopes nest.
    */
    class StCountedSearches
    {
    public:
        /** Each core search may take up to `passes` passes of its loop. */
        explicit StCountedSearches(long passes = kCountedSearchPasses);
        ~StCountedSearches();
        StCountedSearches(const StCountedSearches&) = delete;
        StCountedSearches& operator=(const StCountedSearches&) = delete;
        /** The passes a core search of the calling thread may take now; 0 when the clock bounds it. */
        static long Passes();

    private:
        long m_Outer;
    };

    KELO_New();
    KELO_New(const KELO_New& other);
    KELO_New& operator=(const KELO_New&) = delete;
    ~KELO_New() override;

    bool HasBeatInfo() const override;
    double GetOneBeat() const override { return m_BeatLength; }
    /** Stores or loads the slots together with the arrangement's name and fade length. */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version) override;
    /** True when the slot plays its block whole, from the block's start to its end. */
    virtual bool IsSlotSameAsOriginal(long slot);

    /** Takes the other's blocking and slots first..last; with last -1 also its fade length and loop flag. */
    void CopyFrom(const KELO_New& other, long first, long last);
    /** Uses the blocking's blocks (building them if needed) and its tempo for the beat length. */
    void SetBlocking(const SCueBlockingInfo* blocking);
    const SCueBlockingInfo* GetBlocking() const { return m_Blocking; }
    long GetBlockCount() const { return m_BlockCount; }
    /** Block n of the blocking; null when n is not in 1..block count. */
    SBlockInfo* GetBlockInfo(long n) const;

    /** Builds an arrangement for the request; an upper bound of 0 means target + 0.5 s. */
    bool Initialize(const SKeloID& id, STime upper);
    /** Builds the cue in its recorded block order from a start block. */
    bool BuildOriginalLength(long start);
    /** The core search, starting at the current slot. */
    bool K_E_L_O_X(long start, long endBlock, STime lower, STime upper);
    /** Runs the core search on one-second windows between the bounds, from the lower one or outward from the middle. */
    bool SegmentSearch(long start, long endBlock, STime lower, STime upper, long outward);
    /** An arrangement from a start block that runs past t, cut after the slot holding t. */
    bool BasicSegment(long start, STime t);
    /** The cue's natural length: its longest recorded-order arrangement from a beginning block, or 150 s. */
    static STime s_GetOriginalLength(const SCueBlockingInfo* blocking, long& startBlock);

    /** Places block n in the current slot; returns the new total length. */
    STime PutBlockInCurrentSlot(long n);
    /** Abandons the current slot and makes the previous one current. */
    STime PullBlockFromCurrentSlot();
    /** Moves on to a fresh slot after the current one. */
    void PrimeNextSlot();
    /** The next candidate for the current slot after block `after`, or -1 when all were tried. */
    long NextBlockToTry(long after);
    bool BlockIsCompatible(long n) const;
    bool BlockNotDuplicate(long n) const;
    bool BlockIsEnding() const;
    bool BlockIsFadeable() const;
    /** Whether the arrangement may end with the current slot; may cut a fadeable block. */
    bool CheckForEnding(STime lower, STime upper);

    STime GetLength() const { return m_TotalLength; }
    const STime& GetFadeableLength() const { return m_FadeLength; }
    void SetFadeableLength(const STime& length) { m_FadeLength = length; }
    long GetNumSourceClips() const { return m_SlotsUsed; }
    bool GetLoop() const { return m_Loop; }
    /** The loop flag of an arrangement read back rather than searched. */
    void SetLoop(bool loop) { m_Loop = loop; }
    /** The name of the block in slot 0; empty when it holds no valid block. */
    SString GetName();
    SBitFlags GetClipLayerUsageFlags(long slot);
    /** Sets every used slot's section index and new-section flag. */
    void AnalizeSlots();

private:
    /** The candidate after block b in the cyclic order 1..block count. */
    long After(long b) const;
    /** The end of the range of the slot before the current one; 0 at slot 0. */
    STime PreviousSlotEnd() const;

    const SCueBlockingInfo* m_Blocking = nullptr;
    long m_BlockCount = 0;
    double m_BeatLength = 0.0;
    bool m_Loop = false;
    bool m_NoLoopDampers = false;
    STime m_FadeLength;
    SString m_Name;
};

/** One assembled version held by a version set. */
class KELO : public KELO_New
{
public:
    using KELO_New::KELO_New;
};
