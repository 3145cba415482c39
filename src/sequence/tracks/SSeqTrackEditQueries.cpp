// Which elements of an element track lie where.
#include "sequence/tracks/SSeqTrackEdit.h"

#include <algorithm>

namespace
{
/** The kinds a selection query looks at: assembled cues, file clips, blocks and markers. */
constexpr std::uint32_t kSelectableKinds = 15;

// GetElements uses this to skip the index search when its range is the one its shorter overload
// passes.
bool IsWholeTimeLine(const SRangeTime& range)
{
    return range.GetStart() == STime(0.0) && range.GetEnd() == STime(kInfinityEnd);
}
} // namespace

SElementPtr SSeqTrackEdit::GetElement(unsigned long i) const
{
    // An index past the end gives null, which GetTimeBetweenElements relies on at both ends of the
    // track.
    return i < m_Elements.size() ? m_Elements[i] : nullptr;
}

unsigned long SSeqTrackEdit::GetElementIndex(const SElementPtr& element) const
{
    // Compares pointers, so a copy of an element with the same content is not found.
    const auto found = std::find(m_Elements.begin(), m_Elements.end(), element);
    return found == m_Elements.end() ? kNoElement : static_cast<unsigned long>(found - m_Elements.begin());
}

SElementPtr SSeqTrackEdit::GetElementAtTime(const STime& t) const
{
    for (const SElementPtr& element : m_Elements)
        if (element->TimeInRange(t))
            return element;
    return nullptr;
}

SElementPtr SSeqTrackEdit::GetNextElement(const SElementBase& element) const
{
    for (std::size_t i = 0; i < m_Elements.size(); ++i)
        if (m_Elements[i].get() == &element)
            return i + 1 < m_Elements.size() ? m_Elements[i + 1] : nullptr;
    return nullptr;
}

SElementPtr SSeqTrackEdit::GetPrevElement(const SElementBase& element) const
{
    for (std::size_t i = 0; i < m_Elements.size(); ++i)
        if (m_Elements[i].get() == &element)
            return i > 0 ? m_Elements[i - 1] : nullptr;
    return nullptr;
}

SElementPtr SSeqTrackEdit::GetFirstSelectedElement() const
{
    for (const SElementPtr& element : m_Elements)
        if ((element->GetType() & kSelectableKinds) != 0 && element->IsSelected())
            return element;
    return nullptr;
}

SElementPtr SSeqTrackEdit::GetLastSelectedElement() const
{
    // Walks backwards, so the first match is the latest selected element in track order.
    for (auto it = m_Elements.rbegin(); it != m_Elements.rend(); ++it)
        if (((*it)->GetType() & kSelectableKinds) != 0 && (*it)->IsSelected())
            return *it;
    return nullptr;
}

// Finds the inclusive index span for a range. The two ends differ: an element under the range's
// start counts though it began earlier, but one that runs past the range's end does not. For
// elements 0 to 4, 4 to 8 and 8 to 12, the range 5 to 10 gives only index 1. On failure both
// outputs are kNoElement.
bool SSeqTrackEdit::GetElementIndexes(const SRangeTime& range, unsigned long& first, unsigned long& last) const
{
    first = kNoElement;
    last = kNoElement;
    if (!(range.GetLength().GetSeconds() > STime::kTolerance))
        return false;

    // The last element that ends within the range.
    std::size_t lastFound = m_Elements.size();
    // The test comes before the decrement, so the body sees the last index down to 0 and an empty
    // list never enters it.
    for (std::size_t i = m_Elements.size(); i-- > 0;)
        if (m_Elements[i]->GetEnd() <= range.GetEnd())
        {
            lastFound = i;
            break;
        }
    if (lastFound == m_Elements.size())
        return false;

    // Up to it, the first element under the range's start or starting after it.
    std::size_t firstFound = m_Elements.size();
    // Stopping at `lastFound` keeps first no greater than last. With the elements above, the range
    // 5 to 7 has index 0 as its last, which neither covers 5 nor starts after it, so the search
    // fails.
    for (std::size_t i = 0; i <= lastFound; ++i)
        if (m_Elements[i]->TimeInRange(range.GetStart()) || m_Elements[i]->GetStart() > range.GetStart())
        {
            firstFound = i;
            break;
        }
    if (firstFound == m_Elements.size())
        return false;

    first = static_cast<unsigned long>(firstFound);
    last = static_cast<unsigned long>(lastFound);
    return true;
}

void SSeqTrackEdit::GetElements(SElementList& out, SElementBase::eElementType mask,
                                SElementBase::eElementSearchCriteria criteria) const
{
    GetElements(out, mask, criteria, SRangeTime(0.0, kInfinityEnd));
}

// Appends to `out` without clearing it, so a caller can gather the elements of several tracks into
// one list, as GetBeatTimes does.
void SSeqTrackEdit::GetElements(SElementList& out, SElementBase::eElementType mask,
                                SElementBase::eElementSearchCriteria criteria, const SRangeTime& range) const
{
    std::size_t first = 0;
    std::size_t last = m_Elements.size();   // one past the last examined
    if (!IsWholeTimeLine(range))
    {
        unsigned long a = kNoElement;
        unsigned long b = kNoElement;
        if (!GetElementIndexes(range, a, b))
            return;
        first = a;
        // GetElementIndexes gives an inclusive last index, while the loop below stops before its
        // end.
        last = static_cast<std::size_t>(b) + 1;
    }
    for (std::size_t i = first; i < last; ++i)
    {
        const SElementPtr& element = m_Elements[i];
        if ((element->GetType() & mask) != 0 && element->IsCriteria(criteria))
            out.push_back(element);
    }
}

// Gives the time from the start of element `a` to the end of element `b`. On failure the output is
// -1 to 0.
bool SSeqTrackEdit::GetElementRange(SRangeTime& out, unsigned long a, unsigned long b) const
{
    out = SRangeTime(-1.0, 0.0);
    if (a > b || m_Elements.empty())
        return false;
    // Indexes past the end are cut to the last element: with three elements, 1 and 9 become 1 and
    // 2, and 5 and 9 both become 2.
    const std::size_t last = std::min<std::size_t>(b, m_Elements.size() - 1);
    const std::size_t first = std::min<std::size_t>(a, last);
    out = SRangeTime(m_Elements[first]->GetStart(), m_Elements[last]->GetEnd());
    return true;
}

// Measures the gap from the end of `i` to the start of `j`; 0 to 4 and 6 to 9 give 2. A missing
// `i` gives the time from 0 to the start of `j`, a missing `j` a fixed constant, and -1 means that
// neither exists. SlideElements uses this as its limit for moving left.
STime SSeqTrackEdit::GetTimeBetweenElements(unsigned long i, unsigned long j) const
{
    const SElementPtr before = GetElement(i);
    const SElementPtr after = GetElement(j);
    if (before != nullptr && after != nullptr)
        return after->GetStart() - before->GetEnd();
    if (before != nullptr)
        return kTimeAfterLastElement;
    if (after != nullptr)
        return after->GetStart();
    return -1.0;
}
