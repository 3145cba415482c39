#pragma once

#include <cstdint>

#include "foundation/text/SString.h"

/**
    One entry of a menu built from a model (hit-file sets and files, stretched tempos): its
    text, a value the caller adds to its base item id, and four marks. The last mark says that
    the entry opens a menu of its own (the hit-file sets do).
*/
struct SMenuItemInfo
{
    SString m_Text;
    std::int32_t m_lValue = 0;
    bool m_bTicked = false;
    bool m_bEnabled = true;
    bool m_bSeparator = false;
    bool m_bSubMenu = false;
};
