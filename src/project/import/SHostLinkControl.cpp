/*
 * Holds one process-wide pointer to the installed manager without ever owning or deleting it.
 */
#include "project/import/SHostLinkControl.h"

namespace
{
SHostLinkControl* s_pInstance = nullptr;
}

SHostLinkControl* SHostLinkControl::GetExistingInstance()
{
    return s_pInstance;
}

void SHostLinkControl::SetInstance(SHostLinkControl* manager)
{
    s_pInstance = manager;
}
