/*
 * Holds the one store services object of the process, guarded by a mutex, and the base's refusals.
 */
#include "library/manager/SStoreServices.h"

#include <mutex>

namespace {

std::mutex& ServicesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold ServicesMutex while using the returned reference.
std::shared_ptr<SStoreServices>& Installed()
{
    static std::shared_ptr<SStoreServices> services = std::make_shared<SStoreServices>();
    return services;
}

} // namespace

long SStoreServices::AddCueToCart(const SCueInfo&, juce::Component*)
{
    return kStoreNotAvailable;
}

long SStoreServices::UpgradeCue(const SCueInfo&, juce::Component*)
{
    return kStoreNotAvailable;
}

bool SStoreServices::InstallFile(const SFileSpec&, int, juce::Component*)
{
    return false;
}

std::shared_ptr<SStoreServices> GetStoreServices()
{
    std::lock_guard<std::mutex> lock(ServicesMutex());
    // The caller gets its own shared pointer, so the object outlives a replacement made meanwhile.
    return Installed();
}

void SetStoreServices(std::shared_ptr<SStoreServices> services)
{
    std::lock_guard<std::mutex> lock(ServicesMutex());
    // Null is replaced here, so GetStoreServices never returns null.
    Installed() = services ? std::move(services) : std::make_shared<SStoreServices>();
}
