// The element track's editing operations: inserting another track, placing a sound file,
// slides, edge moves, razor, gap closing and the choice of an assembled cue's version. Each
// keeps the start order and the no-overlap rule, and lets the layer tracks drop an element's
// old layer content before the element moves or changes shape.
#include "sequence/tracks/SSeqTrackEdit.h"

#include <algorithm>
#include <cmath>

#include "sequence/cues/SSeqElementBlock.h"
#include "sequence/cues/SSeqElementFile.h"
#include "sequence/cues/SSeqElementSmart.h"
#include "sequence/sound/SSoundFile.h"

namespace
{
/** Cues, clips, blocks and markers: what Insert and the room-making slide take. */
constexpr auto kInsertMask = static_cast<SElementBase::eElementType>(15);

// The test is strict and ignores the sign, so slides and edge moves in either direction count as
// nothing until they reach the tolerance.
bool IsNoOffset(const STime& offset)
{
    return std::fabs(offset.GetSeconds()) < STime::kTolerance;
}
} // namespace

// Copies or moves the source's matching elements onto this track, first clearing room for them.
// Nothing here changes when the source yields no element.
void SSeqTrackEdit::Insert(SSeqTrackEdit& source, const STime& at, const SRangeTime* range, bool move, bool)
{
    SElementList incoming;
    if (range != nullptr)
        source.GetElements(incoming, kInsertMask, SElementBase::eSearchAny, *range);
    else
        source.GetElements(incoming, kInsertMask, SElementBase::eSearchAny);
    if (incoming.empty())
        return;

    // Make room: the first element under the span slides to the span's end, pushing what follows.
    const STime length = range != nullptr ? range->GetLength() : source.GetLength();
    // Without a range the span is as long as the whole source track, so the room made covers its
    // length and not just that of the elements found.
    const SRangeTime span(at, at + length);
    SElementList inTheWay;
    GetElements(inTheWay, kInsertMask, SElementBase::eSearchAny, span);
    if (!inTheWay.empty())
    {
        const SElementPtr first = inTheWay.front();
        // Only the first element's own range is passed, and the overlap repair after a forward
        // slide pushes the later ones. With a span of 10 to 15 and a first element at 12, the
        // offset is 3 and that element then starts at 15.
        SlideElements(first->GetRange(), span.GetEnd() - first->GetStart());
    }

    for (const SElementPtr& element : incoming)
    {
        // The start is read before the element is detached or copied, and AddElement gets it
        // explicitly.
        const STime start = element->GetStart() + at;
        SElementPtr placed = element;
        // Detaching alters the source's list, not `incoming`, whose shared pointers keep the
        // elements alive until they are placed.
        if (move)
            source.DetachElement(element);
        else
            placed = element->MakeCopy();
        if (placed != nullptr)
            AddElement(placed, start);
    }
}

SElementPtr SSeqTrackEdit::InsertSoundFile(SSoundFile& file, const SRangeTime& where)
{
    const bool group = IsUsage(eUsageGroup);
    SElementPtr element;
    if (file.HasUsageFlag(SSoundFileFlags::eHitFile | SSoundFileFlags::eCuePreview))
    {
        // A block takes the file's own length; of `where` only the start counts in this case. The
        // other two kinds take their length from `where`.
        std::shared_ptr<SSeqElementBlock> block = SSeqElementBlock::Make(SRangeTime(0.0, file.GetFileLength()), &file);
        if (group)
            block->CreateMixTrack(&file);
        element = block;
    }
    else if (file.HasBlocking())
        element = SSeqElementSmart::Make(where.GetLength(), &file, group);
    else
        element = SSeqElementFile::Make(where.GetLength(), &file);
    if (element == nullptr)
        return nullptr;
    AddElement(element, where.GetStart());
    // The range follows the duration before the caller sees the element.
    element->HandleChangeNow();
    return element;
}

// Slides the elements that GetElementIndexes finds for the range and returns the offset really
// applied, which may be smaller than the one asked for, or 0 if none is found.
STime SSeqTrackEdit::SlideElements(const SRangeTime& range, const STime& offset)
{
    unsigned long first = kNoElement;
    unsigned long last = kNoElement;
    if (!GetElementIndexes(range, first, last))
        return 0.0;

    STime d = offset;
    if (d < STime(0.0))
    {
        // Up to the previous element's end, or to time 0 before the first element.
        const STime room = GetTimeBetweenElements(first - 1, first);
        // If the previous element ends at 4 and this one starts at 6, an offset of -5 is cut to
        // -2.
        if (-d > room)
            d = -room;
    }
    if (IsNoOffset(d))
        return d;
    for (unsigned long i = first; i <= last && i < m_Elements.size(); ++i)
    {
        const SElementPtr element = m_Elements[i];
        PropagateLayeredTracks(element.get());
        element->SlideRelative(d);
    }
    // A backward slide is already limited by the room and opens a gap behind it, so only a forward
    // slide can run into the next element.
    if (d > STime(0.0))
        FixElementOverlap(first);
    return d;
}

STime SSeqTrackEdit::SlideElements(const STime& from, const STime& offset)
{
    return SlideElements(SRangeTime(from, GetLength()), offset);
}

