#include "library/SBlockingMgr.h"

#include <memory>

namespace {

std::unique_ptr<SBlockingMgr>& Instance()
{
    static std::unique_ptr<SBlockingMgr> instance;
    return instance;
}

} // namespace

SBlockingMgr* SBlockingMgr::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SBlockingMgr>();
    return Instance().get();
}

void SBlockingMgr::Destroy()
{
    Instance().reset();
}

SCueBlockingInfo* SBlockingMgr::LoadBlockingFile(const SCueInfo&) const
{
    // Temporary: no blocking files are opened yet, so no cue has a blocking. The blocking
    // manager's own work replaces this body.
    return nullptr;
}
