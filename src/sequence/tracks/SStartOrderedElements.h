#pragma once

#include <list>
#include <map>

#include "sequence/elements/SElementBase.h"

/**
    An element track's list while many elements are added one after another (a read): a linked
    list with an index of the distinct starts, so that the place of each new element is found
    in log n steps and it goes in without moving the others in memory, and an overlap repair
    that ends at the first element it leaves where it was.

    The result is the list AddElement one at a time makes, element for element and start for
    start, for as long as the list stays in exact start order and free of overlaps before each
    addition: then the tolerant search by start has one answer wherever it looks, and a repair
    that reaches an element it need not move has nothing left to do after it. Add reports when
    that no longer holds (starts within the tolerance that land out of exact order, an element
    with a negative length), and the caller goes on with AddElement on the list it takes back.
*/
class SStartOrderedElements
{
public:
    /**
        Whether each element starts at or after the start of the one before it (exactly) and
        not before that one's end (within the tolerance, as the overlap repair judges).
    */
    static bool IsOrderedWithoutOverlap(const SElementList& elements);

    /** Takes the list, which IsOrderedWithoutOverlap accepts. */
    explicit SStartOrderedElements(SElementList&& elements);

    /**
        Inserts the element, whose start is set, as AddElement does: before the first element
        whose start is not more than the tolerance earlier than its own, then moves it and the
        elements after it to the right as far as overlaps require. False when the list is no
        longer in exact start order (it is still the list AddElement would have made).
    */
    bool Add(const SElementPtr& element);
    /**
        After the element last added was changed (its length, say): whether it still starts
        where Add left it and ends before the next element starts, so that Add may go on.
    */
    bool LastAddedStillFits() const;
    /** Gives back the list in its order. */
    SElementList Take();

private:
    using List = std::list<SElementPtr>;
    using Place = List::iterator;

    /** The starts' index: ordered by exact start, searched with the tolerant comparison. */
    struct ByStart
    {
        using is_transparent = void;
        /** A time searched for. */
        struct Probe
        {
            STime t;
        };
        bool operator()(double a, double b) const { return a < b; }
        bool operator()(double start, const Probe& p) const { return STime(start) < p.t; }
        bool operator()(const Probe& p, double start) const { return !(STime(start) < p.t); }
    };

    static double StartOf(Place place) { return (*place)->GetStart().GetSeconds(); }
    /** The element at place leaves the index entry of its old start, if it heads it. */
    void LeaveHead(Place place, double oldStart);
    /** The element at place heads the entry of its start unless the one before it has the same start. */
    void TakeHead(Place place);
    /** Moves the elements from the new one on to the right while they overlap; false when the order broke. */
    bool Repair(Place added);

    List m_List;
    std::map<double, Place, ByStart> m_Heads;   // exact start → the first element with that start
    Place m_LastAdded;
    double m_dLastAddedStart = 0.0;
};
