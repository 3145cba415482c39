/*
 * Keeps an arrangement as slots laid end to end, and copies, splits, trims and stores it. A slot
 * pairs a range in the cue's audio with a place on the output timeline. Edits change the audio
 * range or the number of slots, and RebuildSlotTimes then derives the timeline places and the
 * total length again; a new edit has to end with that rebuild too, or lookups by time go stale.
 * The vector can hold more slots than are in use, so the current slot may lie beyond the used
 * ones.
 */
#include "assembly/kelo/SSlotArray.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/SString.h"
#include "assembly/blocking/XName.h"
#include "foundation/xml/SXMLDatabase.h"

namespace
{
constexpr double kSlotArrayTolerance = 1e-5;

/** A slot that holds nothing yet. */
SKeloSlot NewSlot()
{
    return SKeloSlot();
}
} // namespace

void SKeloSlot::Copy(const SKeloSlot& other)
{
    blockNum = other.blockNum;
    firstTry = other.firstTry;
    slotRange.SetStart(other.slotRange.GetStart());
    slotRange.SetEnd(other.slotRange.GetEnd());
    sourceRange.SetStart(other.sourceRange.GetStart());
    sourceRange.SetEnd(other.sourceRange.GetEnd());
    newSection = other.newSection;
    sectionMark = other.sectionMark;
    sectionIndex = other.sectionIndex;
}

bool SKeloSlot::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long /*version*/)
{
    if (xml == nullptr || node == nullptr)
        return false;

    if (load)
    {
        SStDefaultNode onSlot(xml, node);
        blockNum = xml->GetAttributeLong(XNAME("blockNum"), SString(), SString());
        // The first try is not stored, so a loaded slot takes its own block for it. The section
        // fields are not stored either and keep the values they had.
        firstTry = blockNum;
        if (xml->FindOneOf(XNAME("SlotRange"), node) == nullptr)
            return false;
        slotRange.SetStart(STime(xml->GetAttributeDouble(XNAME("start"), XNAME("SlotRange"), SString())));
        slotRange.SetEnd(STime(xml->GetAttributeDouble(XNAME("end"), XNAME("SlotRange"), SString())));
        if (xml->FindOneOf(XNAME("SourceRange"), node) == nullptr)
            return false;
        sourceRange.SetStart(STime(xml->GetAttributeDouble(XNAME("start"), XNAME("SourceRange"), SString())));
        sourceRange.SetEnd(STime(xml->GetAttributeDouble(XNAME("end"), XNAME("SourceRange"), SString())));
        return true;
    }

    SStDefaultNode keep(xml, xml->GetDefaultNode());
    DOMNode* slotNode = xml->CreateNode(XNAME("KeloSlot"), node);
    if (slotNode == nullptr)
        return false;
    xml->SetDefaultNode(slotNode);
    xml->SetAttributeLong(XNAME("blockNum"), blockNum, SString(), SString());

    DOMNode* slotRangeNode = xml->CreateNode(XNAME("SlotRange"), slotNode);
    if (slotRangeNode == nullptr)
        return false;
    xml->SetDefaultNode(slotRangeNode);
    xml->SetAttributeDouble(XNAME("end"), slotRange.GetEnd().GetSeconds(), SString(), SString());
    xml->SetAttributeDouble(XNAME("start"), slotRange.GetStart().GetSeconds(), SString(), SString());

    DOMNode* sourceRangeNode = xml->CreateNode(XNAME("SourceRange"), slotNode);
    if (sourceRangeNode == nullptr)
        return false;
    xml->SetDefaultNode(sourceRangeNode);
    xml->SetAttributeDouble(XNAME("end"), sourceRange.GetEnd().GetSeconds(), SString(), SString());
    xml->SetAttributeDouble(XNAME("start"), sourceRange.GetStart().GetSeconds(), SString(), SString());
    return true;
}

// The slots exist from the start because the current-slot accessors index the vector without a
// check.
SSlotArray::SSlotArray() : m_Slots(kReserveStep)
{
}

void SSlotArray::Empty()
{
    m_TotalLength = STime(0.0);
    m_SlotsUsed = 0;
    m_CurrentSlot = 0;
    m_Slots.assign(kReserveStep, NewSlot());
}

