#include "app/controllers/SProjectController.h"

#include <mutex>
#include <unordered_set>

#include "foundation/messaging/SBroadcast.h"

namespace
{
std::mutex& LiveMutex()
{
    static std::mutex mutex;
    return mutex;
}

/** The identities of the controllers that exist now. */
std::unordered_set<const SMessageId*>& Live()
{
    static std::unordered_set<const SMessageId*> live;
    return live;
}
} // namespace

SProjectController::SProjectController()
{
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live().insert(static_cast<const SMessageId*>(this));
}

SProjectController::~SProjectController()
{
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        Live().erase(static_cast<const SMessageId*>(this));
    }
    // Messages still queued in this controller's name would reach listeners after it is gone.
    if (SBroadcast* broadcast = SBroadcast::GetIfExists())
        broadcast->DeleteMsgsHavingId(this);
}

SProjectController* SProjectController::FromId(const SMessageId* id)
{
    if (id == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(LiveMutex());
    if (Live().count(id) == 0)
        return nullptr;
    // The id is the controller's first base, so the two share one address.
    return static_cast<SProjectController*>(const_cast<SMessageId*>(id));
}
