#include "ui/focus/SControlBarBase.h"

SControlBarBase* SControlBarBase::s_pInstance = nullptr;

SControlBarBase::SControlBarBase()
{
    s_pInstance = this;
}

SControlBarBase::~SControlBarBase()
{
    // A second bar replaced the pointer; destroying either one clears it.
    s_pInstance = nullptr;
}
