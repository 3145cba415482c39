#include "app/shell/windows/SMainWindowBase.h"

bool SMainWindowBase::s_bShuttingDown = false;

SMainWindowBase::SMainWindowBase()
{
    s_bShuttingDown = false;
}

SMainWindowBase::~SMainWindowBase() = default;
