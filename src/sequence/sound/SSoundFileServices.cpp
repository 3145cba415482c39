#include "sequence/sound/SSoundFileServices.h"

#include <mutex>

#include "foundation/jobs/SFileDownloader.h"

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

short SSoundFileServices::ConvertToPlayableFile(const SFileSpec&, SFileSpec&, const SRunModeInfo*, SResult*)
{
    return kNoConverter;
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
    Installed() = services ? std::move(services) : std::make_shared<SSoundFileServices>();
}
