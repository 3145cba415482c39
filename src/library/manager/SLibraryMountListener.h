#pragma once
// What the volume watcher hands a newly mounted volume to: the library manager, under the
// library-database lock.

#include "foundation/volumes/MVolumeAutoDetector.h"

/**
    Takes the library-database lock for volume detection (waiting until it is free; taking it
    stops a running scan), lets the library manager detect and add a library on the volume
    without a parent window, asks for the user's music licences when one was added, and
    releases the lock. Install it with MVolumeAutoDetector::SetMountListener. Main thread.
*/
class SLibraryMountListener final : public MVolumeMountListener
{
public:
    void AcquireLibraryLock() override;
    void ReleaseLibraryLock() override;
    bool DetectAndAddLibrary(const SVolume& volume) override;
    void GetMusicLicenses() override;
};
