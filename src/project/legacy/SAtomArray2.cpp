/*
 * Supplies the forward walk over the atoms, with the array's current index as its cursor.
 */
#include "project/legacy/SAtomArray2.h"

SAtomArray2::SAtomArray2(uint32_t elementType)
    : SAtomArray(elementType)
{
}

SAtomArray2::SAtomArray2(uint32_t elementType, std::unique_ptr<SAtomParams> currentElement)
    : SAtomArray(elementType, std::move(currentElement))
{
}

SAtomParams* SAtomArray2::Next()
{
    const long index = ValidIndex(GetCurrentIndex()) ? GetCurrentIndex() + 1 : 1;
    // Set even past the end, so a further Next() starts again at 1.
    SAtomParams& element = SetCurrent(index);
    return ValidIndex(index) ? &element : nullptr;
}
