#pragma once
// The lane of an audio track: a track lane with the waveform's value scale of ±0.8, margins of
// 2 and the value scale's top offset of 16. (Its answer to elements moved in from other lanes
// comes with the lanes' mouse editing; until then it refuses them as the base does.)

#include "timeline/lanes/STrackItem.h"

class SAudioItem : public STrackItem
{
public:
    SAudioItem();
};
