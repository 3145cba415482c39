/*
 * Gives audio lanes their type, margins and value scale.
 */
#include "timeline/lanes/SAudioItem.h"

SAudioItem::SAudioItem()
{
    SetType(kTimelineItemAudio);
    SetTopMargin(2);
    SetBottomMargin(2);
    SetTopOffset(16);
    SetValueScale(-0.8f, 0.8f);
}
