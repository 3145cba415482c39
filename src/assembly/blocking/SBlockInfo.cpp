/*
 * Reads and writes one block element of a cue: its start, length, flags, compatibility bits and
 * beat attributes. Length, flags, compatibility words and references are cached in mutable members
 * on first use, so const getters change state. To list its possible predecessors, a block climbs
 * to the enclosing cue, builds a fresh blocking object there and asks each block in it whether
 * this one may follow. That test needs the block number, which is set from outside through
 * SetBlockNum.
 */
#include "assembly/blocking/SBlockInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assembly/blocking/SCueBlockingInfo.h"
#include "assembly/blocking/XName.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
constexpr double kTolerance = 1e-5;
constexpr long kSampleRate = 44100;
constexpr STime::eTimeType kSamples = static_cast<STime::eTimeType>(0);

/** The XPath of the i-th compatibility word (1-based). */
const SString& CompatibilityPath(int i)
{
    // Built once, on the first call. Callers must keep i within 1 to 7, because the index is not
    // checked.
    static const SString paths[SBlockInfo::kCompatibilityWords] = {
        XNameText("C[1]"), XNameText("C[2]"), XNameText("C[3]"), XNameText("C[4]"),
        XNameText("C[5]"), XNameText("C[6]"), XNameText("C[7]"),
    };
    return paths[i - 1];
}
} // namespace

SBlockInfo::SBlockInfo(SXMLDatabase* db, DOMNode* node, SXMLDatabase* second) : SXMLBase(db, node, second)
{
}

SBlockInfo::SBlockInfo(const SBlockInfo& other)
    : SXMLBase(other),
      m_BlockNum(other.m_BlockNum),
      m_Length(other.m_Length),
      m_Flags(other.m_Flags),
      m_CompatibilityRead(other.m_CompatibilityRead),
      m_References(other.m_References),
      m_ReferencesRead(other.m_ReferencesRead),
      m_BeatData(other.m_BeatData)
{
    std::copy(std::begin(other.m_Compatibility), std::end(other.m_Compatibility), std::begin(m_Compatibility));
}

SBlockInfo::~SBlockInfo() = default;

SString SBlockInfo::GetName() const
{
    return GetAttributeString(XNAME(BI_ATTR_BLOCKNAME), SString(), SString());
}

STime SBlockInfo::GetStart() const
{
    const double seconds = GetAttributeDouble(XNAME(BI_ATTR_STARTTIME_D), SString(), SString());
    // An absolute value below the tolerance counts as no seconds value, so the sample count
    // decides: 22,050 samples give 0.5 s.
    if (std::fabs(seconds) >= kTolerance)
        return STime(seconds);
    const long samples = GetAttributeLong(XNAME(BI_ATTR_STARTTIME), SString(), SString());
    return STime(STime::Value2Seconds(static_cast<double>(samples), kSamples, kSampleRate));
}

STime SBlockInfo::GetLength() const
{
    // A cached length near 0 means "not read yet", so a block whose length really is 0 reads its
    // attributes again on each call.
    if (std::fabs(m_Length) < kTolerance)
    {
        double seconds = GetAttributeDouble(XNAME(BI_ATTR_LENGTH_D), SString(), SString());
        if (std::fabs(seconds) < kTolerance)
        {
            const long samples = GetAttributeLong(XNAME(BI_ATTR_LENGTH), SString(), SString());
            seconds = STime::Value2Seconds(static_cast<double>(samples), kSamples, kSampleRate);
        }
        m_Length = seconds;
    }
    return STime(m_Length);
}

STime SBlockInfo::GetEnd() const
{
    return GetStart() + GetLength();
}

uint32_t SBlockInfo::Flags() const
{
    // All bits set marks the word as unread; any other value, 0 included, is served from the
    // cache.
    if (m_Flags == 0xFFFFFFFFu)
        m_Flags = static_cast<uint32_t>(GetValueUnsignedLong(XNAME(BI_NODE_USAGE_FLAGS), SString()));
    return m_Flags;
}

void SBlockInfo::ReadCompatibility() const
{
    if (m_CompatibilityRead)
        return;
    // Extra `C` elements beyond the array are ignored. Words that are absent stay 0, which makes
    // their 32 blocks incompatible.
    const long words = std::min<long>(static_cast<long>(GetCountOf(XNAME(BI_NODE_COMPATIBILITY_FLAGS), nullptr)),
                                      kCompatibilityWords);
    for (int i = 1; i <= words; ++i)
        m_Compatibility[i - 1] = static_cast<uint32_t>(GetValueUnsignedLong(CompatibilityPath(i), SString()));
    m_CompatibilityRead = true;
}

bool SBlockInfo::IsCompatible(long n) const
{
    // The limit of 220 keeps the word index inside the seven words, which hold 224 bits.
    if (n > kMaxCompatibleBlock || n < 1)
        return false;
    ReadCompatibility();
    // Block 1 is bit 0 of the first word. For n = 33, bit is 32, which selects word 1, bit 0; n =
    // 220 selects word 6, bit 27.
    const long bit = n - 1;
    return (m_Compatibility[bit / 32] >> (bit % 32) & 1u) != 0;
}

