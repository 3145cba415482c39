// Keeping the support files of shared locations in step with the local support folders.
#include "library/SLibraryMgr.h"

int SLibraryMgr::SynchronizeAllSupportOfType(const SString&, eFolderLocation, const SRunModeInfo*, SResult*) const
{
    // Temporary: shared locations are not synchronised yet.
    return 0;
}
