#include "timeline/headers/STimelineLabelItem.h"

#include "timeline/lanes/STimelineElementItem.h"

STimelineLabelItem::~STimelineLabelItem()
{
    if (auto* lane = dynamic_cast<STimelineElementItem*>(m_pLaneItem); lane != nullptr && lane->GetHeader() == this)
        lane->SetHeader(nullptr);
}
