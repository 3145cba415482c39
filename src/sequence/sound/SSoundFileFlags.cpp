#include "sequence/sound/SSoundFileFlags.h"

bool SSoundFileFlags::SetFlag(unsigned long mask, bool on)
{
    return SBitFlags::SetFlag(mask & ~static_cast<unsigned long>(eAcceptPreview), on);
}

bool SSoundFileFlags::IsDisplayInBinWindow() const
{
    return (m_Flags & eProjectFile) != 0 && (m_Flags & eHitFile) == 0;
}
