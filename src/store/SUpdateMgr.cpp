/*
 * Owns the single updater instance, built by the first Get and again after a Destroy; installing a
 * package reports failure and the start-up update reports that nothing ran.
 */
#include "store/SUpdateMgr.h"

#include <memory>

namespace {

std::unique_ptr<SUpdateMgr>& Instance()
{
    static std::unique_ptr<SUpdateMgr> instance;
    return instance;
}

} // namespace

SUpdateMgr* SUpdateMgr::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SUpdateMgr>();
    return Instance().get();
}

void SUpdateMgr::Destroy()
{
    Instance().reset();
}

bool SUpdateMgr::InstallFile(const SFileSpec&, EHandling, juce::Component*)
{
    return false;
}

long SUpdateMgr::PerformStartupUpdate()
{
    return 0;
}
