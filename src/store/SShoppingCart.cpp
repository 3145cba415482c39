#include "store/SShoppingCart.h"

void SShoppingCart::GetCueIDs(std::list<long>&) const
{
    // No store connection fills the cart yet: it is empty.
}
