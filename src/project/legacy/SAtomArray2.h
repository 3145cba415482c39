#pragma once

#include <cstdint>
#include <memory>

#include "media/movie/SAtomArray.h"

/** An atom array walked with Next(): the legacy project's lists of elements, markers and volumes. */
class SAtomArray2 : public SAtomArray
{
public:
    explicit SAtomArray2(uint32_t elementType);

    /**
        Steps to the next element: index + 1 when the current index is valid, else index 1.
        Returns the new current element, or null past the end (no element is current then).
    */
    SAtomParams* Next();

protected:
    SAtomArray2(uint32_t elementType, std::unique_ptr<SAtomParams> currentElement);
};