void SSlotArray::CopyFrom(const SSlotArray& other, long first, long last)
{
    // The target is emptied before anything is read, so the other array must be a different
    // object.
    Empty();
    AppendSlots(other, first, last);
    // The index is taken over as it is, and the reserve grows if it lies beyond the slots just
    // copied.
    SetCurrentSlot(other.m_CurrentSlot);
}

void SSlotArray::AppendSlots(const SSlotArray& other, long first, long last)
{
    // The reserve is never shrunk, so the current slot and scratch slots stay addressable.
    const size_t needed = static_cast<size_t>(other.m_SlotsUsed + m_SlotsUsed);
    if (m_Slots.size() < needed)
        m_Slots.resize(needed);
    // A negative or too large last means the other's last used slot. It is settled before the
    // loop, and a first beyond it appends nothing.
    if (last < 0 || last >= other.m_SlotsUsed)
        last = other.m_SlotsUsed - 1;
    for (long i = std::max(first, 0L); i <= last; ++i)
    {
        Slot(m_SlotsUsed).Copy(other.Slot(i));
        ++m_SlotsUsed;
    }
    RebuildSlotTimes();
}

// For a slot with a block the source range decides the length and the slot range is only derived
// from it. Two blocks with source lengths of 2 s and 3 s get the places 0 to 2 and 2 to 5, and the
// total becomes 5 s.
void SSlotArray::RebuildSlotTimes()
{
    STime t(0.0);
    for (long i = 0; i < m_SlotsUsed; ++i)
    {
        SKeloSlot& slot = Slot(i);
        if (slot.blockNum >= 1)
        {
            slot.slotRange.SetStart(t);
            t = t + slot.sourceRange.GetLength();
            slot.slotRange.SetEnd(t);
        }
        else
        {
            // A slot without a block keeps its own length; the slots after it move.
            const STime length = slot.slotRange.GetLength();
            slot.slotRange.SetStart(t);
            slot.slotRange.SetLength(length);
            t = t + length;
        }
    }
    m_TotalLength = t;
}

void SSlotArray::EnsureSlot(long i)
{
    // With 20 slots, asking for index 20 grows the vector to 40. Growing may move the slots, so
    // references from Slot and pointers from GetSlot must not be kept across this call.
    if (i >= static_cast<long>(m_Slots.size()))
        m_Slots.resize(static_cast<size_t>(i + kReserveStep));
}

void SSlotArray::SetCurrentSlot(long i)
{
    // A negative index would address nothing; the current slot never goes below 0.
    m_CurrentSlot = std::max(i, 0L);
    EnsureSlot(m_CurrentSlot);
}

long SSlotArray::NextSlot()
{
    SetCurrentSlot(m_CurrentSlot + 1);
    return m_CurrentSlot;
}

long SSlotArray::PrevSlot()
{
    SetCurrentSlot(m_CurrentSlot - 1);
    return m_CurrentSlot;
}

const SKeloSlot* SSlotArray::GetSlot(long i) const
{
    if (i < 0 || i >= static_cast<long>(m_Slots.size()))
        return nullptr;
    return &Slot(i);
}

long SSlotArray::FindSlotForTime(const STime& t) const
{
    for (long i = 0; i < m_SlotsUsed; ++i)
        if (Slot(i).slotRange.TimeInRange(t))
            return i;
    return -1;
}

void SSlotArray::TrimSlotsAfter(long n)
{
    if (n >= 0 && n < m_SlotsUsed)
    {
        // Only the count changes; the slots cut off stay in the vector as scratch with their old
        // contents.
        m_SlotsUsed = n;
        RebuildSlotTimes();
    }
}

