/*
 * Range checks of a render request: each setter tests its value before it writes, so a refused one
 * changes nothing.
 */
#include "engine/render/CAudioRenderInfo.h"

bool CAudioRenderInfo::setRenderType(int type)
{
    if (type < 0 || type > kRenderMixIntoVideo)
        return false;
    m_renderType = type;
    return true;
}

bool CAudioRenderInfo::setRenderFileType(int type)
{
    if (type < 0 || type > kAiff)
        return false;
    m_fileType = type;
    return true;
}

bool CAudioRenderInfo::setBitDepth(int depth, bool isFloat)
{
    if (depth != 16 && depth != 24 && depth != 32)
        return false;
    m_bitDepth = depth;
    // A float flag with 16 or 24 bits is dropped, not refused: (24, true) stores false and returns
    // true.
    m_isFloat = depth == 32 && isFloat;
    return true;
}

bool CAudioRenderInfo::setStopPosition(std::uint64_t stop)
{
    if (stop == 0)
        return false;
    m_stop = stop;
    return true;
}
