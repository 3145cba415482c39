#include "foundation/volumes/MVolumeAutoDetector.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/SFileSpec.h"

namespace
{
// The holder of the running watcher; made on first use, and its destruction at process exit
// stops the watcher it still holds.
struct MiniController
{
    std::shared_ptr<VolumeDetectController> watcher;
    std::shared_ptr<MVolumeMountListener> listener;
    SString currentUnmountId;

    ~MiniController()
    {
        if (watcher)
            watcher->stop();
    }
};

MiniController& TheDetector()
{
    static MiniController holder;
    return holder;
}

bool SameMount(const platform::MountPoint& a, const platform::MountPoint& b)
{
    return a.path == b.path && a.device == b.device && a.fsType == b.fsType;
}

bool MVolumeAutoDetectorContains(const std::vector<platform::MountPoint>& mounts, const platform::MountPoint& mount)
{
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const platform::MountPoint& m) { return SameMount(m, mount); });
}

// Releases the library database and resumes watching however the detection ends.
struct ResumeWatching
{
    std::shared_ptr<MVolumeMountListener> listener;
    ~ResumeWatching()
    {
        listener->ReleaseLibraryLock();
        MVolumeAutoDetector::StartDetecting();
    }
};
} // namespace

VolumeDetectController::~VolumeDetectController()
{
    stopTimer();
}

void VolumeDetectController::start()
{
    m_known = platform::CurrentMountTable()->Mounts();
    m_running = true;
    startTimer(MVolumeAutoDetector::kPollIntervalMs);
}

void VolumeDetectController::stop()
{
    m_running = false;
    stopTimer();
}

void VolumeDetectController::CheckMounts()
{
    if (!m_running)
        return;
    // Handling a mount stops and releases this watcher; keep it alive until the loop is done.
    const auto self = shared_from_this();
    const std::vector<platform::MountPoint> current = platform::CurrentMountTable()->Mounts();
    const std::vector<platform::MountPoint> before = std::exchange(m_known, current);
    for (const platform::MountPoint& mount : before)
        if (!MVolumeAutoDetectorContains(current, mount))
            willUnmount(mount);
    // Every volume that appeared since the last poll is handed on, one after the other, as
    // each would have its own notification. Handling one stops this watcher and starts a new
    // one that takes the mount table as it is then, so mounts that appear while a volume is
    // handled are not taken up; the volumes of this poll still are, unless watching was
    // turned off meanwhile.
    std::vector<std::string> added;
    for (const platform::MountPoint& mount : current)
        if (!MVolumeAutoDetectorContains(before, mount))
            added.push_back(mount.path);
    for (size_t i = 0; i < added.size(); ++i)
    {
        if (i == 0 ? !m_running : !MVolumeAutoDetector::IsDetecting())
            return;
        didMount(added[i]);
    }
}

void VolumeDetectController::didMount(const std::string& path)
{
    // Only volumes mounted under a volume folder, e.g. /media/ann/Music, are libraries' homes.
    if (path.empty() || platform::VolumeFolderOfPath(path).empty())
        return;
    const std::shared_ptr<MVolumeMountListener> listener = TheDetector().listener;
    if (!listener)
        return;
    const SVolume volume(SFileSpec::FromNativePath(path, true));
    MVolumeAutoDetector::StopDetecting();
    listener->AcquireLibraryLock();
    const ResumeWatching resume{listener};
    if (listener->DetectAndAddLibrary(volume))
        listener->GetMusicLicenses();
}

void VolumeDetectController::willUnmount(const platform::MountPoint& mount)
{
    TheDetector().currentUnmountId = SVolume::GetIDOfMount(mount);
}

void MVolumeAutoDetector::StartDetecting()
{
    auto watcher = std::make_shared<VolumeDetectController>();
    TheDetector().watcher = watcher;
    watcher->start();
}

void MVolumeAutoDetector::StopDetecting()
{
    MiniController& holder = TheDetector();
    if (const auto watcher = std::move(holder.watcher))
        watcher->stop();
}

bool MVolumeAutoDetector::IsDetecting()
{
    return TheDetector().watcher != nullptr;
}

void MVolumeAutoDetector::CheckNow()
{
    if (const auto watcher = TheDetector().watcher)
        watcher->CheckMounts();
}

SString MVolumeAutoDetector::GetCurrentUnmountId()
{
    return TheDetector().currentUnmountId;
}

void MVolumeAutoDetector::SetMountListener(std::shared_ptr<MVolumeMountListener> listener)
{
    TheDetector().listener = std::move(listener);
}
