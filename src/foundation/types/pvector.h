#pragma once
// A vector of pointers that may own its elements and may keep them sorted by the values'
// operator<, with binary search once the order is known.

#include <algorithm>
#include <concepts>
#include <vector>

template <typename T>
class pvector : public std::vector<T*>
{
    using Base = std::vector<T*>;

public:
    using typename Base::const_iterator;
    using typename Base::iterator;

    /** An owning vector without sorted insertion, unless asked otherwise. */
    explicit pvector(bool owning = true, bool sortedInsertion = false)
        : m_bSortedInsertion(sortedInsertion), m_bOwning(owning)
    {
    }
    /** A deep copy, as operator=. */
    pvector(const pvector& other) : Base() { *this = other; }
    pvector(pvector&& other) noexcept
        : Base(std::move(other)), m_bSortedInsertion(other.m_bSortedInsertion), m_bSorted(other.m_bSorted),
          m_bOwning(other.m_bOwning)
    {
        other.Base::clear();
    }
    virtual ~pvector() { clear(); }

    /** Clears, copies the three flags, then appends a new copy of each of the other's elements. */
    pvector& operator=(const pvector& other)
    {
        if (this == &other)
            return *this;
        clear();
        m_bSortedInsertion = other.m_bSortedInsertion;
        m_bSorted = other.m_bSorted;
        m_bOwning = other.m_bOwning;
        Base::reserve(other.size());
        for (const T* p : other)
            Base::push_back(p == nullptr ? nullptr : new T(*p));
        return *this;
    }

    bool IsOwning() const noexcept { return m_bOwning; }
    void SetOwning(bool owning) noexcept { m_bOwning = owning; }
    bool IsSortedInsertion() const noexcept { return m_bSortedInsertion; }
    void SetSortedInsertion(bool on) noexcept { m_bSortedInsertion = on; }
    bool IsSorted() const noexcept { return m_bSorted; }
    /** Declares the elements to be in operator< order, so searches use binary search. */
    void SetSorted(bool sorted) noexcept { m_bSorted = sorted; }

    /**
        Appends p (in sorted position with sorted insertion). With unique set, an element of
        equal value already present makes it return false and add nothing.
    */
    bool push_back(T* p, bool unique = false)
    {
        if (unique && exists(p))
            return false;
        if (m_bSortedInsertion)
            return insert(p, false);
        m_bSorted = false;
        Base::push_back(p);
        return true;
    }

    /** Inserts p before the first element not less than it (sorted insertion), else appends. */
    bool insert(T* p, bool unique = false)
    {
        if (unique && exists(p))
            return false;
        if (!m_bSortedInsertion)
            return push_back(p, false);
        Base::insert(LowerBound(p), p);
        return true;
    }

    /** Whether an element of equal value is present (binary search when sorted). */
    bool exists(const T* p) const
    {
        if (p == nullptr)
            return std::find(Base::begin(), Base::end(), nullptr) != Base::end();
        if (Ordered())
        {
            const auto it = LowerBound(p);
            return it != Base::end() && *it != nullptr && !(*p < **it);
        }
        return std::any_of(Base::begin(), Base::end(), [p](const T* e) { return e != nullptr && Equal(*e, *p); });
    }

    /** Sorted: the first element of equal value; unsorted: the same pointer; else end(). */
    iterator find(T* p)
    {
        if (p != nullptr && Ordered())
        {
            const auto it = LowerBound(p);
            return (it != Base::end() && *it != nullptr && !(*p < **it)) ? it : Base::end();
        }
        return std::find(Base::begin(), Base::end(), p);
    }

    /** Removes the element (deleting it when owning); returns the position after it. */
    iterator erase(iterator position)
    {
        if (m_bOwning)
            delete *position;
        return Base::erase(position);
    }

    /** The element, or null when i is not below the size. */
    T* at(unsigned long i) const { return i < Base::size() ? Base::operator[](i) : nullptr; }

    /** Deletes every element when owning, then empties. */
    void clear()
    {
        if (m_bOwning)
        {
            for (T* p : *this)
                delete p;
        }
        Base::clear();
    }

private:
    /** Binary search needs both the promise of order and non-null elements. */
    bool Ordered() const { return m_bSorted || m_bSortedInsertion; }

    iterator LowerBound(const T* p)
    {
        return std::lower_bound(Base::begin(), Base::end(), p, Less);
    }
    const_iterator LowerBound(const T* p) const
    {
        return std::lower_bound(Base::begin(), Base::end(), p, Less);
    }
    static bool Equal(const T& a, const T& b)
    {
        if constexpr (std::equality_comparable<T>)
            return a == b;
        else
            return !(a < b) && !(b < a);
    }
    static bool Less(const T* a, const T* b)
    {
        if (a == nullptr || b == nullptr)
            return a == nullptr && b != nullptr;
        return *a < *b;
    }

    bool m_bSortedInsertion = false;
    bool m_bSorted = false;
    bool m_bOwning = true;
};
