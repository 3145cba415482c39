#pragma once

#include <cstdint>
#include <memory>

#include "foundation/time/SRangeTime.h"
#include "sequence/groups/SElementGroup.h"

class SBlockInfo;
class SCueBlockingInfo;

/**
    The library block: one stretch of a source file on the timeline, usually one numbered block
    of a cue, but also a hit file or part of a user's file. Its duration is the length of its
    source range, which can grow past the block's end up to the end of the file. A hit file
    carries the time of its hit (the anchor) in element time.

    Assembled cues break into these for their layer tracks and for the smart razor; the audio
    file clip keeps two of them as its playable parts. Main thread only.
*/
class SSeqElementBlock : public SElementGroup
{
public:
    /** The element flag of a hit file. */
    static constexpr unsigned long kHitFileFlag = 0x10000;

    SSeqElementBlock();

    /** A block of the file over the range; a hit file takes the hit file flag and its anchor. */
    static std::shared_ptr<SSeqElementBlock> Make(const SRangeTime& sourceRange, SSoundFile* file);
    /** A block of the file over a block's range of the cue. */
    static std::shared_ptr<SSeqElementBlock> Make(const SBlockInfo& block, SSoundFile* file);
    /**
        A block of the cue: its name and number, beginning when the block may begin, ending when
        it may end or be faded out; with withMixTrack, its own mix track for the file.
    */
    static std::shared_ptr<SSeqElementBlock> MakeFromBlock(const SBlockInfo& block, SSoundFile* file,
                                                           bool withMixTrack);
    /** MakeFromBlock of block n of the blocking and the blocking's sound file; null when there is no block n. */
    static std::shared_ptr<SSeqElementBlock> MakeFromCueBlocking(const SCueBlockingInfo* blocking, long n,
                                                                 bool withMixTrack);

    SElementPtr MakeCopy() const override;
    eElementType GetType() const override { return eElementBlock; }
    /** A cue block that no element follows directly. */
    bool CanSmartExtend() const override;
    /** Blocks join blocks. */
    bool CanJoin(SElementBase& other) const override;
    /** Another block of the same file whose block may follow this one's. */
    bool IsCompatibleToElement(const SElementBase& other) const override;
    /** Takes the other's duration onto its own; the other is left to the caller. */
    bool JoinElement(SElementBase& other) override;
    /** The source range's length. */
    STime GetDuration() const override;
    /** Moves the source end, kept between the source start and the end of the file. */
    bool SetDuration(const STime& duration) override;
    /** Not on a layer track: there the cue's fades rule. */
    bool UserMayControlQuickFades() const override;
    long GetNumSoundClips() const override;
    /** On a layer track, the envelope of the assembled cue that holds it on the group track. */
    void GetEnvelope(SEnvelope& envelope) const override;
    bool IsHitFile() const override;
    /** The element's node with `RangeStart`, `RangeEnd`, `SmartIndex` and `Anchor` (only when positive). */
    bool Serialize(bool load, SXMLBase* xml, DOMNode* node, SSoundFileMap& files, unsigned long version) override;
    /** Moves the left edge by d in the file, the element's start and the anchor with it. */
    bool ExtendLeft(const STime& d) override;
    void GenerateParticles() override;
    /**
        Clears the layer track under the element; with insert, a copy of the block goes there
        unless the block is silent in that layer. Then the mix.
    */
    void PropagateIntoLayer(const SBitFlags& what, SSeqTrack& layerTrack, unsigned long layer, bool insert) override;
    STime GetSoundClipTimings(long index, SSoundClip& clip) const override;

    /** The block's entry in the source file's blocking; null without one or for block number 0. */
    SBlockInfo* LookupBlockInfo() const;
    /** The anchor of a hit file when it lies inside the element past its first 0.05 s; else 0. */
    STime GetAnchorTime() const;

    std::int32_t GetBlockNum() const { return m_lBlockNum; }
    void SetBlockNum(std::int32_t n) { m_lBlockNum = n; }
    const SRangeTime& GetSourceRange() const { return m_SourceRange; }
    /** Stores the range in the file, without a change. */
    void SetSourceRange(const STime& start, const STime& end) { m_SourceRange = SRangeTime(start, end); }
    const STime& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const STime& anchor) { m_Anchor = anchor; }

private:
    /** The source range, block number and anchor of the other block. */
    void CopyBlockFields(const SSeqElementBlock& other);

    std::int32_t m_lBlockNum = 0;
    SRangeTime m_SourceRange{0.0, 0.0};
    STime m_Anchor = 0.0;
};
