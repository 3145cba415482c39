#include "app/shell/SMainWindowBase.h"

SMainWindowBase* SMainWindowBase::s_pInstance = nullptr;
bool SMainWindowBase::s_bShuttingDown = false;

SMainWindowBase::SMainWindowBase()
{
    s_pInstance = this;
    s_bShuttingDown = false;
}

SMainWindowBase::~SMainWindowBase()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}
