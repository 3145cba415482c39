/*
 * Drops bit 0x10000 from each change: 0x10001 alters just 0x1.
 */
#include "sequence/sound/SSoundFileFlags.h"

bool SSoundFileFlags::SetFlag(unsigned long mask, bool on)
{
    return SBitFlags::SetFlag(mask & ~static_cast<unsigned long>(eAcceptPreview), on);
}
