#pragma once
// The volume watcher: notices file systems mounted under the volume folders and hands each new
// volume to the part of the program that detects and adds a music library on it.

#include <memory>
#include <string>
#include <vector>

#include "JuceHeader.h"
#include "foundation/text/SString.h"
#include "foundation/volumes/SVolume.h"
#include "platform/files/MountTable.h"

/**
    What the watcher calls when a volume is mounted, in this order: AcquireLibraryLock,
    DetectAndAddLibrary, GetMusicLicenses when a library was added, ReleaseLibraryLock. The lock
    calls take and release the library database for volume detection, waiting until it is free.
*/
class MVolumeMountListener
{
public:
    virtual ~MVolumeMountListener() = default;

    /** Waits until the library database is free for volume detection and takes it. */
    virtual void AcquireLibraryLock() {}
    /** Releases what AcquireLibraryLock took; called whatever the detection answered. */
    virtual void ReleaseLibraryLock() {}
    /** Detects and adds a library on the volume, without a parent window; true when one was added. */
    virtual bool DetectAndAddLibrary(const SVolume& volume) = 0;
    /** Asks for the user's music licences after a library was added. */
    virtual void GetMusicLicenses() {}
};

/**
    One watcher: it reads the mount table when started and then every poll interval on the
    message thread, and reports the volumes mounted and unmounted since the last reading.
*/
class VolumeDetectController final : public std::enable_shared_from_this<VolumeDetectController>,
                                     private juce::Timer
{
public:
    ~VolumeDetectController() override;

    /** Takes the current mounts as known and starts polling. */
    void start();
    /** Stops polling. */
    void stop();
    /** Reads the mount table once and reports what changed (what the poll timer does). */
    void CheckMounts();
    /** A file system was mounted at the path: a volume under a volume folder is handled. */
    void didMount(const std::string& path);
    /** A file system is gone: its disk identifier becomes the current unmount identifier. */
    void willUnmount(const platform::MountPoint& mount);

private:
    void timerCallback() override { CheckMounts(); }

    std::vector<platform::MountPoint> m_known;
    bool m_running = false;
};

/** Starts and stops the process-wide watcher. Everything here runs on the message thread. */
class MVolumeAutoDetector
{
public:
    /** How often the mount table is read. */
    static constexpr int kPollIntervalMs = 1000;

    /** Makes a new watcher and starts it; call only while none runs. */
    static void StartDetecting();
    /** Stops and releases the running watcher, if any. */
    static void StopDetecting();
    /** A watcher runs. */
    static bool IsDetecting();
    /** Lets the running watcher read the mount table now instead of at its next poll. */
    static void CheckNow();
    /** The disk identifier of the volume unmounted last ("" before the first unmount). */
    static SString GetCurrentUnmountId();
    /** Sets who handles mounted volumes; null leaves mounts unhandled. */
    static void SetMountListener(std::shared_ptr<MVolumeMountListener> listener);
};
