/*
 * Presents the children of one type under an atom as an array counted from 1. A single element
 * object serves all of them: SetCurrent points it at a child and returns it, so an earlier
 * reference shows the new element after the next call. Without a container the count is 0 and
 * removals do nothing.
 */
#include "media/movie/SAtomArray.h"

#include <algorithm>
#include <string>

SAtomArray::SAtomArray(uint32_t elementType) : SAtomArray(elementType, std::make_unique<SAtomParams>()) {}

SAtomArray::SAtomArray(uint32_t elementType, std::unique_ptr<SAtomParams> currentElement)
    : m_ElementType(elementType), m_pCurrent(std::move(currentElement))
{
    NewContainer();
}

SAtomArray::~SAtomArray() = default;

long SAtomArray::GetCount() const
{
    const auto container = GetContainer();
    return container ? container->CountChildrenOfType(GetAtom(), m_ElementType) : 0;
}

bool SAtomArray::ValidIndex(long index) const
{
    // Zero is never valid, which lets m_CurrentIndex use it for "no current element".
    return index >= 1 && index <= GetCount();
}

SAtomContainer::Atom SAtomArray::GetAtomByIndex(long index) const
{
    const auto container = GetContainer();
    if (!container || !ValidIndex(index))
        return SAtomContainer::kNoAtom;
    return container->FindChildByIndex(GetAtom(), m_ElementType, index);
}

SAtomParams& SAtomArray::SetCurrent(long index)
{
    m_pCurrent->SetContainer(GetContainer(), false);
    // An index out of range is not refused: the element then holds kNoAtom, though the index is
    // still recorded.
    m_pCurrent->SetAtom(GetAtomByIndex(index));
    m_CurrentIndex = index;
    return *m_pCurrent;
}

int SAtomArray::Compare(const SAtomParams& element, const void* data, long length) const
{
    long elementLength = 0;
    const unsigned char* elementData = element.GetData(&elementLength);
    // Missing data on either side gives -1, so two missing values are not equal.
    if (elementData == nullptr || data == nullptr)
        return -1;
    const auto* given = static_cast<const unsigned char*>(data);
    const long common = std::min(elementLength, std::max(length, 0L));
    for (long i = 0; i < common; ++i)
        if (elementData[i] != given[i])
            return static_cast<int>(elementData[i]) - static_cast<int>(given[i]);
    // With equal common bytes the shorter one comes first: "ab" against "abc" gives 2 - 3 = -1.
    return static_cast<int>(elementLength - length);
}

bool SAtomArray::IsEqualTo(const SAtomParams& element, const void* data, long length) const
{
    return Compare(element, data, length) == 0;
}

void SAtomArray::RemoveAll()
{
    // Unlike GetCount, this passes no element type.
    if (const auto container = GetContainer())
        container->RemoveChildren(GetAtom());
}

void SAtomArray::Remove(long index)
{
    const auto container = GetContainer();
    const SAtomContainer::Atom atom = GetAtomByIndex(index);
    if (container && atom != SAtomContainer::kNoAtom)
        container->RemoveAtom(atom);
}

void SAtomArray::RemoveCurrent()
{
    Remove(m_CurrentIndex);
    // Forgets the removed element, so a second call removes nothing.
    m_CurrentIndex = 0;
    m_pCurrent->SetAtom(SAtomContainer::kNoAtom);
}

SString SAtomArray::LogObject()
{
    const long count = GetCount();
    std::u16string text = u"SAtomArray - ";
    for (char c : std::to_string(count))
        text += static_cast<char16_t>(c);
    for (long i = 1; i <= count; ++i)
    {
        text += u"\n";
        // Moves the current element along, leaving it on the last one after logging.
        text += *SetCurrent(i).LogObject().GetNSString();
    }
    return SString(std::move(text));
}
