/*
 * Answers the registry's outside requests with the engine's own means and keeps the one installed
 * services object. Conversions go to CSoundFileConverter, previews to SFileDownloader, and saved
 * paths come back unchanged. Getting and setting share one mutex-guarded pointer that is never
 * null: it starts as the base, and installing null puts a fresh base back.
 */
#include "sequence/sound/SSoundFileServices.h"

#include <mutex>

#include "engine/video/CSoundFileConverter.h"
#include "foundation/jobs/SFileDownloader.h"
#include "ui/dialogs/SProgressBox.h"

namespace
{
std::mutex& ServicesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SSoundFileServices>& Installed()
{
    static std::shared_ptr<SSoundFileServices> services = std::make_shared<SSoundFileServices>();
    return services;
}
} // namespace

short SSoundFileServices::ConvertToPlayableFile(const SFileSpec& source, SFileSpec& destination,
                                                const SRunModeInfo* runMode, SResult*)
{
    // The registry's choice, or the converter's own when it made none.
    SFileSpec target = destination;
    // The source as its own target would be overwritten, so it counts as no choice, like an
    // invalid path.
    if (!target.IsValid() || target == source)
        target = CSoundFileConverter::convertedFileFor(source);
    int error = 0;
    bool converted = false;
    if (SRunModeInfo::AllowsMessages(runMode))
    {
        // The box opens only where a window can.
        SProgressBox progress(nullptr, true);
        converted = CSoundFileConverter::convertInto(source, target, &progress, error);
    }
    else
    {
        converted = CSoundFileConverter::convertInto(source, target, nullptr, error);
    }
    // A failure that left the code at 0 is returned as 1, since 0 means success; -128 passes
    // through as it is.
    if (!converted)
        return static_cast<short>(error != 0 ? error : 1);
    destination = target;
    return 0;
}

SFileSpec SSoundFileServices::LocateFile(const SFileSpec& saved, const SFileSpec&, bool& relocated, const SRunModeInfo*,
                                         SResult*)
{
    relocated = false;
    return saved;
}

bool SSoundFileServices::DownloadPreview(const SString& url, const SFileSpec& file, SProgressBoxBase* progress)
{
    SFileDownloader downloader(SFileSpec(url), file);
    downloader.SetShowProgress(progress);
    if (!downloader.Open())
        return false;
    const bool done = downloader.Process();
    downloader.Close();
    return done && file.Exists();
}

std::shared_ptr<SSoundFileServices> GetSoundFileServices()
{
    std::lock_guard<std::mutex> lock(ServicesMutex());
    return Installed();
}

void SetSoundFileServices(std::shared_ptr<SSoundFileServices> services)
{
    std::lock_guard<std::mutex> lock(ServicesMutex());
    // The replaced services may be destroyed here, under the lock, so their destructor must not
    // call GetSoundFileServices: the mutex is not recursive.
    Installed() = services ? std::move(services) : std::make_shared<SSoundFileServices>();
}
