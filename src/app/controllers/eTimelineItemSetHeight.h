#pragma once

#include <cstdint>

/** The track height type every timeline row takes its default height from (SViewExtras::m_eHeightType). */
enum eTimelineItemSetHeight : std::uint32_t
{
    kTimelineItemHeightSmall = 0,
    kTimelineItemHeightNormal = 1,
    kTimelineItemHeightLarge = 2,
};
