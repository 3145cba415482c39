/*
 * Clears the shared shutting-down flag whenever a main window is constructed.
 */
#include "app/shell/SMainWindowBase.h"

bool SMainWindowBase::s_bShuttingDown = false;

SMainWindowBase::SMainWindowBase()
{
    s_bShuttingDown = false;
}

SMainWindowBase::~SMainWindowBase() = default;