long SSlotArray::TrimSlotsAfterTime(STime t, bool quantize, bool dropRest)
{
    if (quantize)
        t = QuantizeToBeat(t);
    // The search has to follow the snapping, because the snapped time may lie in a neighbouring
    // slot.
    const long i = FindSlotForTime(t);
    if (i == -1)
        return 0;

    const STime d = t - Slot(i).slotRange.GetStart();
    // A cut within the tolerance of the slot's start counts as lying on the boundary, so no sliver
    // slot arises; dropRest then drops the whole slot.
    const bool inside = std::fabs(d.GetSeconds()) > kSlotArrayTolerance;
    if (inside && !dropRest)
    {
        // The copy must be taken before the slot's source end is cut below, since the second half
        // needs the original end. It also carries over the block number and section fields.
        SKeloSlot rest;
        rest.Copy(Slot(i));
        rest.sourceRange.SetStart(rest.sourceRange.GetStart() + d);
        m_Slots.insert(m_Slots.begin() + (i + 1), rest);
        ++m_SlotsUsed;
    }
    if (inside)
        Slot(i).sourceRange.SetEnd(Slot(i).sourceRange.GetStart() + d);
    if (dropRest)
        m_SlotsUsed = inside ? i + 1 : i;
    RebuildSlotTimes();
    return inside ? i + 1 : i;
}

// With a beat of 0.5 s and a slot starting at 2 s, 3.3 s lies 2.6 beats in, which rounds to 3 and
// gives 3.5 s. A time that no slot holds comes back unchanged, as does every time while the beat
// length is 0.
STime SSlotArray::QuantizeToBeat(STime t) const
{
    const double beat = GetOneBeat();
    if (std::fabs(beat) < kSlotArrayTolerance)
        return t;
    const long i = FindSlotForTime(t);
    const STime s = i == -1 ? t : Slot(i).slotRange.GetStart();
    const double offset = (t - s).GetSeconds();
    if (std::fabs(offset) < kSlotArrayTolerance)
        return s;
    const double q = static_cast<double>(static_cast<float>(offset) / static_cast<float>(beat));
    return s + STime(beat * std::floor(q + 0.5));
}

void SSlotArray::SetSectionMark(long i, bool on)
{
    if (IsSlotInUse(i))
        Slot(i).sectionMark = on;
}

void SSlotArray::ShortenSlot(long i, const STime& d)
{
    if (!IsSlotInUse(i))
        return;
    Slot(i).sourceRange.SetEnd(Slot(i).sourceRange.GetEnd() - d);
    RebuildSlotTimes();
}

bool SSlotArray::Serialize(bool load, SXMLBase* xml, DOMNode* node, unsigned long version)
{
    if (xml == nullptr)
        return false;

    if (!load)
    {
        DOMNode* arrayNode = xml->CreateNode(XNAME("KeloSlotArray"), node);
        if (arrayNode == nullptr)
            return false;
        xml->SetDefaultNode(arrayNode);
        xml->SetAttributeDouble(XNAME("currentLength"), m_TotalLength.GetSeconds(), SString(), SString());
        xml->SetAttributeLong(XNAME("slotsUsed"), m_SlotsUsed, SString(), SString());
        for (long i = 0; i < m_SlotsUsed; ++i)
            Slot(i).Serialize(false, xml, arrayNode, version);
        return true;
    }

    if (node == nullptr)
        return false;
    xml->SetDefaultNode(node);
    m_TotalLength = STime(xml->GetAttributeDouble(XNAME("currentLength"), SString(), SString()));
    const long stored = xml->GetAttributeLong(XNAME("slotsUsed"), SString(), SString());
    m_CurrentSlot = 0;

    std::vector<DOMNode*> slotNodes;
    xml->Query(XNAME("KeloSlot"));
    xml->GetQueryResults(slotNodes);
    xml->SetDefaultNode(node);

    // The stored count is only trusted as far as there are slots behind it: an array
    // without slot elements keeps the slots it had, and a count beyond the slots read is
    // cut back, so that no later access runs past the slots.
    long available = m_SlotsUsed;
    if (!slotNodes.empty())
    {
        m_Slots.clear();
        for (DOMNode* slotNode : slotNodes)
        {
            SKeloSlot slot;
            slot.Serialize(true, xml, slotNode, version);
            m_Slots.push_back(slot);
        }
        available = static_cast<long>(slotNodes.size());
    }
    // With 5 stored and 3 slot elements read, 3 are used and the times are rebuilt, because the
    // stored total no longer fits. With 2 stored and 3 read, the third slot is left as scratch and
    // the stored times stand.
    m_SlotsUsed = std::clamp(stored, 0L, available);
    EnsureSlot(0);
    if (m_SlotsUsed != stored)
        RebuildSlotTimes();
    return true;
}
