/*
 * Forwards the volume watcher's calls to the shared database lock and library manager. It keeps no
 * state, so the caller must pair each AcquireLibraryLock with a ReleaseLibraryLock around the
 * detection.
 */
#include "library/manager/SLibraryMountListener.h"

#include "foundation/sql/SDatabaseLock.h"
#include "library/manager/SLibraryMgr.h"

void SLibraryMountListener::AcquireLibraryLock()
{
    SDatabaseLock::Get().AcquireLock(SDatabaseLock::eLockOwnerLibrary, false);
}

void SLibraryMountListener::ReleaseLibraryLock()
{
    SDatabaseLock::Get().ReleaseLock(SDatabaseLock::eLockOwnerLibrary);
}

bool SLibraryMountListener::DetectAndAddLibrary(const SVolume& volume)
{
    return SLibraryMgr::Get()->DetectAndAddLibrary(volume, nullptr);
}

void SLibraryMountListener::GetMusicLicenses()
{
    SLibraryMgr::Get()->GetMusicLicenses();
}
