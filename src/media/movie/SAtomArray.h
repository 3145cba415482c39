#pragma once

#include <cstdint>
#include <memory>

#include "media/movie/SAtomBase.h"

/**
    An atom whose children of one type (the element type) form an array indexed from 1, with
    a current element: an SAtomParams that points at one element atom of the same container
    and never owns it. A new array owns a new empty container; a reader replaces it with the
    container of a movie's user-data item (SetContainer(container, true)) and walks the
    elements with SetCurrent(1 … GetCount()).

    Subclasses may give the current element a class of their own (the constructor taking
    one) and order their elements by a sort key, the type of one child value.
*/
class SAtomArray : public SAtomParams
{
public:
    /** An array of children of the element type in a new container of its own. */
    explicit SAtomArray(uint32_t elementType);
    ~SAtomArray() override;

    /** Every element's description after "SAtomArray - <count>", one per line; the last element becomes current. */
    SString LogObject() override;
    /**
        Compares an element's data with the bytes: -1 when the element has no data or data is
        null; else the first differing byte pair gives (element byte − given byte), unsigned;
        equal up to the shorter length gives (element length − given length).
    */
    virtual int Compare(const SAtomParams& element, const void* data, long length) const;
    /** Compare(...) == 0. */
    virtual bool IsEqualTo(const SAtomParams& element, const void* data, long length) const;
    /** Removes every child of this atom, of any type. */
    virtual void RemoveAll();
    /** Removes the i-th element when the index is valid. */
    virtual void Remove(long index);
    /** Removes the current element; no element is current afterwards. */
    virtual void RemoveCurrent();

    /** The number of children of the element type. */
    long GetCount() const;
    /** 1 <= index <= GetCount(). */
    bool ValidIndex(long index) const;
    /** The index-th element atom; kNoAtom when the index is not valid. */
    SAtomContainer::Atom GetAtomByIndex(long index) const;
    /**
        Makes the index-th element current and returns it: the current element shares this
        array's container and points at that atom, at no atom when the index is not valid (it
        then reads every value as absent). The index is recorded either way.
    */
    SAtomParams& SetCurrent(long index);
    SAtomParams& GetCurrent() { return *m_pCurrent; }
    long GetCurrentIndex() const { return m_CurrentIndex; }

    /** Stored only: nothing here inserts elements. */
    void SetKeepSorted(bool keepSorted) { m_bKeepSorted = keepSorted; }
    bool GetKeepSorted() const { return m_bKeepSorted; }
    uint32_t GetElementType() const { return m_ElementType; }
    uint32_t GetSortKeyType() const { return m_SortKeyType; }

protected:
    /** An array whose current element is the given object (a subclass's element class). */
    SAtomArray(uint32_t elementType, std::unique_ptr<SAtomParams> currentElement);
    void SetSortKeyType(uint32_t type) { m_SortKeyType = type; }

private:
    bool m_bKeepSorted = false;
    long m_CurrentIndex = 0; // from 1; 0 = none
    uint32_t m_ElementType;
    uint32_t m_SortKeyType = 0;
    std::unique_ptr<SAtomParams> m_pCurrent;
};
