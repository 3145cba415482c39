#pragma once
// The lane of an audio track: a track lane with the waveform's value scale of ±0.8, margins of
// 2 and the value scale's top offset of 16. It takes elements moved in from other lanes as
// every track lane does (STrackItem::MoveElementsMultiTrack).

#include "timeline/lanes/STrackItem.h"

class SAudioItem : public STrackItem
{
public:
    SAudioItem();
};
