#pragma once

#include <list>

/** The store cart of the logged-in account. */
class SShoppingCart
{
public:
    /** Appends the ids of the cues in the cart; none without a store connection. */
    void GetCueIDs(std::list<long>& cueIds) const;
};