bool SSeqTrackEdit::SlideElement(const SElementPtr& element, const STime& offset)
{
    if (IsNoOffset(offset) || GetElementIndex(element) == kNoElement)
        return false;
    PropagateLayeredTracks(element.get());
    // The length is read before the start changes and put back after, so the move keeps it however
    // SetStart treats the end.
    const STime length = element->GetLength();
    element->SetStart(element->GetStart() + offset);
    element->SetLength(length);
    // The move may carry the element past its neighbours, so start order must be restored before
    // overlaps are repaired. Elements with equal starts keep their former order.
    std::stable_sort(m_Elements.begin(), m_Elements.end(),
                     [](const SElementPtr& a, const SElementPtr& b) { return a->GetStart() < b->GetStart(); });
    FixElementOverlap(0);
    return true;
}

// Moves all listed elements that are on this track before sorting and repairing once. With
// elements at 0 to 5 and 5 to 10 and an offset of 3, a repair after the first move would push the
// second to 8, and its own move would take it to 11 instead.
bool SSeqTrackEdit::SlideElementGroup(const SElementList& elements, const STime& offset)
{
    if (IsNoOffset(offset) || elements.empty())
        return false;
    bool moved = false;
    for (const SElementPtr& element : elements)
    {
        if (GetElementIndex(element) == kNoElement)
            continue;
        PropagateLayeredTracks(element.get());
        const STime length = element->GetLength();
        element->SetStart(element->GetStart() + offset);
        element->SetLength(length);
        moved = true;
    }
    if (!moved)
        return false;
    std::stable_sort(m_Elements.begin(), m_Elements.end(),
                     [](const SElementPtr& a, const SElementPtr& b) { return a->GetStart() < b->GetStart(); });
    FixElementOverlap(0);
    return true;
}

bool SSeqTrackEdit::ElementExtendLeft(SElementBase* element, const STime& d)
{
    if (element == nullptr || IsNoOffset(d) || element->GetTrack() != this)
        return false;
    // Must come before the extension, while the layer tracks can still match the element's old
    // shape.
    PropagateLayeredTracks(element);
    const bool changed = element->ExtendLeft(d);
    FixElementOverlap(0);
    return changed;
}

bool SSeqTrackEdit::ElementExtendRight(SElementBase* element, const STime& d)
{
    if (element == nullptr || IsNoOffset(d) || element->GetTrack() != this)
        return false;
    PropagateLayeredTracks(element);
    const bool changed = element->ExtendRight(d);
    FixElementOverlap(0);
    return changed;
}

void SSeqTrackEdit::SetElementLength(const SElementPtr& element, const STime& length)
{
    const unsigned long index = GetElementIndex(element);
    if (index == kNoElement)
        return;
    const STime d = length - element->GetLength();
    if (std::fabs(d.GetSeconds()) <= STime::kTolerance)
        return;
    PropagateLayeredTracks(element.get());
    // The length changes through the right edge: going from 10 to 12 extends it by 2, and a
    // shorter length gives a negative offset.
    element->ExtendRight(d);
    FixElementOverlap(index);
}

bool SSeqTrackEdit::RazorElements(const STime& t)
{
    const SElementPtr element = GetElementAtTime(t);
    if (element == nullptr || !element->CanRazor(t))
        return false;
    PropagateLayeredTracks(element.get());
    // Razor takes the cut relative to the element's start: cutting an element that starts at 10 at
    // time 14 passes 4.
    const SElementPtr piece = element->Razor(t - element->GetStart(), true);
    if (piece == nullptr)
        return false;
    // The left part's end moves to the cut before the piece is placed there.
    element->HandleChangeNow();
    AddElement(piece, element->GetEnd());
    element->SetSelected(false);
    return true;
}

// Closes gaps from left to right while the first element found stays put. The result is the last
// pair's offset, not the sum of the gaps.
STime SSeqTrackEdit::CompactElements(const SRangeTime& range)
{
    unsigned long first = kNoElement;
    unsigned long last = kNoElement;
    if (!GetElementIndexes(range, first, last))
        return 0.0;
    STime d = 0.0;
    for (unsigned long i = first + 1; i <= last && i < m_Elements.size(); ++i)
    {
        const SElementPtr& previous = m_Elements[i - 1];
        const SElementPtr element = m_Elements[i];
        // The previous element may have moved already, so shifts add up. For 0 to 4, 6 to 8 and 9
        // to 10, the second moves by -2 to 4, the third by -3 to 6, and -3 is returned.
        d = previous->GetEnd() - element->GetStart();
        if (d.GetSeconds() < -STime::kTolerance)
        {
            PropagateLayeredTracks(element.get());
            const STime length = element->GetLength();
            element->SetStart(previous->GetEnd());
            element->SetLength(length);
        }
    }
    return d;
}

bool SSeqTrackEdit::ChooseElementVersion(SSeqElementSmart* smart, long version)
{
    // Choosing the current version again returns before the layer tracks are told to drop
    // anything.
    if (smart == nullptr || smart->GetVersionIndex() == version)
        return false;
    PropagateLayeredTracks(smart);
    return smart->ChooseVersion(version);
}

bool SSeqTrackEdit::ChooseElementVersionUsingBlockNum(SSeqElementSmart* smart, long block)
{
    if (smart == nullptr || smart->IsVersionStartingBlockNum(block))
        return false;
    PropagateLayeredTracks(smart);
    return smart->ChooseVersionUsingBlockNum(block);
}
