#pragma once

#include "foundation/text/SString.h"

/** One switch of a list the user turns on and off: its text, its id and whether it is on. */
struct SStringIDValueContainer
{
    SString m_Text;
    long m_ID = 0;
    bool m_Value = false;
};
