#include "sequence/tracks/SStartOrderedElements.h"

#include <cmath>
#include <iterator>

namespace
{
/** The overlap repair's test: the end of the one before lies more than the tolerance after the start. */
bool Overlaps(const SElementBase& previous, const SElementBase& element)
{
    return previous.SnapAfterTime() > element.GetStart();
}
} // namespace

bool SStartOrderedElements::IsOrderedWithoutOverlap(const SElementList& elements)
{
    for (const SElementPtr& element : elements)
        if (std::isnan(element->GetStart().GetSeconds()))
            return false; // a time that is no number has no place in the index
    for (std::size_t i = 1; i < elements.size(); ++i)
    {
        const SElementBase& previous = *elements[i - 1];
        const SElementBase& element = *elements[i];
        if (element.GetStart().GetSeconds() < previous.GetStart().GetSeconds() || Overlaps(previous, element))
            return false;
    }
    return true;
}

SStartOrderedElements::SStartOrderedElements(SElementList&& elements)
    : m_List(std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()))
    , m_LastAdded(m_List.end())
{
    elements.clear();
    for (Place place = m_List.begin(); place != m_List.end(); ++place)
        m_Heads.try_emplace(StartOf(place), place); // the first of equal starts stays
}

void SStartOrderedElements::LeaveHead(Place place, double oldStart)
{
    const auto head = m_Heads.find(oldStart);
    if (head == m_Heads.end() || head->second != place)
        return;
    const Place next = std::next(place);
    if (next != m_List.end() && StartOf(next) == oldStart)
        head->second = next;
    else
        m_Heads.erase(head);
}

void SStartOrderedElements::TakeHead(Place place)
{
    const double start = StartOf(place);
    if (place != m_List.begin() && StartOf(std::prev(place)) == start)
        return;
    m_Heads.insert_or_assign(start, place);
}

bool SStartOrderedElements::Add(const SElementPtr& element)
{
    // The first element whose start is not more than the tolerance earlier: in an exactly
    // ordered list that is the first of the first distinct start the search accepts.
    const STime t = element->GetStart();
    const auto head = m_Heads.lower_bound(ByStart::Probe{t});
    const Place before = head == m_Heads.end() ? m_List.end() : head->second;
    const Place added = m_List.insert(before, element);
    m_LastAdded = added;
    bool ordered = before == m_List.end() || t.GetSeconds() <= StartOf(before);
    if (ordered)
        TakeHead(added);
    ordered = Repair(added) && ordered;
    m_dLastAddedStart = StartOf(added);
    return ordered;
}

bool SStartOrderedElements::Repair(Place added)
{
    // As the repair of the whole list from the new element on, which moves an element to the
    // end of the one before it when they overlap: the list was free of overlaps, so once an
    // element after the new one stays where it is, so do all after it.
    bool ordered = true;
    for (Place place = added; place != m_List.end(); ++place)
    {
        bool moved = false;
        if (place != m_List.begin())
        {
            const SElementBase& previous = **std::prev(place);
            SElementBase& element = **place;
            if (Overlaps(previous, element))
            {
                const double oldStart = StartOf(place);
                const STime length = element.GetLength();
                element.SetStart(previous.SnapAfterTime() + element.Spacing());
                element.SetLength(length);
                moved = true;
                if (ordered)
                {
                    LeaveHead(place, oldStart);
                    TakeHead(place);
                }
            }
            ordered = ordered && previous.GetStart().GetSeconds() <= element.GetStart().GetSeconds(); // false for NaN
        }
        if (!moved && place != added)
            break;
    }
    return ordered;
}

bool SStartOrderedElements::LastAddedStillFits() const
{
    if (m_LastAdded == m_List.end() || StartOf(m_LastAdded) != m_dLastAddedStart)
        return false;
    const auto next = std::next(m_LastAdded);
    return next == m_List.end() || !Overlaps(**m_LastAdded, **next);
}

SElementList SStartOrderedElements::Take()
{
    SElementList elements(std::make_move_iterator(m_List.begin()), std::make_move_iterator(m_List.end()));
    m_List.clear();
    m_Heads.clear();
    m_LastAdded = m_List.end();
    return elements;
}
