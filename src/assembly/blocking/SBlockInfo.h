#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/types/SBitFlags.h"
#include "foundation/text/SString.h"
#include "foundation/time/STime.h"
#include "foundation/xml/SXMLBase.h"

class SCueBlockingInfo;

/** Element and attribute names of a block in a blocking file. */
inline constexpr const char* BI_NODE_BLOCK = "B";
inline constexpr const char* BI_ATTR_BLOCKNAME = "n";
inline constexpr const char* BI_ATTR_STARTTIME = "S";
inline constexpr const char* BI_ATTR_STARTTIME_D = "SD";
inline constexpr const char* BI_ATTR_LENGTH = "L";
inline constexpr const char* BI_ATTR_LENGTH_D = "LD";
inline constexpr const char* BI_ATTR_LAYER_SILENCE = "X";
inline constexpr const char* BI_NODE_USAGE_FLAGS = "F";
inline constexpr const char* BI_NODE_COMPATIBILITY_FLAGS = "C";
inline constexpr const char* BI_XPATH_COMPATILIBITY_NUM = "C[%d]";
inline constexpr const char* BI_NODE_COMPAT_APPROVAL = "CA";
inline constexpr const char* BI_XPATH_COMPAT_APPROVAL_NUM = "CA[%d]";
inline constexpr const char* BI_NODE_ALL_COMPAT_APPROVAL = "CA";
inline constexpr const char* BI_ATTR_CA_BLOCK_NUM = "B";

/**
    The kind of a beat in a block's beat grid; the values combine in beat queries. Blocks store
    bars and beats; the sequence model's marker queries add the edges of elements, sections and
    blocks.
*/
enum eBeatData
{
    kBeatDataEdge = 1,    ///< the start or end of an element
    kBeatDataSection = 2, ///< a section mark of an assembled cue or block
    kBeatDataBlock = 4,   ///< the start of a block
    kBeatDataBar = 8,     ///< the first beat of a group
    kBeatDataBeat = 16,   ///< any other beat
};

/**
    One block of a cue: a view on its `B` element. Values read from the element are cached,
    so the assembly engine can test flags, lengths and compatibility without XML access.
    Caches are filled by the const getters and never invalidated.
*/
class SBlockInfo : public SXMLBase
{
public:
    static constexpr long kMaxCompatibleBlock = 220;
    static constexpr int kCompatibilityWords = 7;

    /** Usage-flag bits. */
    static constexpr uint32_t kEnding = 1u << 31;
    static constexpr uint32_t kBeginning = 1u << 30;
    static constexpr uint32_t kNotLengthable = 1u << 29;
    static constexpr uint32_t kNoLoopDampers = 1u << 28;
    static constexpr uint32_t kUnused = 1u << 25;
    static constexpr uint32_t kFadeable = 1u << 2;

    using BeatData = std::vector<std::pair<STime, eBeatData>>;

    SBlockInfo(SXMLDatabase* db, DOMNode* node, SXMLDatabase* second);
    /** Copies the view, the caches, the block number and the beat data; section data starts cleared. */
    SBlockInfo(const SBlockInfo& other);
    SBlockInfo& operator=(const SBlockInfo&) = delete;
    ~SBlockInfo() override;

    SString GetName() const;
    /** The start in the cue's audio: `SD`, or `S` in samples at 44,100 Hz when `SD` is 0. */
    STime GetStart() const;
    /** The length: `LD`, or `L` in samples when `LD` is 0. Cached once it is not 0. */
    STime GetLength() const;
    STime GetEnd() const;

    bool IsBeginning() const { return (Flags() & kBeginning) != 0; }
    bool IsEnding() const { return (Flags() & kEnding) != 0; }
    bool IsFadeable() const { return (Flags() & kFadeable) != 0; }
    bool NotLengthable() const { return (Flags() & kNotLengthable) != 0; }
    bool NoLoopDampers() const { return (Flags() & kNoLoopDampers) != 0; }
    bool IsUnused() const { return (Flags() & kUnused) != 0; }
    /** The usage-flag word. */
    uint32_t GetUsageFlags() const { return Flags(); }

    /** Whether block n may follow this block; never for n above 220 (or below 1). */
    bool IsCompatible(long n) const;
    /** The number of blocks of the cue after which this block may be placed. */
    long GetNumReferences() const;
    /** The blocks after which this block may be placed, in block order. */
    const std::vector<long>& GetReferences() const;

    bool IsLayerSilence(long k) const;
    SBitFlags GetLayerSilence() const;
    long GetBeatsPerBar() const;
    long GetBeatsPerBlock() const;

    long GetBlockNum() const { return m_BlockNum; }
    void SetBlockNum(long n) { m_BlockNum = n; }
    bool IsSectionHead() const { return m_SectionHead; }
    void SetSectionHead(bool head) { m_SectionHead = head; }
    long GetSectionIndex() const { return m_SectionIndex; }
    void SetSectionIndex(long index) { m_SectionIndex = index; }

    /** A new blocking object on the cue that holds this block; null when there is none. */
    std::unique_ptr<SCueBlockingInfo> GetParent() const;

    bool operator<(const SBlockInfo& other) const { return m_BlockNum < other.m_BlockNum; }
    bool operator==(const SBlockInfo& other) const;

    /** Writes the start as samples (`S`) and seconds (`SD`). */
    bool SetStart(const STime& t);
    /** Writes the length as samples (`L`) and seconds (`LD`) and caches it. */
    bool SetLength(const STime& t);
    /** Adds a beat unless one lies within 1e-5 s of t. */
    void AddBeatData(const STime& t, eBeatData kind);
    /** The beats in time order. */
    const BeatData& GetBeatData() const { return m_BeatData; }

private:
    uint32_t Flags() const;
    void ReadCompatibility() const;

    bool m_SectionHead = false;
    long m_SectionIndex = 0;
    long m_BlockNum = 0;
    mutable double m_Length = 0.0;
    mutable uint32_t m_Flags = 0xFFFFFFFFu;
    mutable uint32_t m_Compatibility[kCompatibilityWords] = {};
    mutable bool m_CompatibilityRead = false;
    mutable std::vector<long> m_References;
    mutable bool m_ReferencesRead = false;
    BeatData m_BeatData;
};