// Compatibility is stored on the earlier block, so the list is found by asking every block of the
// cue about this one. The block number must be set before the first call: with number 0 nothing
// matches, and the empty list is cached.
const std::vector<long>& SBlockInfo::GetReferences() const
{
    if (!m_ReferencesRead)
    {
        m_References.clear();
        if (const std::unique_ptr<SCueBlockingInfo> cue = GetParent())
        {
            // These pointers belong to the temporary cue object and die with it, so only block
            // numbers are kept.
            std::vector<SBlockInfo*> blocks;
            cue->GetBlocks(blocks);
            for (const SBlockInfo* block : blocks)
                if (block->IsCompatible(m_BlockNum))
                    m_References.push_back(block->GetBlockNum());
        }
        m_ReferencesRead = true;
    }
    return m_References;
}

long SBlockInfo::GetNumReferences() const
{
    return static_cast<long>(GetReferences().size());
}

bool SBlockInfo::IsLayerSilence(long k) const
{
    const unsigned long bits = GetAttributeUnsignedLong(XNAME(BI_ATTR_LAYER_SILENCE), SString(), SString());
    // Wraps k into 0 to 31, negative values too: 33 gives bit 1 and -1 gives bit 31, so the shift
    // stays in range.
    const long bit = (k % 32 + 32) % 32;
    return (bits >> bit & 1ul) != 0;
}

SBitFlags SBlockInfo::GetLayerSilence() const
{
    SBitFlags flags;
    flags.SetFlag(GetAttributeUnsignedLong(XNAME(BI_ATTR_LAYER_SILENCE), SString(), SString()), true);
    return flags;
}

long SBlockInfo::GetBeatsPerBar() const
{
    return GetAttributeLong(XNAME(BLI_ATTR_BEATS_PER_BAR), SString(), SString());
}

long SBlockInfo::GetBeatsPerBlock() const
{
    return GetAttributeLong(XNAME(BLI_ATTR_BEATS_PER_BLOCK), SString(), SString());
}

// Each call builds a separate object with its own blocks; pointers taken from it last only as long
// as the returned owner.
std::unique_ptr<SCueBlockingInfo> SBlockInfo::GetParent() const
{
    DOMNode* cue = FindOneOf(XNAME("ancestor::Cue"), nullptr);
    if (cue == nullptr)
        return nullptr;
    return std::make_unique<SCueBlockingInfo>(GetDatabase(), cue, GetSecondDatabase());
}

// Compares content only: block number, section data and beats don't count, whereas operator<
// orders by block number alone.
bool SBlockInfo::operator==(const SBlockInfo& other) const
{
    // The words are compared as raw arrays below, so both sides must be loaded first.
    ReadCompatibility();
    other.ReadCompatibility();
    return GetName() == other.GetName() && GetStart() == other.GetStart() && GetLength() == other.GetLength() &&
           Flags() == other.Flags() &&
           std::equal(std::begin(m_Compatibility), std::end(m_Compatibility), std::begin(other.m_Compatibility));
}

bool SBlockInfo::SetStart(const STime& t)
{
    SetAttributeLong(XNAME(BI_ATTR_STARTTIME), STime::Seconds2Value(t.GetSeconds(), kSamples, kSampleRate),
                     SString(), SString());
    // Only the outcome of writing the seconds is returned, here and in SetLength.
    return SetAttributeDouble(XNAME(BI_ATTR_STARTTIME_D), t.GetSeconds(), SString(), SString());
}

bool SBlockInfo::SetLength(const STime& t)
{
    m_Length = t.GetSeconds();
    SetAttributeLong(XNAME(BI_ATTR_LENGTH), STime::Seconds2Value(t.GetSeconds(), kSamples, kSampleRate), SString(),
                     SString());
    return SetAttributeDouble(XNAME(BI_ATTR_LENGTH_D), t.GetSeconds(), SString(), SString());
}

void SBlockInfo::AddBeatData(const STime& t, eBeatData kind)
{
    const double seconds = t.GetSeconds();
    // Finds the first beat not earlier than t. As the list is sorted, only this beat and the one
    // before it can lie within the tolerance.
    auto at = std::lower_bound(m_BeatData.begin(), m_BeatData.end(), seconds,
                               [](const auto& beat, double s) { return beat.first.GetSeconds() < s; });
    if (at != m_BeatData.end() && std::fabs(at->first.GetSeconds() - seconds) < kTolerance)
        return;
    // With a beat at 1.0 s, adding 1.000005 s finds no later beat but is dropped here. The
    // existing beat keeps its kind.
    if (at != m_BeatData.begin() && std::fabs(std::prev(at)->first.GetSeconds() - seconds) < kTolerance)
        return;
    m_BeatData.insert(at, {t, kind});
}
