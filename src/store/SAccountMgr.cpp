/*
 * Keeps the one account object in a function-local static, created by Get on demand and freed by
 * Destroy.
 */
#include "store/SAccountMgr.h"

#include <memory>

namespace {

std::unique_ptr<SAccountMgr>& Instance()
{
    static std::unique_ptr<SAccountMgr> instance;
    return instance;
}

} // namespace

SAccountMgr* SAccountMgr::Get()
{
    if (!Instance())
        Instance() = std::make_unique<SAccountMgr>();
    return Instance().get();
}

void SAccountMgr::Destroy()
{
    Instance().reset();
}
